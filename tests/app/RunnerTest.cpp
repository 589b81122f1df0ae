#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Runner.h"
#include "foundation/account/TvTools.h"
#include "friends/applications/ApplyViewController.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "tools/standin/DemoWorld.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Crypto.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopTest.h"

namespace {

std::optional<runner::RunnerOptions> parse(std::vector<std::string> words, std::string* error, bool* help)
{
    std::vector<char*> argv;
    static std::string program = "lunavy";
    argv.push_back(program.data());
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    return runner::parseOptions(static_cast<int>(argv.size()), argv.data(), error, help);
}

TEST(RunnerOptionsTest, ParsesTheCommandLineAndRefusesBadValues)
{
    std::string error;
    bool help = false;
    auto options = parse({"--home", "/tmp/h", "--screen", "414x736", "--script", "-", "--snapshots", "out", "--login",
                          "13800138000:123456", "--network", "cellular"},
                         &error, &help);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->home, "/tmp/h");
    EXPECT_EQ(options->screenWidth, 414);
    EXPECT_EQ(options->screenHeight, 736);
    EXPECT_EQ(options->script, "-");
    EXPECT_EQ(options->snapshots, "out");
    EXPECT_TRUE(options->service.empty());
    EXPECT_EQ(options->login, "13800138000:123456");
    EXPECT_EQ(options->network, "cellular");
    options = parse({"--network", "none"}, &error, &help);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->network, "none");
    EXPECT_TRUE(parse({}, &error, &help)->network.empty()) << "the phone's own network";

    const std::vector<std::vector<std::string>> bad = {
        {"--screen", "big"}, {"--screen", "10x10"}, {"--service", "nohostport"}, {"--home"}, {"--what"},
        {"--login", "13800138000"}, {"--login", ":123456"}, {"--login", "13800138000:"}, {"--network", "off"},
        {"--network"}, {"--network", "none", "--login", "13800138000:123456"}};
    for (const auto& words : bad) {
        SCOPED_TRACE(words.front());
        error.clear();
        EXPECT_FALSE(parse(words, &error, &help));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(parse({"--help"}, &error, &help));
    EXPECT_TRUE(help);
}

TEST(RunnerOptionsTest, TakesNameEqualsValueVersionAndRefusesValuesOnSwitches)
{
    std::vector<std::string> words = {"lunavy", "--home=/tmp/a=b", "--screen=320x568", "--snapshots=/tmp/s",
                                      "--failure-dump=/tmp/d.txt", "--version", "-v"};
    std::vector<char*> argv;
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    std::string error;
    auto line = runner::parseCommandLine(static_cast<int>(argv.size()), argv.data(), &error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->options.home, "/tmp/a=b");
    EXPECT_EQ(line->options.screenWidth, 320);
    EXPECT_EQ(line->options.screenHeight, 568);
    EXPECT_EQ(line->options.snapshots, "/tmp/s");
    EXPECT_EQ(line->options.failureDump, "/tmp/d.txt");
    EXPECT_TRUE(line->version);
    EXPECT_TRUE(line->options.verbose);
    EXPECT_FALSE(line->help);

    bool help = false;
    for (std::vector<std::string> bad : {std::vector<std::string>{"--help=yes"}, {"--verbose=1"}, {"--home="}}) {
        SCOPED_TRACE(bad.front());
        error.clear();
        auto parsed = parse(bad, &error, &help);
        if (bad.front() == "--home=") {
            // An empty value is the default home.
            ASSERT_TRUE(parsed);
            EXPECT_FALSE(parsed->home.empty());
            continue;
        }
        EXPECT_FALSE(parsed);
        EXPECT_NE(error.find("takes no value"), std::string::npos) << error;
    }
}

// The main loop bound to this thread, emptied, on the manual clock; no windows.
platform::RunLoop& freshManualLoop()
{
    auto& loop = platform::RunLoop::main();
    loop.bindToCurrentThread();
    loop.reset();
    loop.useManualClock();
    ui::resetUiState();
    return loop;
}

