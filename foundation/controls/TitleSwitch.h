#pragma once
// The two-page switch that stands in the navigation bar in place of the title
// on the impression and discover screens.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/SegmentedControl.h"

// 120 × 27 points, the first page chosen, blue on white with rounded corners;
// `changed` runs at every choice.
std::shared_ptr<ui::SegmentedControl> makeTitleSwitch(const std::vector<std::string>& titles,
                                                      std::function<void()> changed);
