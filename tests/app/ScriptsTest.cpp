#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/Runner.h"
#include "foundation/routes/ScreenRegistry.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Testing.h"
#include "tests/support/LoopTest.h"

namespace {

namespace fs = std::filesystem;

// How a script expects to find the application when it starts.
enum class Start {
    LoggedIn,   // started with --login as the demo account
    FreshHome,  // nothing stored: the first launch with its welcome pages
};

// The demo account's phone number and password, as the README gives them.
constexpr const char* kDemoLogin = "13800138000:123456";

struct ScriptSetup {
    Start start = Start::LoggedIn;
    // On the manual clock time moves only on `wait`, and a step settles only
    // until the HTTP transfers and the chat's work are done. A script whose step goes on after
    // work outside them (the instant-messaging login that follows a
    // registration) cannot run here; the test that runs it as a process on
    // the system clock is named instead.
    const char* runElsewhere = nullptr;
    // The screen the script is written for (the runner's --screen).
    double width = 375;
    double height = 667;
};

// Scripts that do not start logged in on the manual clock; every other one does.
const std::map<std::string, ScriptSetup> kSetups = {
    {"account_road.txt", {Start::FreshHome, "RunnerProcessTest.AccountRoadEndsCleanAndTheNextRunKnowsItsAccount"}},
    {"forum_tab.txt", {Start::FreshHome}},
    // From the first launch to the reset, then a login with the new password.
    {"password_reset.txt", {Start::FreshHome}},
    // From the first launch to the login screen's WeChat button and the authorisation confirmed.
    {"wechat_login.txt", {Start::FreshHome}},
    // Logs in through the login screen, so that the instant-messaging account is logged in too.
    {"followed_users.txt", {Start::FreshHome}},
    {"home_tab.txt", {Start::FreshHome}},
    {"topic_detail.txt", {Start::FreshHome}},
    {"floor_and_notices.txt", {Start::FreshHome}},
    {"messages.txt", {Start::FreshHome}},
    {"chat_send.txt", {Start::FreshHome}},
    {"chat_taps.txt", {Start::FreshHome}},
    {"me_tab.txt", {Start::FreshHome}},
    // Logs in through the login screen: the first instant-messaging login brings the applications.
    {"applications.txt", {Start::FreshHome}},
    // Logs in through the login screen: the blocked member needs the instant-messaging blacklist.
    {"member_profile.txt", {Start::FreshHome}},
    // Logs in through the login screen, so that the logout logs the chat account off.
    {"settings.txt", {Start::FreshHome}},
    // Logs in through the login screen: the chat details act on the chat account's groups.
    {"chat_details.txt", {Start::FreshHome}},
    // A first launch, then the logged-in launch in the same home, at three sizes.
    {"screen_sizes.txt", {Start::FreshHome, "RunnerTest.TheScreenSizeScriptsFindEveryPicture"}},
    {"screen_sizes_again.txt", {Start::FreshHome, "RunnerTest.TheScreenSizeScriptsFindEveryPicture"}},
    // Logs in through the login screen on a cellular network, so that the header is made off Wi-Fi.
    {"broadcasts.txt", {Start::FreshHome}},
    // Logs in through the login screen: the group screens act on the chat account's groups.
    {"groups_more.txt", {Start::FreshHome}},
    // Logs in through the login screen: a friend request from a search result needs the chat account.
    {"user_search.txt", {Start::FreshHome}},
    // Logs in through the login screen: the impression row follows the member the service knows by the token.
    {"impression_row.txt", {Start::FreshHome}},
    // Logs in through the login screen: the older lists show the chat account's buddies and applications.
    {"older_lists.txt", {Start::FreshHome}},
    // Logs in through the login screen: the first login's welcome, then what a logout and a new login keep.
    {"second_day.txt", {Start::FreshHome}},
    // Registers a member and logs in and out through the screens: two members on one home.
    {"members_together.txt", {Start::FreshHome}},
    // Registers a member on a fresh install: the welcome in her conversations.
    {"welcome_fresh_install.txt", {Start::FreshHome}},
    // Logged in, on the smallest screen: the last row under the tab bar and the keyboard's bar over 提交.
    {"feedback_narrow.txt", {Start::LoggedIn, nullptr, 320, 568}},
    {"me_tab_last_row.txt", {Start::LoggedIn, nullptr, 320, 568}},
    // The next run on the home second_day.txt left.
    {"second_day_again.txt",
     {Start::FreshHome, "RunnerProcessTest.WhatARunChangedIsThereAfterALogoutAndInTheNextRun"}},
};

std::vector<fs::path> scripts()
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(fs::path(LUNAVY_SOURCE_PATH) / "resources" / "scripts")) {
        if (entry.path().extension() == ".txt") {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

class ScriptsTest : public ::testing::TestWithParam<fs::path> {
protected:
    void SetUp() override
    {
        auto& loop = platform::RunLoop::main();
        loop.bindToCurrentThread();
        loop.reset();
        loop.useManualClock();
        ui::resetUiState();
        home_ = testing_support::makeTempFolder("script");
        platform::Sandbox::setHome(home_);
    }
    void TearDown() override
    {
        // A script that ends (or fails) without a network leaves none to the next one.
        platform::ReachabilityMonitor::shared().setStatus(platform::ReachabilityMonitor::Status::WiFi);
        ScreenRegistry::reset();
        platform::RunLoop::main().reset();
        ui::resetUiState();
        fs::remove_all(home_);
    }
    std::string home_;
};

// Every script under resources/scripts/ runs to its end with the runner on a
// manual clock, so none of them rots.
TEST_P(ScriptsTest, RunsToTheEnd)
{
    const fs::path& path = GetParam();
    auto known = kSetups.find(path.filename().string());
    const ScriptSetup setup = known == kSetups.end() ? ScriptSetup{} : known->second;
    if (setup.runElsewhere) {
        GTEST_SKIP() << "runs on the system clock in " << setup.runElsewhere;
    }
    runner::RunnerOptions options;
    options.home = home_;
    options.snapshots = home_ + "/snapshots";
    options.manualClock = true;
    // Each step waits for what it needs: a generous bound ends only a hung one.
    options.findTimeout = testing_support::kGenerousWait;
    options.screenWidth = setup.width;
    options.screenHeight = setup.height;
    if (setup.start == Start::LoggedIn) {
        // The documented logged-in start: the demo account's login before the launch.
        options.login = kDemoLogin;
    }
    options.verbose = getenv("SCRIPT_VERBOSE") != nullptr;
    std::ostringstream out;
    auto app = std::make_unique<runner::Runner>(options, out);
    ASSERT_TRUE(app->start()) << out.str();
    std::ifstream script(path);
    ASSERT_TRUE(script.good());
    EXPECT_TRUE(app->runScript(script)) << out.str();
    app.reset();
}

INSTANTIATE_TEST_SUITE_P(Every, ScriptsTest, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             std::string name = info.param.stem().string();
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

}  // namespace