// A home whose stored login launches into the tab bar, launched before with
// this build (no swipe guide over the tab bar).
std::string makeLoggedInHome()
{
    std::string home = testing_support::makeTempFolder("runner");
    platform::Sandbox::setHome(home);
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool("First", true);
    defaults.setBool("isLogin", true);
    defaults.setObject("userInfo", platform::Json{{"pomar", "100001"}, {"userName", "小月"}, {"message", "TOKEN"}});
    defaults.setString("CFBundleVersion", platform::BundleInfo::value("CFBundleVersion"));
    defaults.synchronize();
    return home;
}

// The runner launches the real application against its built-in stand-in
// service and drives it from a script.
TEST(RunnerTest, AStoredLoginLaunchesIntoTheTabBarAndASnapshotIsWritten)
{
    auto& loop = freshManualLoop();
    std::string home = makeLoggedInHome();

    runner::RunnerOptions options;
    options.home = home;
    options.snapshots = home + "/shots";
    options.manualClock = true;
    options.findTimeout = 0.5;
    std::ostringstream out;
    runner::Runner app(options, out);
    ASSERT_TRUE(app.start());
    EXPECT_GT(app.servicePort(), 0);
    // The tab bar's loads are still on their way: the first command waits for them.
    EXPECT_GT(platform::HttpClient::transfersInFlight(), 0u);

    std::istringstream script("expect \"论坛\"\nwait 3\nsnapshot tabbar.png\nexpect \"没有这段文字\"\nquit\n");
    EXPECT_FALSE(app.runScript(script));
    EXPECT_TRUE(std::filesystem::file_size(home + "/shots/tabbar.png") > 1000) << out.str();
    EXPECT_NE(out.str().find("line 4: expect: \"没有这段文字\" is not on the screen"), std::string::npos) << out.str();

    std::istringstream rest("dump\nquit\ntap \"never reached\"\n");
    EXPECT_TRUE(app.runScript(rest));
    EXPECT_TRUE(app.finished());
    EXPECT_NE(out.str().find("TvTabBarViewController"), std::string::npos);
    EXPECT_EQ(platform::HttpClient::transfersInFlight(), 0u);

    loop.reset();
    ui::resetUiState();
    std::filesystem::remove_all(home);
}

// The runner's --login is the login screen's in every effect: a friend
// request that waited on the chat service for the member reaches her
// applications once she is logged in (the chat login follows the launch, as
// after the login screen, and does not hand it to a client no screen hears).
TEST(RunnerTest, TheLoginOptionDeliversAFriendRequestThatWaited)
{
    auto& loop = freshManualLoop();
    const std::string home = testing_support::makeTempFolder("runner-login");
    runner::RunnerOptions options;
    options.home = home;
    options.manualClock = true;
    options.findTimeout = 2;
    options.login = "13800138000:123456";
    std::ostringstream out;
    {
        // A first run makes the demo world and the member's chat account:
        // her first chat login belongs to her earlier use, so its welcome to
        // the demo's groups is not on the first screen.
        runner::Runner first(options, out);
        ASSERT_TRUE(first.start()) << out.str();
        std::istringstream script("dump\nquit\n");
        ASSERT_TRUE(first.runScript(script)) << out.str();
        EXPECT_NE(out.str().find("TabContainerView"), std::string::npos) << out.str();
        EXPECT_EQ(out.str().find("你已加入群组"), std::string::npos) << out.str();
        EXPECT_TRUE(platform::ImService::shared()->hasLoggedInBefore(TvTools::GetHxKey("10086")));
        EXPECT_EQ(platform::ImClient::shared().currentImAccountName(), TvTools::GetHxKey("10086"));
    }
    // While she is away, another member asks her to be friends.
    platform::ImClient::setShared(nullptr);
    platform::ImService::setShared(nullptr);
    {
        auto im = platform::ImService::open(home + "/standin/chat");
        im->sendBuddyRequestAs(TvTools::GetHxKey("100005"), TvTools::GetHxKey("10086"), "我是许安然");
    }
    {
        runner::Runner next(options, out);
        ASSERT_TRUE(next.start()) << out.str();
        std::istringstream script("wait 1\n");
        ASSERT_TRUE(next.runScript(script)) << out.str();
        std::vector<std::string> applicants;
        for (const auto& apply : ApplyViewController::shareController()->dataSource()) {
            applicants.push_back(apply->applicantUsername + "|" + apply->reason);
        }
        EXPECT_EQ(std::count(applicants.begin(), applicants.end(), TvTools::GetHxKey("100005") + "|我是许安然"), 1)
            << testing::PrintToString(applicants);
        std::istringstream end("quit\n");
        EXPECT_TRUE(next.runScript(end));
    }
    loop.reset();
    ui::resetUiState();
    std::filesystem::remove_all(home);
}

