/*
 * Lays out the interview card once, when the cell is made. Each setNewsModel call then fills the
 * picture and title from an article, while the name line keeps the fixed column name.
 */
#include "news/columns/QantoCommonCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "news/columns/NewsCardStyle.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

QantoCommonCell::QantoCommonCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    const double W = ui::Screen::bounds().width();
    const double cardWidth = W - 16;
    setFrame(ui::Rect(0, 0, W, kRowHeight));
    // The card is 16 narrower than the screen and 14 shorter than the row, so 334 - 14 = 320 high.
    bgView = news_card_style::addCard(*contentView(), 7, cardWidth, kRowHeight - 14);
    themeImageView = news_card_style::addCardPicture(*bgView, 220);
    introLabel = std::make_shared<ui::Label>(ui::Rect(10, 230, cardWidth - 20, 44));
    introLabel->setFont(platform::Font::boldSystemFont(16));
    introLabel->setNumberOfLines(2);
    bgView->addSubview(introLabel);
    // Sits under the 220-high picture and the two-line title, which runs from 230 to 274. This
    // line ends at 300, inside the 320 card.
    nameLabel = std::make_shared<ui::Label>(ui::Rect(10, 280, cardWidth - 20, 20));
    nameLabel->setFont(platform::Font::systemFont(13));
    nameLabel->setText("MR/MS.Right");
    bgView->addSubview(nameLabel);

    // The settings made when the layout is loaded.
    nameLabel->setTextColor(platform::Color::rgb(125, 125, 125));
    news_card_style::setCardBorder(*bgView);
}

void QantoCommonCell::setNewsModel(const newsDataModelPtr& model)
{
    newsModel = model;
    // With no model, the picture shows the placeholder and the title empties, so a reused cell
    // keeps nothing of its last article.
    image_view_remote::TvSetImageWithUrl(themeImageView, model ? model->img : std::string(),
                                         platform::Image::named("PlaceHolder"));
    introLabel->setText(model ? model->title : std::string());
}
