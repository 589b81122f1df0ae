#pragma once

#include "platform/ui/View.h"

// The look the news cards share.
namespace news_card_style {

// The card's hairline border: 0.5 points of RGB(202, 202, 202).
void setCardBorder(ui::View& card);

}  // namespace news_card_style