// A script that only quits leaves at once: the launch's loads are not waited
// for, and the runner ends with them unanswered, after the work on other
// threads has ended.
TEST(RunnerTest, QuittingAtOnceWaitsForNoLoad)
{
    auto& loop = freshManualLoop();
    std::string home = makeLoggedInHome();
    runner::RunnerOptions options;
    options.home = home;
    options.manualClock = true;
    options.findTimeout = 0.5;
    std::ostringstream out;
    std::atomic<bool> backgroundWorkEnded{false};
    {
        runner::Runner app(options, out);
        ASSERT_TRUE(app.start());
        const size_t launching = platform::HttpClient::transfersInFlight();
        EXPECT_GT(launching, 0u);
        std::istringstream script("quit\n");
        EXPECT_TRUE(app.runScript(script)) << out.str();
        EXPECT_TRUE(app.finished());
        EXPECT_EQ(platform::HttpClient::transfersInFlight(), launching);
        // Still running when the runner goes: a long digest loop.
        platform::DispatchQueue::global().async([&backgroundWorkEnded] {
            std::string text = "月";
            for (int i = 0; i < 20000; ++i) {
                text = platform::crypto::hex(platform::crypto::md5(text), false);
            }
            backgroundWorkEnded = true;
        });
    }
    // Work on the background queue ends before the runner does.
    EXPECT_TRUE(backgroundWorkEnded);
    // What the launch left running fails against the stopped service as the
    // loop runs on: nothing stays in flight into the next run.
    EXPECT_TRUE(
        loop.runUntil([] { return platform::HttpClient::transfersInFlight() == 0; }, testing_support::kGenerousWait));
    EXPECT_TRUE(out.str().empty()) << out.str();

    loop.reset();
    ui::resetUiState();
    std::filesystem::remove_all(home);
}

