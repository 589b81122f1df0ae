#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/Runner.h"
#include "chat/MessageViewController.h"
#include "chat/model/MessageModel.h"
#include "chat/screen/ChatViewController.h"
#include "chat/views/EMChatViewCell.h"
#include "foundation/account/TvTools.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImDemoPartner.h"
#include "platform/ui/Testing.h"
#include "tests/app/LoggedInRunner.h"
#include "tests/support/LoopTest.h"
#include "tools/standin/DemoChat.h"

namespace {

constexpr const char* kOfflineToTheMessages = "tap \"论坛\"\ntap \"@community_newNotice\"\ntap \"会话\"\n";
constexpr const char* kOfflineHeader = "网络连接已断开，请检查网络设置";
constexpr const char* kOfflineText = "断网时发的";
constexpr const char* kOfflineAnswer = "收到：断网时发的";
constexpr const char* kHeldText = "周末去湖边吗";
constexpr const char* kHeldAnswer = "收到：周末去湖边吗";
constexpr const char* kSendALibraryPicture = "tap \"@chatBar_more\"\ntap \"@toolbar_pic\"\ntap \"选取\"\n";
constexpr const char* kPictureAnswer = "照片收到了，拍得真好！";

// A phone whose member used the application before (a first run with the
// demo account logged in, on this home), started again with the device's
// network as `--network` gives it: on the manual clock or the system's.
class RunnerStartedOfflineTest : public ::testing::TestWithParam<bool>, public testing_support::LoggedInRunner {
protected:
    bool manualClock() const { return GetParam(); }
    void SetUp() override
    {
        fresh();
        home_ = testing_support::makeTempFolder("runner-started-offline");
        platform::Sandbox::setHome(home_);
        ASSERT_TRUE(startLoggedIn(home_, manualClock(), testing_support::kGenerousWait)) << out_.str();
        // The first run as the member leaves it: the launch's loads done.
        ASSERT_TRUE(run("expect \"首页\"\n")) << out_.str();
    }
    void TearDown() override
    {
        stopRunner();
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useSystemClock();
        ui::resetUiState();
        std::filesystem::remove_all(home_);
    }
    // The process as a new start finds it, the home kept.
    void fresh()
    {
        auto& loop = platform::RunLoop::main();
        loop.bindToCurrentThread();
        loop.reset();
        if (manualClock()) {
            loop.useManualClock();
        } else {
            loop.useSystemClock();
        }
        ui::resetUiState();
        platform::UserDefaults::standard().reload();
    }
    // The program ends, and starts again on the same home with `network`.
    bool restart(const std::string& network)
    {
        stopRunner();
        fresh();
        TvTools::resetFollowStore();
        options_.login.clear();
        options_.network = network;
        app_ = std::make_unique<runner::Runner>(options_, out_);
        return app_->start();
    }

