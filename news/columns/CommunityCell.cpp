/*
 * Builds the column card of a feed row and opens the column's list from it. The card has a heading
 * band of mark, column name, slogan and a "more" button, with a bordered card 60 points down
 * holding the item's picture, title and summary. setModel keeps one item and fills the card from
 * it. The more button finds the screen that shows the cell and pushes a list chosen by the name
 * label's text, so that label must be set before a tap.
 */
#include "news/columns/CommunityCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/controls/ViewUtils.h"
#include "news/columns/NewsCardStyle.h"
#include "news/columns/NewsTableViewController.h"
#include "news/columns/OldCommunityVC.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

CommunityCell::CommunityCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // The layout: the column's heading band, then the item's card.
    const double W = ui::Screen::bounds().width();
    // The card keeps 8 points free on each side: a 375-point screen gives a 359-point card.
    const double cardWidth = W - 16;
    setFrame(ui::Rect(0, 0, W, kRowHeight));

    markLabel = std::make_shared<ui::Label>(ui::Rect(8, 14, 8, 20));
    contentView()->addSubview(markLabel);
    ThemeLabel = std::make_shared<ui::Label>(ui::Rect(24, 10, W - 130, 24));
    ThemeLabel->setFont(platform::Font::boldSystemFont(17));
    contentView()->addSubview(ThemeLabel);
    ThemeIntroLabel = std::make_shared<ui::Label>(ui::Rect(24, 34, W - 130, 18));
    ThemeIntroLabel->setFont(platform::Font::systemFont(12));
    ThemeIntroLabel->setTextColor(platform::Color::rgb(153, 153, 153));
    contentView()->addSubview(ThemeIntroLabel);
    indicatorBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(W - 90, 16, 80, 28));
    indicatorBtn->setTitle("更多");
    indicatorBtn->titleLabel()->setFont(platform::Font::systemFont(13));
    indicatorBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { moreBtn(); });
    contentView()->addSubview(indicatorBtn);

    // The card's height is 390 - 67 = 323, so it runs from 60 to 383 and leaves 7 points below it
    // in the row.
    bgView = news_card_style::addCard(*contentView(), 60, cardWidth, kRowHeight - 67);
    ThemeImageView = news_card_style::addCardPicture(*bgView, 200);
    // The title starts 10 points under the 200-point picture; the summary follows 30 points
    // further down.
    titleLabel = std::make_shared<ui::Label>(ui::Rect(10, 210, cardWidth - 20, 24));
    titleLabel->setFont(platform::Font::boldSystemFont(16));
    bgView->addSubview(titleLabel);
    introLabel = std::make_shared<ui::Label>(ui::Rect(10, 240, cardWidth - 20, 60));
    introLabel->setFont(platform::Font::systemFont(14));
    introLabel->setNumberOfLines(3);
    introLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    bgView->addSubview(introLabel);

    // The settings made when the layout is loaded.
    markLabel->setBackgroundColor(platform::Color::rgb(86, 208, 235));
    markLabel->setCornerRadius(4);
    markLabel->setClipsToBounds(true);
    news_card_style::setCardBorder(*bgView);
    introLabel->setTextColor(platform::Color::rgb(125, 125, 125));
    indicatorBtn->setTitleColor(platform::Color::rgb(125, 125, 125), ui::ControlStateNormal);
}

void CommunityCell::setModel(const newsDataModelPtr& item)
{
    model = item;
    // A null item is shown as an empty record, so a reused cell drops the previous item's picture
    // (back to the placeholder) and text.
    const newsDataModel shown = item ? *item : newsDataModel();
    image_view_remote::TvSetImageWithUrl(ThemeImageView, shown.img, platform::Image::named("PlaceHolder"));
    titleLabel->setText(shown.title);
    introLabel->setText(shown.introduction);
}

void CommunityCell::moreBtn()
{
    moreContent();
}

void CommunityCell::moreContent()
{
    // Without an owning controller or a navigation controller, the tap does nothing.
    ui::ViewController* owner = view_utils::ViewController(*this);
    ui::NavigationController* nav = owner ? owner->navigationController() : nullptr;
    if (!nav) {
        return;
    }
    // The choice compares the label text exactly; any other name, the empty one included, opens
    // OldCommunityVC.
    const std::string column = ThemeLabel->text();
    std::shared_ptr<ui::ViewController> list;
    if (column == kHeadlinesColumn) {
        list = std::make_shared<NewsTableViewController>();
    } else {
        list = std::make_shared<OldCommunityVC>();
    }
    // Both lists get the column name as their title.
    list->setTitle(column);
    nav->pushViewController(list, true);
}