// The agreement link of registration opens the service's agreement page,
// drawn by the web view; `expect` reads the page's text.
TEST(RunnerTest, TheAgreementPageIsDrawnAndItsTextCanBeExpected)
{
    auto& loop = freshManualLoop();
    std::string home = testing_support::makeTempFolder("runner");
    platform::Sandbox::setHome(home);
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool("First", true);
    defaults.synchronize();

    runner::RunnerOptions options;
    options.home = home;
    options.snapshots = home + "/shots";
    options.manualClock = true;
    options.findTimeout = 2;
    std::ostringstream out;
    runner::Runner app(options, out);
    ASSERT_TRUE(app.start());
    std::istringstream script("wait 3\ntap \"注册\"\nwait 1\ntap \"Lunavy用户协议\"\nwait 1\n"
                              "expect \"二、账号与安全\"\nexpect \"一个手机号码只能注册一个账号\"\n"
                              "snapshot agreement.png\n");
    EXPECT_TRUE(app.runScript(script)) << out.str();
    EXPECT_TRUE(std::filesystem::file_size(home + "/shots/agreement.png") > 1000) << out.str();
    if (const char* keep = std::getenv("LUNAVY_KEEP_PNG")) {
        std::filesystem::copy_file(home + "/shots/agreement.png", std::string(keep) + "/agreement.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    loop.reset();
    ui::resetUiState();
    std::filesystem::remove_all(home);
}

// The welcome pages, the landing screen, a login, the tab bar and the next
// logged-in launch at three screen sizes: every picture on the way is there.
TEST(RunnerTest, TheScreenSizeScriptsFindEveryPicture)
{
    auto& loop = platform::RunLoop::main();
    loop.bindToCurrentThread();
    const std::string scripts = platform::BundleInfo::resourcePath() + "/scripts/";
    const std::pair<int, int> sizes[] = {{320, 568}, {375, 667}, {414, 736}};
    for (auto [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        std::vector<std::string> missing;
        platform::LogSink previous = platform::setLogSink([&missing](const std::string& line) {
            if (line.find("is missing") != std::string::npos) {
                missing.push_back(line);
            }
        });
        platform::Image::clearNamedCache();
        std::string home = testing_support::makeTempFolder("sizes");
        for (const char* script : {"screen_sizes.txt", "screen_sizes_again.txt"}) {
            SCOPED_TRACE(script);
            loop.reset();
            loop.useManualClock();
            ui::resetUiState();
            platform::Sandbox::setHome(home);
            platform::UserDefaults::standard().reload();
            runner::RunnerOptions options;
            options.home = home;
            options.snapshots = home + "/shots";
            options.manualClock = true;
            options.findTimeout = 2;
            options.verbose = true;
            options.screenWidth = width;
            options.screenHeight = height;
            std::ostringstream out;
            {
                runner::Runner app(options, out);
                ASSERT_TRUE(app.start());
                // --verbose also reports how long the launch took.
                EXPECT_NE(out.str().find("lunavy: launched to the first screen in "), std::string::npos);
                std::ifstream file(scripts + script);
                ASSERT_TRUE(file.good());
                EXPECT_TRUE(app.runScript(file)) << out.str();
            }
        }
        for (const char* shot : {"welcome-1.png", "welcome-4.png", "landing.png", "tabbar-forum.png", "launch.png"}) {
            EXPECT_TRUE(std::filesystem::exists(home + "/shots/" + shot)) << shot;
        }
        EXPECT_TRUE(missing.empty()) << missing.front();
        platform::setLogSink(previous);
        loop.reset();
        ui::resetUiState();
        std::filesystem::remove_all(home);
    }
    ui::Screen::setBounds(platform::Rect(0, 0, 375, 667));
}

}  // namespace

namespace {

// `tap` means the control when a plain label (a title) shows the same text.
TEST(RunnerTapTest, TapPrefersTheControlOverAPlainLabelWithTheSameText)
{
    auto& loop = freshManualLoop();
    auto window = std::make_shared<ui::Window>();
    auto screen = std::make_shared<ui::ViewController>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto title = std::make_shared<ui::Label>(platform::Rect(20, 40, 100, 30));
    title->setText("注册");
    screen->view()->addSubview(title);
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, platform::Rect(20, 300, 100, 44));
    button->setTitle("注册");
    int taps = 0;
    button->addAction(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; });
    screen->view()->addSubview(button);

    runner::RunnerOptions options;
    options.manualClock = true;
    options.findTimeout = 0.1;
    std::ostringstream out;
    runner::Runner app(options, out);
    std::istringstream script("tap \"注册\"\n");
    EXPECT_TRUE(app.runScript(script)) << out.str();
    EXPECT_EQ(taps, 1);

    std::istringstream missing("tap \"登录\"\n");
    EXPECT_FALSE(app.runScript(missing));
    EXPECT_NE(out.str().find("nothing visible shows \"登录\""), std::string::npos) << out.str();

    window.reset();
    loop.reset();
    ui::resetUiState();
}

}  // namespace

