#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/app/RunnerProcess.h"
#include "tests/support/LoopTest.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kOwnLeakCheck;
using testing_support::Outcome;
using testing_support::readFile;
using testing_support::runProgram;

class RunnerProcessTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = testing_support::makeTempFolder("runner-process"); }
    void TearDown() override { fs::remove_all(folder_); }

    Outcome lunavy(std::vector<std::string> args, const std::string& input = "",
                   std::map<std::string, std::string> env = kOwnLeakCheck)
    {
        return runProgram(LUNAVY_RUNNER_PATH, args, input, folder_, env);
    }
    std::string home() const { return (fs::path(folder_) / "home").string(); }

    std::string folder_;
};

TEST_F(RunnerProcessTest, HelpAndVersionGoToStandardOutput)
{
    auto help = lunavy({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: lunavy", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    auto version = lunavy({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "lunavy 1.0.0\n");
}

// A bad command line stops before the application starts: no home folder is made.
TEST_F(RunnerProcessTest, BadCommandLinesFailAtOnceWithStatusTwo)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"}, {"--screen=10x10"}, {"--verbose=yes"}, {"--script", "/no/such/script.txt"}, {"--script=/"}};
    for (auto args : bad) {
        SCOPED_TRACE(args.front());
        args.push_back("--home=" + home());
        auto outcome = lunavy(args, "quit\n");
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find("lunavy: "), std::string::npos) << outcome.err;
        EXPECT_FALSE(fs::exists(home()));
    }
}

// The logged-in start: the demo account's login before the launch lands on
// the tab bar without welcome pages; a refused login ends the program at
// start with one line and status 1.
TEST_F(RunnerProcessTest, LoginStartsLoggedInOrFailsAtStartWithTheRefusal)
{
    auto in = lunavy({"--home", home(), "--login", "13800138000:123456"}, "expect \"首页\"\nexpect \"我的\"\nquit\n");
    EXPECT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.err, "");

    auto refused = lunavy({"--home", home() + "-refused", "--login", "13800138000:wrong"}, "quit\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "lunavy: --login 13800138000: 密码错误\n");
}

TEST_F(RunnerProcessTest, MissingResourcesFailAtStartWithOneLine)
{
    const std::string empty = folder_ + "/resources-without-demo";
    fs::create_directories(empty);
    const struct {
        std::string resources;
        std::string says;
    } cases[] = {{folder_ + "/nowhere", "lunavy: no resources at " + folder_ + "/nowhere"},
                 {empty, "lunavy: no demo replies at " + empty + "/demo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resources);
        auto env = kOwnLeakCheck;
        env["LUNAVY_RESOURCES"] = c.resources;
        auto outcome = lunavy({"--home", home()}, "quit\n", env);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err.rfind(c.says, 0), 0u) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    }
}

// Commands piped on standard input run as a script; snapshots without
// --snapshots land in the current folder's snapshots/, absolute paths where they say.
TEST_F(RunnerProcessTest, PipedCommandsRunAsAScriptAndSnapshotsLandWhereAsked)
{
    const std::string absolute = folder_ + "/elsewhere/b.png";
    auto outcome = lunavy({"--home=" + home()}, "snapshot a.png\nsnapshot " + absolute + "\nquit\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(fs::exists(folder_ + "/snapshots/a.png"));
    EXPECT_TRUE(fs::exists(absolute));
    EXPECT_NE(outcome.out.find("wrote " + folder_ + "/snapshots/a.png\n"), std::string::npos) << outcome.out;

    // A script that ends without quit ends too; a failing step fails it.
    EXPECT_EQ(lunavy({"--home=" + home()}, "").status, 0);
    auto failing = lunavy({"--home=" + home()}, "expect \"没有这段文字\"\nquit\n");
    EXPECT_EQ(failing.status, 1);
    EXPECT_NE(failing.err.find("line 1: expect: \"没有这段文字\" is not on the screen"), std::string::npos);
    EXPECT_EQ(failing.out.find("-- window level"), std::string::npos);
}

// Quit at once, on a first run and with a stored login: the launch's loads
// are left unanswered, the start-up task on the background queue ends before
// the process does (the device id it records is on disk), and the process
// ends clean (no leak, nothing on standard error).
TEST_F(RunnerProcessTest, ALaunchQuitAtOnceEndsClean)
{
    const std::string loggedIn = folder_ + "/logged-in";
    fs::create_directories(loggedIn + "/Library/Preferences");
    std::ofstream(loggedIn + "/Library/Preferences/defaults.json")
        << R"({"First": true, "isLogin": true, "CFBundleVersion": "100",
               "userInfo": {"pomar": "100001", "userName": "小月", "message": "TOKEN"}})";
    for (int run = 0; run < 3; ++run) {
        const std::string fresh = folder_ + "/first-" + std::to_string(run);
        for (const std::string& where : {fresh, loggedIn}) {
            SCOPED_TRACE(where);
            auto outcome = lunavy({"--home", where}, "quit\n");
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_EQ(outcome.err, "");
            const std::string defaults = readFile(where + "/Library/Preferences/defaults.json");
            EXPECT_NE(defaults.find("\"arc4randomStr\""), std::string::npos) << defaults;
        }
    }
}

