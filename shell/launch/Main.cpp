#include "shell/launch/Main.h"

#include <atomic>

#include "chat/MascotWelcome.h"
#include "chat/MessageViewController.h"
#include "chat/device/EMAudioPlayerUtil.h"
#include "chat/device/EMAudioRecorderUtil.h"
#include "chat/list/ChatListViewController.h"
#include "circles/PostBtnHiddenTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/net/HttpClient.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Application.h"
#include "shell/launch/AppDelegate.h"
#include "shell/launch/KeyboardSetup.h"
#include "foundation/account/TvTools.h"
#include "shell/launch/ShellRoutes.h"
#include "friends/QvFollowingUserViewController.h"
#include "friends/applications/ApplyViewController.h"
#include "friends/contacts/ContactsViewController.h"

namespace {

// Credentials of the outside services (our own deployment's values).
const char* const kShareAppKey = "5a3f9c1e7b2d4806a9e1c3f5";
const char* const kWeChatAppId = "wx5c2d0f9a8e7b6d41";
const char* const kWeChatAppSecret = "9e4c1a7f3b2d8e6a0c5f1b9d7e3a2c4f";
const char* const kShareLink = "http://api.lunavy.app/a2a/h/i/tovana/gotoload";
const char* const kQQAppId = "1104873265";
const char* const kQQAppKey = "Lr8Vx2Qm6Tn4Kw9Z";
const char* const kWeiboAppKey = "3921846750";
const char* const kWeiboRedirect = "http://sns.whalecloud.com/sina2/callback";
const int kAnalyticsReportPolicy = 1;
const char* const kAnalyticsChannel = "PoMar";

std::atomic<bool> loaded{false};

void configureShareProviders()
{
    auto& share = platform::ShareService::shared();
    share.setAppKey(kShareAppKey);
    share.hideNotInstalledPlatforms({platform::SharePlatform::Weibo, platform::SharePlatform::QQ,
                                     platform::SharePlatform::Qzone, platform::SharePlatform::WeChatSession,
                                     platform::SharePlatform::WeChatTimeline});
    share.setWeChat(kWeChatAppId, kWeChatAppSecret, kShareLink);
    share.setQQ(kQQAppId, kQQAppKey, kShareLink);
    share.setWeibo(kWeiboAppKey, kWeiboRedirect);
}

void startAnalytics()
{
    auto& analytics = platform::AnalyticsClient::shared();
    analytics.setLogEnabled(true);
    analytics.start(kShareAppKey, kAnalyticsReportPolicy, kAnalyticsChannel);
}

// The start-up task: runs once, on a background queue, beside the launch.
void startupTask()
{
    if (TvuserInfoTool::isFirstRunning()) {
        TvuserInfoTool::setPlaySound(true);
        TvuserInfoTool::setPlayVibration(true);
    }
    auto deviceId = TvuserInfoTool::GetArc4randomStr();
    if (!deviceId || deviceId->empty()) {
        TvuserInfoTool::recordArc4RandomStr(TvuserInfoTool::ret32bitString());
    }
    // Stored before this request leaves, so it already carries the id.
    TvHttpTool::requestLoginPOSTWithURL(
        "location/query", platform::Json{{"xPoint", 0}, {"yPoint", 0}}, [](const platform::Json&) {},
        [](const platform::HttpError&) {});
    configureShareProviders();
    startAnalytics();
    std::string identifier = platform::AnalyticsClient::shared().deviceIdentifier();
    if (!identifier.empty()) {
        platform::debugLog("%s", platform::Json{{"oid", identifier}}.dump(4).c_str());
    }
}

}  // namespace

void ThirdPartSevice::load()
{
    if (loaded.exchange(true)) {
        return;
    }
    platform::DispatchQueue::global().async(startupTask);
    configureKeyboardAvoidance();
}

void ThirdPartSevice::resetForTesting()
{
    loaded = false;
}

bool launchApplication(const platform::Json& launchOptions)
{
    registerAllRoutes();
    // The welcome of a member who registers follows her from the launch on,
    // before any conversation list is made.
    mascot_welcome::start();
    // Every screen that loads its view sends the daily login report when
    // none went out today.
    TvTools::installViewLoadingHook();
    auto& app = ui::Application::shared();
    if (!std::dynamic_pointer_cast<AppDelegate>(app.delegatePtr())) {
        app.setDelegate(std::make_shared<AppDelegate>());
    }
    return app.launch(launchOptions);
}

namespace {

// Drops what waits on the main loop (answers and chat work posted, timers):
// what goes may post again, until nothing is left.
void dropLoopWork()
{
    auto& loop = platform::RunLoop::main();
    for (int round = 0; round < 16 && (loop.postedCount() > 0 || loop.pendingTimerCount() > 0); ++round) {
        loop.reset();
    }
}

// What the subsystems keep for the whole run, outside the windows.
void releaseKeptScreens()
{
    EMAudioPlayerUtil::stopCurrentPlaying();
    EMAudioRecorderUtil::cancelCurrentRecording();
    MessageViewController::resetSharedForTesting();
    ChatListViewController::resetSharedForTesting();
    ContactsViewController::resetSharedForTesting();
    ApplyViewController::resetSharedForTesting();
    QvFollowingUserViewController::resetSharedForTesting();
    PostBtnHiddenTool::resetSharedInstance();
}

}  // namespace

void endApplication()
{
    auto& app = ui::Application::shared();
    app.beginEnding();
    // The work of other threads first: it may still send a request.
    platform::DispatchQueue::global().waitUntilIdle();
    platform::waitForWorkAhead();
    platform::HttpClient::endTransfers();
    platform::RemoteImageLoader::shared().dropLoads();
    dropLoopWork();
    app.closeScreens();
    releaseKeptScreens();
    dropHudsAndHints();
    // What the screens' going began.
    platform::DispatchQueue::global().waitUntilIdle();
    platform::HttpClient::endTransfers();
    dropLoopWork();
}

int lunavyMain(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    ThirdPartSevice::load();
    launchApplication(platform::Json::object());
    auto& loop = platform::RunLoop::main();
    bool terminated = false;
    platform::NotificationCenter::defaultCenter().addObserver(
        &terminated, ui::kApplicationWillTerminateNotification, [&terminated, &loop](const platform::Notification&) {
            terminated = true;
            loop.stop();
        });
    loop.run();
    platform::NotificationCenter::defaultCenter().removeObserver(&terminated);
    endApplication();
    return 0;
}
