// Members' screens through the whole application against the runner's
// stand-in: group names that outlive the group, the welcome's row on a fresh
// install, group applications named by the applicant, alerts one at a time,
// and what waited for an account before its first chat login.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Runner.h"
#include "chat/MessageViewController.h"
#include "chat/list/ChatListCell.h"
#include "chat/screen/ChatViewController.h"
#include "foundation/account/TvTools.h"
#include "friends/applications/ApplyViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Testing.h"
#include "tests/app/LoggedInRunner.h"
#include "tests/support/LoopTest.h"

namespace {

struct Size {
    double width;
    double height;
};

std::string sizeName(const ::testing::TestParamInfo<Size>& info)
{
    return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
}

constexpr const char* kToConversations = "tap \"论坛\"\ntap \"@community_newNotice\"\ntap \"会话\"\n";

// A new member on a fresh install: past the welcome pages (their lower part
// leads on at every height), registered with the SMS code the stand-in sends
// (the keyboard put away with its bar's Done, which covers the next field at
// 320 points), the basics filled in, then the tab bar with its swipe guide put away.
constexpr const char* kRegisterANewMember =
    "swipe left\nswipe left\nswipe left\ntap-at 160 550\nwait 3\ntap \"注册\"\nwait 1\n"
    "type \"输入用于注册的手机号\" \"13900139088\"\ntap \"获取验证码\"\ntype \"输入验证码\" \"123456\"\n"
    "tap \"Done\"\ntype \"设置密码\" \"abc123\"\ntap \"Done\"\ntap \"完成注册\"\nwait 3\nexpect \"基本资料\"\n"
    "expect \"你已加入群组 周末骑行群\"\ntap \"确定\"\ntap \"@logo\"\nwait 1\ntap \"从相册选择\"\nwait 1\n"
    "tap \"选取\"\nwait 1\ntype \"例如：小月亮\" \"小岚\"\ntap \"Done\"\ntap \"男\"\n"
    "tap \"太棒了，现在开启发现之旅\"\nwait 3\nexpect \"首页\"\ntap-at 160 300\nwait 1\n";

// A runner over a home of its own, on the manual clock.
class RunnerHome : public testing_support::LoggedInRunner {
protected:
    void openHome()
    {
        auto& loop = platform::RunLoop::main();
        loop.bindToCurrentThread();
        loop.reset();
        loop.useManualClock();
        ui::resetUiState();
        home_ = testing_support::makeTempFolder("runner-members");
        platform::Sandbox::setHome(home_);
    }
    void closeHome()
    {
        stopRunner();
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useSystemClock();
        ui::resetUiState();
        std::filesystem::remove_all(home_);
    }
    // The next launch on the same home.
    void startOverOnTheHome()
    {
        stopRunner();
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
        ui::resetUiState();
    }