// The account road under the sanitizers ends with status 0 (the library
// caches are suppressed by the program itself); the account it registered is
// known to the next run, which logs in with it.
TEST_F(RunnerProcessTest, AccountRoadEndsCleanAndTheNextRunKnowsItsAccount)
{
    const std::string road = std::string(LUNAVY_SOURCE_PATH) + "/resources/scripts/account_road.txt";
    auto first = lunavy({"--home", home(), "--script", road});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("wrote " + folder_ + "/snapshots/account-12-tabbar.png"), std::string::npos);
    // Its dump names the first welcome picture.
    EXPECT_NE(first.out.find("ImageView (0,0 375x667) introductory1_iPhone6\n"), std::string::npos) << first.out;

    // A new device state with the same home: only the service's memory is kept.
    for (const auto& entry : fs::directory_iterator(home())) {
        if (entry.path().filename() != "standin") {
            fs::remove_all(entry.path());
        }
    }
    const std::string login = "swipe left\nswipe left\nswipe left\ntap-at 187 600\ntap \"登录\"\n"
                              "type \"手机号\" \"13900139000\"\ntype \"密码\" \"abc123\"\ntap \"登录\"\n"
                              "expect \"首页\"\nquit\n";
    auto second = lunavy({"--home", home()}, login);
    EXPECT_EQ(second.status, 0) << second.err;
}

// What a run changes is the service's to keep: a nickname, an album post, a
// follow and a group made in one run are there after a logout and a login
// and in the next run on the same home, which starts logged in without the
// welcome to the group the account joined at its first login.
TEST_F(RunnerProcessTest, WhatARunChangedIsThereAfterALogoutAndInTheNextRun)
{
    const std::string scripts = std::string(LUNAVY_SOURCE_PATH) + "/resources/scripts/";
    auto first = lunavy({"--home", home(), "--script", scripts + "second_day.txt"});
    ASSERT_EQ(first.status, 0) << first.err;
    auto next = lunavy({"--home", home(), "--script", scripts + "second_day_again.txt"});
    EXPECT_EQ(next.status, 0) << next.err;
    // The first screen's dump, once the launch and the chat login are done.
    EXPECT_NE(next.out.find("TabContainerView"), std::string::npos) << next.out;
    EXPECT_EQ(next.out.find("你已加入群组"), std::string::npos) << next.out;
}

using testing_support::PromptSession;

// At a terminal: a prompt with line editing, no line numbers in messages,
// the history kept in the home folder, quit ends the program.
TEST_F(RunnerProcessTest, ThePromptEditsLinesAndKeepsTheHistory)
{
    PromptSession prompt({"--home", home()}, false);
    ASSERT_TRUE(prompt.started()) << prompt.seen;
    ASSERT_TRUE(prompt.readUntil("lunavy> ", 0)) << prompt.seen;
    size_t mark = prompt.seen.size();
    prompt.send("tap-at left top\r");
    ASSERT_TRUE(prompt.readUntil("takes X Y in points", mark)) << prompt.seen;
    ASSERT_TRUE(prompt.readUntil("lunavy> ", mark)) << prompt.seen;
    EXPECT_EQ(prompt.seen.find("line 1"), std::string::npos) << prompt.seen;
    // Ctrl-A goes to the start of the line: "uit" typed, then "q" in front.
    prompt.send("uit\x01q\r");
    EXPECT_TRUE(prompt.finish()) << prompt.seen;
    std::string history = readFile(fs::path(home()) / "runner_history");
    // The history file's own encoding writes spaces as octal escapes.
    EXPECT_NE(history.find("tap-at\\040left\\040top"), std::string::npos) << history;
    EXPECT_NE(history.find("quit"), std::string::npos) << history;
}

// At a terminal whose environment names no locale, Chinese typed at the
// prompt arrives whole: a tap on "注册" opens the registration, an expected
// text that is not there fails with that text, and an empty text is an error.
TEST_F(RunnerProcessTest, ThePromptReadsChineseWithoutALocaleInTheEnvironment)
{
    PromptSession prompt({"--home", home()}, true);
    ASSERT_TRUE(prompt.started()) << prompt.seen;
    ASSERT_TRUE(prompt.readUntil("lunavy> ", 0)) << prompt.seen;
    for (const char* line : {"swipe left", "swipe left", "swipe left", "tap-at 187 600"}) {
        prompt.step(line);
    }
    std::string answer = prompt.step("tap \"注册\"");
    EXPECT_EQ(answer.find("tap:"), std::string::npos) << answer;
    answer = prompt.step("expect \"获取验证码\"");
    EXPECT_EQ(answer.find("expect:"), std::string::npos) << answer;
    answer = prompt.step("expect \"不存在的字\"");
    EXPECT_NE(answer.find("expect: \"不存在的字\" is not on the screen"), std::string::npos) << answer;
    answer = prompt.step("tap \"\"");
    EXPECT_NE(answer.find("tap: takes a text that is not empty"), std::string::npos) << answer;
    prompt.send("quit\r");
    EXPECT_TRUE(prompt.finish()) << prompt.seen;
}

