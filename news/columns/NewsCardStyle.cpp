#include "news/columns/NewsCardStyle.h"

namespace news_card_style {

void setCardBorder(ui::View& card)
{
    card.setBorder(0.5, platform::Color::rgb(202, 202, 202));
}

}  // namespace news_card_style
