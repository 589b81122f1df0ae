/*
 * Builds the pieces the news cards share: a white card 8 points in from the left added to its
 * parent, its hairline border, and a clipped aspect-fill picture across the card's top.
 */
#include "news/columns/NewsCardStyle.h"

namespace news_card_style {

void setCardBorder(ui::View& card)
{
    card.setBorder(0.5, platform::Color::rgb(202, 202, 202));
}

std::shared_ptr<ui::View> addCard(ui::View& parent, double top, double width, double height)
{
    auto card = std::make_shared<ui::View>(ui::Rect(8, top, width, height));
    card->setBackgroundColor(platform::Color::white());
    parent.addSubview(card);
    return card;
}

std::shared_ptr<ui::ImageView> addCardPicture(ui::View& card, double height)
{
    // The picture's width is read from the card at this moment, so the card must already have its
    // size.
    auto picture = std::make_shared<ui::ImageView>(ui::Rect(0, 0, card.width(), height));
    picture->setContentMode(platform::ContentMode::AspectFill);
    picture->setClipsToBounds(true);
    card.addSubview(picture);
    return picture;
}

}  // namespace news_card_style