    platform::ImClient& partner() const { return *app_->demoChat()->partner()->client(); }
    std::string me() const { return platform::ImClient::shared().currentImAccountName(); }
    // The texts `text` in `client`'s conversation with `chatter`.
    static size_t holding(platform::ImClient& client, const std::string& chatter, const std::string& text)
    {
        size_t count = 0;
        for (const auto& message :
             client.openImConversation(chatter, platform::ImConversationTypeChat)->loadEarlierImMessages(INT64_MAX, 200)) {
            auto body = message->firstBody();
            count += body && body->type() == platform::ImMessageBodyTypeText &&
                     static_cast<platform::ImTextBody&>(*body).text == text;
        }
        return count;
    }
    // The pictures in `client`'s conversation with `chatter` sent by `chatter`.
    static size_t picturesFrom(platform::ImClient& client, const std::string& chatter)
    {
        size_t count = 0;
        for (const auto& message : client.openImConversation(chatter, platform::ImConversationTypeChat)
                                       ->loadEarlierImMessages(INT64_MAX, 200)) {
            auto body = message->firstBody();
            count += body && body->type() == platform::ImMessageBodyTypeImage && message->from == chatter;
        }
        return count;
    }
    // The open chat shows the held text and picture with their retry marks;
    // each mark, tapped, sends its message once, and the partner answers each once.
    void marksShowThenEachSendsOnce(const std::string& partnerName)
    {
        const std::pair<int, bool> failed{int(platform::ImDeliveryStateFailed), true};
        EXPECT_EQ(rowOf(kHeldText), failed);
        EXPECT_EQ(pictureRow(), failed);
        ASSERT_TRUE(run("tap \"@messageSendFail.png\"\n" + waitForTheAnswer() + "tap \"@messageSendFail.png\"\n" +
                        waitForTheAnswer()))
            << out_.str();
        const std::pair<int, bool> delivered{int(platform::ImDeliveryStateDelivered), false};
        EXPECT_EQ(rowOf(kHeldText), delivered);
        EXPECT_EQ(pictureRow(), delivered);
        EXPECT_EQ(holding(partner(), me(), kHeldText), 1u);
        EXPECT_EQ(picturesFrom(partner(), me()), 1u);
        EXPECT_EQ(holding(platform::ImClient::shared(), partnerName, kHeldAnswer), 1u);
        EXPECT_EQ(holding(platform::ImClient::shared(), partnerName, kPictureAnswer), 1u);
    }
    // The open chat's row with `text`: its state, and whether its cell shows the retry mark.
    static std::pair<int, bool> rowOf(const std::string& text)
    {
        return rowWhere([&](const MessageModel& model) { return model.content == text; });
    }
    // The open chat's last picture the member sent, as rowOf tells a text's.
    static std::pair<int, bool> pictureRow()
    {
        return rowWhere([](const MessageModel& model) {
            auto body = model.message ? model.message->firstBody() : nullptr;
            return model.isSender && body && body->type() == platform::ImMessageBodyTypeImage;
        });
    }
    static std::pair<int, bool> rowWhere(const std::function<bool(const MessageModel&)>& match)
    {
        auto* screen = top<ChatViewController>();
        if (!screen) {
            return {-1, false};
        }
        const auto& rows = screen->dataSource();
        const auto found =
            std::find_if(rows.rbegin(), rows.rend(), [&](const auto& row) { return row.model && match(*row.model); });
        if (found == rows.rend()) {
            return {-1, false};
        }
        const int index = static_cast<int>(rows.rend() - found) - 1;
        screen->tableView()->scrollToRowAtIndexPath(ui::IndexPath::forRow(index, 0), ui::TableViewScrollPosition::Bottom,
                                                    false);
        auto cell = std::dynamic_pointer_cast<EMChatViewCell>(
            screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)));
        const auto mark = cell && cell->retryButton ? cell->retryButton->backgroundImageForState(ui::ControlStateNormal)
                                                    : nullptr;
        const bool marked = cell && !cell->retryButton->isHidden() && mark && mark->name() == "messageSendFail.png";
        // The chat back at its newest row, where it stands after a send.
        screen->tableView()->scrollToRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(rows.size()) - 1, 0),
                                                    ui::TableViewScrollPosition::Bottom, false);
        return {static_cast<int>(found->model->status()), marked};
    }
    // A `wait` that lets the partner's answer come on the manual clock (on
    // the system clock each step waits for it).
    std::string waitForTheAnswer() const { return manualClock() ? "wait 2\n" : ""; }
    std::string send(const std::string& text) const
    {
        return "type \"输入新消息\" \"" + text + "\"\nreturn \"" + text + "\"\n" + waitForTheAnswer();
    }

    std::string home_;
};

