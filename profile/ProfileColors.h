#pragma once

#include "platform/graphics/Color.h"

namespace profile_colors {

// The light grey behind the profile and settings screens' tables and pages,
// and of the rules between their rows.
inline const platform::Color kPageGrey = platform::Color::rgb(242, 242, 242);

}  // namespace profile_colors