namespace {

// Logged in through the stored record, against the built-in stand-in service.
class RunnerScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& loop = platform::RunLoop::main();
        loop.bindToCurrentThread();
        loop.reset();
        loop.useManualClock();
        ui::resetUiState();
        home = testing_support::makeTempFolder("runner");
        platform::Sandbox::setHome(home);
        beforeLaunch();
        auto& defaults = platform::UserDefaults::standard();
        defaults.setBool("First", true);
        defaults.setBool("isLogin", true);
        defaults.setObject("userInfo", storedRecord);
        // Launched before with this build: no swipe guide over the tab bar.
        defaults.setString("CFBundleVersion", platform::BundleInfo::value("CFBundleVersion"));
        defaults.synchronize();
        options.home = home;
        options.snapshots = home + "/shots";
        options.manualClock = true;
        options.findTimeout = 0.5;
        app = std::make_unique<runner::Runner>(options, out);
        ASSERT_TRUE(app->start());
    }
    // What a subclass sets up in the home folder before the launch.
    virtual void beforeLaunch() {}
    void TearDown() override
    {
        app.reset();
        ScreenRegistry::reset();
        platform::RunLoop::main().reset();
        ui::resetUiState();
        std::filesystem::remove_all(home);
    }
    bool run(const std::string& text)
    {
        std::istringstream script(text);
        return app->runScript(script);
    }
    std::vector<std::string> selectedTabScreens() const
    {
        std::vector<std::string> names;
        auto* window = ui::Application::shared().keyWindow();
        auto* tabs = window ? dynamic_cast<ui::TabBarController*>(window->rootViewController()) : nullptr;
        auto* container = tabs ? dynamic_cast<NqNavigationController*>(tabs->selectedViewController()) : nullptr;
        if (container) {
            for (const auto& screen : container->nq_viewControllers()) {
                names.push_back(screen->className());
            }
        }
        return names;
    }

    std::string home;
    // The member the run starts logged in as.
    platform::Json storedRecord = {{"pomar", "100001"}, {"userName", "小月"}, {"message", "TOKEN"}};
    runner::RunnerOptions options;
    std::ostringstream out;
    std::unique_ptr<runner::Runner> app;
};

