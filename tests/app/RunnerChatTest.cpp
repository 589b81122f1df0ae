#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "app/Runner.h"
#include "chat/screen/ChatViewController.h"
#include "chat/views/EMChatViewCell.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImDemoPartner.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "tests/app/LoggedInRunner.h"
#include "tests/support/LoopTest.h"
#include "tools/standin/DemoChat.h"

namespace {

// To the demo partner's chat from the messages screen, then a picture from
// the library sent: the partner answers with a text a second later and with
// a photograph of its own half a second after that.
constexpr const char* kToThePartnersChat =
    "tap \"论坛\"\ntap \"@community_newNotice\"\ntap \"会话\"\ntap \"周知远\"\nexpect \"我家有只橘猫，很胖\"\n";
constexpr const char* kSendAPicture = "tap \"@chatBar_more\"\ntap \"@toolbar_pic\"\ntap \"选取\"\n";
constexpr const char* kText = "断网时发的";
constexpr const char* kAnswer = "收到：断网时发的";
constexpr const char* kGroup = "周末骑行群";

// The demo account logged in before the launch, against the runner's
// built-in stand-in service and chat partner.
class RunnerChatTest : public ::testing::TestWithParam<bool>, public testing_support::LoggedInRunner {
protected:
    bool manualClock() const { return GetParam(); }
    void SetUp() override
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
        home_ = testing_support::makeTempFolder("runner-chat");
        platform::Sandbox::setHome(home_);
        ASSERT_TRUE(startLoggedIn(home_, manualClock(), testing_support::kGenerousWait)) << out_.str();
    }
    void TearDown() override
    {
        stopRunner();
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useSystemClock();
        ui::resetUiState();
        std::filesystem::remove_all(home_);
    }
    static ChatViewController* chat() { return top<ChatViewController>(); }
    // The pictures the chat's table shows from `chatter`.
    static int picturesFrom(const ChatViewController& chat, const std::string& chatter)
    {
        int count = 0;
        for (const auto& message : chat.messages()) {
            auto body = message ? message->firstBody() : nullptr;
            if (body && body->type() == platform::ImMessageBodyTypeImage && message->from == chatter) {
                ++count;
            }
        }
        return count;
    }

    // The messages with the text in `client`'s conversation with `chatter`.
    static size_t holding(platform::ImClient& client, const std::string& chatter, platform::ImConversationType type,
                          const std::string& text)
    {
        size_t count = 0;
        for (const auto& message : client.openImConversation(chatter, type)->loadEarlierImMessages(INT64_MAX, 200)) {
            auto body = message->firstBody();
            count += body && body->type() == platform::ImMessageBodyTypeText &&
                     static_cast<platform::ImTextBody&>(*body).text == text;
        }
        return count;
    }
    platform::ImClient& partner() const { return *app_->demoChat()->partner()->client(); }
    // The open chat's last row: its state, and whether its cell shows the retry mark.
    static std::pair<int, bool> lastRow()
    {
        auto* screen = chat();
        if (!screen || screen->dataSource().empty()) {
            return {-1, false};
        }
        const int last = static_cast<int>(screen->dataSource().size()) - 1;
        auto cell = std::dynamic_pointer_cast<EMChatViewCell>(
            screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(last, 0)));
        const bool mark =
            cell && cell->retryButton && !cell->retryButton->isHidden() &&
            cell->retryButton->backgroundImageForState(ui::ControlStateNormal) &&
            cell->retryButton->backgroundImageForState(ui::ControlStateNormal)->name() == "messageSendFail.png";
        const auto& model = screen->dataSource().back().model;
        return {model ? static_cast<int>(model->status()) : -1, mark};
    }

    // A `wait` that lets the partner's answer come on the manual clock (on
    // the system clock each step waits for it).
    std::string waitForTheAnswer() const { return manualClock() ? "wait 2\n" : ""; }

    std::string home_;
};

