#pragma once

#include <functional>

#include "platform/core/JsonFwd.h"
#include "platform/ui/ViewController.h"

// Logging out, as the settings screens do it. Every screen that offers a
// logout runs the same steps and ends with a last step of its own
// (`logoutFunc`), which chooses and presents the login screen.
class AccountLogout {
public:
    // Asks "确定要退出此账号吗？" over `screen`; "确定" logs the account off.
    // After a successful logoff the login state is cleared in its fixed order
    // and `logoutFunc` runs on the screen 1.0 second later (not when the
    // screen is gone by then). A failed logoff shows "退出失败", hides the
    // indicator and changes nothing else.
    static void SinOut(ui::ViewController& screen, std::function<void(ui::ViewController&)> logoutFunc);

    // The steps after a successful logoff, in order: the login flag, the
    // applications inbox, "loginStateChange" NO, the hint "退出成功", the
    // stored record with its token emptied, the push-channel binding.
    static void clearLoginState();
    // The push-channel binding's parameters: the stored ids (each left out
    // when nothing is stored) and "deviceType" 1.
    static platform::Json bindingParameters();

    // Hides the indicator and presents the login screen over `screen`,
    // animated, in a new navigation container: the phone-and-password login
    // with `passwordLogin`, else the remembered-account login opened as by a logout.
    static void presentLogin(ui::ViewController& screen, bool passwordLogin);
};
