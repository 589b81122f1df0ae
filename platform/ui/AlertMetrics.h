#pragma once

namespace ui {

// The measures alerts and action sheets share.

// The width of an alert's box, centred on the screen.
inline constexpr double kAlertWidth = 270;
// An action sheet's distance from the screen's sides and bottom, and between its groups.
inline constexpr double kSheetMargin = 8;

}  // namespace ui
