/*
 * Exercises the logged-in tab bar: its three tabs, the throttling of sound and vibration for
 * incoming instant messages, muted groups, local notifications while in the background, network
 * hints, jumps to the message list, command-message hints and reloads of followed users. The
 * fixture logs in the stored user and an instant-messaging account, registers "u1" as the sender,
 * launches, then switches sound and vibration on and clears the sound counters. As a result each
 * test counts only its own rings. receive injects a message through the in-process service and
 * waits for the work it causes before the test asserts.
 */
#include "chat/device/EMCDDeviceManager.h"
#include "chat/MessageViewController.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "platform/media/SystemSounds.h"
#include "platform/ui/Application.h"
#include "foundation/screens/NqNavigationController.h"
#include "tests/shell/ShellTest.h"

namespace shell_testing {
namespace {

using Screens = std::vector<std::string>;

class TabBarTest : public ShellTest {
protected:
    // The account returned by logInIm, used as the recipient of direct messages and as a member of
    // the test groups.
    std::string me;

    void SetUp() override
    {
        ShellTest::SetUp();
        markLoggedIn();
        me = logInIm();
        imService().registerAccount("u1", "u1");
        launch();
        // Set after the launch, so whatever the launch does to these preferences is overridden,
        // and the counters are reset so nothing played during the launch is counted.
        TvuserInfoTool::setPlaySound(true);
        TvuserInfoTool::setPlayVibration(true);
        platform::SystemSounds::shared().reset();
    }

    void receive(const std::string& from, const std::string& to, const std::string& text,
                 platform::ImConversationType type = platform::ImConversationTypeChat)
    {
        auto message = platform::makeImMessage(to, {platform::makeImTextBody(text)});
        message->from = from;
        message->messageType = type;
        imService().injectMessage(*message);
        finishWork();
    }

