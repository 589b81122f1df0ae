/*
 * Tests NewsTableHeadView, the looping picture banner, on the LoopTest manual clock. For N items,
 * setModelArr lays out N+2 pages: a copy of the last item, the items, then a copy of the first.
 * Pictures are tagged 200 onwards, and a page control shows N dots. A timer moves one page per
 * repeatTime and wraps back to the first item's own page. Swipes that rest on certain pages are
 * moved to the matching page, dragging pauses the timer, and the timer ends with the banner.
 */
#include <gtest/gtest.h>

#include "news/columns/NewsTableHeadView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "tests/support/LoopTest.h"

namespace {

// Page p of the scroll view starts at x = p * W, so with three items the content is 5 * 375 wide.
constexpr double W = 375;
constexpr double H = 300;

NewsRow item(const std::string& title)
{
    auto record = std::make_shared<newsDataModel>();
    record->title = title;
    return record;
}

std::vector<NewsRow> items(std::initializer_list<const char*> titles)
{
    std::vector<NewsRow> rows;
    for (const char* title : titles) {
        rows.push_back(item(title));
    }
    return rows;
}

// The banner alone on the manual clock, advancing every 4 seconds.
class NewsTableHeadViewTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the tear-down releases the banner before the base
        // tear-down, so the banner's timer is gone before the loop ends.
        LoopTest::SetUp();
        banner = NewsTableHeadView::initWithFrame(ui::Rect(0, 0, W, H));
        banner->repeatTime = 4;
    }
    void TearDown() override
    {
        banner.reset();
        LoopTest::TearDown();
    }

    // page() counts the front copy as page 0, so the first item's own page is 1. dot() counts real
    // items only, from 0.
    int page() const { return banner->currentPage(); }
    int dot() const { return banner->pageControl->currentPage(); }
    // The titles of the pages from the first, as their captions show them.
    std::vector<std::string> pageTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& sub : banner->scrollView->subviews()) {
            // Only Label subviews are collected, one caption per page in page order; pictures and
            // other subviews are skipped.
            if (auto caption = std::dynamic_pointer_cast<ui::Label>(sub)) {
                titles.push_back(caption->text());
            }
        }
        return titles;
    }
    size_t pageControls() const
    {
        // Counts page controls among the banner's subviews, so a second setModelArr that stacked a
        // new control on the old one would show as 2.
        size_t count = 0;
        for (const auto& sub : banner->subviews()) {
            count += std::dynamic_pointer_cast<ui::PageControl>(sub) != nullptr;
        }
        return count;
    }
    // One timer period and the scrolling animation after it.
    void nextAdvance()
    {
        // 4.05 s just crosses the 4-second period; the second step lets the scrolling animation
        // finish so page() reads the settled page.
        advance(4.05);
        advance(ui::ScrollView::kAnimationDuration + 0.01);
    }
    // A swipe that comes to rest on page p.
    void restOn(int p)
    {
        // Setting the offset and calling the delegate directly mimics a swipe ending on page p,
        // with no animation.
        banner->scrollView->setContentOffset(ui::Point(p * W, 0));
        banner->scrollViewDidEndDecelerating(*banner->scrollView);
    }

    std::shared_ptr<NewsTableHeadView> banner;
};

TEST_F(NewsTableHeadViewTest, PagesAreTheItemsBetweenCopiesOfTheLastAndTheFirst)
{
    banner->setModelArr(items({"A", "B", "C"}));
    // Three items give five pages, C A B C A, and the banner starts on page 1 (item A, dot 0). The
    // dots are 80 wide, centred at 375/2 - 40 = 147.5 and 30 high at the bottom edge, 300 - 30 =
    // 270.
    EXPECT_EQ(pageTitles(), (std::vector<std::string>{"C", "A", "B", "C", "A"}));
    EXPECT_EQ(banner->scrollView->contentSize(), ui::Size(5 * W, H));
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(banner->pageControl->numberOfPages(), 3);
    EXPECT_EQ(dot(), 0);
    EXPECT_EQ(banner->pageControl->frame(), ui::Rect(W / 2 - 40, H - 30, 80, 30));
    // Each picture, tagged 200 + i, fills exactly page i and takes touches, so a tap on it can
    // open its item.
    for (int i = 0; i < 5; ++i) {
        auto* picture = banner->scrollView->viewWithTag(200 + i);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->frame(), ui::Rect(i * W, 0, W, H));
        EXPECT_TRUE(picture->isUserInteractionEnabled());
    }
    EXPECT_TRUE(banner->scrollView->isPagingEnabled());
    EXPECT_FALSE(banner->scrollView->bounces());
}

