/*
 * Builds the article card and fills it from one item. The white, bordered card has the 200-point
 * picture on top, a quote-mark button with the bold title beside it, and up to three lines of
 * summary below. setNewsModel keeps the item and sets the picture and both labels; a null item
 * fills them from an empty record, so a reused cell shows nothing of its previous item.
 */
#include "news/columns/CommunityNoHeadCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/text/TvUtilities.h"
#include "news/columns/NewsCardStyle.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

CommunityNoHeadCell::CommunityNoHeadCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // The layout: a card 8 points in from the sides with the picture on top.
    const double W = ui::Screen::bounds().width();
    const double cardWidth = W - 16;
    setFrame(ui::Rect(0, 0, W, kRowHeight));
    // The card is 334 - 14 = 320 high, starting 7 points down, which leaves 7 points under it in
    // the row.
    bgView = news_card_style::addCard(*contentView(), 7, cardWidth, kRowHeight - 14);
    themeImageView = news_card_style::addCardPicture(*bgView, 200);

    // The 20-point quote mark sits 12 points under the picture, level with the title.
    indicatorBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(10, 212, 20, 20));
    bgView->addSubview(indicatorBtn);

    // The title starts at 36, just right of the quote mark, and its width leaves 10 points at the
    // card's right edge.
    themeLabel = std::make_shared<ui::Label>(ui::Rect(36, 210, cardWidth - 46, 24));
    themeLabel->setFont(platform::Font::boldSystemFont(16));
    themeLabel->setTextColor(platform::Color::rgb(51, 51, 51));
    bgView->addSubview(themeLabel);

    // The summary starts 8 points under the title's bottom edge and keeps 10 points free on each
    // side.
    introLabel = std::make_shared<ui::Label>(ui::Rect(10, 242, cardWidth - 20, 60));
    introLabel->setFont(platform::Font::systemFont(14));
    introLabel->setTextColor(platform::Color::rgb(125, 125, 125));
    introLabel->setNumberOfLines(3);
    introLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    bgView->addSubview(introLabel);

    // The settings made when the layout is loaded.
    indicatorBtn->setImage(UIImageHelpers::imageOriginallyWithName("community_quote"), ui::ControlStateNormal);
    news_card_style::setCardBorder(*bgView);
}

void CommunityNoHeadCell::setNewsModel(const newsDataModelPtr& model)
{
    newsModel = model;
    // An empty record gives the empty image address, so the placeholder shows.
    const newsDataModel shown = model ? *model : newsDataModel();
    image_view_remote::TvSetImageWithUrl(themeImageView, shown.img, platform::Image::named("PlaceHolder"));
    themeLabel->setText(shown.title);
    introLabel->setText(shown.introduction);
}
