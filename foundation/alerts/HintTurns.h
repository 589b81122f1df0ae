#pragma once

#include <string>
#include <vector>

// Hints given while another shows wait their turn (showHint and its kin):
// the texts still waiting, first to show first.
std::vector<std::string> waitingHints();