// The same, logged in as the demo account, whose token the stand-in knows.
class RunnerDemoAccountTest : public RunnerScreensTest {
protected:
    // The record of an earlier login: the token the stand-in gave then, kept in its store.
    void beforeLaunch() override
    {
        standin::DemoWorld world(home + "/standin");
        storedRecord = {{"pomar", "10086"}, {"userName", "林小月"}, {"message", world.issueToken("10086")}};
    }
    // Runs `sql` on the stand-in's store through a connection of its own.
    void onTheStore(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((home + "/standin/world.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // How many rows of `part` the stand-in's store holds.
    int keptRows(const std::string& part) const
    {
        int count = -1;
        sqlite3* db = nullptr;
        if (sqlite3_open((home + "/standin/world.db").c_str(), &db) == SQLITE_OK) {
            sqlite3_exec(
                db, ("SELECT count(*) FROM kept WHERE part = '" + part + "'").c_str(),
                [](void* out, int, char** values, char**) {
                    *static_cast<int*>(out) = std::atoi(values[0]);
                    return 0;
                },
                &count, nullptr);
        }
        sqlite3_close(db);
        return count;
    }
};

// A reply the stand-in cannot keep whole (its store refuses the topic's
// row, the last of its writes, as a full disk would) keeps none of its rows,
// and the topic page shows the service's refusal, keeping the text typed;
// sent again once the store takes writes, it is published.
TEST_F(RunnerDemoAccountTest, TheTopicPageShowsAReplyTheServiceCouldNotKeep)
{
    ASSERT_TRUE(run("expect \"论坛\"\ntap \"论坛\"\nwait 2\ntap \"全部\"\nwait 2\n"
                    "tap \"第一次牵手是什么感觉\"\nwait 2\nexpect \"主题帖\"\n"))
        << out.str();
    const int floors = keptRows("floorTopics");
    onTheStore("CREATE TRIGGER full BEFORE UPDATE ON kept WHEN NEW.part = 'topics' "
               "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    ASSERT_TRUE(run("type \"都别闹，听朕说一句\" \"楼主说得对\"\ntap \"发送\"\nwait 1\n"
                    "expect \"服务器忙，请稍后再试\"\n"))
        << out.str();
    EXPECT_EQ(keptRows("floorTopics"), floors) << "the new floor is not kept without its topic";

    onTheStore("DROP TRIGGER full");
    ASSERT_TRUE(run("wait 3\ntap \"发送\"\nwait 1\nexpect \"发表成功\"\n")) << out.str();
    EXPECT_EQ(keptRows("floorTopics"), floors + 1);
}

TEST_F(RunnerScreensTest, OpenScreenPushesARegisteredScreenOnTheSelectedTabWithItsOpeningValue)
{
    ScreenRegistry::add("TitledViewController", [](const std::string& text) {
        auto screen = std::make_shared<ui::ViewController>();
        screen->setTitle("第" + text + "号");
        return screen;
    });
    // A route that no subsystem has filled yet makes nothing.
    ScreenRegistry::add("UnbuiltViewController", [](const std::string&) { return nullptr; });
    ASSERT_TRUE(run("expect \"论坛\"\ntap \"论坛\"\nopen-screen TitledViewController 100023\nwait 1\nexpect \"第100023号\"\n"))
        << out.str();
    EXPECT_EQ(selectedTabScreens(), (std::vector<std::string>{"QSForumViewController", "ViewController"}));
    // Pushed as a screen pushes it: with the back item, which takes it away again.
    ASSERT_TRUE(run("back\nwait 1\n")) << out.str();
    EXPECT_EQ(selectedTabScreens(), std::vector<std::string>{"QSForumViewController"});

    struct Bad {
        const char* line;
        const char* says;
    };
    for (const Bad& bad : {Bad{"open-screen", "takes NAME [TEXT]"},
                           Bad{"open-screen NoSuchViewController", "no screen is registered as \"NoSuchViewController\""},
                           Bad{"open-screen UnbuiltViewController 100023", "UnbuiltViewController is not built yet"}}) {
        SCOPED_TRACE(bad.line);
        EXPECT_FALSE(run(std::string(bad.line) + "\n"));
        EXPECT_NE(out.str().find(bad.says), std::string::npos) << out.str();
    }
    EXPECT_EQ(selectedTabScreens(), std::vector<std::string>{"QSForumViewController"});
}

// Every screen a filled route creates opens through its route by class name.
TEST_F(RunnerScreensTest, TheRoutesScriptOpensEveryRoutedScreen)
{
    std::ifstream script(platform::BundleInfo::resourcePath() + "/scripts/routes.txt");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(app->runScript(script)) << out.str();
    for (const char* screen : {"ForumNoticeViewController", "MessageViewController", "QvFollowingUserViewController",
                               "ApplyViewController", "PwModify1ViewController", "PomarProtocolViewController",
                               "LoginViewController", "LoggedUserViewController", "ForumViewController", "QvForumVC"}) {
        EXPECT_NE(out.str().find(screen), std::string::npos) << screen;
    }
    EXPECT_EQ(selectedTabScreens(), std::vector<std::string>{"HomeViewController"});
}

// The gallery of the shared controls opens by name and its script drives
// every control to the end, writing a PNG of each.
TEST_F(RunnerScreensTest, TheControlsGalleryScriptDrivesEveryControl)
{
    std::ifstream script(platform::BundleInfo::resourcePath() + "/scripts/controls_gallery.txt");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(app->runScript(script)) << out.str();
    size_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(options.snapshots)) {
        pictures += entry.path().extension() == ".png";
    }
    EXPECT_EQ(pictures, 14u);
}

TEST_F(RunnerScreensTest, ShareResultNeedsAShareInProgressAndAKnownOutcome)
{
    EXPECT_FALSE(run("share-result ok\n"));
    EXPECT_NE(out.str().find("no share in progress"), std::string::npos) << out.str();
    EXPECT_FALSE(run("share-result maybe\n"));
    EXPECT_NE(out.str().find("takes ok, cancel or fail"), std::string::npos) << out.str();
}

}  // namespace
