#pragma once

#include <functional>

#include "platform/ui/BarItems.h"

// The left bar item of the group screens: a 44 x 44 button with the picture
// "back.png" that runs `action` on touch-up-inside.
ui::BarButtonItemPtr groupBackItem(std::function<void()> action);