    // Rings count vibrations and sounds count sound plays; the throttle tests expect both to move
    // together.
    int rings() const { return platform::SystemSounds::shared().vibrations(); }
    int sounds() const { return platform::SystemSounds::shared().soundPlays(); }
};

TEST_F(TabBarTest, ThreeTabsEachInItsOwnContainer)
{
    struct Tab {
        const char* screen;
        const char* title;
        const char* image;
        const char* selectedImage;
    };
    const Tab expected[] = {
        {"HomeViewController", "首页", "tab_home", "tab_home_selected"},
        {"QSForumViewController", "论坛", "tab_forum", "tab_forum_selected"},
        {"WJMineViewController", "我的", "tab_me", "tab_me_selected"},
    };
    const auto& children = tabs().viewControllers();
    ASSERT_EQ(children.size(), 3u);
    // The size assertion above keeps the index into the three-entry expected table in range.
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(expected[i].screen);
        auto nav = std::dynamic_pointer_cast<NqNavigationController>(children[i]);
        ASSERT_NE(nav, nullptr);
        auto screens = nav->nq_viewControllers();
        ASSERT_EQ(screens.size(), 1u);
        EXPECT_EQ(screens[0]->className(), expected[i].screen);
        EXPECT_EQ(screens[0]->title(), expected[i].title);
        auto& item = nav->tabBarItem();
        EXPECT_EQ(item.title(), expected[i].title);
        ASSERT_NE(item.image(), nullptr);
        EXPECT_EQ(item.image()->name(), expected[i].image);
        ASSERT_NE(item.selectedImage(), nullptr);
        EXPECT_EQ(item.selectedImage()->name(), expected[i].selectedImage);
    }
    EXPECT_EQ(tabs().selectedIndex(), 0);
    EXPECT_TRUE(driver.hasText("论坛"));
    // The selected title colour is read from the shared appearance, not from one item, and must be
    // RGB 248, 215, 28.
    auto selected = ui::TabBarItem::appearance().titleTextAttributes[ui::ControlStateSelected];
    ASSERT_TRUE(selected.color);
    EXPECT_EQ(*selected.color, ui::Color::rgb(248, 215, 28));
}

TEST_F(TabBarTest, MessagesRingAtMostOnceEveryThreeSeconds)
{
    // With a 2.9 second gap the second message falls inside the three-second quiet period and only
    // one ring is heard; at exactly 3.0 the period is over and two are heard.
    for (double gap : {2.9, 3.0}) {
        SCOPED_TRACE(gap);
        // Clearing the last play date and the counters keeps the previous gap's rings out of this
        // one.
        tabs().setLastPlaySoundDate(std::nullopt);
        platform::SystemSounds::shared().reset();
        receive("u1", me, "一");
        advance(gap);
        receive("u1", me, "二");
        int expected = gap < 3.0 ? 1 : 2;
        EXPECT_EQ(rings(), expected);
        EXPECT_EQ(sounds(), expected);
        advance(10);
    }
}

TEST_F(TabBarTest, SwitchedOffSoundStillStartsTheQuietPeriod)
{
    TvuserInfoTool::setPlaySound(false);
    TvuserInfoTool::setPlayVibration(false);
    receive("u1", me, "一");
    EXPECT_EQ(rings() + sounds(), 0);
    // Nothing played, yet the play date was still recorded.
    EXPECT_TRUE(tabs().lastPlaySoundDate());

    advance(1);
    ui::Application::shared().enterBackground();
    // One second later and in the background, the message is still inside the quiet period, so its
    // local notification is scheduled without a sound name.
    receive("u1", me, "二");
    const auto& scheduled = ui::Application::shared().scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_TRUE(scheduled[0].soundName.empty());
}

TEST_F(TabBarTest, MutedGroupsStayQuietInEveryState)
{
    std::string quiet = imService().createGroupAs("u1", "安静群", {me}, platform::ImGroupSetting{});
    std::string loud = imService().createGroupAs("u1", "热闹群", {me}, platform::ImGroupSetting{});
    // The groups are refreshed before muting so the client knows the quiet group; only that group
    // may end up muted.
    platform::ImClient::shared().refreshMyImGroups();
    finishWork();
    platform::ImClient::shared().muteImGroupPush(quiet, true);
    finishWork();
    ASSERT_EQ(platform::ImClient::shared().mutedImGroupIds(), std::vector<std::string>{quiet});

    receive("u1", quiet, "静音", platform::ImConversationTypeGroupChat);
    EXPECT_EQ(rings(), 0);
    receive("u1", loud, "有声", platform::ImConversationTypeGroupChat);
    EXPECT_EQ(rings(), 1);
    // Five seconds leave the quiet period started by the loud group's ring, so the background
    // checks below depend only on muting.
    advance(5);
    ui::Application::shared().enterBackground();
    receive("u1", quiet, "静音", platform::ImConversationTypeGroupChat);
    EXPECT_TRUE(ui::Application::shared().scheduledLocalNotifications().empty());

    receive("u1", loud, "有声", platform::ImConversationTypeGroupChat);
    EXPECT_EQ(ui::Application::shared().scheduledLocalNotifications().size(), 1u);
}

TEST_F(TabBarTest, BackgroundMessagesBecomeLocalNotificationsThatOpenTheMessages)
{
    platform::ImPushOptions options;
    // Display style 1 shows the sender and text; the next test leaves the default style, which
    // shows the generic text instead.
    options.displayStyle = 1;
    platform::ImClient::shared().updateImPushOptions(options);
    finishWork();
    // The user query supplies the sender's display name for the alert body.
    replyJson("pomar/user/query",
              R"({"success": 1, "code": 1, "message": "", "data": {"userName": "小红", "pomar": "20001", "hxKey": "u1"}})");
    ui::Application::shared().enterBackground();
    receive("u1", me, "[:D]你好");
    ASSERT_TRUE(waitFor([] { return !ui::Application::shared().scheduledLocalNotifications().empty(); }));
    auto notification = ui::Application::shared().scheduledLocalNotifications().front();
    // The emoticon code in the text is replaced by the emoji character, and the queried name plus
    // a colon goes in front.
    EXPECT_EQ(notification.alertBody, "小红:\U0001F601你好");
    EXPECT_EQ(notification.alertAction, "打开");
    EXPECT_EQ(notification.soundName, ui::kLocalNotificationDefaultSoundName);
    EXPECT_EQ(notification.info(), (platform::Json{{"MessageType", 0}, {"ConversationChatter", "u1"}}));

    // Opening the notification must push the messages screen onto the home tab's container.
    ui::Application::shared().openLocalNotification(0);
    advance(1);
    EXPECT_EQ(selectedTabScreens(), (Screens{"HomeViewController", "MessageViewController"}));
}

TEST_F(TabBarTest, OtherDisplayStylesNotifyWithoutTheText)
{
    ui::Application::shared().enterBackground();
    receive("u1", me, "秘密");
    const auto& scheduled = ui::Application::shared().scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].alertBody, "你有一条新消息");
    // Without the text, no user lookup is made for the sender's name.
    EXPECT_TRUE(requestsTo("pomar/user/query").empty());
}

