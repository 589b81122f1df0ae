#pragma once

#include "platform/graphics/Color.h"

namespace impressions_colors {

// The light grey behind the impression lists and their rows.
inline const platform::Color kListGrey = platform::Color::rgb(242, 242, 242);
// The grey of a row's or card's lesser text (age, occupation, introduction,
// counts).
inline const platform::Color kTextGrey = platform::Color::rgb(125, 125, 125);
// The app's yellow: the marked facts of a row, outlined buttons, the chosen
// tab's bar.
inline const platform::Color kThemeYellow = platform::Color::rgb(248, 215, 28);

}  // namespace impressions_colors
