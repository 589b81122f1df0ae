/*
 * Carries out the shared tail of an accepted login. run stores the reply's record as the current
 * user, starts the instant-messaging login with its member number, rebinds push, announces success
 * as the Kind requires and schedules backToMainVc after kRootSwapDelay. Both login screens call
 * hasUsableRecord before run, so the record run reads carries a member number. installTabBar does
 * the root swap and needs the screen's view to sit in a window.
 */
#include "shell/account/LoginCompletion.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/routes/AppNotifications.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/ui/Window.h"
#include "shell/launch/AppDelegate.h"
#include "shell/launch/TvTabBarViewController.h"

FriendDataPtr LoginCompletion::run(const std::shared_ptr<ui::ViewController>& screen, const platform::Json& reply,
                                   Kind kind)
{
    // Storing comes first, so the record with its token is already the current user when the IM
    // login and the push binding go out.
    auto info = storeAcceptedLogin(reply);
    FriendDataPtr record = info->data;
    loginImWithPomar(record->pomar.value_or(""), record->userName.value_or(""), false);
    bindBPush();
    // A remembered login already shows a progress overlay; it is replaced by one with the success
    // text, which stays until the root is swapped. The other kinds show a hint instead.
    if (kind == Kind::RememberedLogin) {
        hideHud(*screen);
        showHudInView(*screen, *screen->view(), "登录成功");
    } else {
        showHint("登录成功");
    }
    if (kind == Kind::WeChatLogin) {
        TvuserInfoTool::recordWeChatLogin(true);
    }
    // The pending swap keeps the screen alive until it has run.
    platform::RunLoop::main().postDelayed(kRootSwapDelay, [screen] { backToMainVc(*screen); });
    return record;
}

bool LoginCompletion::hasUsableRecord(const platform::Json& reply)
{
    auto info = FriendInfo::fromReply(reply);
    // Every link must be present: the reply maps, has data, and that data has a non-empty pomar.
    // For example, data {"pomar": ""} fails and is logged.
    const bool usable = info && info->data && info->data->pomar && !info->data->pomar->empty();
    if (!usable) {
        platform::debugLog("Login: an accepted reply without a usable record; handled as a refusal");
    }
    return usable;
}

std::shared_ptr<FriendInfo> LoginCompletion::storeAcceptedLogin(const platform::Json& reply)
{
    auto info = FriendInfo::fromReply(reply);
    // Missing pieces are filled with empty objects, so the token copy and the save below always
    // have a record to write into.
    if (!info) {
        info = std::make_shared<FriendInfo>();
    }
    if (!info->data) {
        info->data = std::make_shared<FriendData>();
    }
    // The envelope's message is copied into the record so that the saved current user carries it.
    info->data->message = info->message;
    TvuserInfoTool::saveLoginUserData(*info->data);
    TvuserInfoTool::login();
    return info;
}

void LoginCompletion::loginImWithPomar(const std::string& pomar, const std::string& userName,
                                       bool afterRegistration)
{
    // The derived key serves as both the IM account name and its password.
    std::string account = TvTools::GetHxKey(pomar);
    platform::ImClient::shared().loginImAccount(
        account, account, [userName, afterRegistration](const platform::ImLoginInfo&, const platform::ImErrorOpt&) {
            auto& client = platform::ImClient::shared();
            client.setAutoLoginEnabled(true);
            client.loadImLocalStore();
            if (afterRegistration) {
                client.setAutoFetchBuddies(true);
            }
            client.refreshMyImGroups();
            platform::NotificationCenter::defaultCenter().post(app_notifications::kLoginStateChange, true);
            if (!afterRegistration) {
                client.setPushNickname(userName);
            }
        });
}

void LoginCompletion::bindBPush()
{
    auto& defaults = platform::UserDefaults::standard();
    platform::Json parameters = platform::Json::object();
    // Each id is sent only if it is stored; with neither, the request carries only deviceType.
    if (defaults.hasKey(AppDelegate::kUserIdKey)) {
        parameters["userId"] = defaults.stringForKey(AppDelegate::kUserIdKey);
    }
    if (defaults.hasKey(AppDelegate::kChannelIdKey)) {
        parameters["channelId"] = defaults.stringForKey(AppDelegate::kChannelIdKey);
    }
    parameters["deviceType"] = 1;
    TvHttpTool::requestPOSTWithURL(
        "baiduPushInfo/add", parameters,
        [](const platform::Json& reply) {
            // Any code other than 1 counts as a refusal; a refusal without a message shows
            // "(null)".
            if (TvReply::intValue(reply, "code") != 1) {
                showHint(TvReply::text(reply, "message").value_or("(null)"));
            }
        },
        [](const platform::HttpError&) { showHint("绑定推送失败"); });
}

void LoginCompletion::backToMainVc(ui::ViewController& screen)
{
    platform::NotificationCenter::defaultCenter().post("LoginSuccessful");
    installTabBar(screen);
}

void LoginCompletion::installTabBar(ui::ViewController& screen)
{
    // viewIfLoaded avoids loading a view just to find its window. A screen whose view was never
    // loaded, or is not in a window, changes nothing.
    ui::View* view = screen.viewIfLoaded();
    ui::Window* window = view ? view->window() : nullptr;
    if (!window) {
        return;
    }
    auto tabBar = std::make_shared<TvTabBarViewController>();
    window->setRootViewController(tabBar);
    if (auto delegate = AppDelegate::shared()) {
        delegate->setMainController(tabBar);
    }
}
