#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "circles/detail/ForumDetailHeadView.h"
#include "circles/detail/ForumDetailViewController.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/screens/NqNavigationController.h"
#include "impressions/older/MoreContactsViewController.h"
#include "impressions/older/QSFriendsNearbyTableViewCell.h"
#include "news/QantoNewsDetailViewController.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "tests/app/LoggedInRunner.h"
#include "tests/support/LoopTest.h"

namespace {

class RunnerVisitsTest : public testing_support::LoopTest, public testing_support::LoggedInRunner {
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
};

// What a like button shows: its count and its picture.
struct LikeShown {
    std::string count;
    std::string picture;
    bool operator==(const LikeShown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LikeShown& shown)
{
    return out << shown.count << " " << shown.picture;
}

std::string pictureOf(const std::shared_ptr<ui::Button>& button)
{
    auto image = button ? button->imageForState(ui::ControlStateNormal) : nullptr;
    return image ? image->name() : "";
}

// A like given on one visit counts once: the page opened again starts with
// the count the service holds, and a second like is refused by the service
// and counts nothing, on the page or on the service.
TEST_F(RunnerVisitsTest, ALikeCountsOnceOverTwoVisits)
{
    struct Case {
        const char* name;
        std::string open;     // script lines that open the page
        std::string reopen;   // and open it again from where `back` left
        std::string liked;    // the like button's picture once liked
        std::string notLiked;
        std::function<LikeShown(RunnerVisitsTest&)> shown;
        // Whether the page shows the member's own like (its record carries it):
        // then it opens liked and a tap sends nothing; else each visit starts
        // not liked and the service refuses the second like.
        bool remembered;
    };
    const Case cases[] = {
        {"topic", "expect \"论坛\"\ntap \"论坛\"\nwait 2\ntap \"全部\"\nwait 2\ntap \"第一次牵手是什么感觉\"\nwait 2\n",
         "tap \"第一次牵手是什么感觉\"\nwait 2\n",
         "pomar_community_detail_like_selected",
         "pomar_community_detail_like",
         [](RunnerVisitsTest& test) {
             auto* page = test.top<ForumDetailViewController>();
             if (!page || !page->headView) {
                 return LikeShown{"no topic page", ""};
             }
             return LikeShown{page->headView->praiseCountLabel->text(), pictureOf(page->headView->praiseBtn)};
         },
         false},
        {"article", "expect \"首页\"\ntap \"首页\"\nwait 2\nswipe up\nwait 2\ntap \"慢下来，才看得见身边的人\"\nwait 2\n",
         "tap \"慢下来，才看得见身边的人\"\nwait 2\n",
         "community_detail_like_selected", "community_detail_like",
         [](RunnerVisitsTest& test) {
             auto* page = test.top<QantoNewsDetailViewController>();
             if (!page || !page->likeLabel) {
                 return LikeShown{"no article page", ""};
             }
             return LikeShown{page->likeLabel->text(), pictureOf(page->starBtn)};
         },
         false},
        // The neighbour list shows each member's own like of an impression.
        {"impression card", "expect \"首页\"\nopen-screen MoreContactsViewController\nwait 2\n",
         "open-screen MoreContactsViewController\nwait 2\n", "home_like_selected", "home_like",
         [](RunnerVisitsTest& test) {
             auto* page = test.top<MoreContactsViewController>();
             auto cell = page && page->tableView()
                             ? std::dynamic_pointer_cast<QSFriendsNearbyTableViewCell>(
                                   page->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}))
                             : nullptr;
             if (!cell) {
                 return LikeShown{"no neighbour list", ""};
             }
             return LikeShown{cell->btnLike->currentTitle(), pictureOf(cell->btnLike)};
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A tap on the like button as it shows now.
        auto like = [&] { return "tap \"@" + c.shown(*this).picture + "\"\n"; };
        ASSERT_TRUE(run(c.open)) << out_.str();
        const LikeShown first = c.shown(*this);
        ASSERT_EQ(first.picture, c.notLiked) << first;
        const std::string once = std::to_string(std::stoi(first.count) + 1);
        ASSERT_TRUE(run(like() + "wait 2\n")) << out_.str();
        EXPECT_EQ(c.shown(*this), (LikeShown{once, c.liked}));
        ASSERT_TRUE(run("back\nwait 2\n")) << out_.str();

        // The second visit starts with the count of now; the like stays one.
        ASSERT_TRUE(run(c.reopen)) << out_.str();
        EXPECT_EQ(c.shown(*this), (LikeShown{once, c.remembered ? c.liked : c.notLiked}));
        EXPECT_TRUE(run(like() + (c.remembered ? "" : "expect \"已经赞过了\"\n") + "wait 2\n")) << out_.str();
        ASSERT_TRUE(run("wait 2\n")) << out_.str();
        EXPECT_EQ(c.shown(*this), (LikeShown{once, c.remembered ? c.liked : c.notLiked}));
        ASSERT_TRUE(run("back\nwait 2\n")) << out_.str();

        // A third visit shows the count unchanged.
        ASSERT_TRUE(run(c.reopen)) << out_.str();
        EXPECT_EQ(c.shown(*this).count, once);
        ASSERT_TRUE(run("back\nwait 2\n")) << out_.str();
    }
}

// `network none` is a phone without a network: the forum's list pulled down
// fails at once with the offline error and keeps its rows, a request to the
// service fails unsent; `network wifi` brings the loads back.
TEST_F(RunnerVisitsTest, NetworkNoneFailsEveryRequestUntilTheNetworkIsBack)
{
    ASSERT_TRUE(run("expect \"论坛\"\ntap \"论坛\"\nwait 2\ntap \"全部\"\nwait 2\nexpect \"第一次牵手是什么感觉\"\n"))
        << out_.str();
    auto ask = [] {
        platform::HttpClient client(platform::HttpClient::Profile::Tuned);
        bool answered = false;
        bool failed = false;
        platform::HttpError error;
        client.fetchData(
            "http://api.lunavy.app/pictures/forum/mini/sunset.png", {}, nullptr,
            [&](const std::string&) { answered = true; },
            [&](const platform::HttpError& e) {
                failed = true;
                error = e;
            });
        platform::RunLoop::main().runUntil([&] { return answered || failed; }, testing_support::kGenerousWait);
        return failed ? error.description : answered ? std::string("answered") : std::string("no answer in time");
    };
    ASSERT_EQ(ask(), "answered");

    ASSERT_TRUE(run("network none\nswipe down\nwait 1\nswipe down\nexpect \"The Internet connection appears to be "
                    "offline.\"\nexpect \"第一次牵手是什么感觉\"\n"))
        << out_.str();
    // Both pull-downs failed while the first failure still showed: one readable hint, never two on top of each other.
    EXPECT_EQ(ui::Driver().hints(), std::vector<std::string>{platform::offlineError().description});
    EXPECT_EQ(ask(), platform::offlineError().description);

    ASSERT_TRUE(run("network cellular\nwait 3\nswipe down\nwait 1\nswipe down\nwait 2\nexpect \"第一次牵手是什么感觉\"\n"))
        << out_.str();
    EXPECT_EQ(ask(), "answered");
}

// Every screen the runner opens below the navigation bar: a table (or any
// scrolling view) it lays over its page ends within the page, so the end of
// what it scrolls can be reached.
TEST_F(RunnerVisitsTest, EveryScreensScrollingViewsEndWithinThePageBelowTheBar)
{
    ASSERT_TRUE(run("expect \"首页\"\n")) << out_.str();
    auto* window = ui::Application::shared().keyWindow();
    auto* tabs = window ? dynamic_cast<ui::TabBarController*>(window->rootViewController()) : nullptr;
    ASSERT_NE(tabs, nullptr);
    std::vector<std::string> past;
    size_t checked = 0;
    for (const auto& name : ScreenRegistry::classNames()) {
        run("open-screen " + name + "\n");
        auto* screen = top<ui::ViewController>();
        if (screen && screen->className() != "QSHomeViewController" && screen->isViewLoaded()) {
            const auto& page = *screen->view();
            for (const auto& sub : page.subviews()) {
                const auto* scrolling = dynamic_cast<const ui::ScrollView*>(sub.get());
                if (!scrolling || sub->isHidden() || page.frame().y() < 64) {
                    continue;
                }
                // What lies under a bar below the page (the tab bar) and is inset by as much is reached.
                ++checked;
                const double end = sub->bottom() - std::max(0.0, scrolling->contentInset().bottom);
                if (end > page.bounds().height() + 0.5) {
                    std::ostringstream line;
                    line << name << ": " << sub->className() << " ends at " << end << " in a page of "
                         << page.bounds().height();
                    past.push_back(line.str());
                }
            }
        }
        if (tabs->presentedViewController()) {
            tabs->dismissViewController(false);
            run("settle\n");
        }
        if (auto* container = dynamic_cast<NqNavigationController*>(tabs->selectedViewController())) {
            container->popToRootViewController(false);
        }
        run("settle\n");
    }
    EXPECT_TRUE(past.empty()) << testing::PrintToString(past);
    EXPECT_GT(checked, 40u) << "the screens' scrolling views were looked at";
}

}  // namespace
