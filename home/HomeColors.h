#pragma once

#include "platform/graphics/Color.h"

namespace home_colors {

// The light grey of the home table's rows that hold a strip of cards, behind
// the cards and the strip alike.
inline const platform::Color kRowGrey = platform::Color::rgb(238, 238, 238);

}  // namespace home_colors
