/*
 * Tests how messaging events reach the app after launch: automatic login, friend requests and join
 * applications landing in the shared application inbox, group events turning into alerts, a login
 * elsewhere leading to the login gate, and connection changes reaching the tab bar. Events come
 * either from the test messaging service, which the client receives as it would from a real one,
 * or from direct calls to the app delegate's handlers. Results are read from alerts, hints,
 * recorded "loginStateChange" posts and the requests the test server saw.
 */
#include <algorithm>

#include "chat/MessageViewController.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/HintTurns.h"
#include "platform/core/UserDefaults.h"
#include "friends/applications/ApplyViewController.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "platform/net/ReachabilityMonitor.h"
#include "shell/account/AccountScreens.h"
#include "foundation/screens/NqNavigationController.h"
#include "tests/shell/ShellTest.h"

namespace shell_testing {
namespace {

// Fixture adding an online launch and a flattened view of the application inbox to ShellTest.
class ImEventsTest : public ShellTest {
protected:
    // A logged-in user whose messaging account is online, launched to the tab bar.
    std::string launchOnline()
    {
        markLoggedIn();
        // Logged in on the messaging service before the launch, so the launch starts with the
        // account already online.
        std::string me = logInIm();
        launch();
        return me;
    }

    std::vector<std::string> inbox() const
    {
        std::vector<std::string> lines;
        // Reads the shared ApplyViewController's data source, so every row added during the test
        // shows, in that list's order.
        for (const auto& apply : ApplyViewController::shareController()->dataSource()) {
            // One row per application as applicant|reason|style|groupId|groupSubject; the
            // expectations below show style 0 for a friend request and 2 for a join application.
            lines.push_back(apply->applicantUsername + "|" + apply->reason + "|" + std::to_string(apply->styleValue()) +
                            "|" + apply->groupId + "|" + apply->groupSubject);
        }
        return lines;
    }
};

TEST_F(ImEventsTest, AutomaticLoginAtLaunchLoadsTheAccountAndItsGroups)
{
    markLoggedIn();
    std::string me = logInIm();
    // Set while the first client is still logged in, so the setting is in place before that client
    // is dropped below.
    platform::ImClient::shared().setAutoLoginEnabled(true);
    imService().registerAccount("owner", "owner");
    imService().createGroupAs("owner", "楼下邻居", {me}, platform::ImGroupSetting{});
    // The next process: a fresh client on the same device folder.
    platform::ImClient::setShared(nullptr);
    launch();
    // Groups arrive asynchronously after the automatic login; asserting here keeps front() below
    // from reading an empty list.
    ASSERT_TRUE(waitFor([] { return !platform::ImClient::shared().myImGroups().empty(); }));
    EXPECT_TRUE(platform::ImClient::shared().isLoggedIn());
    EXPECT_EQ(platform::ImClient::shared().myImGroups().front()->groupSubject(), "楼下邻居");
    // Automatic login on: the launch refreshes the followed users.
    finishWork();
    // Exactly one request: the followed users are refreshed once per launch.
    EXPECT_EQ(requestsTo("attention/list").size(), 1u);
}

TEST_F(ImEventsTest, FailedAutomaticLoginTellsTheLoginStateObservers)
{
    markLoggedIn();
    std::string me = logInIm();
    platform::ImClient::shared().setAutoLoginEnabled(true);
    platform::ImClient::setShared(nullptr);
    // The password changed on the service meanwhile.
    imService().removeAccount(me);
    // Re-registering the same name with another password makes the credentials the client kept
    // fail.
    imService().registerAccount(me, "changed");
    // Recorder made before launch, so a post during the launch is caught.
    PostRecorder posts("loginStateChange");
    launch();
    ASSERT_TRUE(waitFor([&] { return !posts.posts.empty(); }));
    EXPECT_EQ(posts.posts.front(), "NO");
}

// Launched without a network, the automatic login waits for one with the
// account open on the device; when the network comes the service refuses
// it (the password changed meanwhile): "loginStateChange" NO, once.
TEST_F(ImEventsTest, AnAutomaticLoginThatWaitedForTheNetworkAndIsRefusedTellsTheLoginStateObservers)
{
    using Status = platform::ReachabilityMonitor::Status;
    markLoggedIn();
    std::string me = logInIm();
    platform::ImClient::shared().setAutoLoginEnabled(true);
    platform::ImClient::setShared(nullptr);
    imService().removeAccount(me);
    imService().registerAccount(me, "changed");
    PostRecorder posts("loginStateChange");
    // Set before launch, so the automatic login finds no network.
    platform::ReachabilityMonitor::shared().setStatus(Status::NotReachable);
    launch();
    finishWork();
    EXPECT_TRUE(posts.posts.empty()) << "refused before the service was asked";
    // While offline the client still reads as logged in, with the account open on the device.
    EXPECT_TRUE(platform::ImClient::shared().isLoggedIn());
    // The network coming back is what makes the waiting login ask the service.
    platform::ReachabilityMonitor::shared().setStatus(Status::WiFi);
    ASSERT_TRUE(waitFor([&] { return !posts.posts.empty(); }));
    // Work finished after the first post, so a second post would show in the comparison below.
    finishWork();
    EXPECT_EQ(posts.posts, std::vector<std::string>{"NO"});
    EXPECT_FALSE(platform::ImClient::shared().isLoggedIn());
}

TEST_F(ImEventsTest, FriendRequestsAndJoinApplicationsReachTheInbox)
{
    std::string me = launchOnline();
    imService().registerAccount("u1", "u1");
    imService().sendBuddyRequestAs("u1", me, "我是小红");
    finishWork();
    // The same applicant again with an empty reason, handled as a separate event after the first.
    imService().sendBuddyRequestAs("u1", me, "");
    finishWork();
    // Direct calls with an empty applicant or group id: the expected inbox shows that none of them
    // adds a row.
    delegate()->onImBuddyRequest("", "没有名字");
    delegate()->onImJoinApplication("g1", "读书会", "u2", "让我进", std::nullopt);
    delegate()->onImJoinApplication("g1", "读书会", "u3", "", std::nullopt);
    delegate()->onImJoinApplication("", "读书会", "u4", "", std::nullopt);
    delegate()->onImJoinApplication("g1", "读书会", "", "", std::nullopt);
    // Each application waits for its applicant's profile (none found here: her chat account names her).
    finishWork();
    // Newest first. A join application with a message appends it after "：", and one without ends
    // at the group's subject.
    EXPECT_EQ(inbox(), (std::vector<std::string>{
                           "u3|u3 申请加入群组 读书会|2|g1|读书会",
                           "u2|u2 申请加入群组 读书会：让我进|2|g1|读书会",
                           "u1|u1 请求加你为好友|0||",  // the second request took the first one's row
                       }));
    // None of these inbox events raises an alert.
    EXPECT_TRUE(alerts().empty());
}

TEST_F(ImEventsTest, JoinApplicationWithAnErrorOnlyShowsTheErrorAlert)
{
    launchOnline();
    // With an error, the application never reaches the inbox; the alert repeats its text with the
    // reason on a second line.
    delegate()->onImJoinApplication("g1", "读书会", "u2", "让我进",
                                    platform::ImError::make(platform::ImErrorGeneral, "timeout"));
    EXPECT_TRUE(inbox().empty());
    EXPECT_EQ(alerts(), std::vector<std::string>{"错误|发送申请失败：u2 申请加入群组 读书会：让我进\n原因：timeout|确定"});
}

TEST_F(ImEventsTest, GroupEventsAreAnnouncedByAlerts)
{
    std::string me = launchOnline();
    imService().registerAccount("owner", "owner");
    std::string groupId = imService().createGroupAs("owner", "楼下邻居", {me}, platform::ImGroupSetting{});
    // The client learns the new group's subject here, so an event carrying only the id can name
    // it.
    platform::ImClient::shared().refreshMyImGroups();
    finishWork();
    ASSERT_FALSE(platform::ImClient::shared().myImGroups().empty());

    struct Case {
        const char* name;
        std::function<void(AppDelegate&)> event;
        std::vector<std::string> alerts;
    };
    // The bare group has the real id but no subject, so its subject must come from the client's
    // groups; the unnamed one's id is unknown to the client, so its alert falls back to the id.
    auto bare = std::make_shared<platform::ImGroup>(groupId);
    auto unnamed = std::make_shared<platform::ImGroup>("g-77");
    // Each expected alert reads title|message|button; an empty list means the event shows no
    // alert.
    const Case cases[] = {
        {"removed, subject from my groups",
         [&](AppDelegate& d) { d.onImGroupLeft(bare, platform::ImGroupLeaveBeRemoved, std::nullopt); },
         {"|你已被移出群组 楼下邻居|OK"}},
        {"left by choice", [&](AppDelegate& d) { d.onImGroupLeft(bare, platform::ImGroupLeaveUserInitiated, std::nullopt); },
         {}},
        {"invitation accepted, no subject",
         [&](AppDelegate& d) { d.onImGroupInvitationAccepted(unnamed, std::nullopt); }, {"提示|你已加入群组 g-77|确定"}},
        {"invitation failed",
         [&](AppDelegate& d) {
             d.onImGroupInvitationAccepted(unnamed, platform::ImError::make(platform::ImErrorGeneral, "x"));
         },
         {}},
        {"application refused, no reason",
         [](AppDelegate& d) { d.onImJoinApplicationRejected("g1", "读书会", "", std::nullopt); },
         {"提示|加入群组 读书会 的申请被拒绝|确定"}},
        {"application refused with a reason",
         [](AppDelegate& d) { d.onImJoinApplicationRejected("g1", "读书会", "人满了", std::nullopt); },
         {"提示|人满了|确定"}},
        {"device binding failed",
         [](AppDelegate& d) { d.onImPushDeviceBound(platform::ImError::make(platform::ImErrorGeneral, "x")); },
         {"|绑定推送设备失败|OK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case, so every case compares only the alerts it raised.
        ui::alertOverlayWindow()->removeAllSubviews();
        c.event(*delegate());
        EXPECT_EQ(alerts(), c.alerts);
    }

    // Removal through the service names the group as well.
    ui::alertOverlayWindow()->removeAllSubviews();
    // Removal driven by the service rather than by a direct call, checked against the same alert
    // text.
    imService().removeGroupMembers(groupId, {me});
    finishWork();
    EXPECT_EQ(alerts(), std::vector<std::string>{"|你已被移出群组 楼下邻居|OK"});
}

// A group made and dissolved while the member was away: at her next login no
// alert says she joined it, the group is not hers, and the conversation its
// message left is titled by the group's name, not its id.
TEST_F(ImEventsTest, AGroupDissolvedWhileAwayIsNotAnnouncedAsJoined)
{
    std::string me = launchOnline();
    // Logs out so that the group below is made, messaged and dissolved while she is away.
    platform::ImClient::shared().logoutImAccount(false);
    finishWork();
    imService().registerAccount("owner", "owner");
    const std::string groupId = imService().createGroupAs("owner", "周末读书", {me}, platform::ImGroupSetting{});
    auto message = platform::makeImMessage(groupId, {platform::makeImTextBody("大家好")});
    message->from = "owner";
    message->messageType = platform::ImConversationTypeGroupChat;
    imService().injectMessage(*message, false);
    ASSERT_FALSE(imService().destroyGroupAs("owner", groupId));
    // Clears anything shown so far; only alerts from the next login count.
    ui::alertOverlayWindow()->removeAllSubviews();

    logInIm();
    finishWork();
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(platform::ImClient::shared().myImGroups().empty());
    // Opening the conversation by the group id finds the message injected while she was away.
    auto conversation = platform::ImClient::shared().openImConversation(groupId, platform::ImConversationTypeGroupChat);
    ASSERT_NE(conversation->imLatestMessage(), nullptr) << "the group's message arrived";
    ASSERT_TRUE(conversation->imConversationExt());
    // The group's name is kept in the conversation's extension under "groupSubject".
    EXPECT_EQ((*conversation->imConversationExt()).value("groupSubject", ""), "周末读书");
}

TEST_F(ImEventsTest, LoginOnAnotherDeviceLeadsThroughTheAlertToTheLoginGate)
{
    std::string me = launchOnline();
    // Held as a pointer because the observer below reads the tab bar later, while posts arrive.
    auto* tabBar = &tabs();
    std::vector<std::string> order;
    // At each post, records whether the login gate is already presented; the token keeps the
    // observer for the rest of the test.
    platform::ObserverToken watch = platform::NotificationCenter::defaultCenter().observe(
        this, "loginStateChange", [&](const platform::Notification&) {
            order.push_back(tabBar->presentedViewController() ? "post after gate" : "post before gate");
        });

    imService().injectLoggedInElsewhere(me);
    finishWork();
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示|你的账号已在其他设备登录|确定"});
    // Logged out, yet the stored user info stays, which is what makes the gate show
    // LoggedUserViewController below.
    EXPECT_FALSE(TvuserInfoTool::isLogin());
    EXPECT_FALSE(TvuserInfoTool::GetUserInfo().empty());
    EXPECT_FALSE(platform::ImClient::shared().isLoggedIn());

    driver.tapAlertButton("确定");
    advance(1);
    // The login state post comes once, before the gate is presented.
    EXPECT_EQ(order, std::vector<std::string>{"post before gate"});
    auto* gate = dynamic_cast<NqNavigationController*>(tabBar->presentedViewController());
    ASSERT_NE(gate, nullptr);
    auto screens = gate->nq_viewControllers();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]->className(), "LoggedUserViewController");
    EXPECT_EQ(account_screens::loggedUserSelection(*screens[0]), std::optional<unsigned>(1));
}

TEST_F(ImEventsTest, LoginGateChoosesByTheStoredRecord)
{
    struct Case {
        const char* name;
        bool record;
        bool weChat;
        const char* screen;
    };
    // With a stored record, the login flag picks between the two login screens; without a record,
    // IndicatorViewController shows either way.
    const Case cases[] = {
        {"record", true, false, "LoggedUserViewController"},
        {"record after WeChat", true, true, "LoginViewController"},
        {"no record", false, false, "IndicatorViewController"},
        {"no record after WeChat", false, true, "IndicatorViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh test setup, since the previous case leaves a presented
        // gate and changed stored state.
        TearDown();
        SetUp();
        markLoggedIn();
        launch();
        if (!c.record) {
            // Cleared after launch, so the launch itself still ran logged in.
            TvuserInfoTool::ClearUserInfo();
        }
        TvuserInfoTool::recordWeChatLogin(c.weChat);
        // The 7 passed here is the selection the gate's LoggedUserViewController carries, checked
        // below.
        TvTools::needPushedViewController(tabs(), 7);
        advance(1);
        auto* gate = dynamic_cast<NqNavigationController*>(tabs().presentedViewController());
        ASSERT_NE(gate, nullptr);
        auto* screen = gate->nq_viewControllers().front().get();
        EXPECT_EQ(screen->className(), c.screen);
        if (std::string(c.screen) == "LoggedUserViewController") {
            EXPECT_EQ(account_screens::loggedUserSelection(*screen), std::optional<unsigned>(7));
        }
        // The gate leaves the stored flag as it was (without a record it no longer reads as logged in).
        EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("isLogin"));
        // isLogin follows the record, while the stored "isLogin" flag above stays true in every
        // case.
        EXPECT_EQ(TvuserInfoTool::isLogin(), c.record);
    }
}

TEST_F(ImEventsTest, AccountRemovedAndServiceChangesReportWithoutLoggingOut)
{
    std::string me = launchOnline();
    PostRecorder posts("loginStateChange");
    imService().injectServersChanged();
    finishWork();
    imService().injectAppKeyChanged();
    finishWork();
    // A servers change and an app key change each post "NO" once.
    EXPECT_EQ(posts.posts, (std::vector<std::string>{"NO", "NO"}));

    imService().removeAccount(me);
    finishWork();
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示|你的账号已被从服务器删除|确定"});
    // A removed account shows its alert, yet the app's login state stays on.
    EXPECT_TRUE(TvuserInfoTool::isLogin());
}

TEST_F(ImEventsTest, FailedMessagingLoginAsksToWaitAndShowsTheNetworkHeader)
{
    launchOnline();
    tabs().onImLoginFinished({}, platform::ImError::make(platform::ImErrorNotConnected, "offline"));
    // An alert with two buttons follows the title and message.
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示|登录失败，正在重新连接…|稍候|退出登录"});
    EXPECT_TRUE(MessageViewController::shareIntance()->isNetworkHeaderShown());
}

TEST_F(ImEventsTest, ConnectionChangesReachTheTabBarOnceItExists)
{
    // Not first run but not logged in, so the launch does not reach the tab bar.
    markNotFirstRun();
    // Today's login report is already sent: its failure hint would race the
    // connection hints this test reads.
    TvuserInfoTool::recordBootTime();
    launch();
    delegate()->onImConnectionChanged(platform::ImConnectionDisconnected);
    // Before a tab bar exists, the delegate only stores the state, here 1 for disconnected, and
    // shows neither the header nor a hint.
    EXPECT_EQ(delegate()->connectionState(), 1u);
    EXPECT_FALSE(MessageViewController::shareIntance()->isNetworkHeaderShown());
    EXPECT_TRUE(hints().empty());

    // A tab bar installed after the event; the next disconnection reaches it.
    auto tabBar = delegate()->installNewTabBar();
    advance(2);
    delegate()->onImConnectionChanged(platform::ImConnectionDisconnected);
    // connectionSate is the tab bar's own accessor, spelled as declared.
    EXPECT_EQ(tabBar->connectionSate(), 1u);
    EXPECT_TRUE(MessageViewController::shareIntance()->isNetworkHeaderShown());
    // The new tab bar's screens load from a test server that answers none of
    // their requests: their "网络错误" hints may come before or after, and
    // the connection's waits its turn behind one that came before.
    auto shown = hintsShownOrWaiting();
    shown.erase(std::remove(shown.begin(), shown.end(), "网络错误"), shown.end());
    EXPECT_EQ(shown, std::vector<std::string>{"已连接WiFi"});
    // Connecting again hides the network header.
    delegate()->onImConnectionChanged(platform::ImConnectionConnected);
    EXPECT_FALSE(MessageViewController::shareIntance()->isNetworkHeaderShown());
}

}  // namespace
}  // namespace shell_testing