TEST_F(TabBarTest, NetworkHintsFollowTheDeviceNotTheMessagingState)
{
    const std::pair<int, std::vector<std::string>> cases[] = {
        {0, {"没有网络"}}, {1, {"手机蜂窝网"}}, {2, {"已连接WiFi"}}, {-1, {}}};
    for (const auto& [status, expected] : cases) {
        SCOPED_TRACE(status);
        advance(5);
        TvHttpTool::sharedTvNetworking().setNetworkStatus(status);
        // networkChanged(1) shows the messages header whatever the device status; the hint follows
        // the status alone, and -1 gives none.
        tabs().networkChanged(1);
        EXPECT_TRUE(MessageViewController::shareIntance()->isNetworkHeaderShown());
        EXPECT_EQ(hints(), expected);
        tabs().networkChanged(0);
        EXPECT_FALSE(MessageViewController::shareIntance()->isNetworkHeaderShown());
    }
}

TEST_F(TabBarTest, JumpingToTheMessagesTwiceShowsTheScreenOnce)
{
    tabs().jumpToChatList();
    advance(1);
    // The second jump must not push a second messages screen.
    tabs().jumpToChatList();
    advance(1);
    EXPECT_EQ(selectedTabScreens(), (Screens{"HomeViewController", "MessageViewController"}));

    // Opened wrapped from the forum's notice button, then asked for again: back to it.
    tabs().setSelectedIndex(1);
    auto forum = std::dynamic_pointer_cast<NqNavigationController>(tabs().viewControllers()[1]);
    // The forum's notice button opens the messages screen inside that tab, and a plain screen is
    // pushed over it.
    forum->messageClick();
    advance(1);
    forum->nq_viewControllers().back()->navigationController()->pushViewController(
        std::make_shared<ui::ViewController>(), true);
    advance(1);
    EXPECT_EQ(selectedTabScreens(), (Screens{"QSForumViewController", "MessageViewController", "ViewController"}));
    // Asking for the message list again pops back to the forum's messages screen instead of
    // opening one on the home tab.
    tabs().jumpToChatList();
    advance(1);
    EXPECT_EQ(selectedTabScreens(), (Screens{"QSForumViewController", "MessageViewController"}));
}

TEST_F(TabBarTest, CommandMessagesShowAHint)
{
    advance(5);
    auto command = platform::makeImMessage(me, {std::make_shared<platform::ImCommandBody>("refresh")});
    command->from = "u1";
    imService().injectMessage(*command);
    finishWork();
    EXPECT_EQ(hints(), std::vector<std::string>{"收到一条指令消息"});
    // A command message shows a hint but plays nothing.
    EXPECT_EQ(rings(), 0);
}

TEST_F(TabBarTest, FollowChangesReloadTheFollowedUsers)
{
    // Cleared so that requests made by the launch are not counted.
    server().clearRequests();
    platform::NotificationCenter::defaultCenter().post("reloadFollowingUser");
    finishWork();
    EXPECT_EQ(requestsTo("attention/list").size(), 1u);
}

}  // namespace
}  // namespace shell_testing
