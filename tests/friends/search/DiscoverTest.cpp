/*
 * Tests the discover menu: its five rows, which three of them push a screen and log one analytics
 * event, the unread-count badge, and the hints shown when the count request is refused or fails.
 * Each test opens the menu through openMenu, which registers canned replies before the screen is
 * shown and then drains the requests, so the screen already reflects the reply. The badge test
 * opens a fresh menu for each count so no case sees an earlier one's state.
 */
#include "friends/discover/PoMarViewController.h"
#include "friends/recommend/RecommendFriendsViewController.h"
#include "friends/search/SearchFriendsViewController.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/friends/search/SearchScreensTest.h"

namespace friends_testing {
namespace {

class DiscoverTest : public SearchScreensTest {
protected:
    // Both replies are registered before showInTab because showing the menu sends the count
    // request; the random-friend endpoint gets an empty list so the recommend screen pushed from
    // the menu finds a reply waiting.
    std::shared_ptr<PoMarViewController> openMenu(const std::string& countReply)
    {
        replyJson("forumMsgPush/count", countReply);
        replyJson("friend/album/randFriend", listReply(platform::Json::array()));
        auto menu = std::make_shared<PoMarViewController>();
        showInTab(menu);
        finishRequests();
        return menu;
    }
    // Builds a count reply body: with success 0 the message is "没有权限", which the refusal test
    // expects as its hint, and with success 1 the message is empty.
    static std::string count(const platform::Json& data, int success = 1)
    {
        return platform::Json{{"success", success}, {"message", success ? "" : "没有权限"}, {"data", data}}.dump();
    }
};

TEST_F(DiscoverTest, TheFiveRowsAndTheirPushesEachLoggedOnceWithTheScreensTitle)
{
    auto menu = openMenu(count(0));
    for (const char* text : {"查找好友", "好友推荐", "Pomar圈子", "朋友圈", "发现活动"}) {
        EXPECT_TRUE(driver.hasText(text)) << text;
    }
    // pomarInformation is a weak reference, so it is locked here and held for the whole test,
    // since the last loop checks the table's selection.
    auto table = menu->pomarInformation.lock();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->numberOfSections(), 3);
    // Row 1 of section 1 stands as a sample cell for the disclosure arrow and the 50-point height.
    auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 1));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell->height(), 50);

    struct Case {
        const char* row;
        std::string event;
        std::function<bool()> pushed;
    };
    const std::vector<Case> cases = {
        {"查找好友", "search", [this] { return top<SearchFriendsViewController>() != nullptr; }},
        {"好友推荐", "recommend_friend",
         [this] { return top<RecommendFriendsViewController>() != nullptr; }},
        {"Pomar圈子", "forum", [this] { return top<RecordingForumGrid>() != nullptr; }},
    };
    auto& analytics = platform::AnalyticsClient::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Taking the event count before each tap lets the check below require exactly one new
        // event for that row alone.
        const size_t logged = analytics.events().size();
        driver.tap(c.row);
        driver.settle();
        ASSERT_TRUE(c.pushed()) << driver.dump();
        EXPECT_EQ(stack().back()->title(), c.row);
        const auto events = analytics.events();
        ASSERT_EQ(events.size(), logged + 1);
        // Each event is a pair of event name and row title, e.g. {"search", "查找好友"}.
        EXPECT_EQ(events.back(), (std::pair<std::string, std::string>{c.event, c.row}));
        // Requests from the pushed screen are drained before going back, and those sent when the
        // menu reappears are drained after, so the next row starts with nothing in flight.
        finishQueuedRequests();
        driver.pressBack();
        driver.settle();
        finishRequests();
    }
    // The two rows without a destination only deselect.
    for (const char* row : {"朋友圈", "发现活动"}) {
        const size_t logged = analytics.events().size();
        const size_t depth = stack().size();
        driver.tap(row);
        driver.settle();
        EXPECT_EQ(stack().size(), depth) << row;
        EXPECT_EQ(analytics.events().size(), logged) << row;
        EXPECT_TRUE(table->indexPathsForSelectedRows().empty()) << row;
    }
    // One count request for each time the menu came into view.
    EXPECT_EQ(requestsTo("forumMsgPush/count").size(), 4u);
    // The 4 above is the first showing plus one return from each of the three pushed screens; the
    // first count request sends no parameters.
    EXPECT_EQ(sentParameters("forumMsgPush/count")[0], (std::map<std::string, std::string>{}));
}

