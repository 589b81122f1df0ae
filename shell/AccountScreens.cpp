/*
 * Builds the account screens behind a base view-controller pointer, handing each one the start
 * value it needs, and reads back the selection held by a remembered-account login screen.
 */
#include "shell/AccountScreens.h"

#include "shell/IndicatorViewController.h"
#include "shell/LoggedUserViewController.h"
#include "shell/LoginViewController.h"
#include "shell/WelcomeViewController.h"

namespace account_screens {

std::shared_ptr<ui::ViewController> makeLoginViewController()
{
    auto screen = std::make_shared<LoginViewController>();
    // The login screen made here is always given 0.
    screen->setLastViewVc(0);
    return screen;
}

std::shared_ptr<ui::ViewController> makeLoggedUserViewController(unsigned lastViewAgeVc)
{
    auto screen = std::make_shared<LoggedUserViewController>();
    screen->setLastViewAgeVc(lastViewAgeVc);
    return screen;
}

std::shared_ptr<ui::ViewController> makeWelcomeViewController()
{
    return std::make_shared<WelcomeViewController>();
}

std::shared_ptr<ui::ViewController> makeIndicatorViewController()
{
    return std::make_shared<IndicatorViewController>();
}

std::optional<unsigned> loggedUserSelection(const ui::ViewController& screen)
{
    // Any other screen type, including the other three made in this file, yields no value.
    if (auto* logged = dynamic_cast<const LoggedUserViewController*>(&screen)) {
        return unsigned(logged->lastViewAgeVc);
    }
    return std::nullopt;
}

}  // namespace account_screens
