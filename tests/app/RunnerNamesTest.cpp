// Members are shown by their names: no screen shows a chat account (the 32
// hexadecimal characters the chat service knows a member by) where a name
// belongs. Every registered screen is opened through the runner, logged in as
// the demo account, with each opening value a screen may take, and what it
// shows is read.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/im/ImClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "tests/app/LoggedInRunner.h"
#include "tests/support/LoopTest.h"

namespace {

class RunnerNamesTest : public testing_support::LoopTest, public testing_support::LoggedInRunner {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        ui::resetUiState();
        options_.snapshots = home() + "/shots";
        ASSERT_TRUE(startLoggedIn(home(), true, testing_support::kGenerousWait));
    }
    void TearDown() override
    {
        stopRunner();
        ui::resetUiState();
        LoopTest::TearDown();
    }

    // Every text shown: labels, buttons, fields and hints, alerts included.
    std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& view : driver.visibleViews()) {
            std::string text = ui::Driver::textOf(*view);
            if (!text.empty()) {
                texts.push_back(std::move(text));
            }
        }
        for (auto& hint : driver.hints()) {
            texts.push_back(std::move(hint));
        }
        return texts;
    }

    ui::Driver driver;
};

TEST_F(RunnerNamesTest, NoScreenShowsAChatAccountWhereANameBelongs)
{
    ASSERT_TRUE(run("expect \"首页\"\n")) << out_.str();
    auto* window = ui::Application::shared().keyWindow();
    auto* tabs = window ? dynamic_cast<ui::TabBarController*>(window->rootViewController()) : nullptr;
    ASSERT_NE(tabs, nullptr);

    // The opening values a screen may take: none, a member (the chat partner
    // 周知远), and each of the account's groups (her own 读书会 and the
    // partner's 周末骑行群, whose owner is another member).
    std::vector<std::string> values = {"", "100002"};
    for (const auto& group : platform::ImClient::shared().myImGroups()) {
        values.push_back(group->groupId());
    }
    ASSERT_GE(values.size(), 4u) << "the demo account's groups";

    const std::regex chatAccount("[0-9a-fA-F]{32}");
    std::set<std::string> found;
    size_t looked = 0;
    const auto look = [&](const std::string& where) {
        ++looked;
        for (const auto& text : shownTexts()) {
            if (std::regex_search(text, chatAccount)) {
                found.insert(where + ": \"" + text + "\"");
            }
        }
    };
    for (const char* tab : {"首页", "论坛", "我的"}) {
        ASSERT_TRUE(run(std::string("tap \"") + tab + "\"\nwait 2\n")) << out_.str();
        look(std::string("tab ") + tab);
    }
    ASSERT_TRUE(run("tap \"首页\"\nwait 1\n")) << out_.str();
    for (const auto& name : ScreenRegistry::classNames()) {
        for (const auto& value : values) {
            // A screen that does not open with a value is passed over: this looks at what shows.
            run("open-screen " + name + (value.empty() ? "" : " " + value) + "\nwait 1\n");
            look(name + (value.empty() ? "" : " " + value));
            backToTheTabs(*tabs);
        }
    }
    EXPECT_TRUE(found.empty()) << found.size() << " chat accounts shown:\n" << testing::PrintToString(found);
    EXPECT_GT(looked, 3 * ScreenRegistry::classNames().size());
}

}  // namespace
