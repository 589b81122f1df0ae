#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/Runner.h"
#include "chat/screen/ChatViewController.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/im/ImClient.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "tests/app/LoggedInRunner.h"
#include "tests/support/LoopTest.h"

namespace {

// To the demo partner's chat from the messages screen, then a picture from
// the library sent: the partner answers with a text a second later and with
// a photograph of its own half a second after that.
constexpr const char* kToThePartnersChat =
    "tap \"论坛\"\ntap \"@community_newNotice\"\ntap \"会话\"\ntap \"周知远\"\nexpect \"我家有只橘猫，很胖\"\n";
constexpr const char* kSendAPicture = "tap \"@chatBar_more\"\ntap \"@toolbar_pic\"\ntap \"选取\"\n";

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

INSTANTIATE_TEST_SUITE_P(Clocks, RunnerChatTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ManualClock") : std::string("SystemClock");
                         });

}  // namespace
