#include "foundation/account/TvuserInfoTool.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/shell/ShellTest.h"

namespace shell_testing {
namespace {

using DailyReportTest = ShellTest;

// The launch installs the daily login report: the first screen of a fresh
// home sends it once, and screens loaded later that day send nothing. (The
// screens of a logged-in launch all load before the reply comes, and each of
// them sends it.)
TEST_F(DailyReportTest, TheFirstScreenOfTheDaySendsTheReportAndLaterScreensDoNot)
{
    struct Case {
        const char* name;
        bool loggedIn;
    };
    for (const Case& c : {Case{"welcome pages", false}, Case{"tab bar", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        ShellTest::SetUp();
        if (c.loggedIn) {
            markLoggedIn();
        }
        ASSERT_TRUE(TvuserInfoTool::isEmptyBootTime());
        launch();
        finishWork();
        if (c.loggedIn) {
            EXPECT_GE(requestsTo("logs/login").size(), 1u);
        } else {
            EXPECT_EQ(requestsTo("logs/login").size(), 1u);
        }
        EXPECT_EQ(TvuserInfoTool::getBootTime(), TvuserInfoTool::todayBootTimeText());

        server().clearRequests();
        auto next = std::make_shared<ui::ViewController>();
        auto flow = std::make_shared<ui::NavigationController>(next);
        root()->presentViewController(flow, false);
        finishWork();
        EXPECT_TRUE(next->isViewLoaded());
        EXPECT_TRUE(requestsTo("logs/login").empty());
    }
}

TEST_F(DailyReportTest, AFailedReportStoresNothingAndTheNextScreenTriesAgain)
{
    server().reply("POST", "/a2a/logs/login", testing_support::CannedReply::dropped());
    launch();
    finishWork();
    EXPECT_EQ(requestsTo("logs/login").size(), 1u);
    EXPECT_TRUE(TvuserInfoTool::isEmptyBootTime());
    EXPECT_EQ(hints().size(), 1u);

    replyJson("logs/login", R"({"success": 0, "message": "稍后再试"})");
    auto next = std::make_shared<ui::ViewController>();
    root()->presentViewController(next, false);
    finishWork();
    EXPECT_EQ(requestsTo("logs/login").size(), 2u);
    // Any reply that arrives counts as sent.
    EXPECT_EQ(TvuserInfoTool::getBootTime(), TvuserInfoTool::todayBootTimeText());
}

}  // namespace
}  // namespace shell_testing
