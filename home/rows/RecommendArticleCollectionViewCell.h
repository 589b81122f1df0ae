#pragma once

#include <memory>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"
#include "home/rows/TopicCardViews.h"
#include "platform/ui/CollectionView.h"

// One card of the recommended topics strip: the topic's title and picture.
class RecommendArticleCollectionViewCell : public ui::CollectionViewCell {
public:
    RecommendArticleCollectionViewCell();

    std::string className() const override { return "RecommendArticleCollectionViewCell"; }

    std::shared_ptr<ui::ImageView> recommendImage;
    std::shared_ptr<ui::Label> titeleLab;
    std::vector<ForumListDataModelPtr> RecommendCellArr;  // never filled
    ForumListDataModelPtr dataModel;

    // Shows the topic; the same record object again changes nothing (its
    // picture is not loaded again).
    void setDataModel(const ForumListDataModelPtr& model);

    void layoutSubviews() override;

private:
    TopicCardViews card_;
};