// Started with no network: the messages screen shows the conversation with
// the partner and its unread count (what the first run kept) under the
// network header, and My groups the riding group. `network wifi` and no
// other step: the chat connects by itself, the header goes, and a text to
// the partner is delivered and answered once.
TEST_P(RunnerStartedOfflineTest, TheHistoryShowsOfflineAndTheChatConnectsWhenTheNetworkComes)
{
    const std::string partnerName = app_->demoChat()->partner()->client()->currentImAccountName();
    const int unread = platform::ImClient::shared().openImConversation(partnerName, platform::ImConversationTypeChat)
                           ->imUnreadCount();
    ASSERT_GT(unread, 0);
    ASSERT_TRUE(restart("none")) << out_.str();
    ASSERT_TRUE(run(std::string("expect \"没有网络\"\n") + kOfflineToTheMessages + "expect \"" + kOfflineHeader + "\"\n"))
        << out_.str();
    auto messages = MessageViewController::shareIntance();
    const auto& rows = messages->followingDataSource;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& c) { return c->chatter() == partnerName; });
    ASSERT_NE(row, rows.end()) << "the partner's conversation";
    EXPECT_EQ((*row)->imUnreadCount(), unread);
    EXPECT_TRUE(runner::Runner::isShown("周知远"));
    EXPECT_TRUE(runner::Runner::isShown(std::to_string(unread)));
    ASSERT_TRUE(run("open-screen GroupListViewController\nexpect \"周末骑行群\"\nback\n")) << out_.str();

    ASSERT_TRUE(run("network wifi\nexpect \"已连接WiFi\"\n")) << out_.str();
    EXPECT_FALSE(runner::Runner::isShown(kOfflineHeader));
    EXPECT_EQ(platform::ImClient::shared().connectionState(), platform::ImConnectionConnected);
    ASSERT_TRUE(run("tap \"周知远\"\n" + send(kOfflineText))) << out_.str();
    EXPECT_EQ(rowOf(kOfflineText), std::make_pair(int(platform::ImDeliveryStateDelivered), false));
    EXPECT_EQ(holding(partner(), me(), kOfflineText), 1u);
    EXPECT_EQ(holding(platform::ImClient::shared(), partnerName, kOfflineAnswer), 1u);
    ASSERT_TRUE(run(std::string("expect \"") + kOfflineAnswer + "\"\n")) << out_.str();
}

// A text sent while started offline fails with its mark and keeps it after
// the chat is left and opened again, and in the next run (offline again);
// online, its mark sends it once and the partner answers once.
TEST_P(RunnerStartedOfflineTest, AMessageSentOfflineKeepsItsMarkAndGoesOnceFromIt)
{
    const std::string partnerName = app_->demoChat()->partner()->client()->currentImAccountName();
    ASSERT_TRUE(restart("none")) << out_.str();
    ASSERT_TRUE(run(std::string(kOfflineToTheMessages) + "tap \"周知远\"\n" + send(kOfflineText))) << out_.str();
    const std::pair<int, bool> failed{int(platform::ImDeliveryStateFailed), true};
    EXPECT_EQ(rowOf(kOfflineText), failed);
    ASSERT_TRUE(run("back\ntap \"周知远\"\n")) << out_.str();
    EXPECT_EQ(rowOf(kOfflineText), failed) << "opened again";

    // Nothing unread now, and no forum notices counted offline: the notice button shows its plain bell.
    ASSERT_TRUE(restart("none")) << out_.str();
    // The manual clock starts every run at the same time: there the next run
    // first moves past the time the earlier one sent the text.
    const std::string later = manualClock() ? "wait 10\n" : "";
    ASSERT_TRUE(run(later + "tap \"论坛\"\ntap \"@pomar_community_notice\"\ntap \"会话\"\ntap \"周知远\"\n"))
        << out_.str();
    EXPECT_EQ(rowOf(kOfflineText), failed) << "the next run";
    EXPECT_EQ(holding(partner(), me(), kOfflineText), 0u);

    ASSERT_TRUE(run("network wifi\n" + waitForTheAnswer())) << out_.str();
    EXPECT_EQ(rowOf(kOfflineText), failed) << "sent again by itself";
    ASSERT_TRUE(run("tap \"@messageSendFail.png\"\n" + waitForTheAnswer())) << out_.str();
    EXPECT_EQ(rowOf(kOfflineText), std::make_pair(int(platform::ImDeliveryStateDelivered), false));
    EXPECT_EQ(holding(partner(), me(), kOfflineText), 1u);
    EXPECT_EQ(holding(platform::ImClient::shared(), partnerName, kOfflineAnswer), 1u);
    ASSERT_TRUE(run(std::string("expect \"") + kOfflineAnswer + "\"\n")) << out_.str();
}

