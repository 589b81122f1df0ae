/*
 * Drives a table screen that has a pull-down header and a load-more footer, using the test
 * driver's pans. It checks when each control runs its action, what insets and offsets it leaves,
 * and how showNoMoreData and pageDidLoad set and clear the footer's end state.
 * RefreshingListScreen builds the table in viewDidLoad and counts the actions. pull pans and then
 * settles, so animations and deferred actions have finished before each check. A second screen
 * forwards its scroll delegate calls into an ElasticRefreshView, whose refresh callback either
 * ends the refresh at once or leaves it loading.
 */
#include <gtest/gtest.h>

#include "platform/ui/ElasticRefreshView.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

// A list screen as the forum and comment lists build it: a table with a
// pull-down header and a load-more footer whose actions hold the screen weakly.
class RefreshingListScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    // This is the row count the data source reports; tests change it and then reload the table.
    int rows = 3;
    // The header and footer actions bump these counters, which is how tests see whether an action
    // ran.
    int refreshes = 0;
    int loads = 0;
    std::shared_ptr<TableView> table;
    std::shared_ptr<PullRefreshControl> header;
    std::shared_ptr<LoadMoreControl> footer;

    void viewDidLoad() override
    {
        table = std::make_shared<TableView>(view()->bounds());
        table->registerClass<TableViewCell>("Row");
        // The controller is owned through a shared pointer, so it can be handed to the table as
        // weak data-source and delegate pointers.
        auto self = std::static_pointer_cast<RefreshingListScreen>(sharedController());
        table->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        table->setDelegate(std::weak_ptr<TableViewDelegate>(self));
        view()->addSubview(table);
        // The actions capture only this weak pointer, so the controls hold no strong reference to
        // the screen; RefreshWhoseScreenIsGoneDoesNothing depends on this.
        std::weak_ptr<RefreshingListScreen> weak = self;
        header = PullRefreshControl::attachTo(*table, [weak] {
            if (auto s = weak.lock()) {
                ++s->refreshes;
            }
        });
        footer = LoadMoreControl::attachTo(*table, [weak] {
            if (auto s = weak.lock()) {
                ++s->loads;
            }
        });
    }
    int numberOfRowsInSection(TableView&, int) override { return rows; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override
    {
        auto cell = t.dequeueReusableCell("Row", p);
        cell->textLabel()->setText("第" + std::to_string(p.row) + "行");
        return cell;
    }
};

class RefreshControlsTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<RefreshingListScreen>();
        show(screen);
    }
    // A positive dy pulls down toward the header and a negative one pulls up toward the footer.
    // Settling afterwards means any action or inset animation has finished when the caller checks.
    void pull(double dy)
    {
        driver.pan(*screen->table, {0, dy});
        driver.settle();
    }
    std::shared_ptr<RefreshingListScreen> screen;
};

TEST_F(RefreshControlsTest, PullDownPastTheHeaderRefreshesUntilStopped)
{
    pull(30);  // not far enough
    EXPECT_EQ(screen->refreshes, 0);
    EXPECT_EQ(screen->header->state(), PullRefreshControl::State::Idle);

    // 200 points is past the header's trigger, so its action runs once and the header enters
    // refreshing.
    pull(200);
    EXPECT_EQ(screen->refreshes, 1);
    EXPECT_TRUE(screen->header->isRefreshing());
    EXPECT_TRUE(driver.hasText("正在刷新…"));
    // The header stays open while refreshing.
    EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, -PullRefreshControl::kHeight);

    pull(200);  // pulling again while refreshing does not run the action again
    EXPECT_EQ(screen->refreshes, 1);

    // Stopping gives back the header's top inset, and settling lets the offset return to 0.
    screen->header->stopRefreshing();
    driver.settle();
    EXPECT_FALSE(screen->header->isRefreshing());
    EXPECT_DOUBLE_EQ(screen->table->contentInset().top, 0);
    EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, 0);
}

TEST_F(RefreshControlsTest, StartRefreshingFromCodeShowsTheHeaderAndRunsTheAction)
{
    screen->header->startRefreshing();
    EXPECT_EQ(screen->refreshes, 0) << "the action runs on the next turn of the loop";
    driver.settle();
    // One settle lets the deferred action run, and the header is held open at −kHeight.
    EXPECT_EQ(screen->refreshes, 1);
    EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, -PullRefreshControl::kHeight);
}

