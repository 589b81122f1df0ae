/*
 * Registers the factories for the shell's account screens and then starts every subsystem's route
 * registration. Each factory returns a screen paired with an operations object. Routed code sets a
 * screen's properties only through that operations object, which reaches the screen by a weak
 * pointer.
 */
#include "shell/launch/ShellRoutes.h"

#include "chat/ChatRoutes.h"
#include "circles/CirclesRoutes.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/routes/ScreenRoutes.h"
#include "friends/FriendsRoutes.h"
#include "home/HomeRoutes.h"
#include "impressions/ImpressionsRoutes.h"
#include "news/NewsRoutes.h"
#include "profile/ProfileRoutes.h"
#include "shell/account/AccountScreens.h"
#include "shell/account/LoggedUserViewController.h"
#include "shell/account/LoginGate.h"
#include "shell/account/LoginViewController.h"
#include "shell/account/PomarProtocolViewController.h"
#include "shell/account/PwModify1ViewController.h"

namespace {

// Forwards the routed setter to the screen it was made for. It holds a weak pointer, so it does
// not keep the screen alive, and a call after the screen is gone does nothing.
class LoggedUserOperations : public routes::LoggedUserViewController {
public:
    explicit LoggedUserOperations(std::weak_ptr<::LoggedUserViewController> screen) : screen_(std::move(screen)) {}
    void setLastViewAgeVc(uint64_t lastViewAgeVc) override
    {
        if (auto screen = screen_.lock()) {
            screen->setLastViewAgeVc(lastViewAgeVc);
        }
    }

private:
    std::weak_ptr<::LoggedUserViewController> screen_;
};

class PwModify1Operations : public routes::PwModify1ViewController {
public:
    explicit PwModify1Operations(std::weak_ptr<::PwModify1ViewController> screen) : screen_(std::move(screen)) {}
    void setIsSecertChatPwChange(bool isSecertChatPwChange) override
    {
        if (auto screen = screen_.lock()) {
            screen->setIsSecertChatPwChange(isSecertChatPwChange);
        }
    }

private:
    std::weak_ptr<::PwModify1ViewController> screen_;
};

}  // namespace

void registerShellRoutes()
{
    installLoginGate();
    // The maker's result is cast to the concrete class. If the cast fails, the operations object
    // holds an empty weak pointer and its setter does nothing.
    routes::fill<routes::LoggedUserViewController>([] {
        auto screen = std::dynamic_pointer_cast<::LoggedUserViewController>(
            account_screens::makeLoggedUserViewController(0));
        return routes::made<routes::LoggedUserViewController>(screen, std::make_shared<LoggedUserOperations>(screen));
    });
    // The login and protocol routes use the base operations type, which adds no setter of its own.
    routes::fill<routes::LoginViewController>([] {
        return routes::made<routes::LoginViewController>(account_screens::makeLoginViewController(),
                                                         std::make_shared<routes::LoginViewController>());
    });
    routes::fill<routes::PwModify1ViewController>([] {
        auto screen = std::make_shared<::PwModify1ViewController>();
        return routes::made<routes::PwModify1ViewController>(screen, std::make_shared<PwModify1Operations>(screen));
    });
    routes::fill<routes::PomarProtocolViewController>([] {
        return routes::made<routes::PomarProtocolViewController>(std::make_shared<::PomarProtocolViewController>(),
                                                                 std::make_shared<routes::PomarProtocolViewController>());
    });
}

// Shell routes come first, so the login gate is installed before any other subsystem fills its
// routes. The class-name screens are registered last.
void registerAllRoutes()
{
    registerShellRoutes();
    registerCirclesRoutes();
    registerChatRoutes();
    registerFriendsRoutes();
    registerProfileRoutes();
    registerImpressionsRoutes();
    registerNewsRoutes();
    registerHomeRoutes();
    registerRoutedScreens();
}