// A text and a picture still sending when the program ended (the chat
// connection stalled): the next run, online, shows both with their retry
// marks, not sending, and sends neither by itself; each mark sends its
// message once, and the partner answers each once.
TEST_P(RunnerStartedOfflineTest, MessagesStillSendingWhenTheProgramEndedShowTheirMarksInTheNextRun)
{
    const std::string partnerName = app_->demoChat()->partner()->client()->currentImAccountName();
    ASSERT_TRUE(run(std::string(kOfflineToTheMessages) + "tap \"周知远\"\nchat-sends hold\n" + send(kHeldText) +
                    kSendALibraryPicture + waitForTheAnswer()))
        << out_.str();
    const std::pair<int, bool> sending{int(platform::ImDeliveryStateDelivering), false};
    ASSERT_EQ(rowOf(kHeldText), sending);
    ASSERT_EQ(pictureRow(), sending);

    ASSERT_TRUE(restart("wifi")) << out_.str();
    const std::string later = manualClock() ? "wait 10\n" : "";
    ASSERT_TRUE(run(later + kOfflineToTheMessages + "tap \"周知远\"\n" + waitForTheAnswer())) << out_.str();
    EXPECT_EQ(holding(partner(), me(), kHeldText), 0u);
    EXPECT_EQ(picturesFrom(partner(), me()), 0u);
    marksShowThenEachSendsOnce(partnerName);
    ASSERT_TRUE(run(std::string("expect \"") + kPictureAnswer + "\"\n")) << out_.str();
}

// Sends that end after the member logged out: a text and a picture held,
// a logout from the settings, the sends released while she is out (they
// fail as not logged in), and her login again: both show their retry
// marks, not sending; each mark sends its message once, and the partner
// answers each once.
TEST_P(RunnerStartedOfflineTest, MessagesReleasedAfterALogoutShowTheirMarksAtTheNextLogin)
{
    const std::string partnerName = app_->demoChat()->partner()->client()->currentImAccountName();
    ASSERT_TRUE(run(std::string(kOfflineToTheMessages) + "tap \"周知远\"\nchat-sends hold\n" + send(kHeldText) +
                    kSendALibraryPicture + waitForTheAnswer()))
        << out_.str();
    ASSERT_EQ(pictureRow(), std::make_pair(int(platform::ImDeliveryStateDelivering), false));
    ASSERT_TRUE(
        run("back\nback\ntap \"我的\"\nwait 2\ntap \"@me_setting_bg\"\nwait 1\n"
            "tap \"退出登录\"\ntap \"确定\"\nexpect \"退出成功\"\nwait 1\nwait 1\n"
            "chat-sends release\nwait 1\n"
            "type \"密码\" \"123456\"\ntap \"Done\"\ntap \"登录\"\nwait 3\nexpect \"首页\"\n"))
        << out_.str();
    EXPECT_EQ(holding(partner(), me(), kHeldText), 0u);

    ASSERT_TRUE(run(std::string(kOfflineToTheMessages) + "tap \"周知远\"\n" + waitForTheAnswer())) << out_.str();
    marksShowThenEachSendsOnce(partnerName);
}

INSTANTIATE_TEST_SUITE_P(Clocks, RunnerStartedOfflineTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ManualClock") : std::string("SystemClock");
                         });

}  // namespace
