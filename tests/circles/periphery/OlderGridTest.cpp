/*
 * Exercises the older forum grid screen: a carousel of recommended topics above a grid of nine
 * section cells that show post counts, with a notice button on the right of the bar. The fixture
 * stubs a reply for each service the grid calls, then pushes the grid onto a blank tab root.
 * Helpers read back cell texts, the notice button's two picture names and the top screen.
 * Appearance is replayed by pushing and popping a blank screen, which is how the tests drive the
 * unread-count request and the carousel timer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circles/ForumNoticeViewController.h"
#include "circles/detail/ForumDetailViewController.h"
#include "circles/grid/ForumCell.h"
#include "circles/grid/ForumViewController.h"
#include "circles/sections/ForumListViewController.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/Json.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "tests/circles/ForumScreenTest.h"

using forum_testing::topicJson;
using platform::Json;
using testing_support::CannedReply;

namespace {

// Builds a successful recommend reply with count topics, passing 501 upward as topicJson's first
// argument and giving each a numbered picture. With count 3 the carousel test later finds "话题501"
// shown and opens topic 503.
std::string recommended(int count)
{
    Json data = Json::array();
    for (int i = 1; i <= count; ++i) {
        auto record = topicJson(500 + i, 1, 3);
        record["img"] = "http://api.lunavy.app/pics/big" + std::to_string(i) + ".png";
        data.push_back(record);
    }
    return Json{{"success", 1}, {"message", ""}, {"data", data}}.dump();
}

class OlderGridTest : public forum_testing::ForumScreenTest {
protected:
    // Replies are set before any screen opens because the grid asks for its topics, unread count
    // and lists while it appears. A test overrides one by calling replyJson again before openGrid.
    void SetUp() override
    {
        ForumScreenTest::SetUp();
        storeUser(1);
        // Three topics, so the carousel's page label counts out of 3.
        replyJson("forum/recommend", recommended(3));
        replyJson("forumMsgPush/count", R"({"success":1,"data":0})");
        replyJson("forum/typeTop", R"({"success":1,"data":[]})");
        replyJson("forum/typeList", R"({"success":1,"data":[]})");
        replyJson("forumMsgPush/pushOut", R"({"success":1,"data":[]})");
    }
    std::shared_ptr<ForumViewController> openGrid()
    {
        // Pushed, as its opener shows it (a tab's root gets the container's own notice button).
        auto root = std::make_shared<ui::ViewController>();
        showInTab(root);
        // Settles the root's requests before the push, so what finishes after the push belongs to
        // the grid.
        finishRequests();
        auto grid = std::make_shared<ForumViewController>();
        grid->setTitle("Pomar圈子");
        root->navigationController()->pushViewController(grid, false);
        // The stubbed replies are delivered here, so a test starts from a grid that has already
        // taken in its counts, topics and unread count.
        finishRequests();
        return grid;
    }
    std::shared_ptr<ui::ViewController> topScreen()
    {
        // Screens are pushed into the first tab's container, whose own stack (nq_viewControllers)
        // holds them; returns nullptr when that stack is empty.
        auto container = std::dynamic_pointer_cast<NqNavigationController>(tabs->viewControllers().front());
        auto stack = container->nq_viewControllers();
        return stack.empty() ? nullptr : stack.back();
    }
    std::vector<std::string> cellTexts(ForumViewController& grid)
    {
        std::vector<std::string> texts;
        // Layout runs first so the collection view has made its cells; any item without a cell
        // reads as "(none)".
        grid.forumCollectionView->layoutIfNeeded();
        for (int item = 0; item < ForumViewController::kItems; ++item) {
            auto cell = std::dynamic_pointer_cast<ForumCell>(grid.forumCollectionView->cellForItemAtIndexPath({0, item}));
            // Each entry is "name|reply text", the same shape withCounts builds.
            texts.push_back(cell ? cell->nameLabel->text() + "|" + cell->replyTimesLabel->text() : "(none)");
        }
        return texts;
    }
    std::string noticePicture(ForumViewController& grid)
    {
        // Gives "normal|highlighted" background picture names. Any missing link gives "(none)": no
        // bar item, a custom view that is not a Button, or either picture absent.
        auto item = grid.navigationItem().rightBarButtonItem();
        auto button = item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
        auto image = button ? button->backgroundImageForState(ui::ControlStateNormal) : nullptr;
        auto pressed = button ? button->backgroundImageForState(ui::ControlStateHighlighted) : nullptr;
        return image && pressed ? image->name() + "|" + pressed->name() : "(none)";
    }
    void reappear()
    {
        // A blank screen goes over whatever is on top and is then popped, so the grid disappears
        // and appears again; that appearance is what sends a new unread-count request.
        topScreen()->navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
        driver.settle();
        driver.pressBack();
        // The grid appears when the pop has ended, and only then asks.
        driver.settle();
        finishRequests();
    }
    // Counts replies carry code as well as success; the bad-reply test keeps both at 1 while
    // breaking only data.
    static std::string countsReply(const Json& data)
    {
        return Json{{"code", 1}, {"success", 1}, {"message", ""}, {"data", data}}.dump();
    }
};

// Section names in cell order; icons and section types number them from 1, so the fifth, "轻松一刻",
// is type 5.
const std::vector<std::string> kNames = {"我的社区", "上班儿", "同城活动", "随手拍", "轻松一刻",
                                         "断章",     "找对象", "微观生活", "追剧"};

std::vector<std::string> withCounts(const std::vector<std::string>& counts)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < kNames.size(); ++i) {
        out.push_back(kNames[i] + "|帖子:" + counts[i]);
    }
    return out;
}

TEST_F(OlderGridTest, CellsShowZeroUntilTheCountsComeThenTheirCappedTexts)
{
    // The first counts reply is refused, so the cells keep their zero text and the refusal message
    // shows as a hint.
    replyJson("forum/counts", R"({"success":0,"message":"统计暂不可用"})");
    auto grid = openGrid();
    EXPECT_EQ(cellTexts(*grid), withCounts({"0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(hints(), (std::vector<std::string>{"统计暂不可用"}));
    // Requests without parameters of their own (only the signature).
    EXPECT_EQ(requestsTo("forum/counts").size(), 1u);
    EXPECT_EQ(requestsTo("forum/recommend").size(), 1u);
    EXPECT_TRUE(requestsTo("forum/counts")[0].formParameters.size() <= 2u);

    struct Case {
        const char* name;
        Json data;
        std::vector<std::string> counts;
    };
    // Traced per type: "9999" stays; "10000" and "123456" become "9999+"; null, a missing
    // type4Counts and "" give "0"; the number 12 shows as "12". Non-numeric texts such as "好多" and
    // "1.6K" are shown as they come, and type10Counts has no cell.
    const Case cases[] = {
        {"four and five characters, missing, null, a number",
         {{"type1Counts", "9999"}, {"type2Counts", "10000"}, {"type3Counts", nullptr}, {"type5Counts", 12},
          {"type6Counts", "好多"}, {"type7Counts", "1.6K"}, {"type8Counts", ""}, {"type9Counts", "123456"},
          {"type10Counts", "77"}},
         {"9999", "9999+", "0", "0", "12", "好多", "1.6K", "0", "9999+"}},
        {"an empty record", Json::object(), {"0", "0", "0", "0", "0", "0", "0", "0", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replyJson("forum/counts", countsReply(c.data));
        // The reply is set before asking, so each case's data is what this request receives, with
        // no reappearance needed.
        grid->loadCountsData();
        finishRequests();
        EXPECT_EQ(cellTexts(*grid), withCounts(c.counts));
        // The reply-count list stays at nine entries whatever keys the reply has.
        EXPECT_EQ(grid->replyTimesArr.size(), 9u);
    }
}

TEST_F(OlderGridTest, CellsAreLaidOutOnTheScaledDesignSquare)
{
    auto grid = openGrid();
    auto cell = std::dynamic_pointer_cast<ForumCell>(grid->forumCollectionView->cellForItemAtIndexPath({0, 4}));
    ASSERT_TRUE(cell);
    // One cell is a third of the 375-wide screen less 3 points, which is 124. Its measures are a
    // 125-point design square scaled by 124/125, so the icon top is 124 × 20 / 125 = 19.84.
    const double s = (375.0 - 3) / 3;
    EXPECT_DOUBLE_EQ(cell->width(), s);
    EXPECT_DOUBLE_EQ(cell->iconTopMargin, s * 20 / 125);
    EXPECT_DOUBLE_EQ(cell->nameHeight, s * 21 / 125);
    // The margin fields are checked before layout, the subview frames after it, against the same
    // scale.
    cell->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell->iconImageView->top(), s * 20 / 125);
    EXPECT_DOUBLE_EQ(cell->iconImageView->height(), s * 50 / 125);
    EXPECT_DOUBLE_EQ(cell->nameLabel->top(), s * 76 / 125);
    EXPECT_DOUBLE_EQ(cell->replyTimesLabel->bottom(), s * 117 / 125);
    EXPECT_EQ(cell->replyTimesLabel->textColor(), platform::Color::rgb(35, 177, 209));
    ASSERT_TRUE(cell->iconImageView->image());
    // Item 4 is the fifth cell, whose icon carries the number 5.
    EXPECT_EQ(cell->iconImageView->image()->name(), "pomar_community_icon5");
    EXPECT_EQ(grid->describArray[0], "");
}

TEST_F(OlderGridTest, AnItemOpensItsSectionAndLogsItsEvent)
{
    auto grid = openGrid();
    // Events are counted before the tap, so only the one logged by choosing the section is
    // checked.
    const size_t logged = platform::AnalyticsClient::shared().events().size();
    // Taps the cell by its visible name; the pushed list receives that section's type, name, icon
    // and description.
    driver.tap("轻松一刻");
    finishRequests();
    auto list = std::dynamic_pointer_cast<ForumListViewController>(topScreen());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->forumType, 5);
    EXPECT_EQ(list->title(), "轻松一刻");
    ASSERT_TRUE(list->iconImg);
    EXPECT_EQ(list->iconImg->name(), "pomar_community_icon5");
    EXPECT_EQ(list->describStr, "喂，我跟你说个事儿，够你笑一年的那种。");
    const auto events = platform::AnalyticsClient::shared().events();
    ASSERT_EQ(events.size(), logged + 1);
    // The event name joins "community_" with the type, and its value is the section name.
    EXPECT_EQ(events.back(), std::make_pair(std::string("community_5"), std::string("轻松一刻")));
}

TEST_F(OlderGridTest, TheNoticeButtonFollowsTheUnreadCountOnEveryAppearance)
{
    auto grid = openGrid();
    // With the stubbed unread count of 0, the button starts on the plain notice pictures.
    EXPECT_EQ(noticePicture(*grid), "pomar_community_notice|pomar_community_notice_pressed");
    struct Case {
        const char* reply;
        const char* picture;
        const char* hint;
    };
    // Order matters here. Counts above zero, as a number or a numeric string, switch to the
    // new-notice pictures, while 0, -1 and null switch back. The refused case follows a positive
    // count, so "as it was" means the new-notice pictures.
    const Case cases[] = {
        {R"({"success":1,"data":3})", "community_newNotice|community_newNotice_pressed", nullptr},
        {R"({"success":1,"data":0})", "pomar_community_notice|pomar_community_notice_pressed", nullptr},
        {R"({"success":1,"data":"2"})", "community_newNotice|community_newNotice_pressed", nullptr},
        {R"({"success":1,"data":-1})", "pomar_community_notice|pomar_community_notice_pressed", nullptr},
        {R"({"success":1,"data":5})", "community_newNotice|community_newNotice_pressed", nullptr},
        // Refused: a hint, the button as it was.
        {R"({"success":0,"message":"未登录"})", "community_newNotice|community_newNotice_pressed", "未登录"},
        {R"({"success":1,"data":null})", "pomar_community_notice|pomar_community_notice_pressed", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        clearHints();
        const size_t asked = requestsTo("forumMsgPush/count").size();
        replyJson("forumMsgPush/count", c.reply);
        reappear();
        // Each reappearance sends exactly one unread-count request.
        EXPECT_EQ(requestsTo("forumMsgPush/count").size(), asked + 1);
        EXPECT_EQ(noticePicture(*grid), c.picture);
        EXPECT_EQ(hints(), c.hint ? std::vector<std::string>{c.hint} : std::vector<std::string>{});
    }
    // A network failure keeps the pictures too.
    server().reply("POST", "/a2a/forumMsgPush/count", CannedReply::dropped());
    // The previous case left the plain pictures, and a dropped request must leave them as they
    // are.
    reappear();
    EXPECT_EQ(noticePicture(*grid), "pomar_community_notice|pomar_community_notice_pressed");

    // The button opens the notices.
    auto item = grid->navigationItem().rightBarButtonItem();
    // Tapping the button's custom view pushes the notices screen.
    driver.tap(*item->customView());
    driver.settle();
    auto notices = std::dynamic_pointer_cast<ForumNoticeViewController>(topScreen());
    ASSERT_TRUE(notices);
    EXPECT_EQ(notices->title(), "论坛通知");
}

TEST_F(OlderGridTest, TheCarouselShowsTheRecommendedTopicsAndRunsOnlyWhileTheGridShows)
{
    auto grid = openGrid();
    ASSERT_TRUE(grid->headView);
    // Three topics give five carousel models, and the page turns every repeatTime, 4 seconds.
    EXPECT_EQ(grid->headView->modelArr().size(), 5u);
    EXPECT_EQ(grid->headView->repeatTime, 4);
    EXPECT_EQ(grid->headView->frame(), ui::Rect(0, 0, 375, 200));
    // The first topic's title is shown with five leading spaces.
    EXPECT_TRUE(driver.hasText("     话题501"));
    EXPECT_EQ(grid->headView->pageLabel()->text(), "1/3");
    ASSERT_TRUE(grid->headView->timer());
    driver.advance(4);
    EXPECT_EQ(grid->headView->pageLabel()->text(), "2/3");

    // Covering the grid stops the timer: eight seconds pass and the page stays 2/3.
    topScreen()->navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver.settle();
    EXPECT_FALSE(grid->headView->timer());
    driver.advance(8);
    EXPECT_EQ(grid->headView->pageLabel()->text(), "2/3");
    driver.pressBack();
    driver.settle();
    // The timer is back once the grid reappears, and four more seconds reach 3/3.
    finishRequests();
    ASSERT_TRUE(grid->headView->timer());
    driver.advance(4);
    EXPECT_EQ(grid->headView->pageLabel()->text(), "3/3");

    // A carousel topic opens.
    auto picture = grid->headView->viewWithTagShared(ForumReusableView::kFirstPageTag + 3);
    ASSERT_TRUE(picture);
    // The picture tagged kFirstPageTag + 3 belongs to the third topic, 503.
    driver.tap(*picture);
    driver.settle();
    auto detail = std::dynamic_pointer_cast<ForumDetailViewController>(topScreen());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->model->ID, 503);
}

TEST_F(OlderGridTest, BadRepliesShowAHintAndKeepWhatIsShown)
{
    // Only type1Counts is given, so the first cell reads 42; these texts are what every bad reply
    // must keep.
    replyJson("forum/counts", countsReply({{"type1Counts", "42"}}));
    auto grid = openGrid();
    const auto shown = cellTexts(*grid);
    ASSERT_EQ(shown[0], "我的社区|帖子:42");
    ASSERT_EQ(grid->headDataSourceArr.size(), 3u);

    struct Case {
        const char* name;
        CannedReply reply;
    };
    // Each reply is used for both the counts and the recommend services. Every one must produce a
    // single hint and change nothing shown.
    const Case cases[] = {
        {"data null", CannedReply::json(R"({"code":1,"success":1,"data":null})")},
        {"data a list", CannedReply::json(R"({"code":1,"success":1,"data":[1,2]})")},
        {"not JSON", CannedReply::malformedJson()},
        {"server error", CannedReply::failure(500)},
        {"dropped", CannedReply::dropped()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearHints();
        // Stubbed by exact method and path, replacing the replyJson answer for counts.
        server().reply("POST", "/a2a/forum/counts", c.reply);
        grid->loadCountsData();
        finishRequests();
        EXPECT_EQ(cellTexts(*grid), shown);
        EXPECT_EQ(hints().size(), 1u);

        clearHints();
        server().reply("POST", "/a2a/forum/recommend", c.reply);
        // loadData asks for recommended topics again; the three topics and five carousel models
        // stay.
        grid->loadData();
        finishRequests();
        EXPECT_EQ(grid->headDataSourceArr.size(), 3u);
        EXPECT_EQ(grid->headView->modelArr().size(), 5u);
        EXPECT_EQ(hints().size(), 1u);
    }
}

}  // namespace
