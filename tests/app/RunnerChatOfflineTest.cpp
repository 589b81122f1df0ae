#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/Runner.h"
#include "chat/screen/ChatViewController.h"
#include "chat/views/EMChatViewCell.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImDemoPartner.h"
#include "platform/ui/Testing.h"
#include "tests/app/LoggedInRunner.h"
#include "tests/support/LoopTest.h"
#include "tools/standin/DemoChat.h"

namespace {

using platform::ImClient;
using platform::ImConversationType;

constexpr const char* kText = "断网时发的";
constexpr const char* kAnswer = "收到：断网时发的";
constexpr const char* kGroup = "周末骑行群";

// The demo account logged in, on the manual clock, with the demo partner
// 周知远 answering one-to-one messages; the partner owns the riding group the
// account is a member of.
class RunnerChatOfflineTest : public ::testing::Test, public testing_support::LoggedInRunner {
protected:
    void SetUp() override
    {
        auto& loop = platform::RunLoop::main();
        loop.bindToCurrentThread();
        loop.reset();
        loop.useManualClock();
        ui::resetUiState();
        home_ = testing_support::makeTempFolder("runner-chat-offline");
        platform::Sandbox::setHome(home_);
        ASSERT_TRUE(startLoggedIn(home_, true, testing_support::kGenerousWait)) << out_.str();
    }
    void TearDown() override
    {
        stopRunner();
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useSystemClock();
        ui::resetUiState();
        std::filesystem::remove_all(home_);
    }
    // The messages with the text in `client`'s conversation with `chatter`.
    static size_t holding(ImClient& client, const std::string& chatter, ImConversationType type,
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
    ImClient& partner() const { return *app_->demoChat()->partner()->client(); }
    // The open chat's last row: its state, and whether its cell shows the retry mark.
    static std::pair<int, bool> lastRow()
    {
        auto* chat = top<ChatViewController>();
        if (!chat || chat->dataSource().empty()) {
            return {-1, false};
        }
        const int last = static_cast<int>(chat->dataSource().size()) - 1;
        auto cell = std::dynamic_pointer_cast<EMChatViewCell>(
            chat->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(last, 0)));
        const bool mark =
            cell && cell->retryButton && !cell->retryButton->isHidden() &&
            cell->retryButton->backgroundImageForState(ui::ControlStateNormal) &&
            cell->retryButton->backgroundImageForState(ui::ControlStateNormal)->name() == "messageSendFail.png";
        return {static_cast<int>(chat->dataSource().back().model ? chat->dataSource().back().model->status() : -1),
                mark};
    }

    std::string home_;
};

// The runner's `network none`: the tab bar says "没有网络" and the messages
// screen shows its network header; a text to the partner and one to the
// riding group fail with the retry mark, reach no one and are not answered.
// `network wifi`: "已连接WiFi", the header goes; each mark tapped sends its
// message once, and the partner answers the one-to-one text once.
TEST_F(RunnerChatOfflineTest, MessagesSentOfflineFailAndGoOnceFromTheirMarksOnline)
{
    const std::string me = ImClient::shared().currentImAccountName();
    ASSERT_TRUE(run("tap \"论坛\"\ntap \"@community_newNotice\"\ntap \"会话\"\n")) << out_.str();
    const std::string group = [&] {
        for (const auto& g : ImClient::shared().myImGroups()) {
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
        ASSERT_TRUE(run(opening + "type \"输入新消息\" \"" + kText + "\"\nreturn \"" + kText + "\"\nwait 2\n"))
            << out_.str();
        EXPECT_EQ(lastRow(), std::make_pair(int(platform::ImDeliveryStateFailed), true));
        EXPECT_FALSE(runner::Runner::isShown(kAnswer));
        ASSERT_TRUE(run(closing)) << out_.str();
    }
    EXPECT_EQ(holding(partner(), me, platform::ImConversationTypeChat, kText), 0u);
    EXPECT_EQ(holding(partner(), group, platform::ImConversationTypeGroupChat, kText), 0u);
    EXPECT_EQ(holding(ImClient::shared(), partnerName, platform::ImConversationTypeChat, kAnswer), 0u);

    ASSERT_TRUE(run("network wifi\nexpect \"已连接WiFi\"\n")) << out_.str();
    EXPECT_FALSE(runner::Runner::isShown("网络连接已断开，请检查网络设置"));
    for (const char* chat : {kGroup, "周知远"}) {
        SCOPED_TRACE(chat);
        ASSERT_TRUE(run("tap \"" + std::string(chat) + "\"\ntap \"@messageSendFail.png\"\nwait 2\n")) << out_.str();
        auto* screen = top<ChatViewController>();
        ASSERT_NE(screen, nullptr);
        const auto sent = std::find_if(screen->dataSource().begin(), screen->dataSource().end(),
                                       [](const auto& row) { return row.model && row.model->content == kText; });
        ASSERT_NE(sent, screen->dataSource().end());
        EXPECT_EQ(sent->model->status(), platform::ImDeliveryStateDelivered);
        ASSERT_TRUE(run("back\n")) << out_.str();
    }
    EXPECT_EQ(holding(partner(), me, platform::ImConversationTypeChat, kText), 1u);
    EXPECT_EQ(holding(partner(), group, platform::ImConversationTypeGroupChat, kText), 1u);
    EXPECT_EQ(holding(ImClient::shared(), partnerName, platform::ImConversationTypeChat, kAnswer), 1u);
    ASSERT_TRUE(run("tap \"周知远\"\nexpect \"" + std::string(kAnswer) + "\"\n")) << out_.str();
}

}  // namespace
