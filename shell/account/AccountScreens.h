#pragma once
#include <memory>
#include <optional>
#include "platform/ui/ViewController.h"

// The account screens the start-up and the login gate open. Kept behind
// these functions so the launch does not depend on how each screen is made.
namespace account_screens {

// The login screen (phone and password, or WeChat).
std::shared_ptr<ui::ViewController> makeLoginViewController();
// The remembered-account login; `lastViewAgeVc` tells where it was opened from.
std::shared_ptr<ui::ViewController> makeLoggedUserViewController(unsigned lastViewAgeVc);
// The welcome pages of the first run.
std::shared_ptr<ui::ViewController> makeWelcomeViewController();
// The landing screen of a logged-out user.
std::shared_ptr<ui::ViewController> makeIndicatorViewController();
// The `lastViewAgeVc` of a remembered-account login screen; nothing for any other screen.
std::optional<unsigned> loggedUserSelection(const ui::ViewController& screen);

}  // namespace account_screens
