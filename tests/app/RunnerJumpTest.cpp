// A chat notification tapped while something floats over the screen in
// front: the piece goes with the screen the jump leaves, the messages screen
// shows in its wrapper with its bar, title and back, the back returns where
// the member was, and nothing the piece offered reached the service.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "chat/MessageViewController.h"
#include "chat/screen/ChatViewController.h"
#include "circles/detail/ForumDetailViewController.h"
#include "circles/floor/ForumFloorDetailVc.h"
#include "circles/QSForumViewController.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "home/HomeViewController.h"
#include "news/QantoNewsDetailViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImagePickerController.h"
#include "profile/editors/WJBasicInformationViewController.h"
#include "profile/settings/SettingViewController.h"
#include "tests/app/LoggedInRunner.h"
#include "tools/standin/DemoHandlers.h"
#include "tools/standin/StandinService.h"

namespace {

struct JumpPhone {
    double width;
    double height;
    std::string name() const { return std::to_string(int(width)) + "x" + std::to_string(int(height)); }
};

void PrintTo(const JumpPhone& size, std::ostream* out)
{
    *out << size.name();
}

const JumpPhone kJumpPhones[] = {{320, 568}, {375, 667}, {414, 736}};

// What a choice on the pieces below would send: the stage, the profile's
// fields (the birthday), a sub-reply's deletion, a report.
const std::set<std::string> kChanges = {"home/info/change/emotionStage", "home/info/change/userInfo",
                                        "forumReplyMutual/delMutual", "complaint/complain"};

// The first dropdown menu in a window, depth first under `view`.
std::shared_ptr<TvDropdownMenu> menuUnder(ui::View& view)
{
    if (auto* menu = dynamic_cast<TvDropdownMenu*>(&view)) {
        return std::static_pointer_cast<TvDropdownMenu>(menu->sharedView());
    }
    for (const auto& sub : view.subviews()) {
        if (auto menu = menuUnder(*sub)) {
            return menu;
        }
    }
    return nullptr;
}

std::shared_ptr<TvDropdownMenu> shownMenu()
{
    for (ui::Window* window : ui::Window::visibleWindows()) {
        if (auto menu = menuUnder(*window)) {
            return menu;
        }
    }
    return nullptr;
}

constexpr const char* kJump = "push-notification {\"aps\": {\"alert\": \"周知远:在吗\"}}\nwait 1\n";

// The demo account logged in before the launch, on a phone of the
// parameter's size, on the manual clock, against a stand-in service of the
// test's own (its request log is read).
class RunnerJumpTest : public ::testing::TestWithParam<JumpPhone>, public testing_support::LoggedInRunner {
protected:
    void SetUp() override
    {
        service_ = std::make_unique<standin::StandinService>(std::string(LUNAVY_SOURCE_PATH) + "/resources/demo");
        installDemoHandlers(*service_);
        ASSERT_TRUE(service_->start());
        options_.service = "127.0.0.1:" + std::to_string(service_->port());
        options_.screenWidth = GetParam().width;
        options_.screenHeight = GetParam().height;
        ASSERT_TRUE(startLoggedInOnNewHome("runner-jump", true)) << out_.str();
    }
    void TearDown() override
    {
        stopRunnerOnNewHome();
        service_->stop();
    }

    // The requests that would have changed something on the service.
    size_t changes() const
    {
        const auto requests = service_->requests();
        return size_t(std::count_if(requests.begin(), requests.end(),
                                    [](const auto& request) { return kChanges.count(request.path) > 0; }));
    }
    static ui::TabBarController& tabs()
    {
        return *dynamic_cast<ui::TabBarController*>(ui::Application::shared().keyWindow()->rootViewController());
    }
    // A dropdown menu still in a window.
    static bool aMenuShows() { return shownMenu() != nullptr; }
    // The jump's messages screen: in front, in its wrapper with the bar
    // titled "消息" and a back button, under no status bar.
    void expectTheMessagesScreen()
    {
        auto messages = MessageViewController::shareIntance();
        EXPECT_EQ(top<MessageViewController>(), messages.get()) << driver.dump();
        EXPECT_TRUE(messages->view()->window());
        EXPECT_EQ(messages->navigationItem().title(), "消息");
        EXPECT_TRUE(messages->navigationItem().leftBarButtonItem()) << "a back of its own";
        auto* own = messages->navigationController();
        ASSERT_NE(own, nullptr);
        EXPECT_FALSE(own->isNavigationBarHidden());
        EXPECT_GE(messages->view()->convertRectToView(messages->view()->bounds(), nullptr).minY(), 64)
            << "会话 and 回复 stand below the bar";
        EXPECT_TRUE(driver.hasText("会话"));
        EXPECT_TRUE(driver.hasText("消息"));
    }
    // Back from the messages screen, to the screen of `Screen`.
    template <class Screen>
    void expectBackTo()
    {
        ASSERT_TRUE(run("back\nwait 1\n")) << out_.str();
        EXPECT_NE(top<Screen>(), nullptr) << driver.dump();
        EXPECT_EQ(top<MessageViewController>(), nullptr);
    }

