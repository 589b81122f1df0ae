#pragma once

#include <string>
#include <vector>

namespace platform {
class Canvas;
}

namespace ui {

class Window;
enum class StatusBarStyle;

// The style the status bar shows: the application's light setting, else the
// preference of the screen in front in the key window.
StatusBarStyle effectiveStatusBarStyle();

// Draws the windows (lowest level first) with the status bar area on top.
void renderWindows(platform::Canvas& canvas, const std::vector<Window*>& windows);
// Draws the windows into a PNG file of the screen's size at scale 2. With no
// windows given, every visible window is drawn (the key window, presented
// screens, alerts and overlay windows). Answers whether the file was written.
bool renderWindowToPng(const std::vector<Window*>& windows, const std::string& path);
bool renderScreenToPng(const std::string& path);

}  // namespace ui
