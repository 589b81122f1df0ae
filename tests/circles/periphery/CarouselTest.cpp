/*
 * Exercises the ForumReusableView carousel inside a host screen in the first tab. A list of N
 * items becomes N+2 pages: a copy of the last item, the items, then a copy of the first. A
 * repeating timer moves one page per tick, swipes move one page either way, and both wrap round
 * the ends. A tap on a picture opens the matching topic, or the routed item detail in impression
 * mode. Before each test the fixture builds a 375-wide, 200-high carousel that ticks every 4
 * units; afterwards it clears routes. Tests also follow the timer through drags, app activity
 * notifications, list replacement, release and the route that makes the carousel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circles/CirclesRoutes.h"
#include "circles/detail/ForumDetailViewController.h"
#include "circles/grid/ForumReusableView.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/NqNavigationController.h"
#include "impressions/records/QSFriendInfoModel.h"
#include "news/records/Pomaruser.h"
#include "news/records/newsDataModel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "tests/circles/ForumScreenTest.h"

namespace {

// The item detail page as the carousel opens it.
class RecordingDetail : public ui::ViewController, public routes::QantoNewsDetailViewController {
public:
    // Keeps whatever the carousel hands over through the route interface so the test can read it
    // back; type starts at -1 so an untouched value can't pass for the expected 0.
    std::string className() const override { return "RecordingDetail"; }
    void setModel(const std::shared_ptr<newsDataModel>& value) override { model = value; }
    void setType(int64_t value) override { type = value; }
    void setIsImpression(bool value) override { isImpression = value; }
    std::shared_ptr<newsDataModel> model;
    int64_t type = -1;
    bool isImpression = false;
};

// Every field comes from the id so a page can be matched to its item, e.g. id 2 gives title "推荐2"
// and replyTimes "6" (2 * 3).
ForumListDataModelPtr topic(int64_t id)
{
    auto record = std::make_shared<ForumListDataModel>();
    record->ID = id;
    record->title = "推荐" + std::to_string(id);
    record->img = "http://api.lunavy.app/pictures/c" + std::to_string(id) + ".png";
    record->replyTimes = std::to_string(id * 3);
    return record;
}

// Ids run 1..count in order; a count of 0 gives an empty vector because the loop never runs.
std::vector<ForumListDataModelPtr> topics(int count)
{
    std::vector<ForumListDataModelPtr> out;
    for (int i = 1; i <= count; ++i) {
        out.push_back(topic(i));
    }
    return out;
}

// Each field gets a distinct value so the impression test can check the conversion one field at a
// time; only img, title, impressEditId and url vary with i.
QSFriendInfoModelPtr impression(int i)
{
    auto record = std::make_shared<QSFriendInfoModel>();
    record->img = "http://api.lunavy.app/pictures/i" + std::to_string(i) + ".png";
    record->title = "印象" + std::to_string(i);
    record->replyTimes = "5";
    record->star = "12";
    record->introduction = "简介";
    record->impressEditId = "E" + std::to_string(i);
    record->impressType = 10;
    record->click = 99;
    record->url = "http://api.lunavy.app/impress/" + std::to_string(i);
    record->reporter = 2;
    record->userName = "林小月";
    record->userImg = "http://api.lunavy.app/pictures/u.png";
    record->hxKey = "hx10086";
    record->occupation = "设计师";
    record->remark = "喜欢旅行";
    record->source = 7;
    record->pomar = "10086";
    return record;
}

class CarouselTest : public forum_testing::ForumScreenTest {
protected:
    void SetUp() override
    {
        ForumScreenTest::SetUp();
        host = std::make_shared<ui::ViewController>();
        showInTab(host);
        // The 375 width is the page width that every content offset below is a multiple of.
        carousel = std::make_shared<ForumReusableView>(ui::Rect(0, 0, 375, 200));
        // A repeat time of 4 is why a "tick" in the tests is driver.advance(4).
        carousel->setRepeatTime(4);
        host->view()->addSubview(carousel);
    }
    void TearDown() override
    {
        // Drops any route a test filled, such as the RecordingDetail factory, so it can't leak
        // into the next test.
        routes::resetAll();
        ForumScreenTest::TearDown();
    }
    std::shared_ptr<ui::ViewController> topScreen()
    {
        // Assumes showInTab placed an NqNavigationController first in the tabs; returns null when
        // its stack is empty.
        auto container = std::dynamic_pointer_cast<NqNavigationController>(tabs->viewControllers().front());
        auto stack = container->nq_viewControllers();
        return stack.empty() ? nullptr : stack.back();
    }
    // A finger across most of a page: back (to the left item) or forward.
    void swipe(bool forward)
    {
        // 225 is 60% of a 375 page, enough to settle on the neighbouring page; a negative x moves
        // the content left, which is forward. The one-unit advance lets paging finish before the
        // page is read.
        carousel->scrollView()->drag({forward ? -225.0 : 225.0, 0});
        driver.advance(1);
    }
    // Scroll page index, a space, then the label, e.g. "1 1/3" is page 1 (the first real item)
    // labelled 1 of 3.
    std::string shown() const { return std::to_string(carousel->pageOnScreen()) + " " + carousel->pageLabel()->text(); }
    size_t indicators() const
    {
        size_t count = 0;
        for (const auto& view : carousel->subviews()) {
            // Only direct Button subviews count, so a second list that left an extra indicator
            // behind would show up here.
            count += std::dynamic_pointer_cast<ui::Button>(view) != nullptr;
        }
        return count;
    }

    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<ForumReusableView> carousel;
};

TEST_F(CarouselTest, PagesTicksAndSwipesWrapRoundBothEnds)
{
    struct Case {
        const char* name;
        int items;
        // "tick", "back", "forward", each followed by the page on screen and the label.
        std::vector<std::pair<const char*, const char*>> steps;
    };
    // In the third case, a forward swipe from page 2 lands on page 0, the leading copy of the last
    // item, still labelled 3/3. A back swipe there stays on 0 and the next tick goes to page 1.
    // With one item there are 3 pages, and every action stays on page 1.
    const Case cases[] = {
        {"three items tick round", 3, {{"tick", "2 2/3"}, {"tick", "3 3/3"}, {"tick", "1 1/3"}, {"tick", "2 2/3"}}},
        {"back from the first lands on the real last, forward from there on the first",
         3,
         {{"back", "3 3/3"}, {"forward", "1 1/3"}}},
        {"forward onto the last shows its leading copy, which cannot go back",
         3,
         {{"forward", "2 2/3"}, {"forward", "0 3/3"}, {"back", "0 3/3"}, {"tick", "1 1/3"}}},
        {"from the leading copy forward", 3, {{"forward", "2 2/3"}, {"forward", "0 3/3"}, {"forward", "1 1/3"}}},
        {"from the last reached by ticks forward", 3, {{"tick", "2 2/3"}, {"tick", "3 3/3"}, {"forward", "1 1/3"}}},
        {"one item", 1, {{"tick", "1 1/1"}, {"back", "1 1/1"}, {"forward", "1 1/1"}, {"tick", "1 1/1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        carousel->setModelArr(topics(c.items));
        // Pages: the last item, the items, the first item.
        const auto& pages = carousel->modelArr();
        // For 3 items: 5 pages, the front holding item 3, the back item 1, and a content width of
        // 375 * 5 = 1875.
        ASSERT_EQ(pages.size(), size_t(c.items + 2));
        EXPECT_EQ(pages.front().topic->ID, c.items);
        EXPECT_EQ(pages.back().topic->ID, 1);
        EXPECT_EQ(carousel->scrollView()->contentSize().width, 375.0 * (c.items + 2));
        // A new list always starts on page 1, the real first item.
        EXPECT_EQ(shown(), "1 1/" + std::to_string(c.items));
        for (const auto& [action, expected] : c.steps) {
            SCOPED_TRACE(action);
            if (std::string(action) == "tick") {
                driver.advance(4);
            } else {
                swipe(std::string(action) == "forward");
            }
            EXPECT_EQ(shown(), expected);
        }
    }
}

// Tag 204 + page index names each page's picture, so 205 is page 1, the first real item, at x =
// 375.
TEST_F(CarouselTest, EachPageShowsItsPictureTitleAndBadgeAndATapOpensItsTopic)
{
    carousel->setModelArr(topics(3));
    auto* first = carousel->viewWithTag(205);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame(), ui::Rect(375, 0, 375, 200));
    // The title carries five leading spaces; the badge text comes from item 1's replyTimes "3".
    EXPECT_TRUE(driver.hasText("     推荐1"));
    EXPECT_TRUE(driver.hasText("跟帖3"));
    // Right inset 54 and bottom inset 27.5 + 20 give x 321 and y 152.5 for a 40 by 40 button.
    EXPECT_EQ(carousel->pageBtn()->frame(), ui::Rect(375 - 54, 200 - 27.5 - 20, 40, 40));

    // Counting the events beforehand isolates the three taps, each of which logs one.
    const size_t logged = platform::AnalyticsClient::shared().events().size();
    struct Case {
        int64_t page;
        int64_t opens;
    };
    // The leading copy opens the last item, the trailing copy the first.
    const Case cases[] = {{0, 3}, {2, 2}, {4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // Puts the page on screen before its picture at tag 204 + page is tapped.
        carousel->scrollView()->setContentOffset({375.0 * double(c.page), 0});
        auto picture = carousel->viewWithTagShared(204 + int(c.page));
        ASSERT_TRUE(picture);
        driver.tap(*picture);
        driver.settle();
        auto detail = std::dynamic_pointer_cast<ForumDetailViewController>(topScreen());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->title(), "主题帖");
        EXPECT_EQ(detail->model->ID, c.opens);
        // Going back leaves the host on top, so the next case reads a fresh detail screen.
        driver.pressBack();
        driver.settle();
    }
    const auto events = platform::AnalyticsClient::shared().events();
    ASSERT_EQ(events.size(), logged + 3);
    EXPECT_EQ(events.back(), std::make_pair(std::string("recommend"), std::string("推荐帖子")));
}

TEST_F(CarouselTest, TheTimerPausesForDragsAndInactivityAndOneListLeavesOneTimer)
{
    // Before any list, becoming active starts nothing.
    platform::NotificationCenter::defaultCenter().post(ui::kApplicationDidBecomeActiveNotification);
    // With no list set there is nothing to page, so the notification leaves the timer null.
    EXPECT_FALSE(carousel->timer());

    carousel->setModelArr(topics(3));
    ASSERT_TRUE(carousel->timer());
    auto scroll = carousel->scrollView();
    scroll->beginDragging();
    EXPECT_FALSE(carousel->timer());
    // Ten units would be two ticks, yet the page holds while dragging.
    driver.advance(10);
    EXPECT_EQ(shown(), "1 1/3");
    scroll->endDragging();
    EXPECT_TRUE(carousel->timer());

    platform::NotificationCenter::defaultCenter().post(ui::kApplicationWillResignActiveNotification);
    EXPECT_FALSE(carousel->timer());
    driver.advance(10);
    EXPECT_EQ(shown(), "1 1/3");
    platform::NotificationCenter::defaultCenter().post(ui::kApplicationDidBecomeActiveNotification);
    ASSERT_TRUE(carousel->timer());
    // Becoming active again builds a new timer with the same 4-unit interval.
    EXPECT_DOUBLE_EQ(carousel->timer()->timeInterval(), 4);

    // A second list: one indicator, one timer, one page per tick.
    auto firstTimer = carousel->timer();
    carousel->setModelArr(topics(2));
    // Replacing the list invalidates the old timer instead of running two side by side.
    EXPECT_FALSE(firstTimer->isValid());
    EXPECT_EQ(indicators(), 1u);
    EXPECT_EQ(shown(), "1 1/2");
    driver.advance(4);
    // One tick moves exactly one page, so only one timer is running.
    EXPECT_EQ(shown(), "2 2/2");

    // An empty list changes nothing.
    auto timer = carousel->timer();
    carousel->setModelArr(std::vector<ForumListDataModelPtr>{});
    // The 4 pages are still those of the two-item list.
    EXPECT_EQ(carousel->modelArr().size(), 4u);
    EXPECT_EQ(carousel->timer(), timer);
    EXPECT_EQ(shown(), "2 2/2");

    // Gone: the timer stops and the notifications reach nothing.
    carousel->removeFromSuperview();
    carousel.reset();
    EXPECT_FALSE(timer->isValid());
    // Exercises the notification and the timer path once the carousel is released.
    platform::NotificationCenter::defaultCenter().post(ui::kApplicationDidBecomeActiveNotification);
    driver.advance(10);
}

TEST_F(CarouselTest, ImpressionsHaveNoBadgeAndOpenTheItemDetailAsAnImpression)
{
    std::shared_ptr<RecordingDetail> opened;
    // Swaps in a factory for the detail route that keeps the made screen in opened; TearDown's
    // resetAll removes it.
    routes::fill<routes::QantoNewsDetailViewController>([&] {
        opened = std::make_shared<RecordingDetail>();
        return routes::made<routes::QantoNewsDetailViewController>(opened);
    });
    carousel->setIsImpression(true);
    carousel->setModelArr(std::vector<QSFriendInfoModelPtr>{impression(1), impression(2)});
    EXPECT_TRUE(driver.hasText("     印象1"));
    // Impression pages show the title but no reply badge, though replyTimes is "5".
    EXPECT_TRUE(driver.findAll("跟帖5").empty());
    EXPECT_EQ(shown(), "1 1/2");

    const size_t logged = platform::AnalyticsClient::shared().events().size();
    // Two impressions give 4 pages, and page 3, tag 207, is the trailing copy of impression 1.
    carousel->scrollView()->setContentOffset({375.0 * 3, 0});
    driver.tap(*carousel->viewWithTagShared(204 + 3));
    driver.settle();
    ASSERT_TRUE(opened);
    EXPECT_EQ(topScreen(), opened);
    EXPECT_EQ(opened->type, 0);
    EXPECT_TRUE(opened->isImpression);
    // Unlike a topic tap, an impression tap logs no analytics event.
    EXPECT_EQ(platform::AnalyticsClient::shared().events().size(), logged);

    // The trailing copy is the first impression, field by field.
    const auto& item = *opened->model;
    EXPECT_EQ(item.ID, "E1");
    EXPECT_EQ(item.star, "12");
    EXPECT_EQ(item.img, "http://api.lunavy.app/pictures/i1.png");
    EXPECT_EQ(item.introduction, "简介");
    EXPECT_EQ(item.replyTimes, "5");
    EXPECT_EQ(item.title, "印象1");
    EXPECT_EQ(item.type, 10);
    EXPECT_EQ(item.click, 99);
    EXPECT_EQ(item.url, "http://api.lunavy.app/impress/1");
    EXPECT_TRUE(item.indexImg.empty());
    ASSERT_TRUE(item.poMarUser);
    const auto& author = *item.poMarUser;
    EXPECT_EQ(author.gender, 2);
    EXPECT_EQ(author.userName, "林小月");
    EXPECT_EQ(author.userImg, "http://api.lunavy.app/pictures/u.png");
    EXPECT_EQ(author.hxKey, "hx10086");
    EXPECT_EQ(author.signature, "设计师");
    EXPECT_EQ(author.message, "喜欢旅行");
    EXPECT_EQ(author.ranking, 7);
    EXPECT_EQ(author.pomar, "10086");
}

TEST_F(CarouselTest, TheRouteMakesAnImpressionCarouselOfTheGivenFrame)
{
    registerCirclesRoutes();
    auto opening = routes::open<routes::ForumReusableView>(ui::Rect(0, 0, 375, 180));
    ASSERT_TRUE(opening);
    opening->setIsImpression(true);
    opening->setModelArr({impression(1)});
    auto made = std::dynamic_pointer_cast<ForumReusableView>(opening.screen());
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isImpression);
    // One impression plus its two copies gives 3 pages, and the given frame reaches the scroll
    // view.
    EXPECT_EQ(made->modelArr().size(), 3u);
    EXPECT_EQ(made->scrollView()->frame(), ui::Rect(0, 0, 375, 180));
    ASSERT_TRUE(made->timer());
    // The fixture's setRepeatTime never touched this carousel, yet it too ticks every 4.
    EXPECT_DOUBLE_EQ(made->timer()->timeInterval(), 4);
}

TEST_F(CarouselTest, TheRoutesCarouselPagesForItsHostThroughTheRoute)
{
    registerCirclesRoutes();
    auto opening = routes::open<routes::ForumReusableView>(ui::Rect(0, 0, 375, 216));
    opening->setIsImpression(true);
    opening->setModelArr({impression(1), impression(2)});
    auto made = std::dynamic_pointer_cast<ForumReusableView>(opening.screen());
    ASSERT_TRUE(made && made->timer());
    // The opening forwards calls to the made carousel, so stopping drops its timer and a restart
    // after setRepeatTime(6) uses 6.
    opening->StopAutoScroll();
    EXPECT_FALSE(made->timer());
    opening->setRepeatTime(6);
    opening->startAutoScroll();
    ASSERT_TRUE(made->timer());
    EXPECT_DOUBLE_EQ(made->timer()->timeInterval(), 6);
    // An opening of an empty route pages nothing and fails nothing.
    routes::Opening<routes::ForumReusableView> empty;
    // A default Opening has no screen behind it, so both calls must do nothing.
    empty->startAutoScroll();
    empty->StopAutoScroll();
}

}  // namespace