    std::unique_ptr<standin::StandinService> service_;
    ui::Driver driver;
};

// The home's stage menu: gone with the home, the stage as it was.
TEST_P(RunnerJumpTest, TheHomesStageMenuGoesAndTheStageStays)
{
    ASSERT_TRUE(run("expect \"论坛\"\ntap \"单身期\"\nwait 1\nexpect \"恋爱期\"\n")) << out_.str();
    ASSERT_TRUE(aMenuShows());
    const size_t before = changes();
    ASSERT_TRUE(run(kJump)) << out_.str();
    EXPECT_FALSE(aMenuShows());
    EXPECT_FALSE(driver.hasText("恋爱期"));
    expectTheMessagesScreen();
    expectBackTo<HomeViewController>();
    EXPECT_TRUE(driver.hasText("单身期"));
    EXPECT_FALSE(driver.hasText("恋爱期"));
    EXPECT_EQ(changes(), before);
}

// A topic's menu, opened where the tab bar is hidden: gone with the topic,
// nothing reported; the messages screen's back leads to the topic.
TEST_P(RunnerJumpTest, ATopicsMenuGoesAndItsBackLeadsToTheTopic)
{
    ASSERT_TRUE(
        run("tap \"论坛\"\nwait 2\ntap \"全部\"\nwait 2\ntap \"第一次牵手是什么感觉\"\nwait 2\n"
            "tap \"@pomar_community_detail_navbar_menu\"\nwait 1\nexpect \"只看楼主\"\nexpect \"举报\"\n"))
        << out_.str();
    const size_t before = changes();
    ASSERT_TRUE(run(kJump)) << out_.str();
    EXPECT_FALSE(aMenuShows());
    EXPECT_FALSE(driver.hasText("只看楼主"));
    expectTheMessagesScreen();
    expectBackTo<ForumDetailViewController>();
    EXPECT_TRUE(driver.hasText("主题帖"));
    EXPECT_FALSE(driver.hasText("举报"));
    EXPECT_EQ(changes(), before);
}

// A row of the topic's menu chosen after the jump took the topic away runs
// nothing: no report sheet over the messages screen.
TEST_P(RunnerJumpTest, AMenuRowChosenAfterItsScreenLeftRunsNothing)
{
    ASSERT_TRUE(
        run("tap \"论坛\"\nwait 2\ntap \"全部\"\nwait 2\ntap \"第一次牵手是什么感觉\"\nwait 2\n"
            "tap \"@pomar_community_detail_navbar_menu\"\nwait 1\nexpect \"举报\"\n"))
        << out_.str();
    // The menu's list, held as a touch in flight holds what it touched.
    auto menu = shownMenu();
    ASSERT_TRUE(menu);
    auto list = std::dynamic_pointer_cast<ui::TableViewController>(menu->contentController());
    ASSERT_TRUE(list);
    const size_t before = changes();
    ASSERT_TRUE(run(kJump)) << out_.str();
    EXPECT_FALSE(menu->window());
    // The report row (the third), as a tap that lands once the topic went.
    list->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(2, 0));
    ASSERT_TRUE(run("wait 1\n")) << out_.str();
    EXPECT_FALSE(driver.hasText("广告")) << "no report sheet";
    EXPECT_FALSE(driver.hasText("举报"));
    EXPECT_EQ(tabs().presentedViewController(), nullptr);
    expectTheMessagesScreen();
    EXPECT_EQ(changes(), before);
}

