/*
 * Builds the two kinds of square tile for the slow-life grid, each half the screen wide: an
 * article tile and a "more" tile. Both stack the same layers in order: a back picture, a full-size
 * mask image, a lower-half view filled by addWalkLifeShading, and then text on top. setDataModel
 * and setMoreWalkLifeCell skip input they have already shown, so a reused tile does not reload the
 * same picture.
 */
#include "home/rows/WalkLifeCollectionViewCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Sublayers.h"
#include "platform/ui/Window.h"

namespace {

// Read on each call, so the tiles follow the current screen width; 375 gives a 187.5-point side.
double tileSide()
{
    return ui::Screen::bounds().width() / 2;
}

const char* const kPlaceholder = "home_article_placeholder";

}  // namespace

void addWalkLifeShading(ui::View& maskView)
{
    auto gradient = std::make_shared<ui::GradientLayer>();
    // Sized from the view's bounds at call time, so the view needs its final frame first; both
    // constructors create it with that frame.
    gradient->frame = maskView.bounds();
    const platform::Color black = platform::Color::black();
    gradient->colors = {platform::Color::clear(), black.withAlpha(0.2), black.withAlpha(0.4), black.withAlpha(0.5),
                        black.withAlpha(0.6)};
    gradient->locations = {0, 0.3, 0.5, 0.7, 1.0, 1.0};
    // Index 0 puts the gradient below any other sublayer of the view.
    ui::insertSublayer(maskView, gradient, 0);
    // Shading only: touches go to the tile.
    maskView.setUserInteractionEnabled(false);
}

WalkLifeCollectionViewCell::WalkLifeCollectionViewCell() : ui::CollectionViewCell(ui::Rect(0, 0, tileSide(), tileSide()))
{
    const double s = tileSide();
    backImage = std::make_shared<ui::ImageView>(ui::Rect(0, 0, s, s));
    backImage->setContentMode(platform::ContentMode::AspectFill);
    backImage->setClipsToBounds(true);
    backImage->setImage(platform::Image::named("4.jpg"));
    contentView()->addSubview(backImage);

    auto mask = std::make_shared<ui::ImageView>(ui::Rect(0, 0, s, s));
    mask->setImage(platform::Image::named("home_article_mask"));
    contentView()->addSubview(mask);

    // y = s − s/2 places the view on the lower half: for s = 187.5 it starts at 93.75 and is 93.75
    // tall.
    maskView = std::make_shared<ui::View>(ui::Rect(0, s - s / 2, s, s / 2));
    maskView->setBackgroundColor(platform::Color::clear());
    addWalkLifeShading(*maskView);
    contentView()->addSubview(maskView);

    // Bottom-aligned 51 points up, with a 10-point inset on each side, so two lines of 13-point
    // text sit over the shading.
    titleLab = std::make_shared<ui::Label>(ui::Rect(10, s - 51, s - 20, 50));
    titleLab->setFont(platform::Font::systemFont(13));
    titleLab->setTextColor(platform::Color::white());
    titleLab->setNumberOfLines(2);
    titleLab->setText(kInitialTitle);
    contentView()->addSubview(titleLab);
}

void WalkLifeCollectionViewCell::setDataModel(const newsDataModelPtr& model)
{
    // Compares pointers, so the same record object handed over again is not shown again, even if
    // its fields changed.
    if (model == dataModel) {
        return;
    }
    dataModel = model;
    // A null model is stored, but the title and picture keep what the tile showed before.
    if (!model) {
        return;
    }
    platform::TextRun run;
    run.text = model->title;
    run.font = platform::Font::systemFont(13);
    run.color = platform::Color::white();
    run.lineSpacing = 5;
    titleLab->setAttributedText(platform::AttributedString({run}));
    image_view_remote::TvSetImageWithUrl(backImage, model->img, platform::Image::named(kPlaceholder));
}

MoreWalkLifeCollectionViewCell::MoreWalkLifeCollectionViewCell()
    : ui::CollectionViewCell(ui::Rect(0, 0, tileSide(), tileSide()))
{
    const double s = tileSide();
    backImage = std::make_shared<ui::ImageView>(ui::Rect(0, 0, s, s));
    backImage->setClipsToBounds(true);
    backImage->setContentMode(platform::ContentMode::AspectFill);
    backImage->setImage(platform::Image::named("home_article_more_bg"));
    contentView()->addSubview(backImage);

    auto mask = std::make_shared<ui::ImageView>(ui::Rect(0, 0, s, s));
    mask->setImage(platform::Image::named("home_article_mask"));
    contentView()->addSubview(mask);

    maskView = std::make_shared<ui::View>(ui::Rect(0, s - s / 2, s, s / 2));
    addWalkLifeShading(*maskView);
    contentView()->addSubview(maskView);

    // The x offset scales with the side: s = 187.5 gives 28.
    moreLabel = std::make_shared<ui::Label>(ui::Rect(s * 56 / 375, s - 40, 90, 28));
    moreLabel->setFont(platform::Font::named("Helvetica-Bold", 14));
    moreLabel->setTextAlignment(platform::TextAlignment::Left);
    moreLabel->setTextColor(platform::Color::white());
    moreLabel->setNumberOfLines(2);
    moreLabel->setText("更多精彩内容");
    contentView()->addSubview(moreLabel);

    // With s = 187.5 the label ends at 118 and the arrow starts 10 points later, at 128.
    arrowImage = std::make_shared<ui::ImageView>(ui::Rect(moreLabel->right() + s * 20 / 375, s - 35, 20, 20));
    arrowImage->setImage(platform::Image::named("home_more_large"));
    contentView()->addSubview(arrowImage);
}

void MoreWalkLifeCollectionViewCell::setMoreWalkLifeCell(const std::string& address)
{
    if (loaded_ && address == MoreWalkLifeCell) {
        return;
    }
    // Set before the first load, so an empty address given first is still loaded once and later
    // matching calls return early.
    loaded_ = true;
    MoreWalkLifeCell = address;
    image_view_remote::TvSetImageWithUrl(backImage, address, platform::Image::named(kPlaceholder));
}
