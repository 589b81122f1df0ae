#pragma once

#include <memory>
#include <string>
#include <vector>

#include "news/records/newsDataModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// Puts the slow-life tiles' shading into `maskView`: a gradient from clear
// to black at 0.6 alpha, top to bottom, under everything else in it.
void addWalkLifeShading(ui::View& maskView);

// One article tile of the slow-life row: the article's picture with the
// title in white over a shading along the lower half.
class WalkLifeCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kInitialTitle = "有人爱就好像有人撑腰，做什么底气都会足一点";

    WalkLifeCollectionViewCell();
    std::string className() const override { return "WalkLifeCollectionViewCell"; }

    // Shows the item (when it is another record than the one shown): its
    // title with a line spacing of 5, its picture over "home_article_placeholder".
    void setDataModel(const newsDataModelPtr& model);

    std::shared_ptr<ui::View> maskView;
    std::shared_ptr<ui::Label> titleLab;
    std::shared_ptr<ui::ImageView> backImage;
    std::vector<newsDataModelPtr> walkLifeCollectionCell;
    newsDataModelPtr dataModel;
};

// The "more" tile of the slow-life row: a picture with "更多精彩内容" and an arrow.
class MoreWalkLifeCollectionViewCell : public ui::CollectionViewCell {
public:
    MoreWalkLifeCollectionViewCell();
    std::string className() const override { return "MoreWalkLifeCollectionViewCell"; }

    // Loads the picture at the address over "home_article_placeholder" when
    // it differs from the one given before (the first address always loads,
    // so an empty one leaves the placeholder).
    void setMoreWalkLifeCell(const std::string& address);

    std::shared_ptr<ui::View> maskView;
    std::shared_ptr<ui::ImageView> backImage;
    std::string MoreWalkLifeCell;
    std::shared_ptr<ui::Label> moreLabel;
    std::shared_ptr<ui::ImageView> arrowImage;

private:
    bool loaded_ = false;  // an address (even an empty one) has been given
};
