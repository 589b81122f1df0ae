/*
 * Builds each account screen and returns it as a shared_ptr to the common ui::ViewController base.
 * The login screen is given last view 0, and the remembered-account screen is given the caller's
 * value, which loggedUserSelection reads back by downcasting.
 */
#include "shell/account/AccountScreens.h"

#include "shell/account/IndicatorViewController.h"
#include "shell/account/LoggedUserViewController.h"
#include "shell/account/LoginViewController.h"
#include "shell/account/WelcomeViewController.h"

namespace account_screens {

std::shared_ptr<ui::ViewController> makeLoginViewController()
{
    auto screen = std::make_shared<LoginViewController>();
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
    // A failed dynamic_cast gives null, so any other screen yields nullopt.
    if (auto* logged = dynamic_cast<const LoggedUserViewController*>(&screen)) {
        return unsigned(logged->lastViewAgeVc);
    }
    return std::nullopt;
}

}  // namespace account_screens
