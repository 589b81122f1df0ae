/*
 * Runs the shared logout: a confirmation alert, an instant-messaging logoff under a progress
 * indicator, the clearing of local login state, and after one second the caller's own last step.
 * The screen is held weakly across every asynchronous step. A screen closed in the meantime skips
 * only the last step, since the clearing does not depend on it. presentLogin is a ready last step
 * that callers can pass along.
 */
#include "profile/settings/AccountLogout.h"

#include "foundation/routes/AppNotifications.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/ui/AlertController.h"

namespace {

constexpr const char* kBindPath = "baiduPushInfo/add";
constexpr const char* kUserIdKey = "bpush_user_id";
constexpr const char* kChannelIdKey = "bpush_channne_id";
constexpr double kLoginDelay = 1.0;

void logOff(const std::weak_ptr<ui::ViewController>& weak, std::function<void(ui::ViewController&)> logoutFunc)
{
    auto screen = weak.lock();
    if (!screen) {
        return;
    }
    // The indicator has empty text and covers the screen's whole view. Only the failure path here,
    // or the later login presentation, hides it.
    showHudInView(*screen, *screen->view(), "");
    platform::ImClient::shared().logoutImAccount(
        true, [weak, logoutFunc](const platform::ImErrorOpt& error) {
            auto screen = weak.lock();
            if (error) {
                showHint("退出失败");
                if (screen) {
                    hideHud(*screen);
                }
                return;
            }
            // Clearing runs at once on success, before the delay and whether or not the screen
            // still exists.
            AccountLogout::clearLoginState();
            platform::DispatchQueue::main().asyncAfter(kLoginDelay, [weak, logoutFunc] {
                if (auto screen = weak.lock()) {
                    logoutFunc(*screen);
                }
            });
        });
}

}  // namespace

void AccountLogout::SinOut(ui::ViewController& screen, std::function<void(ui::ViewController&)> logoutFunc)
{
    std::weak_ptr<ui::ViewController> weak = screen.sharedController();
    auto alert = ui::AlertController::create("提示", "确定要退出此账号吗？", ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default,
                                             [weak, logoutFunc](ui::AlertAction&) { logOff(weak, logoutFunc); }));
    screen.presentViewController(alert, true);
}

void AccountLogout::clearLoginState()
{
    TvuserInfoTool::logout();
    routes::open<routes::ApplyViewController>()->clear();
    platform::NotificationCenter::defaultCenter().post(app_notifications::kLoginStateChange, false);
    showHint("退出成功");
    platform::Json record = TvuserInfoTool::GetUserInfo();
    // Only a dictionary record is rewritten, with its "message" field emptied and saved back; any
    // other stored value is left as it is.
    if (record.is_object()) {
        record["message"] = "";
        TvuserInfoTool::SaveUserInfo(record);
    }
    // Both the reply and the error of the binding request are ignored, so its outcome never
    // affects the logout.
    TvHttpTool::requestPOSTWithURL(
        kBindPath, bindingParameters(), [](const platform::Json&) {}, [](const platform::HttpError&) {});
}

platform::Json AccountLogout::bindingParameters()
{
    auto& defaults = platform::UserDefaults::standard();
    platform::Json parameters = platform::Json::object();
    // Each id is sent only when something is stored under its key, and it is then read back as a
    // string.
    if (!defaults.objectForKey(kUserIdKey).is_null()) {
        parameters["userId"] = defaults.stringForKey(kUserIdKey);
    }
    if (!defaults.objectForKey(kChannelIdKey).is_null()) {
        parameters["channelId"] = defaults.stringForKey(kChannelIdKey);
    }
    parameters["deviceType"] = 1;
    return parameters;
}

void AccountLogout::presentLogin(ui::ViewController& screen, bool passwordLogin)
{
    hideHud(screen);
    // Either login screen is wrapped in a fresh navigation container before it is presented.
    auto inContainer = [](std::shared_ptr<ui::ViewController> login) -> std::shared_ptr<ui::ViewController> {
        return NqNavigationController::create(std::move(login));
    };
    if (passwordLogin) {
        routes::open<routes::LoginViewController>().present(screen, true, inContainer);
        return;
    }
    auto login = routes::open<routes::LoggedUserViewController>();
    // Only the remembered-account login gets setLastViewAgeVc(0) before it is shown.
    login->setLastViewAgeVc(0);
    login.present(screen, true, inContainer);
}
