#pragma once

// Measures and colours shared by the pages of several parts of the application.

#include "platform/graphics/Color.h"

// The status bar and the navigation bar together, above a page's content.
inline constexpr double kNavigationBars = 64;

// The background of the comment tool bar at the foot of a comment page.
inline const platform::Color kBarGrey = platform::Color::rgb(242, 242, 242);
