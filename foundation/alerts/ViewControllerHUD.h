#pragma once

#include <memory>
#include <string>

#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/ViewController.h"

// How every screen reports waiting and short results: a progress overlay
// with a text over a view while a request runs (kept per screen as its HUD),
// and text-only hints on the application window that hide by themselves and
// let touches through.

// The progress overlay last shown by showHudInView for the screen, or null.
std::shared_ptr<ui::LoadingOverlay> HUD(const ui::ViewController& screen);
void setHUD(ui::ViewController& screen, std::shared_ptr<ui::LoadingOverlay> overlay);

// A new progress overlay with the text over `view`, kept as the screen's HUD.
// An earlier overlay is not hidden by this: callers hide the current one first.
void showHudInView(ui::ViewController& screen, ui::View& view, const std::string& hint);
// Hides the kept overlay, animated; it stays (hidden) in its view and stays kept.
void hideHud(ui::ViewController& screen);
// The program's end: every kept overlay and every hint waiting its turn is
// let go; a screen that asks later finds none.
void dropHudsAndHints();

// Seconds a hint stays.
constexpr double kHintDuration = 1.5;
constexpr double kHintYOffsetDuration = 2.0;

// A text-only hint on the application window for 1.5 seconds.
void showHint(const std::string& text);
void showHint(ui::ViewController& screen, const std::string& text);
// The same, for the given number of seconds.
void showHint(const std::string& text, double seconds);
// The same, moved down by `offset` from the usual place, for 2 seconds.
void showHintYOffset(const std::string& text, float offset);

// The distance of a hint below the window's centre: 200 points on a screen
// 568 points high, 150 on every other.
double hintBaseYOffset();
