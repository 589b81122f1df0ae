/*
 * Chooses and presents the account entry screen, and registers that choice as the login gate of
 * TvTools.
 */
#include "shell/LoginGate.h"

#include "foundation/TvTools.h"
#include "foundation/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "shell/AccountScreens.h"
#include "foundation/screens/NqNavigationController.h"

void presentLoginGate(ui::ViewController& presenting, unsigned selection)
{
    platform::Json record = TvuserInfoTool::GetUserInfo();
    std::shared_ptr<ui::ViewController> screen;
    // Only a non-empty object counts as a stored user; null, an array or an empty object leads to
    // the landing screen.
    if (record.is_object() && !record.empty()) {
        if (TvuserInfoTool::isWeChatLogin()) {
            screen = account_screens::makeLoginViewController();
        } else {
            screen = account_screens::makeLoggedUserViewController(selection);
        }
    } else {
        screen = account_screens::makeIndicatorViewController();
    }
    presenting.presentViewController(NqNavigationController::create(screen), true);
}

void installLoginGate()
{
    TvTools::setLoginGate(presentLoginGate);
}
