#pragma once

#include "platform/graphics/Color.h"

namespace ui {

// The grey of the status text a list's pull-to-refresh and load-more controls show.
inline const platform::Color kRefreshTextColor = platform::Color::rgb(120, 120, 120);

}  // namespace ui
