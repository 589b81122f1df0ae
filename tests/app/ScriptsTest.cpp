#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>
#include <sstream>

#include "app/Runner.h"
#include "foundation/routes/ScreenRegistry.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Testing.h"
#include "tests/support/LoopTest.h"

namespace {

namespace fs = std::filesystem;

// How a script starts, as its first line says: "# Start: lunavy OPTIONS
// (what that means)." The options are the runner's own: --login
// PHONE:PASSWORD (logged in before the launch), --screen WxH, --network
// wifi|cellular|none (the device's network at the launch) and --home DIR
// after NAME.txt (the home another script ran on: that script runs first, on
// the same home and screen). Without --login the home is fresh: the first
// launch, with its welcome pages.
struct ScriptStart {
    std::string login;
    std::string network;
    double width = 375;
    double height = 667;
    std::string after;        // the script that runs first on the same home
    std::string options;      // the options as the line gives them
};

const char* const kStartPrefix = "# Start: lunavy";

// The start a script's first line gives; nothing, with the reason, for a
// line that does not say how the script starts.
std::optional<ScriptStart> parseStart(const std::string& firstLine, std::string& why)
{
    if (firstLine.rfind(kStartPrefix, 0) != 0) {
        why = "the first line does not begin with \"" + std::string(kStartPrefix) + "\": " + firstLine;
        return std::nullopt;
    }
    std::string rest = firstLine.substr(std::string(kStartPrefix).size());
    if (!rest.empty() && rest[0] != ' ') {
        why = "no space after lunavy: " + firstLine;
        return std::nullopt;
    }
    rest = rest.substr(0, rest.find('('));
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '.')) {
        rest.pop_back();
    }
    std::istringstream words(rest);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;) {
        tokens.push_back(word);
    }
    ScriptStart start;
    bool home = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& name = tokens[i];
        if (i + 1 >= tokens.size()) {
            why = name + " without its value";
            return std::nullopt;
        }
        const std::string& value = tokens[++i];
        if (name == "--login") {
            if (value.find(':') == std::string::npos) {
                why = "--login takes PHONE:PASSWORD, not " + value;
                return std::nullopt;
            }
            start.login = value;
        } else if (name == "--screen") {
            double w = 0;
            double h = 0;
            char x = 0;
            std::istringstream size(value);
            if (!(size >> w >> x >> h) || x != 'x' || w <= 0 || h <= 0 || !size.eof()) {
                why = "--screen takes WxH, not " + value;
                return std::nullopt;
            }
            start.width = w;
            start.height = h;
        } else if (name == "--network") {
            if (value != "wifi" && value != "cellular" && value != "none") {
                why = "--network takes wifi, cellular or none, not " + value;
                return std::nullopt;
            }
            start.network = value;
        } else if (name == "--home") {
            home = true;
        } else if (name == "after") {
            if (value.size() < 5 || value.substr(value.size() - 4) != ".txt") {
                why = "after names a script, not " + value;
                return std::nullopt;
            }
            start.after = value;
        } else {
            why = "the runner's tests do not start a script with " + name;
            return std::nullopt;
        }
    }
    if (home != !start.after.empty()) {
        why = "--home DIR goes with after NAME.txt (the home that script ran on)";
        return std::nullopt;
    }
    start.options = rest.size() > 1 ? rest.substr(1) : "";
    return start;
}

std::string firstLineOf(const fs::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

const fs::path& scriptsFolder()
{
    static const fs::path folder = fs::path(LUNAVY_SOURCE_PATH) / "resources" / "scripts";
    return folder;
}

std::vector<fs::path> scripts()
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(scriptsFolder())) {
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
        home_ = testing_support::makeTempFolder("script");
        fresh();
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
    // The process as a new start finds it, the home kept.
    void fresh()
    {
        platform::ReachabilityMonitor::shared().setStatus(platform::ReachabilityMonitor::Status::WiFi);
        ScreenRegistry::reset();
        auto& loop = platform::RunLoop::main();
        loop.bindToCurrentThread();
        loop.reset();
        loop.useManualClock();
        ui::resetUiState();
        platform::Sandbox::setHome(home_);
        platform::UserDefaults::standard().reload();
    }
    // Runs the script as its first line says it starts, on this test's
    // home: first the script it comes after, if any.
    void runAsItStarts(const fs::path& path, int depth = 0)
    {
        SCOPED_TRACE(path.filename().string());
        std::string why;
        const auto start = parseStart(firstLineOf(path), why);
        ASSERT_TRUE(start) << why;
        if (!start->after.empty()) {
            ASSERT_LT(depth, 4) << "scripts that come after each other in a ring";
            ASSERT_TRUE(fs::exists(scriptsFolder() / start->after)) << start->after;
            runAsItStarts(scriptsFolder() / start->after, depth + 1);
            fresh();
        }
        runner::RunnerOptions options;
        options.home = home_;
        options.snapshots = home_ + "/snapshots";
        options.manualClock = true;
        // Each step waits for what it needs: a generous bound ends only a hung one.
        options.findTimeout = testing_support::kGenerousWait;
        options.screenWidth = start->width;
        options.screenHeight = start->height;
        options.login = start->login;
        options.network = start->network;
        options.verbose = getenv("SCRIPT_VERBOSE") != nullptr;
        std::ostringstream out;
        auto app = std::make_unique<runner::Runner>(options, out);
        ASSERT_TRUE(app->start()) << out.str();
        std::ifstream script(path);
        ASSERT_TRUE(script.good());
        EXPECT_TRUE(app->runScript(script)) << out.str();
    }
    std::string home_;
};