TEST_F(DiscoverTest, TheBadgeShowsPositiveCountsAndWidensForLongOnes)
{
    const double width = ui::Screen::bounds().width();
    // Measured with an 11-point system font, an 18-point height and unlimited width; the case
    // table takes the larger of this and 18, the circle's diameter.
    const double wide =
        platform::measureText("1234", platform::Font::systemFont(11), {platform::kUnlimitedTextExtent, 18}).width;
    struct Case {
        platform::Json data;
        bool shown;
        std::string text;
        double width;
    };
    // Only positive counts show the badge: 0, negatives, text with no number and null all leave it
    // hidden, while a numeric string such as "12" counts like the number.
    const std::vector<Case> cases = {
        {0, false, "", 18},
        {-2, false, "", 18},
        {7, true, "7", 18},
        {"12", true, "12", 18},
        {1234, true, "1234", std::max(18.0, wide)},
        // Text that holds no number counts as 0.
        {"很多", false, "", 18},
        {nullptr, false, "", 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.dump());
        auto menu = openMenu(count(c.data));
        const auto& badge = menu->unapplyCountLabel();
        EXPECT_EQ(!badge->isHidden(), c.shown);
        if (c.shown) {
            EXPECT_EQ(badge->text(), c.text);
            EXPECT_TRUE(driver.isVisible(*badge));
        }
        // The position does not depend on the count: x is 60 points in from the screen's right
        // edge and y is 15; radius 9 is half the 18-point height.
        EXPECT_EQ(badge->frame().origin, (ui::Point{width - 60, 15}));
        EXPECT_EQ(badge->height(), 18);
        EXPECT_EQ(badge->cornerRadius(), 9);
        if (c.shown) {
            EXPECT_DOUBLE_EQ(badge->width(), c.width);
        }
        auto table = menu->pomarInformation.lock();
        // The badge sits in the content view of row 0 of section 1.
        EXPECT_EQ(badge->superview(), table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1))->contentView());
        // No case here, null and text included, raises a hint.
        EXPECT_TRUE(hints().empty());
    }
    // Guards the 1234 case: if four digits fit in 18 points, the max() above would make that case
    // no different from the short ones.
    EXPECT_GT(wide, 18.0) << "four digits need more than the circle";

    // A later count of 0 hides the badge again.
    auto menu = openMenu(count(7));
    // setUnreadCount updates the badge directly, without a new request.
    menu->setUnreadCount(0);
    EXPECT_TRUE(menu->unapplyCountLabel()->isHidden());
}

TEST_F(DiscoverTest, ARefusedCountAndAFailureAreHinted)
{
    // Success 0 with a count of 5: the message becomes the only hint and the count is not shown.
    auto menu = openMenu(count(5, 0));
    EXPECT_EQ(hints(), std::vector<std::string>{"没有权限"});
    EXPECT_TRUE(menu->unapplyCountLabel()->isHidden());
    // Clearing the hints lets the size check below count only the failure's hint.
    clearHints();

    // A dropped connection raises some non-empty hint; its exact text is not checked.
    reply("forumMsgPush/count", testing_support::CannedReply::dropped());
    auto failed = std::make_shared<PoMarViewController>();
    showInTab(failed);
    finishRequests();
    ASSERT_EQ(hints().size(), 1u);
    EXPECT_FALSE(hints()[0].empty());
    EXPECT_TRUE(failed->unapplyCountLabel()->isHidden());
}

}  // namespace
}  // namespace friends_testing