TEST_F(RefreshControlsTest, FooterFiresOnceWhilePulledUpAndLoading)
{
    // On a three-row list an upward pull goes past the end, so the footer loads; it stays loading,
    // which blocks the next pull.
    pull(-150);
    EXPECT_EQ(screen->loads, 1);
    EXPECT_TRUE(screen->footer->isRefreshing());
    pull(-150);
    EXPECT_EQ(screen->loads, 1) << "no second load while loading";
    // Stopping clears the loading state, so the third pull loads again.
    screen->footer->stopRefreshing();
    pull(-150);
    EXPECT_EQ(screen->loads, 2);
}

// The end state holds through a load that ends without a page; a page that
// arrives decides it anew, so a first page loaded again leaves the end.
TEST_F(RefreshControlsTest, TheEndStateLastsUntilAPageThatIsNotTheLastArrives)
{
    enum class Then { Nothing, Stop, LastPage, PageWithMore };
    struct Case {
        const char* name;
        bool ended;
        Then then;
        int loads;
    };
    const Case cases[] = {
        {"idle", false, Then::Nothing, 1},
        {"ended", true, Then::Nothing, 0},
        {"ended, a load stopped without a page", true, Then::Stop, 0},
        {"ended, the last page again", true, Then::LastPage, 0},
        {"ended, then a page with more after it", true, Then::PageWithMore, 1},
        {"idle, then the last page", false, Then::LastPage, 0},
    };
    // Each case first calls pageDidLoad(false) to leave the footer idle and not ended, and zeros
    // the counter, so no case depends on the one before it. Example: "idle, then the last page"
    // ends the list through pageDidLoad(true), so the end text shows and the pull loads nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen->footer->pageDidLoad(false);
        screen->loads = 0;
        if (c.ended) {
            screen->footer->showNoMoreData();
            EXPECT_TRUE(driver.hasText("没有更多数据了"));
        }
        switch (c.then) {
        case Then::Stop:
            screen->footer->stopRefreshing();
            break;
        case Then::LastPage:
            screen->footer->pageDidLoad(true);
            break;
        case Then::PageWithMore:
            screen->footer->pageDidLoad(false);
            break;
        case Then::Nothing:
            break;
        }
        // The end text is on screen in exactly those cases where no load is expected.
        EXPECT_EQ(driver.hasText("没有更多数据了"), c.loads == 0);
        pull(-150);
        EXPECT_EQ(screen->loads, c.loads);
    }
}

TEST_F(RefreshControlsTest, APageEndsALoadInProgressAsStoppingDoes)
{
    // A plain page and a last page both end the load in progress; only the last page leaves the
    // footer in its end state.
    for (const bool lastPage : {false, true}) {
        SCOPED_TRACE(lastPage);
        screen->footer->pageDidLoad(false);
        pull(-150);
        ASSERT_TRUE(screen->footer->isRefreshing());
        // While loading, the footer keeps kHeight of bottom inset so that it stays in view.
        ASSERT_DOUBLE_EQ(screen->table->contentInset().bottom, LoadMoreControl::kHeight);
        screen->footer->pageDidLoad(lastPage);
        driver.settle();
        EXPECT_FALSE(screen->footer->isRefreshing());
        EXPECT_EQ(screen->footer->isShowingNoMoreData(), lastPage);
        EXPECT_DOUBLE_EQ(screen->table->contentInset().bottom, 0) << "the footer's room is given back";
    }
}

TEST_F(RefreshControlsTest, LongListFiresOnlyWhenPulledPastItsLastRow)
{
    // Forty rows make the content taller than the table, so a pull from the top only scrolls the
    // list.
    screen->rows = 40;
    screen->table->reloadData();
    driver.settle();
    pull(-150);  // scrolls inside the list
    EXPECT_EQ(screen->loads, 0);
    // This is the largest normal offset, the content height minus the visible height; from there,
    // an upward pull goes past the last row.
    double end = screen->table->contentSize().height - screen->table->bounds().height();
    screen->table->setContentOffset({0, end});
    pull(-120);
    EXPECT_EQ(screen->loads, 1);
    // The footer sits below the last row.
    EXPECT_DOUBLE_EQ(screen->footer->frame().y(), screen->table->contentSize().height);
}

