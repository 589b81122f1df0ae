/*
 * Tests the home screen's loads on the HomeScreenTest fixture: which requests its first appearance
 * sends and their fields, how the topics request follows the stored and notified emotional stage,
 * how each load handles bad or empty replies, and how the table's rows, heights and cells follow.
 * topicIds and newsIds flatten the screen's shared lists into ids, so they can be compared as
 * vectors. Most tests show the home screen and set canned replies with replyJson or replyWith.
 * They then pull to refresh, or call one load directly, and call finishRequests before checking.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "home/rows/RecommendArticleTableViewCell.h"
#include "home/rows/SubjectTableViewCell.h"
#include "home/rows/WalkLifeTableViewCell.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "tests/home/HomeScreenTest.h"

namespace home_testing {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Dereferences the list, so the list must not be null; the ids keep the list's order.
std::vector<int64_t> topicIds(const HomeViewController::ForumList& list)
{
    std::vector<int64_t> ids;
    for (const auto& topic : *list) {
        ids.push_back(topic->ID);
    }
    return ids;
}

std::vector<std::string> newsIds(const HomeViewController::NewsList& list)
{
    std::vector<std::string> ids;
    for (const auto& item : *list) {
        ids.push_back(item->ID);
    }
    return ids;
}

TEST_F(HomeScreenTest, FirstAppearanceSendsTheFourLoadsInOrderInTheirForms)
{
    storeUser(2);
    rememberThisBuild();
    showHome();
    // The four leave together with the header's broadcasts (they may reach the service in any order).
    auto paths = requestedPaths();
    // Six requests: the five home loads plus the header's broadcast list.
    ASSERT_EQ(paths.size(), 6u);
    EXPECT_EQ(std::multiset<std::string>(paths.begin(), paths.end()),
              (std::multiset<std::string>{"forum/recommend/withIndexImg", "festival/next", "news/sd/list",
                                          "news/dissertation", "newsmoreimg/newsmoreimg", "broadcast/files"}));
    // The more picture is asked for once the slow-life reply arrived.
    EXPECT_LT(std::find(paths.begin(), paths.end(), "news/sd/list"),
              std::find(paths.begin(), paths.end(), "newsmoreimg/newsmoreimg"));

    // Fields in the order they are signed: lists keep theirs, dictionaries go by key.
    EXPECT_EQ(fieldsOf(requestsTo("forum/recommend/withIndexImg").at(0)),
              (Fields{{"emotionStage", "2"}, {"page", "1"}, {"pageSize", "12"}}));
    // The festival and more-picture loads send no fields at all.
    EXPECT_EQ(fieldsOf(requestsTo("festival/next").at(0)), Fields{});
    EXPECT_EQ(fieldsOf(requestsTo("news/sd/list").at(0)), (Fields{{"page", "1"}, {"pageSize", "3"}}));
    // The subject load sends an empty queryData ahead of its paging fields.
    EXPECT_EQ(fieldsOf(requestsTo("news/dissertation").at(0)),
              (Fields{{"queryData", ""}, {"page", "1"}, {"pageSize", "1"}}));
    EXPECT_EQ(fieldsOf(requestsTo("newsmoreimg/newsmoreimg").at(0)), Fields{});
    // Only paths starting with /a2a/ are service calls, and each of them must be a POST that
    // carries the token header.
    for (const auto& request : server().requests()) {
        if (request.path.rfind("/a2a/", 0) != 0) {
            continue;  // the pictures
        }
        EXPECT_EQ(request.method, "POST") << request.path;
        EXPECT_EQ(request.header("token"), "TOKEN") << request.path;
    }

    EXPECT_EQ(topicIds(home->forumArr()), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(newsIds(home->walkLifeArr()), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(newsIds(home->subjetcArr()), (std::vector<std::string>{"50"}));
    EXPECT_EQ(home->moreWalkLifeStr, "http://api.lunavy.app/more.png");
    EXPECT_EQ(home->holidayDic, (platform::Json{{"name", "中秋节(09.15)"}, {"img", "http://api.lunavy.app/f.png"},
                                               {"festivalTime", "12"}}));
    EXPECT_TRUE(hints().empty());
}

TEST_F(HomeScreenTest, TheTopicsAskForTheStoredStageThenTheNotifiedOne)
{
    rememberThisBuild();
    struct Case {
        platform::Json stored;
        const char* sent;
    };
    // A stored null, 0 or 1 sends "1"; a stored 2, "2" or 3 sends "2".
    const Case cases[] = {{nullptr, "1"}, {0, "1"}, {1, "1"}, {2, "2"}, {"2", "2"}, {3, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        storeUser(c.stored);
        server().clearRequests();
        showHome();
        ASSERT_EQ(requestsTo("forum/recommend/withIndexImg").size(), 1u);
        EXPECT_EQ(requestsTo("forum/recommend/withIndexImg")[0].parameter("emotionStage"), c.sent);
    }

    // A stage change reloads the topics only, with the stage as it comes (0 too).
    const std::pair<std::any, const char*> notified[] = {{0, "0"}, {int64_t(2), "2"}, {std::string("1"), "1"}};
    // Each notified stage is sent as it came, whether an int, an int64 or a string, and 0 is not
    // replaced by the stored stage.
    for (const auto& [object, sent] : notified) {
        server().clearRequests();
        platform::NotificationCenter::defaultCenter().post("ChangeLoginUserEmotionStage", object);
        finishRequests();
        // Only the topics are requested again; the other loads stay untouched.
        EXPECT_EQ(requestedPaths(), std::vector<std::string>{"forum/recommend/withIndexImg"});
        EXPECT_EQ(requestsTo("forum/recommend/withIndexImg").at(0).parameter("emotionStage"), sent);
    }
}

// What a bad reply to one load does: the hint it shows (empty: none) and
// whether the lists keep what they held.
struct BadReplyCase {
    const char* name;
    const char* path;
    testing_support::CannedReply reply;
    const char* hint;     // nullptr: a hint with the error's description
    bool listsKept = true;
};

TEST_F(HomeScreenTest, EveryLoadKeepsItsRowOnABadReply)
{
    using testing_support::CannedReply;
    const BadReplyCase cases[] = {
        {"topics code 0", "forum/recommend/withIndexImg", CannedReply::json(topicsReply(9, 2, 0)), ""},
        {"topics failure", "forum/recommend/withIndexImg", CannedReply::failure(500), nullptr},
        {"topics malformed", "forum/recommend/withIndexImg", CannedReply::malformedJson(), nullptr},
        {"topics a list", "forum/recommend/withIndexImg", CannedReply::json("[1, 2]"), ""},
        {"festival success 0", "festival/next", CannedReply::json(R"({"success": 0, "data": {"name": "x"}})"), ""},
        {"festival without data", "festival/next", CannedReply::json(R"({"success": 1, "data": null})"), ""},
        {"festival failure", "festival/next", CannedReply::dropped(), nullptr},
        {"festival a text", "festival/next", CannedReply::json(R"("text")"), nullptr},
        {"slow-life code 0", "news/sd/list", CannedReply::json(newsReply(7, 3, 0)), "网络错误"},
        {"slow-life failure", "news/sd/list", CannedReply::failure(502), nullptr},
        {"slow-life a list", "news/sd/list", CannedReply::json("[]"), "网络错误"},
        {"slow-life null", "news/sd/list", CannedReply::json("null"), nullptr},
        {"subject success 0", "news/dissertation", CannedReply::json(newsReply(70, 1, 0)), "网络错误"},
        {"subject malformed", "news/dissertation", CannedReply::malformedJson(), nullptr},
        {"more picture code 0", "newsmoreimg/newsmoreimg",
         CannedReply::json(R"({"code": 0, "message": "图片不见了", "data": {"img": "http://x/y.png"}})"), "图片不见了"},
        {"more picture failure", "newsmoreimg/newsmoreimg", CannedReply::failure(500), nullptr},
    };
    rememberThisBuild();
    storeUser(1);
    showHome();
    // Taken after the first good load; every case must leave the festival equal to it.
    const auto festival = home->holidayDic;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replyWith(c.path, c.reply);
        clearHints();
        pullToRefresh();
        const auto shown = hints();
        // nullptr means one non-empty hint other than 网络错误; an empty string means no hint at all;
        // anything else must be the only hint shown.
        if (c.hint == nullptr) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0], "网络错误");
            EXPECT_FALSE(shown[0].empty());
        } else if (*c.hint == '\0') {
            EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
        } else {
            EXPECT_EQ(shown, std::vector<std::string>{c.hint});
        }
        // Whichever load failed, every list still holds what the good replies put there.
        EXPECT_EQ(topicIds(home->forumArr()), (std::vector<int64_t>{1, 2, 3}));
        EXPECT_EQ(newsIds(home->walkLifeArr()), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_EQ(newsIds(home->subjetcArr()), (std::vector<std::string>{"50"}));
        EXPECT_EQ(home->holidayDic, festival);
        EXPECT_EQ(home->moreWalkLifeStr, "http://api.lunavy.app/more.png");
        // The pull-down ends with the topics' reply, whatever it was.
        EXPECT_FALSE(home->refreshHeader->isRefreshing());
        // Back to good replies for the next case.
        replyJson("forum/recommend/withIndexImg", topicsReply(1, 3));
        replyJson("festival/next", festivalReply("中秋节(09.15)", 12));
        replyJson("news/sd/list", newsReply(1, 3));
        replyJson("news/dissertation", newsReply(50, 1));
        replyJson("newsmoreimg/newsmoreimg",
                  R"({"success": 1, "code": 1, "data": {"id": 1, "img": "http://api.lunavy.app/more.png"}})");
    }
}

TEST_F(HomeScreenTest, ASuccessfulReplyWithoutDataEmptiesItsListOnly)
{
    rememberThisBuild();
    showHome();
    // Data that is null, missing or a string each empties that list without a hint.
    replyJson("forum/recommend/withIndexImg", R"({"code": 1, "success": 1, "data": null})");
    replyJson("news/sd/list", R"({"code": 1, "success": 1})");
    replyJson("news/dissertation", R"({"code": 1, "success": 1, "data": "none"})");
    replyJson("newsmoreimg/newsmoreimg", R"({"code": 1, "success": 1, "data": {"id": 4}})");
    pullToRefresh();
    EXPECT_TRUE(home->forumArr()->empty());
    EXPECT_TRUE(home->walkLifeArr()->empty());
    EXPECT_TRUE(home->subjetcArr()->empty());
    // A more picture without an address leaves the address empty.
    EXPECT_EQ(home->moreWalkLifeStr, "");
    EXPECT_TRUE(hints().empty());
    // The rows keep their heights and show empty lists.
    auto topics = std::dynamic_pointer_cast<RecommendArticleTableViewCell>(rowCell(0));
    ASSERT_TRUE(topics);
    EXPECT_EQ(topics->collectionView->numberOfItemsInSection(0), 0);
    // Row 0 keeps its height of 269 even with no topics.
    EXPECT_EQ(home->tableview->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 269);
    auto walk = std::dynamic_pointer_cast<WalkLifeTableViewCell>(rowCell(2));
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->moreWalkLifeCellStr, "");
}

TEST_F(HomeScreenTest, TwoPullsLeaveEachListHoldingItsLastReplyInTheSameObject)
{
    rememberThisBuild();
    showHome();
    // Keeps the list objects, so the test can check that both pulls refill them in place.
    const auto forumList = home->forumArr();
    const auto walkList = home->walkLifeArr();
    const auto subjectList = home->subjetcArr();

    replyJson("forum/recommend/withIndexImg", topicsReply(10, 5));
    replyJson("news/sd/list", newsReply(10, 3));
    replyJson("news/dissertation", newsReply(60, 1));
    pullToRefresh();
    replyJson("forum/recommend/withIndexImg", topicsReply(20, 2));
    replyJson("news/sd/list", newsReply(20, 2));
    replyJson("news/dissertation", newsReply(70, 1));
    pullToRefresh();

    EXPECT_EQ(topicIds(home->forumArr()), (std::vector<int64_t>{20, 21}));
    EXPECT_EQ(newsIds(home->walkLifeArr()), (std::vector<std::string>{"20", "21"}));
    EXPECT_EQ(newsIds(home->subjetcArr()), (std::vector<std::string>{"70"}));
    EXPECT_EQ(home->forumArr(), forumList);
    EXPECT_EQ(home->walkLifeArr(), walkList);
    EXPECT_EQ(home->subjetcArr(), subjectList);

    // The rows hold the screen's own lists, not copies.
    auto topics = std::dynamic_pointer_cast<RecommendArticleTableViewCell>(rowCell(0));
    ASSERT_TRUE(topics);
    EXPECT_EQ(topics->forumDataCellArr, forumList);
    EXPECT_EQ(topics->collectionView->numberOfItemsInSection(0), 2);
    auto walk = std::dynamic_pointer_cast<WalkLifeTableViewCell>(rowCell(2));
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->walkLifeArrCell, walkList);
    auto subject = std::dynamic_pointer_cast<SubjectTableViewCell>(rowCell(3));
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->subjectOneArrCell, subjectList);
}

TEST_F(HomeScreenTest, AReplyReloadsOnlyItsOwnRow)
{
    rememberThisBuild();
    showHome();
    auto topics = std::dynamic_pointer_cast<RecommendArticleTableViewCell>(rowCell(0));
    ASSERT_TRUE(topics);
    ASSERT_EQ(topics->dataArray.size(), 3u);
    // The list grows without its row being told; a festival reply must not redraw row 0.
    home->forumArr()->push_back(home->forumArr()->front());
    replyJson("festival/next", festivalReply("七夕节(08.09)", 4));
    home->loadHoliday();
    finishRequests();
    EXPECT_EQ(topics->dataArray.size(), 3u);
    EXPECT_EQ(home->holidayDic["name"], "七夕节(08.09)");
    EXPECT_EQ(home->tableview->lastRowAnimation(), ui::TableViewRowAnimation::None);
    // The topics reply redraws row 0.
    home->loadForum();
    finishRequests();
    // The topics reply replaced the list with its own three topics and handed them to row 0.
    EXPECT_EQ(std::dynamic_pointer_cast<RecommendArticleTableViewCell>(rowCell(0))->dataArray.size(), 3u);
    EXPECT_EQ(home->forumArr()->size(), 3u);
}

TEST_F(HomeScreenTest, RowHeightsFollowTheScreenWidth)
{
    rememberThisBuild();
    struct Case {
        double width;
        double height;
        double rows[5];
    };
    // Row 2 is the width plus 53 (373 at 320, 428 at 375), and row 4 is 0.72 times the width plus
    // 101 (331.4 and 371). The other rows are fixed.
    const Case cases[] = {{320, 568, {269, 173, 373, 183, 331.4}}, {375, 667, {269, 173, 428, 183, 371}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ui::Screen::setBounds(ui::Rect(0, 0, c.width, c.height));
        showHome();
        ASSERT_EQ(home->tableview->numberOfRowsInSection(0), 5);
        for (int row = 0; row < 5; ++row) {
            EXPECT_NEAR(home->tableview->rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).height(), c.rows[row], 1e-9)
                << row;
        }
        EXPECT_EQ(home->tableview->tableHeaderView()->frame(), ui::Rect(0, 0, c.width, 340));
        // The table starts 20 points above the screen and is 20 points taller than it.
        EXPECT_EQ(home->tableview->frame(), ui::Rect(0, -20, c.width, c.height + 20));
        EXPECT_EQ(home->tableview->contentInset().bottom, 49) << "the last row scrolls up above the tab bar";
    }
    // Restores the default bounds so later tests start from 375 by 667.
    ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
}

TEST_F(HomeScreenTest, TheRowsComeInTheirOrderAndRowFourIsTheImpressionsOwn)
{
    rememberThisBuild();
    showHome();
    // Until the impressions fill their route, row 4 is a plain TableViewCell.
    const char* classes[] = {"RecommendArticleTableViewCell", "HolidayTableViewCell", "WalkLifeTableViewCell",
                             "SubjectTableViewCell", "TableViewCell"};
    for (int row = 0; row < 5; ++row) {
        auto cell = rowCell(row);
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->className(), classes[row]);
        EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    }
    EXPECT_EQ(rowCell(4)->reuseIdentifier(), "ImpressionCell");

    // Once the impressions fill their route, row 4 is their cell.
    struct ImpressionRow : ui::TableViewCell, routes::ImpressionTableViewCell {
        std::string className() const override { return "ImpressionTableViewCell"; }
    };
    // Once the route is filled, row 4 comes from it and keeps the reuse identifier ImpressionCell.
    routes::fill<routes::ImpressionTableViewCell>(
        [] { return routes::made<routes::ImpressionTableViewCell>(std::make_shared<ImpressionRow>()); });
    showHome();
    EXPECT_EQ(rowCell(4)->className(), "ImpressionTableViewCell");
    EXPECT_EQ(rowCell(4)->reuseIdentifier(), "ImpressionCell");
}

}  // namespace
}  // namespace home_testing

namespace home_testing {
namespace {

TEST_F(HomeScreenTest, TheLoadsNothingStartsSendTheirRequests)
{
    rememberThisBuild();
    showHome();
    // The broadcast list: a refusal shows its message in an alert; a success nothing.
    replyJson("broadcast/files", R"({"code": 0, "message": "暂无电台"})");
    server().clearRequests();
    // The screen's own broadcast load asks for a page size of 5, unlike the header's 20.
    home->loadMusic();
    finishRequests();
    ASSERT_EQ(requestsTo("broadcast/files").size(), 1u);
    EXPECT_EQ(fieldsOf(requestsTo("broadcast/files")[0]), (std::vector<std::pair<std::string, std::string>>{
                                                              {"page", "1"}, {"pageSize", "5"}}));
    // A refusal shows its message in an alert titled 提示.
    ASSERT_TRUE(driver.isAlertShown()) << driver.dump();
    EXPECT_TRUE(driver.hasText("暂无电台"));
    EXPECT_TRUE(driver.hasText("提示"));
    driver.tapAlertButton("确定");
    driver.settle();
    // A successful reply with an empty list shows no alert.
    replyJson("broadcast/files", R"({"code": 1, "data": []})");
    home->loadMusic();
    finishRequests();
    EXPECT_FALSE(driver.isAlertShown());

    // The games list: nothing shows on success, a hint on failure.
    replyJson("h5game/list", R"({"success": 1, "data": []})");
    home->loadH5Game();
    finishRequests();
    EXPECT_TRUE(hints().empty());
    // A server error on the games list shows exactly one hint.
    replyWith("h5game/list", testing_support::CannedReply::failure(500));
    home->loadH5Game();
    finishRequests();
    EXPECT_EQ(hints().size(), 1u);
}

}  // namespace
}  // namespace home_testing
