/*
 * Drives the all-topics and hand-picked topic pages against server replies each test queues. Each
 * test opens a page in a tab and inspects the requests sent, the rows shown, and the refresh
 * header and load-more footer. A pull is simulated by moving the table to an edge and dragging
 * past it, after which finishRequests answers whatever the pull sent. Requests are compared with
 * their time-dependent ts and sign removed, and the sign is checked on its own by recomputing it
 * through TvHttpTool. Later tests cover paging state, bad or malformed replies, lazy row
 * measuring, opening a topic's detail screen and the callback that removes a deleted topic.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "circles/detail/ForumDetailViewController.h"
#include "circles/list/AllForumViewController.h"
#include "circles/list/HandpickForumViewController.h"
#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "tests/circles/ForumScreenTest.h"

using namespace forum_testing;
using platform::Json;
using testing_support::CannedReply;

namespace {

class TopicPagesTest : public ForumScreenTest {
protected:
    template <class Page>
    std::shared_ptr<Page> openPage()
    {
        // Creating and showing the page sends its first request; finishRequests answers it before
        // the page is returned.
        auto page = std::make_shared<Page>();
        showInTab(page);
        finishRequests();
        return page;
    }
    // Pulls the list down past the header and lets go.
    void pullDown(ForumTopicListPage& page)
    {
        // Starting from the top edge makes the 120-point drag pull past the header and trigger a
        // refresh.
        page.tableView->setContentOffset({0, page.tableView->minContentOffset().y});
        page.tableView->drag({0, 120});
        driver.settle();
        finishRequests();
    }
    // Scrolls to the end and pulls up past the footer.
    void pullUp(ForumTopicListPage& page)
    {
        // Likewise from the bottom edge, so the drag reaches the footer and asks for the next
        // page.
        page.tableView->setContentOffset({0, page.tableView->maxContentOffset().y});
        page.tableView->drag({0, -120});
        driver.settle();
        finishRequests();
    }
    static std::vector<int64_t> ids(const ForumTopicListPage& page)
    {
        std::vector<int64_t> out;
        // Row ids in display order, the form most assertions compare.
        for (const auto& topic : page.dataArray) {
            out.push_back(topic->ID);
        }
        return out;
    }
    static std::vector<std::pair<std::string, std::string>> sent(const testing_support::RecordedRequest& request)
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [name, value] : request.formParameters) {
            // ts and sign change with the clock, so only the stable form fields are compared, in
            // the order sent.
            if (name != "ts" && name != "sign") {
                out.emplace_back(name, value);
            }
        }
        return out;
    }
    // The clock time a request's "ts" stands for (whole seconds, plus one).
    static double sentAt(const testing_support::RecordedRequest& request)
    {
        return double(std::stoll(request.parameter("ts")) - 1);
    }
    static std::vector<int64_t> range(int64_t first, int64_t last)
    {
        std::vector<int64_t> out;
        // Inclusive at both ends: range(1, 25) holds 25 ids.
        for (int64_t i = first; i <= last; ++i) {
            out.push_back(i);
        }
        return out;
    }
};

using Params = std::vector<std::pair<std::string, std::string>>;

TEST_F(TopicPagesTest, AllTopicsAsksForTheCurrentSectionsInOrderWithAValidSign)
{
    storeUser(2);
    auto page = openPage<AllForumViewController>();
    auto requests = requestsTo("forum/allTypeList");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // Five section types travel as one comma-joined value, followed by sort, page and page size.
    EXPECT_EQ(sent(requests[0]),
              (Params{{"forumType", "10,11,12,13,14"}, {"sort", "2"}, {"page", "1"}, {"pageSize", "20"}}));
    // The sign covers the values in list order.
    Json signedSet = TvHttpTool::makeSignDic(
        Json::array({{{"forumType", "10,11,12,13,14"}}, {{"sort", 2}}, {{"page", 1}}, {{"pageSize", 20}}}),
        sentAt(requests[0]));
    EXPECT_EQ(requests[0].parameter("sign"), signedSet["sign"].get<std::string>());
    EXPECT_EQ(requests[0].header("token"), "TOKEN");
    // Opening loads without leaving the pull-to-refresh header spinning.
    EXPECT_FALSE(page->refreshHeader->isRefreshing());
}

TEST_F(TopicPagesTest, HandpickedAsksForTheStoredStageWithItsFixedPage)
{
    struct Case {
        Json stored;
        const char* stage;
    };
    // Stored stages "2" and 3 ask for stage "2"; 1, 0, null and "1" all ask for "1".
    const Case cases[] = {{1, "1"}, {0, "1"}, {Json(), "1"}, {"2", "2"}, {3, "2"}, {"1", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        server().clearRequests();
        storeUser(c.stored);
        auto page = openPage<HandpickForumViewController>();
        auto requests = requestsTo("forum/recommend/withIndexImg");
        ASSERT_EQ(requests.size(), 1u);
        // Hand-picked requests carry the stage and a page size of 12, with page always 1.
        EXPECT_EQ(sent(requests[0]), (Params{{"emotionStage", c.stage}, {"page", "1"}, {"pageSize", "12"}}));
        Json signedSet = TvHttpTool::makeSignDic(
            Json::array({{{"emotionStage", c.stage}}, {{"page", "1"}}, {{"pageSize", "12"}}}), sentAt(requests[0]));
        EXPECT_EQ(requests[0].parameter("sign"), signedSet["sign"].get<std::string>());
        // This page shows an empty navigation title.
        EXPECT_EQ(page->navigationItem().title(), "");
    }
}

TEST_F(TopicPagesTest, TheStagesPushedTopicsTravelAsAnOrderedList)
{
    storeUser(2);
    auto page = openPage<HandpickForumViewController>();
    // The reply for the stage's push path is queued before loadData so the request it sends is
    // answered.
    server().reply("POST", "/a2a/forum/push/2", CannedReply::json(topicPage(70, 2)));
    page->loadData();
    finishRequests();
    auto requests = requestsTo("forum/push/2");
    ASSERT_EQ(requests.size(), 1u);
    // The push request carries the same fields as the all-topics request, not the stage.
    EXPECT_EQ(sent(requests[0]),
              (Params{{"forumType", "10,11,12,13,14"}, {"sort", "2"}, {"page", "1"}, {"pageSize", "20"}}));
    // topicPage(70, 2) yields ids 70 and 71.
    EXPECT_EQ(ids(*page), (std::vector<int64_t>{70, 71}));
}

TEST_F(TopicPagesTest, AStageChangeReloadsAtOnceAndReplacesTheRows)
{
    storeUser(1);
    replyJson("forum/recommend/withIndexImg", topicPage(1, 3));
    auto page = openPage<HandpickForumViewController>();
    EXPECT_EQ(ids(*page), (std::vector<int64_t>{1, 2, 3}));

    replyJson("forum/recommend/withIndexImg", topicPage(50, 2));
    // The stage arrives as a number in one pass and as a string in the other; both must reload.
    for (const std::any& object : {std::any(2), std::any(std::string("2"))}) {
        server().clearRequests();
        platform::NotificationCenter::defaultCenter().post("ChangeLoginUserEmotionStage", object);
        // The reload starts straight from the notification, without the refresh header.
        EXPECT_FALSE(page->refreshHeader->isRefreshing());
        finishRequests();
        auto requests = requestsTo("forum/recommend/withIndexImg");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].parameter("emotionStage"), "2");
        // Paging restarts at one page, and the earlier rows are replaced, not appended.
        EXPECT_EQ(page->pager.pagesShown(), 1);
        EXPECT_EQ(ids(*page), (std::vector<int64_t>{50, 51}));
        EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 2);
    }
}

TEST_F(TopicPagesTest, FullPagesKeepLoadMoreOpenAndAShortPageEndsTheList)
{
    storeUser(1);
    // Page 1 returns a full 20 topics and any later page only 5.
    server().handle("POST", "/a2a/forum/allTypeList", [](const testing_support::RecordedRequest& request) {
        const int page = std::stoi(request.parameter("page"));
        return CannedReply::json(page == 1 ? topicPage(1, 20) : topicPage(21, 5));
    });
    auto page = openPage<AllForumViewController>();
    ASSERT_EQ(page->dataArray.size(), 20u);
    // A page as long as the page size, 20, leaves load-more available.
    EXPECT_FALSE(page->loadMoreFooter->isShowingNoMoreData());

    pullUp(*page);
    auto requests = requestsTo("forum/allTypeList");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].parameter("page"), "2");
    EXPECT_EQ(page->pager.pagesShown(), 2);
    EXPECT_EQ(ids(*page), range(1, 25));
    // Five topics, fewer than 20, mark the end of the list.
    EXPECT_TRUE(page->loadMoreFooter->isShowingNoMoreData());
    // The end state: pulling up asks for nothing.
    pullUp(*page);
    EXPECT_EQ(requestsTo("forum/allTypeList").size(), 2u);

    // A pull-down starts over at page 1 and offers load-more again.
    pullDown(*page);
    requests = requestsTo("forum/allTypeList");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].parameter("page"), "1");
    EXPECT_EQ(page->pager.pagesShown(), 1);
    // The refresh keeps only page 1's 20 topics and clears the footer's end state.
    EXPECT_EQ(ids(*page), range(1, 20));
    EXPECT_FALSE(page->loadMoreFooter->isShowingNoMoreData());
    EXPECT_FALSE(page->refreshHeader->isRefreshing());
}

TEST_F(TopicPagesTest, RowsTakeTheirHeightsFromTheRecords)
{
    storeUser(1);
    replyJson("forum/allTypeList", platform::Json{{"success", 1}, {"data", {topicJson(1, 0), topicJson(2, 2)}}}.dump());
    auto page = openPage<AllForumViewController>();
    ASSERT_EQ(page->dataArray.size(), 2u);
    for (int row = 0; row < 2; ++row) {
        const auto& topic = *page->dataArray[size_t(row)];
        // Each row is its text height plus its picture block plus 111; a topic without pictures is
        // contentHeight() + 0 + 111.
        EXPECT_DOUBLE_EQ(page->tableView->rectForRowAtIndexPath({0, row}).height(),
                         topic.contentHeight() + topic.photoViewHeight + 111);
    }
    EXPECT_EQ(page->dataArray[0]->photoViewHeight, 0);
    // With two pictures the picture block is more than 100 points high.
    EXPECT_GT(page->dataArray[1]->photoViewHeight, 100);
}

TEST_F(TopicPagesTest, AThousandTopicsAreMeasuredAsTheyComeOnScreen)
{
    storeUser(1);
    platform::Json topics = platform::Json::array();
    for (int id = 1; id <= 1000; ++id) {
        topics.push_back(topicJson(id, id % 3));
    }
    replyJson("forum/allTypeList", platform::Json{{"success", 1}, {"data", topics}}.dump());
    auto page = openPage<AllForumViewController>();
    ASSERT_EQ(page->dataArray.size(), 1000u);
    // Counts the topics whose text height has been measured so far.
    auto measured = [&page] {
        return size_t(std::count_if(page->dataArray.begin(), page->dataArray.end(),
                                    [](const auto& topic) { return topic->contentHeightMeasured(); }));
    };
    auto& table = *page->tableView;
    // Only about one screen of the 1000 topics is measured after opening; the +1 allows one row
    // beyond the visible ones.
    EXPECT_LE(measured(), table.indexPathsForVisibleRows().size() + 1);
    // A screen further down measures that screen's topics; they show at their real heights.
    const size_t before = measured();
    // Moves one screen further down, then runs a layout pass to measure the rows that come into
    // view.
    table.setContentOffset({0, table.contentOffset().y + table.bounds().height()});
    table.layoutIfNeeded();
    EXPECT_LE(measured() - before, table.indexPathsForVisibleRows().size() + 1);
    for (const auto& path : table.indexPathsForVisibleRows()) {
        const auto& topic = *page->dataArray[size_t(path.row)];
        EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath(path).height(), topic.contentHeight() + topic.photoViewHeight + 111);
    }
}

TEST_F(TopicPagesTest, BadRepliesShowAHintKeepTheRowsAndStopTheControls)
{
    struct Case {
        const char* name;
        CannedReply reply;
        const char* hint;  // null: any non-empty hint
    };
    // Three cases expect a specific hint; for malformed JSON, a 500 status and a dropped
    // connection, any non-empty hint will do.
    const Case cases[] = {
        {"unsuccessful", CannedReply::json(R"({"success": 0, "message": "系统繁忙"})"), "系统繁忙"},
        {"data null", CannedReply::json(R"({"success": 1, "message": "", "data": null})"), "网络错误"},
        {"data not a list", CannedReply::json(R"({"success": 1, "data": {"id": 1}})"), "网络错误"},
        {"not a dictionary", CannedReply::json(R"([1, 2, 3])"), "网络错误"},
        {"not JSON", CannedReply::malformedJson(), nullptr},
        {"status 500", CannedReply::failure(500), nullptr},
        {"dropped", CannedReply::dropped(), nullptr},
    };
    storeUser(1);
    // A full first page is in place before the bad replies, so any change to the rows would show.
    replyJson("forum/allTypeList", topicPage(1, 20));
    auto page = openPage<AllForumViewController>();
    ASSERT_EQ(page->dataArray.size(), 20u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearHints();
        // The bad reply answers every request until it is replaced, so both the pull-down and the
        // load-more meet it.
        server().reply("POST", "/a2a/forum/allTypeList", c.reply);
        // Both a pull-down and a load-more end with the rows as they were.
        for (bool more : {false, true}) {
            SCOPED_TRACE(more ? "load-more" : "pull-down");
            if (more) {
                pullUp(*page);
            } else {
                pullDown(*page);
            }
            EXPECT_EQ(ids(*page), range(1, 20));
            EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 20);
            EXPECT_FALSE(page->refreshHeader->isRefreshing());
            EXPECT_FALSE(page->loadMoreFooter->isRefreshing());
            // A failed load-more does not advance the pager.
            EXPECT_EQ(page->pager.pagesShown(), 1);
            auto shown = hints();
            ASSERT_FALSE(shown.empty());
            if (c.hint) {
                EXPECT_EQ(shown.back(), c.hint);
            } else {
                EXPECT_FALSE(shown.back().empty());
            }
            clearHints();
        }
    }
    // Records with wrong types still make rows.
    replyJson("forum/allTypeList",
              R"({"success": 1, "data": [{"id": "7", "title": 5, "content": null, "imgs": "x", "forumType": "x"},
                                          "junk", {"id": 8, "imgs": [null, 3, {"width": "a"}]}]})");
    pullDown(*page);
    EXPECT_EQ(ids(*page), (std::vector<int64_t>{7, 8}));
    EXPECT_EQ(page->dataArray[0]->title, "5");
    // Of the three image entries only the object survives, and its non-numeric width falls back to
    // a ratio of 1.
    ASSERT_EQ(page->dataArray[1]->imgs.size(), 1u);
    EXPECT_DOUBLE_EQ(page->dataArray[1]->imgs[0]->ratio, 1);
}

TEST_F(TopicPagesTest, AFailedLoadMoreAsksForTheSamePageNextTime)
{
    storeUser(1);
    replyJson("forum/allTypeList", topicPage(1, 20));
    auto page = openPage<AllForumViewController>();
    // Load-more meets a 500 status first, then an unsuccessful reply, then a full page 2.
    server().reply("POST", "/a2a/forum/allTypeList", CannedReply::failure(500));
    pullUp(*page);
    replyJson("forum/allTypeList", R"({"success": 0, "message": "稍后再试"})");
    pullUp(*page);
    replyJson("forum/allTypeList", topicPage(21, 20));
    pullUp(*page);
    auto requests = requestsTo("forum/allTypeList");
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].parameter("page"), "2");
    EXPECT_EQ(requests[2].parameter("page"), "2");
    // Neither failure advanced the page number, so all three attempts asked for page 2.
    EXPECT_EQ(requests[3].parameter("page"), "2");
    EXPECT_EQ(page->pager.pagesShown(), 2);
    // The eventual page 2 adds ids 21 to 40 after the first 20.
    EXPECT_EQ(ids(*page), range(1, 40));
}

TEST_F(TopicPagesTest, ALoadMoreNeverRepeatsAListedTopic)
{
    storeUser(1);
    // The hand-picked request always names page 1; a full reply leaves load-more open.
    replyJson("forum/recommend/withIndexImg", topicPage(1, 20));
    auto page = openPage<HandpickForumViewController>();
    ASSERT_EQ(page->dataArray.size(), 20u);
    pullUp(*page);
    auto requests = requestsTo("forum/recommend/withIndexImg");
    ASSERT_EQ(requests.size(), 2u);
    // Hand-picked load-more repeats page 1, so the same 20 topics come back and none are added.
    EXPECT_EQ(requests[1].parameter("page"), "1");
    EXPECT_EQ(ids(*page), range(1, 20));
    EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 20);

    // On the all-topics page a page that overlaps the listed rows adds only the new topics.
    replyJson("forum/allTypeList", topicPage(1, 20));
    auto all = openPage<AllForumViewController>();
    replyJson("forum/allTypeList", topicPage(15, 20));
    pullUp(*all);
    // Page 2 holds ids 15 to 34; 15 to 20 are already listed, so only 21 to 34 join, giving 1 to
    // 34.
    EXPECT_EQ(ids(*all), range(1, 34));
}

TEST_F(TopicPagesTest, ARowOpensItsTopicWithARefreshCallbackAndTheCommentButtonWithout)
{
    storeUser(1);
    replyJson("forum/allTypeList", topicPage(1, 5));
    auto page = openPage<AllForumViewController>();
    driver.selectRow(2, 0, page->tableView.get());
    driver.settle();
    auto* detail = dynamic_cast<ForumDetailViewController*>(driver.topScreen());
    ASSERT_TRUE(detail) << driver.dump();
    EXPECT_EQ(detail->title(), "主题帖");
    // The detail screen gets the same record object as the row, its row index and section type 10.
    EXPECT_EQ(detail->model, page->dataArray[2]);
    EXPECT_EQ(detail->row, 2);
    EXPECT_EQ(detail->forumType, 10);
    EXPECT_TRUE(detail->refreshBlock);
    // The row's selection is cleared once the detail screen opens.
    EXPECT_FALSE(page->tableView->indexPathForSelectedRow());
    driver.pressBack();
    driver.settle();

    auto cell = std::dynamic_pointer_cast<QvForumListCell>(page->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    driver.tap(*cell->commentBtn);
    driver.settle();
    detail = dynamic_cast<ForumDetailViewController*>(driver.topScreen());
    ASSERT_TRUE(detail) << driver.dump();
    EXPECT_EQ(detail->title(), "主题帖");
    EXPECT_EQ(detail->model, page->dataArray[1]);
    // Opened from the comment button, the detail screen gets row 0 although the cell is in row 1,
    // and it gets no refresh callback.
    EXPECT_EQ(detail->row, 0);
    EXPECT_FALSE(detail->refreshBlock);
}

TEST_F(TopicPagesTest, TheDeletionCallbackRemovesThatTopicOnly)
{
    storeUser(1);
    replyJson("forum/allTypeList", topicPage(1, 5));
    auto page = openPage<AllForumViewController>();
    auto openRow = [&](int row) {
        driver.selectRow(row, 0, page->tableView.get());
        driver.settle();
        // The detail screen is kept alive past pressBack so its callback can be called later.
        auto detail = std::dynamic_pointer_cast<ForumDetailViewController>(driver.topScreen()->sharedController());
        driver.pressBack();
        driver.settle();
        return detail;
    };
    // The list as it was: exactly that row goes.
    auto third = openRow(2);
    // Row 2 holds topic 3 in the list as loaded.
    third->refreshBlock(2);
    EXPECT_EQ(ids(*page), (std::vector<int64_t>{1, 2, 4, 5}));
    EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 4);

    // The list reloaded meanwhile: the topic goes where it is now, or nothing goes.
    auto first = openRow(0);
    // In the list 1, 2, 4, 5, row 0 is topic 1 and row 3 is topic 5.
    auto last = openRow(3);
    replyJson("forum/allTypeList", platform::Json{{"success", 1}, {"data", {topicJson(9), topicJson(1)}}}.dump());
    pullDown(*page);
    // After the reload the list is 9, 1: topic 1 is removed from its new place, row 1, although
    // the callback names row 0.
    first->refreshBlock(0);
    EXPECT_EQ(ids(*page), (std::vector<int64_t>{9}));
    // Topic 5 is no longer listed, so this callback removes nothing.
    last->refreshBlock(3);
    EXPECT_EQ(ids(*page), (std::vector<int64_t>{9}));
    EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 1);
}

}  // namespace
