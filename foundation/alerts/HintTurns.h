#pragma once

#include <string>
#include <vector>

// Hints given while another shows wait their turn (showHint and its kin):
// the texts still waiting, first to show first.
std::vector<std::string> waitingHints();

// Every hint given and not gone: those shown (text-only overlays in every
// window, hidden ones left out), then those waiting their turn. On a manual
// clock a waiting hint shows only once time moves; a check of what the
// application said reads this, and needs no wait.
std::vector<std::string> hintsShownOrWaiting();

// Whether the hint with this text is shown or waiting its turn.
bool hintShownOrWaiting(const std::string& text);
