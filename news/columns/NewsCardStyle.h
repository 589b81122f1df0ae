#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// The look the news cards share.
namespace news_card_style {

// The card's hairline border: 0.5 points of RGB(202, 202, 202).
void setCardBorder(ui::View& card);
// A white card of the given size, `top` points down and 8 in from the sides, added to `parent`.
std::shared_ptr<ui::View> addCard(ui::View& parent, double top, double width, double height);
// The card's picture along its top, filling its width (aspect fill, clipped).
std::shared_ptr<ui::ImageView> addCardPicture(ui::View& card, double height);

}  // namespace news_card_style
