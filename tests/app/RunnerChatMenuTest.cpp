#include <gtest/gtest.h>

#include "chat/screen/ChatViewController.h"
#include "platform/ui/Driver.h"
#include "platform/ui/MenuController.h"
#include "tests/app/LoggedInRunner.h"

namespace {

// The demo account logged in before the launch, in the partner's riding
// group with two texts of her own, on the manual clock.
class RunnerChatMenuTest : public ::testing::Test, public testing_support::LoggedInRunner {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startLoggedInOnNewHome("runner-chat-menu", true)) << out_.str();
        ASSERT_TRUE(
            run("open-screen GroupListViewController\ntap \"周末骑行群\"\n"
                "type \"输入新消息\" \"周六几点出发\"\nreturn \"周六几点出发\"\n"
                "type \"输入新消息\" \"带上头盔\"\nreturn \"带上头盔\"\nexpect \"带上头盔\"\n"))
            << out_.str();
    }
    void TearDown() override { stopRunnerOnNewHome(); }
    static const ui::MenuController& menu() { return ui::MenuController::sharedMenuController(); }

    ui::Driver driver;
};

// Script lines as a member acts: a long press on her text brings 复制 and
// 删除 up; a tap on another message, a swipe through the list, the
// application sent to the background and back, and `back` each take them
// away, and the screen the member sees then shows neither.
TEST_F(RunnerChatMenuTest, TheLongPressMenuGoesWhenTheMemberLooksAway)
{
    struct Case {
        const char* name;
        const char* away;
        bool chatShows;
    };
    const Case cases[] = {
        {"a tap on another message", "tap \"周六几点出发\"\n", true},
        {"a swipe through the list", "swipe down\nswipe up\n", true},
        {"the background and back", "background\nforeground\n", true},
        {"back", "back\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(run("hold \"带上头盔\" 0.8\nexpect \"复制\"\nexpect \"删除\"\n")) << out_.str();
        EXPECT_TRUE(menu().isMenuVisible());
        ASSERT_TRUE(run(c.away)) << out_.str();
        EXPECT_FALSE(menu().isMenuVisible());
        EXPECT_FALSE(driver.hasText("复制")) << driver.dump();
        EXPECT_FALSE(driver.hasText("删除"));
        EXPECT_EQ(top<ChatViewController>() != nullptr, c.chatShows);
    }
    EXPECT_TRUE(driver.hasText("周末骑行群")) << driver.dump();
}

}  // namespace
