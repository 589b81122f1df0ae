#pragma once
#include <functional>
#include <string>
#include "platform/ui/BarItems.h"

// A bar button item showing a picture (and another while pressed) that runs
// `action` when tapped.
ui::BarButtonItemPtr barItemWithImages(std::function<void()> action, const std::string& image,
                                       const std::string& highImage);
// The picture names such an item shows (normal, highlighted); empty for other items.
std::pair<std::string, std::string> barItemImageNames(const ui::BarButtonItem& item);
