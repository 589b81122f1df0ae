#pragma once

#include <memory>
#include <string>

#include "circles/records/ForumListDataModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// One topic card of the posts strip: the title at the left, the topic's
// picture at the right, on a white rounded card.
class WJMyPostCollectionViewCell : public ui::CollectionViewCell {
public:
    // The title a card shows before a topic is set.
    static constexpr const char* kSampleTitle = "还没有帖子";

    explicit WJMyPostCollectionViewCell(ui::Rect frame = ui::Rect(0, 0, 310, 72));

    std::string className() const override { return "WJMyPostCollectionViewCell"; }

    ForumListDataModelPtr dataModel;
    std::shared_ptr<ui::ImageView> myPostImage;
    std::shared_ptr<ui::Label> myPosttiteleLab;

    // Shows the topic's title and picture; the record already held changes nothing.
    void setDataModel(const ForumListDataModelPtr& model);

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::View> card_;
};
