#pragma once

#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"

namespace button_extension {

// Counts down from `seconds` on the button, one step a second, starting at
// once: while counting the title is the remaining count (at least two digits)
// followed by `countDownTitle` on the count colour, with touches off; at 0
// the title, the main colour and touches come back. The returned timer may
// be invalidated to stop early.
platform::TimerPtr startWithTime(const std::shared_ptr<ui::Button>& button, int seconds, const std::string& title,
                                 const std::string& countDownTitle, const platform::Color& mainColor,
                                 const platform::Color& countColor);

// A custom button with a picture above its title (white, grey while pressed).
std::shared_ptr<ui::Button> setImageUpTitleBottomButton(const platform::ImagePtr& image, const std::string& title,
                                                        ui::Rect frame);

// A bar item made of a button sized to the named picture, with a pressed picture.
std::shared_ptr<ui::BarButtonItem> itemWithAction(std::function<void()> action, const std::string& image,
                                                  const std::string& highImage);

// A coloured backdrop under a navigation bar (reaching under the status bar),
// and back to the bar's own look.
void useBackgroundColor(ui::NavigationBar& bar, const platform::Color& color);
void resetBackgroundColor(ui::NavigationBar& bar);
std::shared_ptr<ui::View> backgroundOverlay(const ui::NavigationBar& bar);

}  // namespace button_extension