// The step after a picture is sent finds the partner's text and photograph
// in the chat: on the system clock the runner waits for the partner's
// answers with no `wait`; on the manual clock the `wait` that reaches their
// time is enough, the chat's own work with them done before the step ends.
TEST_P(RunnerChatTest, ThePartnersPhotographIsThereForTheStepAfterAPictureIsSent)
{
    ASSERT_TRUE(run(kToThePartnersChat)) << out_.str();
    ChatViewController* screen = chat();
    ASSERT_NE(screen, nullptr);
    const std::string partner = screen->chatter();
    EXPECT_EQ(picturesFrom(*screen, partner), 0);

    std::string script = kSendAPicture;
    if (manualClock()) {
        script += "wait 2\n";
    }
    ASSERT_TRUE(run(script)) << out_.str();
    // Nothing runs between the steps: what the next one would see.
    EXPECT_EQ(picturesFrom(*screen, partner), 1);
    EXPECT_EQ(platform::ImClient::workInFlight(), 0u);
    EXPECT_EQ(platform::ImClient::deliveriesScheduled(), 0u);
    ASSERT_TRUE(run("expect \"照片收到了，拍得真好！\"\n")) << out_.str();
}

// The runner's `network none`: the tab bar says "没有网络" and the messages
// screen shows its network header; a text to the partner and one to the
// riding group fail with the retry mark, reach no one and are not answered.
// `network wifi`: "已连接WiFi", the header goes; each mark tapped sends its
// message once, and the partner answers the one-to-one text once.
TEST_P(RunnerChatTest, MessagesSentOfflineFailAndGoOnceFromTheirMarksOnline)
{
    const std::string me = platform::ImClient::shared().currentImAccountName();
    ASSERT_TRUE(run("tap \"论坛\"\ntap \"@community_newNotice\"\ntap \"会话\"\n")) << out_.str();
    const std::string group = [&] {
        for (const auto& g : platform::ImClient::shared().myImGroups()) {
            if (g->groupSubject() == kGroup) {
                return g->groupId();
            }
        }
        return std::string();
    }();
    ASSERT_FALSE(group.empty());
    const std::string partnerName = partner().currentImAccountName();

    ASSERT_TRUE(run("network none\nexpect \"没有网络\"\nexpect \"网络连接已断开，请检查网络设置\"\n")) << out_.str();
    // The partner's chat from the messages screen, the group's from My groups, and back.
    const std::pair<std::string, std::string> chats[] = {
        {"tap \"周知远\"\n", "back\n"},
        {"open-screen GroupListViewController\ntap \"周末骑行群\"\n", "back\nback\n"},
    };
    for (const auto& [opening, closing] : chats) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(
            run(opening + "type \"输入新消息\" \"" + kText + "\"\nreturn \"" + kText + "\"\n" + waitForTheAnswer()))
            << out_.str();
        EXPECT_EQ(lastRow(), std::make_pair(int(platform::ImDeliveryStateFailed), true));
        EXPECT_FALSE(runner::Runner::isShown(kAnswer));
        ASSERT_TRUE(run(closing)) << out_.str();
    }
    EXPECT_EQ(holding(partner(), me, platform::ImConversationTypeChat, kText), 0u);
    EXPECT_EQ(holding(partner(), group, platform::ImConversationTypeGroupChat, kText), 0u);
    EXPECT_EQ(holding(platform::ImClient::shared(), partnerName, platform::ImConversationTypeChat, kAnswer), 0u);

    ASSERT_TRUE(run("network wifi\nexpect \"已连接WiFi\"\n")) << out_.str();
    EXPECT_FALSE(runner::Runner::isShown("网络连接已断开，请检查网络设置"));
    for (const char* row : {kGroup, "周知远"}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(run("tap \"" + std::string(row) + "\"\ntap \"@messageSendFail.png\"\n" + waitForTheAnswer()))
            << out_.str();
        auto* screen = chat();
        ASSERT_NE(screen, nullptr);
        const auto sent = std::find_if(screen->dataSource().begin(), screen->dataSource().end(),
                                       [](const auto& row) { return row.model && row.model->content == kText; });
        ASSERT_NE(sent, screen->dataSource().end());
        EXPECT_EQ(sent->model->status(), platform::ImDeliveryStateDelivered);
        ASSERT_TRUE(run("back\n")) << out_.str();
    }
    EXPECT_EQ(holding(partner(), me, platform::ImConversationTypeChat, kText), 1u);
    EXPECT_EQ(holding(partner(), group, platform::ImConversationTypeGroupChat, kText), 1u);
    EXPECT_EQ(holding(platform::ImClient::shared(), partnerName, platform::ImConversationTypeChat, kAnswer), 1u);
    ASSERT_TRUE(run("tap \"周知远\"\nexpect \"" + std::string(kAnswer) + "\"\n")) << out_.str();
}

INSTANTIATE_TEST_SUITE_P(Clocks, RunnerChatTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ManualClock") : std::string("SystemClock");
                         });

}  // namespace
