/*
 * Picks the first screen of the login flow from the stored user record and wraps it in a new
 * navigation container. installLoginGate registers that factory under the LoginGate route, so each
 * use of the route builds a fresh flow.
 */
#include "shell/account/LoginGate.h"

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/Json.h"
#include "shell/account/AccountScreens.h"

std::shared_ptr<ui::ViewController> makeLoginGate(unsigned selection)
{
    platform::Json record = TvuserInfoTool::GetUserInfo();
    std::shared_ptr<ui::ViewController> screen;
    // A record counts only if it is a non-empty JSON object; anything else, such as null or {},
    // leads to the landing screen.
    if (record.is_object() && !record.empty()) {
        // A user whose stored login came through WeChat has no remembered password login, so they
        // get the full login screen.
        if (TvuserInfoTool::isWeChatLogin()) {
            screen = account_screens::makeLoginViewController();
        } else {
            screen = account_screens::makeLoggedUserViewController(selection);
        }
    } else {
        screen = account_screens::makeIndicatorViewController();
    }
    return NqNavigationController::create(screen);
}

void installLoginGate()
{
    routes::fill<routes::LoginGate>([](unsigned selection) {
        auto flow = makeLoginGate(selection);
        return routes::made<routes::LoginGate>(flow, std::make_shared<routes::LoginGate>());
    });
}