// Every script under resources/scripts/ runs to its end with the runner on a
// manual clock, started from its first line alone, so none of them rots.
TEST_P(ScriptsTest, RunsToTheEnd)
{
    runAsItStarts(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Every, ScriptsTest, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             std::string name = info.param.stem().string();
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

// The README's table of scripts lists every script once, with the start
// its first line gives: the options, or "fresh home".
TEST(ScriptsReadmeTest, TheTableListsEveryScriptWithItsStart)
{
    std::ifstream readme(fs::path(LUNAVY_SOURCE_PATH) / "README.md");
    ASSERT_TRUE(readme.good());
    std::map<std::string, std::vector<std::string>> rows;
    for (std::string line; std::getline(readme, line);) {
        // | `name.txt` | start | what it walks through |
        if (line.rfind("| `", 0) != 0) {
            continue;
        }
        const auto nameEnd = line.find("` |", 3);
        if (nameEnd == std::string::npos || line.compare(nameEnd - 4, 4, ".txt") != 0) {
            continue;
        }
        const std::string name = line.substr(3, nameEnd - 3);
        const auto startBegin = nameEnd + 4;
        const auto startEnd = line.find(" |", startBegin);
        ASSERT_NE(startEnd, std::string::npos) << line;
        rows[name].push_back(line.substr(startBegin, startEnd - startBegin));
    }
    for (const auto& path : scripts()) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        std::string why;
        const auto start = parseStart(firstLineOf(path), why);
        ASSERT_TRUE(start) << why;
        const auto row = rows.find(name);
        ASSERT_NE(row, rows.end()) << "no row in the README's table";
        ASSERT_EQ(row->second.size(), 1u) << "one row a script";
        EXPECT_EQ(row->second.front(), start->options.empty() ? "fresh home" : "`" + start->options + "`");
        rows.erase(row);
    }
    for (const auto& [name, starts] : rows) {
        ADD_FAILURE() << "the README lists " << name << ", which is not in resources/scripts/";
    }
}

// What a first line may say, and what it may not.
TEST(ScriptStartTest, TheFirstLineGivesTheOptionsOrSaysWhyNot)
{
    struct Case {
        const char* line;
        bool parses;
        std::string login;
        double width;
        std::string after;
    };
    const Case cases[] = {
        {"# Start: lunavy --login 13800138000:123456 (the demo account, logged in).", true, "13800138000:123456", 375,
         ""},
        {"# Start: lunavy (a fresh home: the first launch).", true, "", 375, ""},
        {"# Start: lunavy", true, "", 375, ""},
        {"# Start: lunavy --screen 320x568 --login 13800138000:123456.", true, "13800138000:123456", 320, ""},
        {"# Start: lunavy --home DIR after second_day.txt (the home it ran on).", true, "", 375, "second_day.txt"},
        {"# Start: lunavy --network none --home DIR after second_day.txt (offline).", true, "", 375,
         "second_day.txt"},
        {"# Start: lunavy --network off --home DIR after second_day.txt", false, "", 0, ""},
        {"# Start: lunavy --home /tmp/x (an empty home).", false, "", 0, ""},
        {"# Start: lunavy after second_day.txt", false, "", 0, ""},
        {"# Start: lunavy --login", false, "", 0, ""},
        {"# Start: lunavy --login 13800138000", false, "", 0, ""},
        {"# Start: lunavy --screen big", false, "", 0, ""},
        {"# Start: lunavy --service 127.0.0.1:8080", false, "", 0, ""},
        {"# Start: lunavyx", false, "", 0, ""},
        {"# A script without its start", false, "", 0, ""},
        {"", false, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string why;
        const auto start = parseStart(c.line, why);
        EXPECT_EQ(bool(start), c.parses) << why;
        if (start) {
            EXPECT_EQ(start->login, c.login);
            EXPECT_EQ(start->width, c.width);
            EXPECT_EQ(start->after, c.after);
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

// `network none` is documented with the words the screens show for it.
TEST(ScriptsReadmeTest, TheHelpAndTheReadmeGiveTheOfflineErrorAsTheScreensShowIt)
{
    const std::string offline = platform::offlineError().description;
    EXPECT_EQ(offline, "似乎已断开与互联网的连接。");
    EXPECT_NE(std::string(runner::usage()).find(offline), std::string::npos) << runner::usage();
    std::ifstream readme(fs::path(LUNAVY_SOURCE_PATH) / "README.md");
    std::stringstream text;
    text << readme.rdbuf();
    const std::string all = text.str();
    const auto row = all.find("| `network wifi");
    ASSERT_NE(row, std::string::npos);
    const std::string line = all.substr(row, all.find('\n', row) - row);
    EXPECT_NE(line.find(offline), std::string::npos) << line;
    EXPECT_EQ(line.find("The Internet connection"), std::string::npos) << line;
}

}  // namespace