// The 删除评论? sheet of the member's own answer on a floor's page: gone,
// the answer kept; back leads to the floor's page.
TEST_P(RunnerJumpTest, TheDeleteSheetGoesAndTheAnswerStays)
{
    ASSERT_TRUE(
        run("tap \"论坛\"\nwait 2\ntap \"全部\"\nwait 2\ntap \"第一次牵手是什么感觉\"\nwait 2\n"
            "swipe up\nwait 1\ntap \"楼主加油，看好你们\"\nwait 2\ntap \"苏晴:+1\"\nwait 1\n"
            "type \"回复苏晴...\" \"谢谢你\"\nreturn \"谢谢你\"\nwait 2\n"
            "tap \"林小月回复苏晴:谢谢你\"\nwait 1\nexpect \"删除评论?\"\n"))
        << out_.str();
    const size_t before = changes();
    ASSERT_TRUE(run(kJump)) << out_.str();
    EXPECT_FALSE(driver.hasText("删除评论?")) << driver.dump() << out_.str();
    EXPECT_FALSE(driver.hasText("确定"));
    expectTheMessagesScreen();
    expectBackTo<ForumFloorDetailVc>();
    EXPECT_TRUE(driver.hasText("林小月回复苏晴:谢谢你"));
    EXPECT_FALSE(driver.hasText("删除成功"));
    EXPECT_EQ(changes(), before);
}

// The birthday panel of 基本资料: gone with the editor, the birthday as it
// was; back leads to the editor.
TEST_P(RunnerJumpTest, TheBirthdayPanelGoesAndTheBirthdayStays)
{
    ASSERT_TRUE(
        run("tap \"我的\"\nwait 2\ntap \"基本资料\"\nwait 1\nexpect \"1993-05-20\"\n"
            "tap \"生日\"\nwait 1\nexpect \"请选择时间\"\npick-date 1990.01.01\n"))
        << out_.str();
    const size_t before = changes();
    ASSERT_TRUE(run(kJump)) << out_.str();
    EXPECT_FALSE(driver.hasText("请选择时间"));
    expectTheMessagesScreen();
    expectBackTo<WJBasicInformationViewController>();
    EXPECT_FALSE(driver.hasText("请选择时间"));
    EXPECT_TRUE(driver.hasText("1993-05-20"));
    EXPECT_EQ(changes(), before);
}

// The chat's photo picker: the jump pops the chat opened from the messages
// screen, and the picker goes as if cancelled (the chat hears the cancel);
// from a chat opened elsewhere the messages screen comes over the chat and
// its back returns to the chat, the picker gone. No picture is sent.
TEST_P(RunnerJumpTest, TheChatsPhotoPickerGoesAsIfCancelled)
{
    struct Case {
        const char* name;
        const char* toTheChat;
        bool backToTheChat;
    };
    const Case cases[] = {
        {"a chat opened from the messages screen",
         "tap \"论坛\"\nwait 2\ntap \"@community_newNotice\"\nwait 2\ntap \"会话\"\nwait 1\ntap \"周知远\"\nwait 2\n",
         false},
        {"a chat opened from the groups", "open-screen GroupListViewController\nwait 1\ntap \"周末骑行群\"\nwait 2\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backToTheTabs(tabs());
        ASSERT_TRUE(run(c.toTheChat)) << out_.str();
        auto* chat = top<ChatViewController>();
        ASSERT_NE(chat, nullptr) << driver.dump();
        const std::string chatter = chat->chatter();
        const auto type = chat->conversationType();
        ASSERT_TRUE(run("tap \"@chatBar_more\"\nwait 1\ntap \"@toolbar_pic\"\nwait 1\nexpect \"选取\"\n"))
            << out_.str();
        ASSERT_NE(dynamic_cast<ui::ImagePickerController*>(tabs().presentedViewController()), nullptr);
        const auto pictures = [&] {
            size_t count = 0;
            auto conversation = platform::ImClient::shared().openImConversation(chatter, type);
            for (const auto& message : conversation->loadEarlierImMessages(INT64_MAX, 200)) {
                auto body = message->firstBody();
                count += body && body->type() == platform::ImMessageBodyTypeImage;
            }
            return count;
        };
        const size_t sent = pictures();

        ASSERT_TRUE(run(kJump)) << out_.str();
        EXPECT_EQ(tabs().presentedViewController(), nullptr) << "the picker went";
        EXPECT_FALSE(driver.hasText("选取"));
        EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("isShowPicker")) << "the chat heard the cancel";
        expectTheMessagesScreen();
        if (c.backToTheChat) {
            expectBackTo<ChatViewController>();
            EXPECT_EQ(tabs().presentedViewController(), nullptr);
            EXPECT_FALSE(driver.hasText("选取"));
        } else {
            expectBackTo<QSForumViewController>();
        }
        ASSERT_TRUE(run("wait 2\n")) << out_.str();
        EXPECT_EQ(pictures(), sent) << "no picture sent";
    }
}