TEST_F(NewsTableHeadViewTest, TheAdvanceWrapsFromTheLastItemToTheFirstsOwnPage)
{
    struct Case {
        std::vector<NewsRow> rows;
        std::vector<int> pages;
        std::vector<int> dots;
    };
    // pages[k] and dots[k] are expected just after the k-th period. With one item the page never
    // leaves 1. With two the page alternates 2, 1. With three it runs 2, 3, 1, 2, going from the
    // last item's page 3 to page 1, not to the back copy at 4.
    const Case cases[] = {
        {items({"A"}), {1, 1, 1}, {0, 0, 0}},
        {items({"A", "B"}), {2, 1, 2, 1}, {1, 0, 1, 0}},
        {items({"A", "B", "C"}), {2, 3, 1, 2}, {1, 2, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows.size());
        // Each case uses a new banner, so its clock starts from zero; assigning over the fixture's
        // banner releases the old one and its timer.
        banner = NewsTableHeadView::initWithFrame(ui::Rect(0, 0, W, H));
        banner->repeatTime = 4;
        banner->setModelArr(c.rows);
        EXPECT_EQ(banner->pageControl->numberOfPages(), int(c.rows.size()));
        double elapsed = 0;
        // until moves the clock to t seconds after the case's start, so due times can be written
        // as absolute values.
        auto until = [&](double t) {
            advance(t - elapsed);
            elapsed = t;
        };
        for (size_t step = 0; step < c.pages.size(); ++step) {
            const double due = 4.0 * double(step + 1);
            until(due - 0.5);
            // Half a second before each due time the page has not moved yet. Before the first
            // period that is page 1; afterwards it is the previous step's page.
            EXPECT_EQ(page(), step == 0 ? 1 : c.pages[step - 1]) << "not before 4 seconds";
            until(due + 0.5);
            EXPECT_EQ(dot(), c.dots[step]) << step;
            EXPECT_EQ(page(), c.pages[step]) << step;
        }
    }
}

TEST_F(NewsTableHeadViewTest, ASwipeComingToRestShowsItsItem)
{
    banner->setModelArr(items({"A", "B", "C"}));
    // (page at rest, page it is moved to, dot)
    const std::tuple<int, int, int> cases[] = {{0, 3, 2}, {1, 1, 0}, {2, 2, 1}, {3, 0, 2}, {4, 1, 0}};
    for (const auto& [rest, moved, shownDot] : cases) {
        SCOPED_TRACE(rest);
        restOn(rest);
        EXPECT_EQ(page(), moved);
        EXPECT_EQ(dot(), shownDot);
    }
    // After resting on the front copy of the last item the advance goes on to the first item.
    restOn(3);
    nextAdvance();
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(dot(), 0);

    // Two items: a swipe from A shows B.
    banner->setModelArr(items({"A", "B"}));
    // With two items the pages are B A B A. The swipe from page 1 comes to rest on page 2, B's own
    // page, which as the last item's page is then moved to page 0.
    banner->scrollView->drag(ui::Point(-W * 0.6, 0), ui::Point(-800, 0));
    advance(ui::ScrollView::kDecelerationDuration + 0.01);
    EXPECT_EQ(page(), 0) << "B at rest on its last page moves onto its front copy";
    EXPECT_EQ(dot(), 1);
}

TEST_F(NewsTableHeadViewTest, DraggingStopsTheAdvanceAndTheReleaseStartsItAgain)
{
    banner->setModelArr(items({"A", "B", "C"}));
    // Three seconds into the period a drag starts and stops the timer, so ten seconds under the
    // finger change nothing.
    advance(3);
    banner->scrollView->beginDragging();
    EXPECT_FALSE(banner->isAutoScrolling());
    advance(10);
    EXPECT_EQ(page(), 1) << "no advance under the finger";
    banner->scrollView->endDragging();
    EXPECT_TRUE(banner->isAutoScrolling());
    // The release starts a new full period: 3.9 s after it the page is unchanged, and at 4 s plus
    // the animation it reaches page 2.
    advance(3.9);
    EXPECT_EQ(page(), 1) << "a full period after the release";
    advance(0.1 + ui::ScrollView::kAnimationDuration + 0.01);
    EXPECT_EQ(page(), 2);

    banner->StopAutoScroll();
    advance(20);
    EXPECT_EQ(page(), 2);
    banner->startAutoScroll();
    nextAdvance();
    EXPECT_EQ(page(), 3);
}

TEST_F(NewsTableHeadViewTest, ItemsSetAgainReplaceThePagesTheDotsAndTheTimer)
{
    // Two seconds into the first period the items are replaced by D and E, giving pages E D E D
    // with a single page control and a single pending timer.
    banner->setModelArr(items({"A", "B", "C"}));
    advance(2);
    banner->setModelArr(items({"D", "E"}));
    EXPECT_EQ(pageControls(), 1u);
    EXPECT_EQ(banner->pageControl->numberOfPages(), 2);
    EXPECT_EQ(pageTitles(), (std::vector<std::string>{"E", "D", "E", "D"}));
    EXPECT_EQ(loop().pendingTimerCount(), 1u);
    // Measured from the replacement the period restarts: 2.5 s later (4.5 s overall) the page is
    // still 1. It reaches 2 only at 4 s after the replacement.
    advance(2.5);
    EXPECT_EQ(page(), 1) << "the period starts again with the new items";
    advance(1.5 + ui::ScrollView::kAnimationDuration + 0.01);
    EXPECT_EQ(page(), 2);

    // No items: the banner keeps what it shows.
    banner->setModelArr({});
    EXPECT_EQ(pageTitles().size(), 4u);
    EXPECT_TRUE(banner->isAutoScrolling());
}

TEST_F(NewsTableHeadViewTest, WithoutItemsNothingAdvances)
{
    // With no items ever set, startAutoScroll starts nothing: there is no page control and no
    // timer. A direct autoScroll call leaves the page at 0.
    banner->setModelArr({});
    banner->startAutoScroll();
    EXPECT_FALSE(banner->isAutoScrolling());
    EXPECT_EQ(banner->pageControl, nullptr);
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
    banner->autoScroll();
    EXPECT_EQ(page(), 0);
}

TEST_F(NewsTableHeadViewTest, TheTimerEndsWithTheBanner)
{
    banner->setModelArr(items({"A", "B"}));
    EXPECT_EQ(loop().pendingTimerCount(), 1u);
    // Releasing the banner removes its pending timer. The following advance checks that no
    // callback reaches the released banner.
    banner.reset();
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
    advance(10);
}

}  // namespace
