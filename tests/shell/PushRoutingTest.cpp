#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/OutsideServices.h"
#include "platform/services/PushChannelClient.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/UserNotificationCenter.h"
#include "shell/launch/WHCustomStatusBar.h"
#include "tests/shell/ShellTest.h"

namespace shell_testing {
namespace {

using PushRoutingTest = ShellTest;
using Screens = std::vector<std::string>;

const char* const kToken = "d0e1f2a3b4c5d6e7f8091a2b3c4d5e6f";

platform::Json forumNotice(const std::string& alert = "有人回复了你的帖子")
{
    return platform::Json{{"pomar_type", 3}, {"aps", {{"alert", alert}, {"badge", 1}}}};
}

platform::Json chatPush()
{
    return platform::Json{{"aps", {{"alert", "小红: 在吗"}}}, {"f", "abc"}};
}

bool logHas(const platform::CallLog& log, const std::string& prefix)
{
    for (const auto& line : log.lines()) {
        if (line.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST_F(PushRoutingTest, PermissionIsAskedTheWayTheSystemVersionOffers)
{
    struct Case {
        const char* version;
        int centreRequests;
        unsigned settingsTypes;
    };
    const Case cases[] = {
        {"10.3", 1, 7},
        {"9.3", 0, 7},
        {"8.0", 0, 7},
        {"7.1", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TearDown();
        SetUp();
        ui::Application::setSystemVersion(c.version);
        markLoggedIn();
        launch();
        auto& app = ui::Application::shared();
        EXPECT_EQ(ui::UserNotificationCenter::current().authorizationRequests(), c.centreRequests);
        EXPECT_EQ(app.currentUserNotificationTypes(), c.settingsTypes);
        EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
        EXPECT_TRUE(platform::PushChannelClient::shared().log.contains(std::string("registerDeviceToken ") + kToken));
        EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    }
}

TEST_F(PushRoutingTest, LaunchFromAPushHandsItToThePushChannel)
{
    markLoggedIn();
    launch(platform::Json{{ui::kApplicationLaunchOptionsRemoteNotificationKey, forumNotice()}});
    auto& log = platform::PushChannelClient::shared().log;
    EXPECT_TRUE(log.contains("registerPushChannel Lv7Qm2Xc9Rt4Kp8Wn3Zd6Hs1 mode=1 debug"));
    EXPECT_TRUE(log.contains("handlePushNotification " + forumNotice().dump()));
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
}

TEST_F(PushRoutingTest, DeviceTokenBindsThePushChannelAndStoresItsIds)
{
    markLoggedIn();
    launch();
    auto& push = platform::PushChannelClient::shared();
    EXPECT_EQ(push.deviceToken(), kToken);
    EXPECT_EQ(push.tag(), "Tag1");
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey("bpush_channne_id"), "3847567238475623");
    EXPECT_EQ(defaults.stringForKey("bpush_user_id"), "7836452");
    auto bindings = requestsTo("baiduPushInfo/add");
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].parameter("userId"), "7836452");
    EXPECT_EQ(bindings[0].parameter("channelId"), "3847567238475623");
    EXPECT_EQ(bindings[0].parameter("deviceType"), "1");
    EXPECT_EQ(bindings[0].header("token"), "token-10086");
}

TEST_F(PushRoutingTest, BindingWithoutAResultStoresAndSendsNothing)
{
    platform::PushChannelClient::shared().setBindingAnswer(std::nullopt);
    markLoggedIn();
    launch();
    EXPECT_TRUE(logHas(platform::PushChannelClient::shared().log, "bindPushChannel"));
    EXPECT_FALSE(platform::UserDefaults::standard().hasKey("bpush_channne_id"));
    EXPECT_TRUE(requestsTo("baiduPushInfo/add").empty());
    EXPECT_FALSE(logHas(platform::PushChannelClient::shared().log, "setTag"));
}

TEST_F(PushRoutingTest, FailedRegistrationOnlyReachesTheMessagingClient)
{
    ui::Application::shared().setRemoteRegistrationAnswer(std::string(), "no network");
    markLoggedIn();
    launch();
    EXPECT_FALSE(logHas(platform::PushChannelClient::shared().log, "registerDeviceToken"));
    EXPECT_EQ(alerts(), std::vector<std::string>{"|绑定推送设备失败|OK"});
}

TEST_F(PushRoutingTest, RemotePushesRouteByKindAndApplicationState)
{
    struct Case {
        const char* name;
        platform::Json payload;
        std::function<void(ui::Application&, const platform::Json&)> deliver;
        Screens screens;
        bool banner;
    };
    auto active = [](ui::Application& app, const platform::Json& p) { app.receiveRemoteNotification(p); };
    auto background = [](ui::Application& app, const platform::Json& p) {
        app.enterBackground();
        app.receiveRemoteNotification(p);
    };
    auto opened = [](ui::Application& app, const platform::Json& p) {
        app.enterBackground();
        app.openRemoteNotification(p);
    };
    const Case cases[] = {
        {"notice, active", forumNotice(), active, {"HomeViewController"}, true},
        {"notice, background", forumNotice(), background, {"HomeViewController"}, true},
        {"notice, opened", forumNotice(), opened, {"HomeViewController", "ForumNoticeViewController"}, false},
        {"chat, active", chatPush(), active, {"HomeViewController", "MessageViewController"}, false},
        {"chat, background", chatPush(), background, {"HomeViewController", "MessageViewController"}, false},
        {"chat, opened", chatPush(), opened, {"HomeViewController", "MessageViewController"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        markLoggedIn();
        launch();
        platform::PushChannelClient::shared().log.clear();
        c.deliver(ui::Application::shared(), c.payload);
        advance(1);
        EXPECT_EQ(selectedTabScreens(), c.screens);
        EXPECT_EQ(delegate()->customBar() != nullptr, c.banner);
        if (c.banner) {
            EXPECT_EQ(delegate()->customBar()->label()->text(), "  有人回复了你的帖子");
        }
        EXPECT_EQ(logHas(platform::PushChannelClient::shared().log, "handlePushNotification"),
                  c.payload.contains("pomar_type"));
    }
}

TEST_F(PushRoutingTest, BannerSlidesInStaysAndSlidesOutAndItsTapOpensTheNotices)
{
    markLoggedIn();
    launch();
    ui::Application::shared().receiveRemoteNotification(forumNotice("新回复"));
    auto bar = delegate()->customBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->frame().origin.y, 0);
    EXPECT_EQ(bar->alpha(), 1.0);
    EXPECT_EQ(bar->frame().size.height, 44);
    EXPECT_GT(bar->windowLevel(), ui::WindowLevelStatusBar);
    advance(0.4 + 3.49);
    EXPECT_EQ(bar->alpha(), 1.0);
    ui::clearRecordedAnimations();
    advance(0.02);
    EXPECT_EQ(bar->alpha(), 0.0);
    EXPECT_EQ(bar->frame().origin.y, -44);
    ASSERT_FALSE(ui::recordedAnimations().empty());
    EXPECT_DOUBLE_EQ(ui::recordedAnimations().back().duration, 1.0);

    // A second notice reuses the banner, with the new text.
    ui::Application::shared().receiveRemoteNotification(forumNotice("又一条"));
    EXPECT_EQ(delegate()->customBar(), bar);
    EXPECT_EQ(bar->label()->text(), "  又一条");
    advance(0.4);
    bar->tapClick();
    advance(1);
    EXPECT_EQ(bar->alpha(), 0.0);
    EXPECT_EQ(selectedTabScreens(), (Screens{"HomeViewController", "ForumNoticeViewController"}));
}

TEST_F(PushRoutingTest, NoticeBannerOverTheLandingScreenOpensNothing)
{
    markNotFirstRun();
    launch();
    auto* landing = root();
    ui::Application::shared().receiveRemoteNotification(forumNotice());
    ASSERT_NE(delegate()->customBar(), nullptr);
    EXPECT_EQ(delegate()->customBar()->label()->text(), "  有人回复了你的帖子");
    delegate()->customBar()->tapClick();
    advance(1);
    EXPECT_EQ(root(), landing);
    EXPECT_EQ(root()->className(), "NqNavigationController");
}

TEST_F(PushRoutingTest, LocalNotificationsRouteByTheirMark)
{
    markLoggedIn();
    launch();
    auto& app = ui::Application::shared();
    app.setApplicationIconBadgeNumber(5);
    ui::LocalNotification notice;
    notice.userInfo = std::make_shared<platform::Json>(platform::Json{{"PushFlatform", "Bpush"}});
    app.receiveLocalNotification(notice);
    advance(1);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    EXPECT_EQ(selectedTabScreens(), (Screens{"HomeViewController", "ForumNoticeViewController"}));

    tabs().setSelectedIndex(2);
    app.setApplicationIconBadgeNumber(5);
    ui::LocalNotification chat;
    chat.userInfo = std::make_shared<platform::Json>(platform::Json{{"MessageType", 0}, {"ConversationChatter", "u1"}});
    app.receiveLocalNotification(chat);
    advance(1);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 5);
    EXPECT_EQ(selectedTabScreens(), (Screens{"WJMineViewController", "MessageViewController"}));
}

TEST_F(PushRoutingTest, ScheduledNotificationsReachTheDelegateWhenDueWhileActive)
{
    markLoggedIn();
    launch();
    auto& app = ui::Application::shared();
    ui::LocalNotification notice;
    notice.fireDate = platform::RunLoop::main().now() + 10;
    notice.userInfo = std::make_shared<platform::Json>(platform::Json{{"PushFlatform", "Bpush"}});
    app.scheduleLocalNotification(notice);
    advance(9);
    EXPECT_EQ(app.deliverDueLocalNotifications(), 0u);
    advance(1);
    app.enterBackground();
    EXPECT_EQ(app.deliverDueLocalNotifications(), 0u);
    EXPECT_EQ(app.scheduledLocalNotifications().size(), 1u);
    app.becomeActive();
    EXPECT_EQ(app.deliverDueLocalNotifications(), 1u);
    advance(1);
    EXPECT_TRUE(app.scheduledLocalNotifications().empty());
    EXPECT_EQ(selectedTabScreens(), (Screens{"HomeViewController", "ForumNoticeViewController"}));
}

TEST_F(PushRoutingTest, TestNotificationIsScheduledThroughThePushClient)
{
    markLoggedIn();
    launch();
    delegate()->testLocalNotifi();
    EXPECT_TRUE(platform::PushChannelClient::shared().log.contains(
        R"(scheduleLocalNotification 这是本地通知 badge=1 {"PushFlatform":"Bpush"})"));
}

TEST_F(PushRoutingTest, IncomingUrlsReachTheirClientsByEntryPointAndHost)
{
    struct Case {
        const char* version;
        const char* url;
        bool share;
        const char* wallet;
        bool answer;
    };
    const Case cases[] = {
        {"8.4", "lunavypay://safepay/?resultStatus=9000", true, "paymentResult ", false},
        {"8.4", "lunavypay://platformapi/startapp?auth=ok", true, "authorisationResult ", false},
        {"8.4", "lunavy://open", true, nullptr, false},
        {"9.3", "lunavypay://safepay/?resultStatus=9000", false, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.url);
        TearDown();
        SetUp();
        ui::Application::setSystemVersion(c.version);
        markLoggedIn();
        launch();
        auto& share = platform::ShareService::shared().log;
        auto& weChat = platform::WeChatClient::shared().log;
        auto& wallet = platform::WalletPayClient::shared().log;
        share.clear();
        weChat.clear();
        wallet.clear();
        bool answer = ui::Application::shared().handleIncomingURL(c.url, "com.other.app");
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(share.contains(std::string("handleShareOpenURL ") + c.url), c.share);
        EXPECT_TRUE(weChat.contains(std::string("handleOpenURL ") + c.url));
        if (c.wallet) {
            EXPECT_TRUE(wallet.contains(c.wallet + std::string(c.url)));
        } else {
            EXPECT_TRUE(wallet.lines().empty());
        }
    }
}

TEST_F(PushRoutingTest, WeChatAuthorisationPostsItsCodeWhateverTheOutcome)
{
    markLoggedIn();
    launch();
    PostRecorder posts("WXLoginSuccess");
    auto& weChat = platform::WeChatClient::shared();
    ui::Application::shared().handleIncomingURL(weChat.authorisationReturnURL("CODE42"));
    ui::Application::shared().handleIncomingURL(weChat.authorisationReturnURL(""));
    ASSERT_EQ(posts.objects.size(), 2u);
    ASSERT_NE(std::any_cast<std::string>(&posts.objects[0]), nullptr);
    EXPECT_EQ(std::any_cast<std::string>(posts.objects[0]), "CODE42");
    EXPECT_FALSE(posts.objects[1].has_value());
}

}  // namespace
}  // namespace shell_testing
