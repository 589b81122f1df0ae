/*
 * Checks what a logged-in launch sets up: the shared keyboard avoider's global switches and its
 * per-screen exceptions, and that the tab bar, after its second tab is selected, renders to a PNG
 * file larger than 1000 bytes.
 */
#include <cstdlib>
#include <filesystem>

#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/Render.h"
#include "tests/shell/ShellTest.h"

namespace shell_testing {
namespace {

using BaseScreensTest = ShellTest;

TEST_F(BaseScreensTest, KeyboardAvoidanceIsSetUpAtLoadExceptForScreensWithTheirOwnInputBars)
{
    markLoggedIn();
    launch();
    auto& keyboard = ui::KeyboardAvoider::shared();
    EXPECT_TRUE(keyboard.isEnabled());
    EXPECT_TRUE(keyboard.shouldResignOnTouchOutside());
    EXPECT_TRUE(keyboard.isAutoToolbarEnabled());
    // Each of these six screens gets both distance handling and the toolbar turned off.
    for (const char* screen : {"ChatViewController", "ReplyViewController", "ReplyDetailVC",
                               "ForumDetailViewController", "ForumFloorDetailVc", "ChatListViewController"}) {
        EXPECT_TRUE(keyboard.isDistanceHandlingDisabled(screen)) << screen;
        EXPECT_TRUE(keyboard.isToolbarDisabled(screen)) << screen;
    }
    // The notice screen turns off only the toolbar, so the avoider still moves its content.
    EXPECT_FALSE(keyboard.isDistanceHandlingDisabled("ForumNoticeViewController"));
    EXPECT_TRUE(keyboard.isToolbarDisabled("ForumNoticeViewController"));
}

TEST_F(BaseScreensTest, TabBarOfAStoredLoginRendersToAPicture)
{
    markLoggedIn();
    launch();
    tabs().setSelectedIndex(1);
    advance(3);
    std::string path = home() + "/tabbar.png";
    // A set LUNAVY_KEEP_RENDER variable replaces the path under the test home, so the picture can
    // be kept after the run.
    if (const char* keep = std::getenv("LUNAVY_KEEP_RENDER")) {
        path = keep;
    }
    ASSERT_TRUE(ui::renderScreenToPng(path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
}  // namespace shell_testing