// Every file and folder below `folder` (links not followed).
std::vector<std::string> pathsBelow(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        paths.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A home whose stores, or folders of stores, are links is refused: the run
// ends at once with status 1 and one line naming the link, and what the
// link points at (another SQLite file, a folder elsewhere) stays as it was.
TEST_F(RunnerProcessTest, AHomeWhoseStoresAreLinksIsRefusedAndTheTargetsStayAsTheyWere)
{
    const std::string outside = folder_ + "/outside";
    fs::create_directories(outside + "/folder");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((outside + "/other.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE theirs (n INTEGER); INSERT INTO theirs VALUES (1);", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const auto outsideNow = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(outside)) {
            // Each file by a digest of its bytes: a failure names what changed, not the bytes.
            found.push_back(
                entry.path().string() + " " + std::to_string(int(entry.status().permissions())) + " " +
                (entry.is_regular_file() ? std::to_string(std::hash<std::string>()(readFile(entry.path()))) : ""));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto before = outsideNow();
    const struct {
        const char* link;  // in the home
        const char* target;
    } cases[] = {{"standin/world.db", "other.db"},
                 {"standin/chat", "folder"},
                 {"Documents", "folder"},
                 {"Documents/ImClient/71fdd07ef77bed1362cf65449f46a1a5/im.sqlite", "other.db"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string home = folder_ + "/home-" + std::to_string(n++);
        const fs::path link = fs::path(home) / c.link;
        fs::create_directories(link.parent_path());
        fs::create_symlink(outside + "/" + c.target, link);
        auto outcome = lunavy({"--home", home}, "quit\n");
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "lunavy: the home " + home + " is refused: its " + c.link +
                                   " is a link, and no store of a home is opened through one\n");
        EXPECT_EQ(outsideNow(), before);
    }
}

// One program at a time on a home: a second program started on the home of
// one at its prompt ends at once with status 1 and one line naming the
// process that holds the home, and writes nothing there; so does one started
// once the home's lock file was removed. The first goes on:
// what it then changes (a login, a nickname, an album post, a follow, a
// group) is all there in the next run on the home, which starts once the
// first has ended.
TEST_F(RunnerProcessTest, ASecondProgramOnAHomeInUseEndsAtOnceAndTheFirstLosesNothing)
{
    const std::string scripts = std::string(LUNAVY_SOURCE_PATH) + "/resources/scripts/";
    PromptSession first({"--home", home(), "--snapshots", folder_ + "/snapshots"}, false);
    ASSERT_TRUE(first.started()) << first.seen;
    ASSERT_TRUE(first.readUntil("lunavy> ", 0)) << first.seen;
    first.step("settle");
    const auto before = pathsBelow(home());
    const std::string lockFile = home() + "/.lunavy.lock";
    const std::string holder = readFile(lockFile);
    EXPECT_EQ(holder, std::to_string(first.pid) + "\n");

    auto second = lunavy({"--home", home()}, "quit\n");
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "lunavy: the home " + home() + " is in use by process " + std::to_string(first.pid) +
                              "; one program at a time runs on a home\n");
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(pathsBelow(home()), before);
    EXPECT_EQ(readFile(lockFile), holder);

    // The home stays held with its lock file gone: a program started then
    // is refused all the same, and makes no file in its place.
    fs::remove(lockFile);
    auto third = lunavy({"--home", home()}, "quit\n");
    EXPECT_EQ(third.status, 1);
    EXPECT_EQ(third.err,
              "lunavy: the home " + home() + " is in use by another process; one program at a time runs on a home\n");
    EXPECT_FALSE(fs::exists(lockFile));

    std::ifstream script(scripts + "second_day.txt");
    for (std::string line; std::getline(script, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::string answer = first.step(line);
        const std::string command = line.substr(0, line.find(' '));
        EXPECT_EQ(answer.find(command + ":"), std::string::npos) << answer;
    }
    first.send("quit\r");
    EXPECT_TRUE(first.finish()) << first.seen;

    auto next = lunavy({"--home", home(), "--script", scripts + "second_day_again.txt"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.out.find("TabContainerView"), std::string::npos) << next.out;
}

#if defined(__SANITIZE_ADDRESS__)
// Run by the test below in a child process: a leak of our own.
TEST(RunnerLeakProbe, DISABLED_LeaksOnPurpose)
{
    static volatile char* lost;
    lost = new char[64];
    lost = nullptr;
    (void)lost;
}

// The suppressions built into the programs hide the library caches, not a
// real leak: a process that leaks ends with a failure.
TEST(RunnerLeakTest, ARealLeakStillFails)
{
    std::string folder = testing_support::makeTempFolder("leak-probe");
    auto outcome = runProgram("/proc/self/exe",
                              {"--gtest_also_run_disabled_tests", "--gtest_filter=RunnerLeakProbe.DISABLED_LeaksOnPurpose"},
                              "", folder, kOwnLeakCheck);
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.err.find("detected memory leaks"), std::string::npos) << outcome.err;
    fs::remove_all(folder);
}
#endif

}  // namespace