TEST_F(RefreshControlsTest, EmptyListHidesTheFooter)
{
    // With no rows the footer is hidden, and an upward pull loads nothing.
    screen->rows = 0;
    screen->table->reloadData();
    driver.settle();
    pull(-150);
    EXPECT_TRUE(screen->footer->isHidden());
    EXPECT_EQ(screen->loads, 0);
}

TEST_F(RefreshControlsTest, RefreshWhoseScreenIsGoneDoesNothing)
{
    // The table outlives its screen (kept by someone else); the action holds the screen weakly.
    auto table = screen->table;
    auto header = screen->header;
    std::weak_ptr<RefreshingListScreen> weak = screen;
    // Detach the screen from the window and drop the test's pointer; settling lets pending work
    // let go of it, so the weak pointer expires.
    window->setRootViewController(nullptr);
    screen.reset();
    driver.settle();
    EXPECT_TRUE(weak.expired());
    header->startRefreshing();
    driver.settle();  // the action runs and finds no screen
    // The header counts the run even though the action's weak pointer found no screen to bump.
    EXPECT_EQ(header->actionCount(), 1);
}

// The chat lists' elastic view: the screen passes the table's events in.
class ElasticScreen : public ViewController, public ScrollViewDelegate, public ElasticRefreshViewDelegate {
public:
    std::shared_ptr<ScrollView> table;
    std::shared_ptr<ElasticRefreshView> slime;
    int refreshes = 0;
    // When this is true, the refresh callback ends the refresh at once, so the elastic view never
    // stays loading.
    bool endAtOnce = true;

    void viewDidLoad() override
    {
        auto self = std::static_pointer_cast<ElasticScreen>(sharedController());
        table = std::make_shared<ScrollView>(view()->bounds());
        table->setContentSize({view()->bounds().width(), 200});
        table->setDelegate(std::weak_ptr<ScrollViewDelegate>(self));
        view()->addSubview(table);
        slime = std::make_shared<ElasticRefreshView>();
        slime->setDelegate(std::weak_ptr<ElasticRefreshViewDelegate>(self));
        // With no top inset of its own, the elastic view is hidden again after a pull that falls
        // short of a refresh.
        slime->topInset = 0;
        slime->vanishesWhenPulledBack = true;
        slime->lineWidth = 1.0;
        slime->shadowBlur = 4.0;
        table->addSubview(slime);
    }
    // The screen passes its scroll view's scroll and release events on to the elastic view from
    // its own delegate calls.
    void scrollViewDidScroll(ScrollView&) override { slime->scrollViewDidScroll(); }
    void scrollViewDidEndDragging(ScrollView&, bool) override { slime->scrollViewDidEndDragging(); }
    void onElasticRefresh(ElasticRefreshView& view) override
    {
        ++refreshes;
        if (endAtOnce) {
            view.endRefresh();
        }
    }
};

TEST_F(RefreshControlsTest, ElasticViewBreaksAfterALongPullAndVanishesOnAShortOne)
{
    auto elastic = std::make_shared<ElasticScreen>();
    show(elastic);
    // A 40-point pull is too short: nothing refreshes and the view vanishes.
    driver.pan(*elastic->table, {0, 40});
    driver.settle();
    EXPECT_EQ(elastic->refreshes, 0);
    EXPECT_TRUE(elastic->slime->isHidden());

    elastic->endAtOnce = false;
    // With endAtOnce off, the 200-point pull leaves the view loading, with kRefreshingHeight of
    // top inset, until endRefresh is called.
    driver.pan(*elastic->table, {0, 200});
    driver.settle();
    EXPECT_EQ(elastic->refreshes, 1);
    EXPECT_TRUE(elastic->slime->isLoading());
    EXPECT_DOUBLE_EQ(elastic->table->contentInset().top, ElasticRefreshView::kRefreshingHeight);
    elastic->slime->endRefresh();
    driver.settle();
    EXPECT_FALSE(elastic->slime->isLoading());
    EXPECT_DOUBLE_EQ(elastic->table->contentInset().top, 0);
    EXPECT_TRUE(elastic->slime->isHidden());

    elastic->endAtOnce = true;
    // With endAtOnce on, the refresh ends inside the callback, so the view is no longer loading
    // once settled.
    driver.pan(*elastic->table, {0, 200});
    driver.settle();
    EXPECT_EQ(elastic->refreshes, 2);
    EXPECT_FALSE(elastic->slime->isLoading());
}

}  // namespace
