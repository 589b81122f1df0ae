/*
 * Tests the neighbourViewController feed. Each test serves a canned reply to the POST on
 * "news/o/index2" and pushes the feed. It then checks what the feed builds from that reply: two
 * column cards followed by article rows, what a tap on each row opens, how a pull either replaces
 * the rows or keeps them, and the switch between the table and the coming-soon page. SetUp fills
 * the NewImpressionVc route so the feed gets a page the test can inspect. The helpers let the
 * driver settle before any assertion reads the table.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "news/NewsRoutes.h"
#include "news/QantoNewsDetailViewController.h"
#include "news/columns/CommunityCell.h"
#include "news/columns/CommunityNoHeadCell.h"
#include "news/columns/neighbourViewController.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/news/columns/ColumnsTestSupport.h"

using columns_testing::ColumnsTest;
using columns_testing::pageReply;
using testing_support::CannedReply;

namespace {

// The coming-soon page as the feed makes it through its route.
struct ComingSoonPage : ui::ViewController, routes::NewImpressionVc {
    std::string className() const override { return "NewImpressionVc"; }
};

class neighbourViewControllerTest : public ColumnsTest {
protected:
    void SetUp() override
    {
        ColumnsTest::SetUp();
        // The route is filled after the base SetUp. Its factory stores the page it makes in
        // comingSoon, so tests can check the page's parent and view once the feed's view has
        // loaded.
        routes::fill<routes::NewImpressionVc>([this] {
            comingSoon = std::make_shared<ComingSoonPage>();
            return routes::made<routes::NewImpressionVc>(comingSoon);
        });
    }
    // The reply is queued before the push because pushing loads the view, and loading the view
    // sends the first request.
    std::shared_ptr<neighbourViewController> openFeed(const std::string& reply)
    {
        replyJson("news/o/index2", reply);
        auto feed = std::make_shared<neighbourViewController>();
        push(feed, "发现");
        return feed;
    }
    // The refresh header sends the request. Settling lets the request go out, and finishRequests
    // waits until the reply has been applied, so callers can read the rows straight away.
    void pull(neighbourViewController& feed)
    {
        feed.refreshHeader->startRefreshing();
        driver.settle();
        finishRequests();
    }
    // The row is scrolled to the top without animation first, so it is laid out before its cell is
    // asked for. The cell is returned as it stands, or null.
    std::shared_ptr<ui::TableViewCell> cell(neighbourViewController& feed, int row)
    {
        const auto path = ui::IndexPath::forRow(row, 0);
        feed.tableView->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Top, false);
        driver.settle();
        return feed.tableView->cellForRowAtIndexPath(path);
    }

    // Stays null until the feed loads its view through the route filled in SetUp. In the
    // routes-reset test it stays null.
    std::shared_ptr<ComingSoonPage> comingSoon;
};

TEST_F(neighbourViewControllerTest, TheFirstTwoItemsAreTheColumnCardsAndTheRestArticles)
{
    // pageReply(1, 4) gives four items, and item n is titled "标题" followed by n. That is why row 2
    // shows "标题3".
    auto feed = openFeed(pageReply(1, 4));
    ASSERT_EQ(requestsTo("news/o/index2").size(), 1u);
    // The feed's first load posts with no parameters.
    EXPECT_TRUE(sentTo("news/o/index2", 0).empty()) << "no parameters";

    const auto screen = ui::Screen::bounds();
    // The table takes the full screen width and the screen height less 49 and 64. It also gets a
    // 7-point bottom inset, a grey background and no separators.
    EXPECT_EQ(feed->tableView->frame(), ui::Rect(0, 0, screen.width(), screen.height() - 49 - 64));
    EXPECT_EQ(feed->tableView->contentInset(), (ui::EdgeInsets{0, 0, 7, 0}));
    EXPECT_EQ(feed->tableView->backgroundColor(), platform::Color::rgb(242, 242, 242));
    EXPECT_EQ(feed->tableView->separatorStyle(), ui::TableViewCellSeparatorStyle::None);
    ASSERT_EQ(feed->tableView->numberOfRowsInSection(0), 4);

    struct Column {
        const char* name;
        const char* slogan;
        platform::Color mark;
    };
    // The expected name, slogan and mark colour for the two column cards, in row order.
    const Column columns[] = {{"MR/MS.Right", "发现TA背后的故事", platform::Color::rgb(86, 208, 235)},
                              {"慢走生活", "放慢脚步细细品味生活", platform::Color::rgb(245, 166, 35)}};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto card = std::dynamic_pointer_cast<CommunityCell>(cell(*feed, row));
        ASSERT_NE(card, nullptr) << driver.dump();
        EXPECT_EQ(card->ThemeLabel->text(), columns[row].name);
        EXPECT_EQ(card->ThemeIntroLabel->text(), columns[row].slogan);
        EXPECT_EQ(card->markLabel->backgroundColor(), columns[row].mark);
        EXPECT_EQ(card->contentView()->backgroundColor(), platform::Color::rgb(242, 242, 242));
        ASSERT_NE(card->indicatorBtn->imageForState(ui::ControlStateNormal), nullptr);
        EXPECT_EQ(card->indicatorBtn->imageForState(ui::ControlStateNormal)->name(), "community_quote");
        // The card holds the very pointer stored in the data source, not a copy of it.
        EXPECT_EQ(card->model, feed->dataSourceArray()[size_t(row)]);
        EXPECT_EQ(card->selectionStyle(), ui::TableViewCellSelectionStyle::None);
        // Column cards are 390 high and article rows are 334 high, whatever the content.
        EXPECT_EQ(feed->tableView->rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).height(), 390);
    }
    for (int row = 2; row < 4; ++row) {
        SCOPED_TRACE(row);
        auto article = std::dynamic_pointer_cast<CommunityNoHeadCell>(cell(*feed, row));
        ASSERT_NE(article, nullptr);
        EXPECT_EQ(article->newsModel, feed->dataSourceArray()[size_t(row)]);
        EXPECT_EQ(article->themeLabel->text(), "标题" + std::to_string(row + 1));
        EXPECT_EQ(article->selectionStyle(), ui::TableViewCellSelectionStyle::None);
        // Article rows (rows 2 and 3) are 334 high, as the loop above checks.
        EXPECT_EQ(feed->tableView->rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).height(), 334);
    }
}

TEST_F(neighbourViewControllerTest, OneItemShowsOnlyTheInterviewCard)
{
    // With a single item only the first column card is built, so the second card's name must not
    // appear anywhere on screen.
    auto feed = openFeed(pageReply(7, 1));
    ASSERT_EQ(feed->tableView->numberOfRowsInSection(0), 1);
    auto card = std::dynamic_pointer_cast<CommunityCell>(cell(*feed, 0));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->ThemeLabel->text(), "MR/MS.Right");
    EXPECT_TRUE(driver.hasText("MR/MS.Right")) << driver.dump();
    EXPECT_FALSE(driver.hasText("慢走生活"));
}

TEST_F(neighbourViewControllerTest, ATapOpensTheInterviewPageForTheFirstRowAndDetailsForTheOthers)
{
    auto feed = openFeed(pageReply(1, 4));
    struct Case {
        int row;
        int64_t type;
        const char* title;
    };
    // Row 0 opens the detail page with type 0 and an empty title. Every other row, including the
    // second column card at row 1, opens it with type 1 and the title "详情".
    const Case cases[] = {{0, 0, ""}, {1, 1, "详情"}, {3, 1, "详情"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        feed->tableView->scrollToRowAtIndexPath(ui::IndexPath::forRow(c.row, 0), ui::TableViewScrollPosition::Top, false);
        driver.settle();
        driver.selectRow(c.row, 0, feed->tableView.get());
        driver.settle();
        auto* page = dynamic_cast<QantoNewsDetailViewController*>(driver.topScreen());
        ASSERT_NE(page, nullptr) << driver.dump();
        EXPECT_EQ(page->model, feed->dataSourceArray()[size_t(c.row)]) << "the very record of the row";
        EXPECT_EQ(page->type, c.type);
        EXPECT_EQ(page->title(), c.title);
        // The detail page's own requests are finished before the pop, so they cannot spill into
        // the next case.
        finishRequests();
        feed->navigationController()->popViewController(false);
        driver.settle();
    }
}

TEST_F(neighbourViewControllerTest, APullKeepsTheRowsUntilItsReplyReplacesThem)
{
    auto feed = openFeed(pageReply(1, 3));
    ASSERT_EQ(feed->dataSourceArray().size(), 3u);

    // heldBack keeps the pull's reply until releaseHeld. While it is held, the old three rows and
    // the visible HUD can be checked.
    server().reply("POST", "/a2a/news/o/index2", CannedReply::json(pageReply(50, 2)).heldBack());
    feed->refreshHeader->startRefreshing();
    driver.settle();
    EXPECT_EQ(feed->dataSourceArray().size(), 3u);
    EXPECT_EQ(feed->tableView->numberOfRowsInSection(0), 3) << "the rows stay while the load runs";
    EXPECT_TRUE(driver.hasText("标题1")) << driver.dump();
    ASSERT_NE(HUD(*feed), nullptr);
    EXPECT_FALSE(HUD(*feed)->isHidden());
    server().releaseHeld();
    finishRequests();
    ASSERT_EQ(feed->tableView->numberOfRowsInSection(0), 2);
    EXPECT_EQ(feed->dataSourceArray()[0]->title, "标题50");
    EXPECT_EQ(feed->dataSourceArray()[1]->title, "标题51");
    EXPECT_FALSE(feed->refreshHeader->isRefreshing());
    EXPECT_TRUE(HUD(*feed)->isHidden());
    // Two requests in all: one from opening the feed and one from the pull.
    EXPECT_EQ(requestsTo("news/o/index2").size(), 2u);
}

// A pull that is refused, fails or brings no list leaves the rows shown; a
// list, even one of nothing usable, replaces them.
TEST_F(neighbourViewControllerTest, RefusalsAndFailuresKeepTheRowsShown)
{
    struct Case {
        const char* name;
        CannedReply reply;
        std::vector<std::string> hints;
        size_t rows;
    };
    // rows is the count expected after the failing pull, and 3 means the old rows were kept. Any
    // reply that carries a list replaces the rows: three non-dictionary items give an empty list,
    // and one empty dictionary gives one row.
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"code":0,"success":0,"message":"稍后再试","data":[]})"), {"稍后再试"}, 3},
        {"refused without message", CannedReply::json(R"({"success":false})"), {}, 3},
        {"null data", CannedReply::json(R"({"code":1,"success":1,"data":null})"), {}, 3},
        {"no data", CannedReply::json(R"({"success":1})"), {}, 3},
        {"not a dictionary", CannedReply::json("[1,2]"), {}, 3},
        {"server error", CannedReply::failure(500), {}, 3},
        {"dropped", CannedReply::dropped(), {}, 3},
        {"not JSON", CannedReply::malformedJson(), {}, 3},
        {"items that are not dictionaries", CannedReply::json(R"({"success":1,"data":[null,3,"x"]})"), {}, 0},
        {"item without fields", CannedReply::json(R"({"success":1,"data":[{}]})"), {}, 1},
    };
    auto feed = openFeed(pageReply(1, 3));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first restores three rows with a normal pull, so an earlier case that emptied
        // the list cannot hide a failure to keep rows.
        replyJson("news/o/index2", pageReply(1, 3));
        pull(*feed);
        ASSERT_EQ(feed->dataSourceArray().size(), 3u);
        clearHints();
        server().reply("POST", "/a2a/news/o/index2", c.reply);
        pull(*feed);
        // Only a refusal that carries a message shows a hint, and the hint is that message.
        EXPECT_EQ(hints(), c.hints);
        EXPECT_EQ(feed->dataSourceArray().size(), c.rows);
        EXPECT_EQ(feed->tableView->numberOfRowsInSection(0), int(c.rows));
        if (c.rows == 3) {
            EXPECT_EQ(feed->dataSourceArray()[0]->title, "标题1");
        }
        EXPECT_FALSE(feed->refreshHeader->isRefreshing());
        EXPECT_TRUE(HUD(*feed)->isHidden());
    }
}

// A pull while the first load is still out: only the reply to the pull
// fills the list, the earlier one is dropped whenever it comes.
TEST_F(neighbourViewControllerTest, AReplyToAnEarlierLoadIsDropped)
{
    // The counter is shared with the handler and may be bumped off the test thread, so it is
    // atomic. The first request gets a held-back three-item page, and every later one gets a
    // two-item page at once.
    auto asked = std::make_shared<std::atomic<int>>(0);
    server().handle("POST", "/a2a/news/o/index2", [asked](const testing_support::RecordedRequest&) {
        return ++*asked == 1 ? CannedReply::json(pageReply(1, 3)).heldBack() : CannedReply::json(pageReply(50, 2));
    });
    auto feed = std::make_shared<neighbourViewController>();
    push(feed, "发现", false);
    // Waiting until the first request reaches the server makes sure the pull below is the second
    // request.
    ASSERT_TRUE(server().waitForRequests(1));
    feed->refreshHeader->startRefreshing();
    driver.settle();
    // The pull's reply is applied before the first load's reply is released. That reply must then
    // leave the two rows alone.
    ASSERT_TRUE(waitFor([&] { return feed->dataSourceArray().size() == 2u; }));
    server().releaseHeld();
    finishRequests();
    EXPECT_EQ(requestsTo("news/o/index2").size(), 2u);
    ASSERT_EQ(feed->dataSourceArray().size(), 2u);
    EXPECT_EQ(feed->dataSourceArray()[0]->title, "标题50");
    EXPECT_EQ(feed->tableView->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(feed->refreshHeader->isRefreshing());
    EXPECT_TRUE(HUD(*feed)->isHidden());
}

TEST_F(neighbourViewControllerTest, TheSwitchShowsTheComingSoonPageAndTheTableBackWithItsRows)
{
    auto feed = openFeed(pageReply(1, 3));
    ASSERT_NE(comingSoon, nullptr) << "made through its route when the view loads";
    EXPECT_EQ(comingSoon->parentViewController(), feed.get());
    EXPECT_EQ(feed->impressionView, comingSoon->view());
    EXPECT_EQ(feed->impressionView->superview(), nullptr) << "held aside";
    // The segmented control exists only after setsegmentedControl is called.
    EXPECT_EQ(feed->segmentedControl, nullptr) << "nothing installs the switch by itself";

    feed->setsegmentedControl();
    auto control = feed->segmentedControl;
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->titleForSegment(0), "社区");
    EXPECT_EQ(control->titleForSegment(1), "印象");
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
    EXPECT_EQ(control->frame(), ui::Rect(0, 0, 120, 27));
    EXPECT_EQ(control->tintColor(), platform::Color::rgb(35, 177, 209));
    EXPECT_EQ(control->backgroundColor(), platform::Color::white());
    EXPECT_EQ(control->cornerRadius(), 6);
    auto* top = feed->navigationController()->navigationBar()->topItem();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->titleView(), control);
    // Once the control becomes the navigation bar's title view, the feed's own title is empty.
    EXPECT_EQ(feed->title(), "");

    auto& analytics = platform::AnalyticsClient::shared();
    // Events are counted from this point, so only the taps below are measured.
    const size_t before = analytics.events().size();
    control->userSelectSegment(1);
    driver.settle();
    auto events = analytics.events();
    ASSERT_EQ(events.size(), before + 1);
    // Choosing segment 1 logs exactly one ("impression", "印象") event and swaps the table out for
    // impressionView.
    EXPECT_EQ(events.back(), (std::pair<std::string, std::string>{"impression", "印象"}));
    EXPECT_EQ(feed->tableView->superview(), nullptr);
    EXPECT_EQ(feed->impressionView->superview(), feed->view().get());

    control->userSelectSegment(0);
    driver.settle();
    // Going back to segment 0 logs nothing and puts the table back with its three rows.
    EXPECT_EQ(analytics.events().size(), before + 1) << "no event for the community page";
    EXPECT_EQ(feed->tableView->superview(), feed->view().get());
    EXPECT_EQ(feed->impressionView->superview(), nullptr);
    EXPECT_EQ(feed->tableView->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(driver.hasText("MR/MS.Right")) << driver.dump();
}

TEST_F(neighbourViewControllerTest, TheRouteMakesTheFeedAndWorksWithoutTheComingSoonPage)
{
    // Resetting clears the fixture's coming-soon route, so only the routes that registerNewsRoutes
    // adds exist.
    routes::resetAll();
    registerNewsRoutes();
    auto opening = routes::open<routes::neighbourViewController>();
    ASSERT_TRUE(opening);
    auto feed = std::dynamic_pointer_cast<neighbourViewController>(opening.screen());
    ASSERT_NE(feed, nullptr);
    replyJson("news/o/index2", pageReply(1, 2));
    push(feed, "发现");
    // Without a coming-soon page, impressionView stays null, yet the switch below still takes the
    // table out and puts it back.
    EXPECT_EQ(feed->impressionView, nullptr) << "no coming-soon page filled";
    EXPECT_EQ(feed->tableView->numberOfRowsInSection(0), 2);
    feed->setsegmentedControl();
    feed->segmentedControl->userSelectSegment(1);
    driver.settle();
    EXPECT_EQ(feed->tableView->superview(), nullptr);
    feed->segmentedControl->userSelectSegment(0);
    driver.settle();
    EXPECT_EQ(feed->tableView->superview(), feed->view().get());
}

}  // namespace