    std::string home_;
};

class RunnerMembersTest : public ::testing::TestWithParam<Size>, public RunnerHome {
protected:
    void SetUp() override { openHome(); }
    void TearDown() override { closeHome(); }
    // The demo account logged in before the launch, at the test's size.
    bool launch()
    {
        options_.screenWidth = GetParam().width;
        options_.screenHeight = GetParam().height;
        return startLoggedIn(home_, true, 10);
    }
    // A fresh install at the test's size: nobody logged in, the welcome pages first.
    bool launchFresh()
    {
        options_.screenWidth = GetParam().width;
        options_.screenHeight = GetParam().height;
        options_.home = home_;
        options_.manualClock = true;
        options_.findTimeout = 10;
        app_ = std::make_unique<runner::Runner>(options_, out_);
        return app_->start();
    }
    void relaunch()
    {
        startOverOnTheHome();
        ASSERT_TRUE(launch()) << out_.str();
    }
    static std::string me() { return platform::ImClient::shared().currentImAccountName(); }
    static std::string hx(const std::string& pomar) { return TvTools::GetHxKey(pomar); }
    // The id of the account's own group with `subject`.
    static std::string ownGroup(const std::string& subject)
    {
        for (const auto& group : platform::ImClient::shared().myImGroups()) {
            if (group->groupSubject() == subject) {
                return group->groupId();
            }
        }
        return {};
    }
    // The names of the conversations' rows on screen.
    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> names;
        for (const auto& view : driver.findAllByClassName("ChatListCell")) {
            names.push_back(std::static_pointer_cast<ChatListCell>(view)->name());
        }
        return names;
    }
    static bool contains(const std::vector<std::string>& names, const std::string& name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    ui::Driver driver;
};

// A group she left after writing in it, and her own group she dissolved
// before its row was ever drawn: both rows, and the chat's title, show the
// group's name, over a relaunch too; the left group's details show the push
// switch off and 群聊名称 filled.
TEST_P(RunnerMembersTest, GroupsThatAreNoLongerHersKeepTheirNamesInRowsAndTitles)
{
    ASSERT_TRUE(launch()) << out_.str();
    const std::string riding = [] {
        for (const auto& group : platform::ImClient::shared().myImGroups()) {
            if (group->groupSubject() == "周末骑行群") {
                return group->groupId();
            }
        }
        return std::string();
    }();
    const std::string reading = ownGroup("读书会");
    ASSERT_FALSE(riding.empty());
    ASSERT_FALSE(reading.empty());
    // A reader writes in her reading group; she never opens 会话 meanwhile.
    auto note = platform::makeImMessage(reading, {platform::makeImTextBody("这个月读什么")});
    note->from = hx("100003");
    note->messageType = platform::ImConversationTypeGroupChat;
    platform::ImService::shared()->injectMessage(*note, false);

    ASSERT_TRUE(run("open-screen GroupListViewController\ntap \"周末骑行群\"\n"
                    "type \"输入新消息\" \"这周六我也去\"\nreturn \"这周六我也去\"\nexpect \"这周六我也去\"\n"
                    "tap \"@msg_navbar_groupsetting\"\ntap \"退出群组\"\nwait 1\nback\n"))
        << out_.str();
    ASSERT_TRUE(run("open-screen GroupListViewController\ntap \"读书会\"\n"
                    "tap \"@msg_navbar_groupsetting\"\ntap \"解散群组\"\nwait 1\nback\n"))
        << out_.str();
    ASSERT_TRUE(platform::ImClient::shared().myImGroups().empty());

    for (int launchNumber = 0; launchNumber < 2; ++launchNumber) {
        SCOPED_TRACE(launchNumber == 0 ? "as left" : "after a relaunch");
        if (launchNumber == 1) {
            relaunch();
        }
        ASSERT_TRUE(run(kToConversations)) << out_.str();
        const auto names = rowNames();
        EXPECT_TRUE(contains(names, "周末骑行群")) << ::testing::PrintToString(names);
        EXPECT_TRUE(contains(names, "读书会")) << ::testing::PrintToString(names);
        EXPECT_FALSE(contains(names, riding));
        EXPECT_FALSE(contains(names, reading));
        EXPECT_EQ(driver.findContaining(riding), nullptr);
        EXPECT_EQ(driver.findContaining(reading), nullptr);

        ASSERT_TRUE(run("tap \"周末骑行群\"\n")) << out_.str();
        auto* chat = top<ChatViewController>();
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(chat->title(), "周末骑行群");
        ASSERT_TRUE(run("tap \"@msg_navbar_groupsetting\"\nexpect \"群聊名称\"\nexpect \"周末骑行群\"\n")) << out_.str();
        auto switches = driver.findAllByClassName("Switch");
        ASSERT_EQ(switches.size(), 1u);
        auto push = std::static_pointer_cast<ui::Switch>(switches.front());
        EXPECT_FALSE(push->isOn());
        EXPECT_FALSE(push->isEnabled());
        EXPECT_LE(push->convertRectToView(push->bounds(), nullptr).maxX(), GetParam().width);
        ASSERT_TRUE(run("back\nback\nback\n")) << out_.str();
    }
}

// A new member's welcome comes from the mascot, on a fresh install through
// the registration screens: row 0 of 会话 shows her name and the welcome at
// once, inside 未关注人消息 her row has a name and a picture, and the older
// list of every conversation shows it too.
TEST_P(RunnerMembersTest, TheWelcomesRowNamesItsSenderAndShowsTheMessage)
{
    ASSERT_TRUE(launchFresh()) << out_.str();
    ASSERT_TRUE(run(kRegisterANewMember)) << out_.str();
    ASSERT_TRUE(run(kToConversations)) << out_.str();
    auto screen = MessageViewController::shareIntance();
    auto first = std::dynamic_pointer_cast<ChatListCell>(
        screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "未关注人消息");
    EXPECT_NE(first->detailMsg().find("Corisa"), std::string::npos) << first->detailMsg();
    EXPECT_NE(first->detailMsg().find("欢迎来到Lunavy"), std::string::npos) << first->detailMsg();
    EXPECT_FALSE(first->time().empty());
    EXPECT_EQ(driver.findContaining("暂无消息"), nullptr) << driver.dump();

    ASSERT_TRUE(run("tap \"未关注人消息\"\nexpect \"Corisa\"\n")) << out_.str();
    bool found = false;
    for (const auto& view : driver.findAllByClassName("ChatListCell")) {
        auto cell = std::static_pointer_cast<ChatListCell>(view);
        if (cell->name() == "Corisa") {
            found = true;
            EXPECT_EQ(cell->imageURL(), "http://api.lunavy.app/pictures/avatar/520.png");
            EXPECT_NE(cell->detailMsg().find("欢迎来到Lunavy"), std::string::npos);
            EXPECT_LE(cell->convertRectToView(cell->bounds(), nullptr).maxX(), GetParam().width);
        }
    }
    EXPECT_TRUE(found) << driver.dump();
    // One welcome, though the registration and its basics step both announced it.
    EXPECT_EQ(driver.findAllByClassName("ChatListCell").size(), 1u) << driver.dump();

    ASSERT_TRUE(run("back\nback\nopen-screen ChatListViewController\nexpect \"Corisa\"\n")) << out_.str();
    EXPECT_EQ(driver.findContaining("还没有会话"), nullptr) << driver.dump();
}

// An application to join her group names the applicant as the other rows of
// 新的好友 do, by her name, never by her chat account; several come in the
// order they were made.
TEST_P(RunnerMembersTest, AGroupApplicationNamesTheApplicant)
{
    ASSERT_TRUE(launch()) << out_.str();
    const std::string reading = ownGroup("读书会");
    ASSERT_FALSE(reading.empty());
    auto service = platform::ImService::shared();
    service->applyToJoinGroupAs(hx("100002"), reading, "我也想读");
    service->applyToJoinGroupAs(hx("100005"), reading, "");
    ASSERT_TRUE(run("open-screen ApplyViewController\nexpect \"周知远 申请加入群组 读书会：我也想读\"\n"
                    "expect \"许安然 申请加入群组 读书会\"\n"))
        << out_.str();
    EXPECT_EQ(driver.findContaining(hx("100002")), nullptr);
    EXPECT_EQ(driver.findContaining(hx("100005")), nullptr);
    const auto& rows = ApplyViewController::shareController()->dataSource();
    ASSERT_GE(rows.size(), 2u);
    // The newest on top.
    EXPECT_EQ(rows[0]->reason, "许安然 申请加入群组 读书会");
    EXPECT_EQ(rows[1]->reason, "周知远 申请加入群组 读书会：我也想读");
}

// Three groups take her in at once: one alert at a time, in the order they
// came, one darkened background.
TEST_P(RunnerMembersTest, AlertsGivenTogetherShowOneAfterAnother)
{
    ASSERT_TRUE(launch()) << out_.str();
    auto service = platform::ImService::shared();
    platform::ImGroupSetting open;
    for (const char* subject : {"周末露营群", "摄影外拍", "桌游之夜"}) {
        service->createGroupAs(hx("100003"), subject, {me()}, open);
    }
    for (const char* subject : {"周末露营群", "摄影外拍", "桌游之夜"}) {
        SCOPED_TRACE(subject);
        ASSERT_TRUE(run(std::string("expect \"你已加入群组 ") + subject + "\"\n")) << out_.str();
        int shown = 0;
        for (const auto& view : ui::alertOverlayWindow()->subviews()) {
            auto alert = std::dynamic_pointer_cast<ui::AlertView>(view);
            shown += alert && alert->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(shown, 1);
        ASSERT_TRUE(run("tap \"确定\"\n")) << out_.str();
    }
    EXPECT_FALSE(driver.isAlertShown());
}

INSTANTIATE_TEST_SUITE_P(Sizes, RunnerMembersTest,
                         ::testing::Values(Size{320, 568}, Size{375, 667}, Size{414, 736}), sizeName);

// `--login` for an account that never logged in to chat: a friend request
// that waited for it reaches 新的好友 once launched.
class RunnerFirstChatLoginTest : public ::testing::Test, public RunnerHome {
protected:
    void SetUp() override { openHome(); }
    void TearDown() override { closeHome(); }
};

TEST_F(RunnerFirstChatLoginTest, AFriendRequestThatWaitedReachesTheScreens)
{
    // A first run that logs nobody in leaves the chat service's store.
    {
        options_.home = home_;
        options_.manualClock = true;
        app_ = std::make_unique<runner::Runner>(options_, out_);
        ASSERT_TRUE(app_->start());
        ASSERT_TRUE(run("settle\n"));
        stopRunner();
    }
    const std::string demoAccount = TvTools::GetHxKey("10086");
    {
        auto service = platform::ImService::open(home_ + "/standin/chat");
        ASSERT_FALSE(service->hasLoggedInBefore(demoAccount));
        service->sendBuddyRequestAs(TvTools::GetHxKey("100004"), demoAccount, "我是陈默，交个朋友");
    }
    startOverOnTheHome();
    ASSERT_TRUE(startLoggedIn(home_, true, 10)) << out_.str();
    ASSERT_TRUE(run("open-screen ApplyViewController\nexpect \"我是陈默，交个朋友\"\nexpect \"陈默\"\n")) << out_.str();
    // The first login's groups came before the launch, without their alerts.
    EXPECT_FALSE(ui::Driver().isAlertShown());
}

}  // namespace