// The share panel, over an article (慢下来，才看得见身边的人) and over the
// settings' invitation (邀请好友): gone with the screen the jump leaves,
// nothing dims the messages screen and its back answers, and nothing is
// shared: no target is left to tap, and an answer of a share target after
// the jump completes nothing.
TEST_P(RunnerJumpTest, TheSharePanelGoesAndNothingIsShared)
{
    struct Case {
        const char* name;
        const char* toThePanel;
        std::function<void()> expectBack;
    };
    const Case cases[] = {
        {"an article's",
         "tap \"首页\"\nwait 2\nswipe up\nwait 2\ntap \"慢下来，才看得见身边的人\"\nwait 2\ntap "
         "\"@community_detail_share\"\nwait 1\n",
         [this] { expectBackTo<QantoNewsDetailViewController>(); }},
        {"the settings' invitation", "tap \"我的\"\nwait 2\ntap \"@me_setting_bg\"\nwait 1\ntap \"邀请好友\"\nwait 1\n",
         [this] { expectBackTo<SettingViewController>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backToTheTabs(tabs());
        ASSERT_TRUE(run(c.toThePanel)) << out_.str();
        ASSERT_TRUE(driver.hasText("分享到")) << driver.dump();
        ASSERT_TRUE(driver.hasText("微信好友"));

        ASSERT_TRUE(run(kJump)) << out_.str();
        EXPECT_FALSE(driver.hasText("分享到")) << driver.dump();
        EXPECT_FALSE(driver.hasText("微信好友"));
        EXPECT_FALSE(ui::alertOverlayWindow()->isVisible()) << "nothing dims the messages screen";
        expectTheMessagesScreen();
        EXPECT_FALSE(driver.tryTap("微信好友")) << "no target left to tap";
        ASSERT_TRUE(run("wait 1\n")) << out_.str();
        EXPECT_FALSE(platform::ShareService::shared().isSharing());
        EXPECT_FALSE(run("share-result ok\n")) << "nothing to complete";
        EXPECT_NE(out_.str().find("no share in progress"), std::string::npos);
        c.expectBack();
        EXPECT_FALSE(driver.hasText("分享到"));
        EXPECT_FALSE(platform::ShareService::shared().isSharing());
    }
}

// The messages screen opened by the forum's notice button, then the home
// tab chosen and a push tapped: the messages screen leaves the forum's stack
// (back on the forum) and shows on the home tab with its back to the home.
TEST_P(RunnerJumpTest, TheMessagesScreenOfAnotherTabComesOver)
{
    ASSERT_TRUE(run("tap \"论坛\"\nwait 2\ntap \"@community_newNotice\"\nwait 2\nexpect \"会话\"\n")) << out_.str();
    tabs().setSelectedIndex(0);
    ASSERT_TRUE(run("wait 1\n")) << out_.str();
    ASSERT_TRUE(run(kJump)) << out_.str();
    expectTheMessagesScreen();
    auto* forum = dynamic_cast<ui::NavigationController*>(tabs().viewControllers()[1].get());
    ASSERT_NE(forum, nullptr);
    EXPECT_EQ(forum->viewControllers().size(), 1u) << "the forum is back on its root";
    expectBackTo<HomeViewController>();
    tabs().setSelectedIndex(1);
    ASSERT_TRUE(run("wait 1\n")) << out_.str();
    EXPECT_NE(top<QSForumViewController>(), nullptr) << driver.dump();
}

INSTANTIATE_TEST_SUITE_P(Phones, RunnerJumpTest, testing::ValuesIn(kJumpPhones),
                         [](const auto& info) { return "At" + info.param.name(); });

}  // namespace
