#pragma once

#include <memory>
#include <string>

#include "foundation/account/FriendData.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/ViewController.h"

// The steps after the service has accepted a login or a registration: the
// returned record with its token becomes the stored current user, the
// instant-messaging login starts, the push channel is bound to the account
// again, and (for logins) one second later a new tab bar replaces the
// window's root.
class LoginCompletion {
public:
    // How the success is announced and what follows it.
    enum class Kind {
        PhoneLogin,       // hint "登录成功"
        WeChatLogin,      // hint "登录成功", then the WeChat-login flag is recorded
        RememberedLogin,  // the screen's progress overlay shows "登录成功" until the swap
    };

    // Seconds between the accepted login and the root swap.
    static constexpr double kRootSwapDelay = 1.0;

    // The whole sequence for a login on `screen`. Answers the stored record.
    static FriendDataPtr run(const std::shared_ptr<ui::ViewController>& screen, const platform::Json& reply,
                             Kind kind);

    // Whether an accepted reply holds a record a login can stand on: a "data"
    // dictionary with a member number. An accepted reply without one is
    // handled as a refusal (its "message" shown, nothing stored).
    static bool hasUsableRecord(const platform::Json& reply);

    // Maps the reply, copies the token (the envelope's "message") into its
    // record, stores the record as the current user and sets the login flag.
    // A reply without a record stores an empty one with the token.
    static std::shared_ptr<FriendInfo> storeAcceptedLogin(const platform::Json& reply);

    // The instant-messaging login with the account name of the member number
    // as name and password. Whatever its outcome, its completion switches the
    // automatic login on, loads the local store, (after a registration) turns
    // the buddy-list fetch on, refreshes the groups and posts
    // "loginStateChange" with true; after a login it also sets the push
    // nickname to `userName`.
    static void loginImWithPomar(const std::string& pomar, const std::string& userName, bool afterRegistration);

    // Binds the push channel to the account again ("baiduPushInfo/add" with
    // the stored ids and device type 1). A refusal shows its message, a
    // failure "绑定推送失败".
    static void bindBPush();

    // Posts "LoginSuccessful", then makes a new tab bar the root of the
    // window that holds the screen's view (nothing when it is in none) and
    // keeps it as the application delegate's main controller.
    static void backToMainVc(ui::ViewController& screen);

    // Makes a new tab bar the root of the window that holds the screen's view
    // (nothing when it is in none) and keeps it as the application
    // delegate's main controller.
    static void installTabBar(ui::ViewController& screen);
};
