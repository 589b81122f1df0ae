/*
 * Tests for the impressions list screen: opening it through its route, the gender sent based on
 * the stored user record, paging through the load-more footer and the pull-down header, handling
 * of failed or empty pages, row heights, turning a record into the detail page's model, the table
 * inset following the scroll offset, and freeing the screen on pop. The shared support helpers
 * register canned pages of numbered records (replyPages), open the screen and drive its refresh
 * controls (openList, loadMore, pullDown), and read back the sent parameters (sentTo). Most checks
 * rest on two pieces of screen state, FirstSectionArray (the rows) and pager.pagesShown (the pages
 * counted so far).
 */
#include <gtest/gtest.h>

#include <set>

#include "impressions/ImpressionsRoutes.h"
#include "impressions/list/QvNewImpressVC.h"
#include "impressions/list/QvQantoCell.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "tests/impressions/list/ImpressionListSupport.h"

using impression_testing::ImpressionListTest;
using impression_testing::impressionJson;
using impression_testing::kMergeList;
using impression_testing::Params;
using impression_testing::RecordingDetail;
using platform::Json;
using testing_support::CannedReply;

namespace {

using QvNewImpressVCTest = ImpressionListTest;

TEST_F(QvNewImpressVCTest, OpensThroughItsRouteAndLoadsPageOneAndTheHeaderCardAtOnce)
{
    // Routes must be registered before routes::open can find the screen.
    registerImpressionsRoutes();
    // One full page of 20 records.
    replyPages({20});
    // The header card request is answered with two articles, but the card keeps only the first.
    replyJson("news/sd/list", R"({"code":1,"success":1,"data":[{"id":301,"title":"清晨的第一杯茶"},{"id":302}]})");
    auto opening = routes::open<routes::QvNewImpressVC>();
    ASSERT_TRUE(opening);
    opening.push(root->navigationController(), false);
    // One finishRequests delivers both replies, so the list and the header card are both asked for
    // as soon as the screen opens.
    finishRequests();

    auto* list = dynamic_cast<QvNewImpressVC*>(driver.topScreen());
    ASSERT_NE(list, nullptr) << driver.dump();
    EXPECT_EQ(list->title(), "社区达人");
    EXPECT_TRUE(driver.hasText("社区达人"));
    EXPECT_FALSE(list->automaticallyAdjustsScrollViewInsets());
    EXPECT_FALSE(root->navigationController()->navigationBar()->isTranslucent());
    EXPECT_EQ(list->view()->backgroundColor(), platform::Color::rgb(242, 242, 242));
    EXPECT_EQ(list->tableView()->backgroundColor(), platform::Color::rgb(242, 242, 242));
    EXPECT_EQ(list->tableView()->frame(), list->view()->bounds());
    EXPECT_EQ(list->menuTitleArr, (std::vector<std::string>{"男", "女", "全部"}));

    ASSERT_EQ(requestsTo(kMergeList).size(), 1u);
    // The header card asks for page 1 with a page size of 1.
    EXPECT_EQ(sentTo("news/sd/list", 0), (Params{{"page", "1"}, {"pageSize", "1"}}));
    EXPECT_EQ(list->FirstSectionArray.size(), 20u);
    EXPECT_EQ(list->pager.pagesShown(), 1);
    EXPECT_FALSE(list->refreshHeader->isRefreshing());
    // The first record's user name is visible, so the rows were drawn and not only stored.
    EXPECT_TRUE(driver.hasText("会员1")) << driver.dump();

    // The header card takes the first article and is never shown.
    ASSERT_EQ(slowLifeCards.size(), 1u);
    ASSERT_EQ(slowLifeCards[0]->models.size(), 1u);
    EXPECT_EQ(slowLifeCards[0]->models[0]->title, "清晨的第一杯茶");
    // The card is full width and 100 high but has no superview.
    EXPECT_EQ(slowLifeCards[0]->frame(), ui::Rect(0, 0, 375, 100));
    EXPECT_EQ(slowLifeCards[0]->superview(), nullptr);
}

TEST_F(QvNewImpressVCTest, TheListAsksForTheOppositeSexOfTheStoredRecord)
{
    // Gender 1, as a number or a string, asks for "2". Gender 2 asks for "1". Anything else
    // (missing, null, non-numeric text or 0) falls back to "1".
    const std::pair<Json, const char*> cases[] = {
        {Json{{"gender", 1}}, "2"},      {Json{{"gender", "1"}}, "2"},  {Json{{"gender", 2}}, "1"},
        {Json{{"gender", "2"}}, "1"},    {Json::object(), "1"},         {Json{{"gender", nullptr}}, "1"},
        {Json{{"gender", "男"}}, "1"},   {Json{{"gender", 0}}, "1"},
    };
    replyPages({3});
    // Each case stores the record, opens a new list and pops back afterwards, so the gender is
    // read again on every opening.
    for (const auto& [extra, expected] : cases) {
        SCOPED_TRACE(extra.dump());
        server().clearRequests();
        storeUser(extra);
        openList();
        EXPECT_EQ(sentTo(kMergeList, 0), (Params{{"gender", expected}, {"page", "1"}, {"pageSize", "20"}}));
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
    // No stored record at all.
    platform::UserDefaults::standard().setObject("userInfo", nullptr);
    server().clearRequests();
    openList();
    EXPECT_EQ(sentTo(kMergeList, 0), (Params{{"gender", "1"}, {"page", "1"}, {"pageSize", "20"}}));
}

TEST_F(QvNewImpressVCTest, PagesAppendUntilAShortPageAndAPullDownStartsAgainAtPageOneThatLoadsMore)
{
    // The short third page (7 of 20) is what marks the end of the list.
    replyPages({20, 20, 7});
    auto list = openList();
    EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData()) << "a full page leaves more to load";

    loadMore(*list);
    EXPECT_EQ(sentTo(kMergeList, 1), (Params{{"gender", "1"}, {"page", "2"}, {"pageSize", "20"}}));
    EXPECT_EQ(list->FirstSectionArray.size(), 40u);
    EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData());

    loadMore(*list);
    EXPECT_EQ(sentTo(kMergeList, 2), (Params{{"gender", "1"}, {"page", "3"}, {"pageSize", "20"}}));
    // 20 + 20 + 7 gives 47 rows over 3 pages.
    EXPECT_EQ(list->FirstSectionArray.size(), 47u);
    EXPECT_EQ(list->pager.pagesShown(), 3);
    EXPECT_TRUE(list->loadMoreFooter->isShowingNoMoreData());
    const auto shown = titles(*list);
    // 47 distinct titles show that no record was added twice.
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 47u);
    EXPECT_EQ(shown.back(), "印象47");
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 47);

    // The end state holds: pulling up asks for nothing more.
    loadMore(*list);
    EXPECT_EQ(requestsTo(kMergeList).size(), 3u);

    // A pull-down asks for page 1 again and also fetches the header card a second time.
    pullDown(*list);
    EXPECT_EQ(sentTo(kMergeList, 3), (Params{{"gender", "1"}, {"page", "1"}, {"pageSize", "20"}}));
    EXPECT_EQ(requestsTo("news/sd/list").size(), 2u) << "every pull-down fills the header card";
    EXPECT_EQ(list->pager.pagesShown(), 1);
    EXPECT_EQ(list->FirstSectionArray.size(), 20u) << "page 1 replaces the rows";
    EXPECT_EQ(titles(*list).front(), "印象1");
    EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData()) << "a full first page leaves the end";

    // Load-more goes on from page 2 of the reloaded list.
    loadMore(*list);
    // The page counter was reset by the pull-down, so load-more continues from page 2.
    EXPECT_EQ(sentTo(kMergeList, 4), (Params{{"gender", "1"}, {"page", "2"}, {"pageSize", "20"}}));
    EXPECT_EQ(list->FirstSectionArray.size(), 40u);
}

// A pull-down starts the list anew: a later page asked for before it, and
// answered after it, belongs to the list it replaced and is dropped.
TEST_F(QvNewImpressVCTest, APageAskedForBeforeAPullDownIsDropped)
{
    replyPages({20});
    auto list = openList();
    // Page 2 is held back, and every other page returns records numbered from 101. The pull-down's
    // page 1 therefore arrives while the earlier page 2 is still pending.
    server().handle("POST", "/a2a/impressApi/news/mergeList", [](const testing_support::RecordedRequest& request) {
        if (request.parameter("page") == "2") {
            return CannedReply::json(impression_testing::pageReply(21, 20)).heldBack();
        }
        return CannedReply::json(impression_testing::pageReply(101, 20));
    });
    list->loadMoreFooter->startRefreshing();
    driver.settle();
    // Two requests means the page 1 sent on opening and the held page 2.
    ASSERT_TRUE(waitFor([&] { return requestsTo(kMergeList).size() == 2u; }));
    list->refreshHeader->startRefreshing();
    driver.settle();
    // The rows starting at record 101 show that the pull-down's page has replaced the list.
    ASSERT_TRUE(waitFor([&] { return !list->FirstSectionArray.empty() && titles(*list).front() == "印象101"; }));
    // The held page 2 arrives only after the reload, so it belongs to the old list.
    server().releaseHeld();
    finishRequests();
    EXPECT_EQ(list->FirstSectionArray.size(), 20u) << "page 2 of the earlier list is not added";
    EXPECT_EQ(list->pager.pagesShown(), 1);
    // The footer stops refreshing even though its page was dropped.
    EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
    EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData());

    loadMore(*list);
    // Request 3 comes after page 1, the held page 2 and the pull-down's page 1. It asks for page 2
    // again because the dropped page was never counted.
    EXPECT_EQ(sentTo(kMergeList, 3), (Params{{"gender", "1"}, {"page", "2"}, {"pageSize", "20"}}));
    EXPECT_EQ(list->FirstSectionArray.size(), 40u);
}

TEST_F(QvNewImpressVCTest, AFirstPageOfNoRecordsEmptiesTheListOnlyWhenItSucceeds)
{
    replyPages({20});
    auto list = openList();

    struct Case {
        const char* name;
        CannedReply reply;
        std::vector<std::string> hints;
        size_t rows;
    };
    // Every failure keeps the 20 rows from the opening. Only the successful empty page clears the
    // list.
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"code":0,"success":0,"message":"稍后再试","data":[]})"), {"稍后再试"}, 20},
        {"refused without a message", CannedReply::json(R"({"success":0})"), {}, 20},
        {"no answer", CannedReply::dropped(), {}, 20},
        {"server error", CannedReply::failure(500), {}, 20},
        {"not JSON", CannedReply::malformedJson(), {}, 20},
        {"not a dictionary", CannedReply::json("[1,2]"), {}, 20},
        {"null data", CannedReply::json(R"({"success":1,"data":null})"), {}, 20},
        {"no data", CannedReply::json(R"({"success":1})"), {}, 20},
        {"data not a list", CannedReply::json(R"({"success":1,"data":{"title":"x"}})"), {}, 20},
        {"empty page", CannedReply::json(R"({"success":1,"data":[]})"), {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearHints();
        server().reply("POST", "/a2a/impressApi/news/mergeList", c.reply);
        pullDown(*list);
        const auto shown = hints();
        // These three fail in transport or parsing, so the hint is whatever error description that
        // layer gives; only its presence is checked.
        if (std::string(c.name) == "no answer" || std::string(c.name) == "server error" ||
            std::string(c.name) == "not JSON") {
            ASSERT_EQ(shown.size(), 1u) << "the error's description";
            EXPECT_FALSE(shown[0].empty());
        } else {
            EXPECT_EQ(shown, c.hints);
        }
        EXPECT_EQ(list->FirstSectionArray.size(), c.rows);
        // After a successful empty page, pagesShown drops to 0.
        EXPECT_EQ(list->pager.pagesShown(), c.rows == 0 ? 0 : 1) << "an empty page shows no page";
        EXPECT_FALSE(list->refreshHeader->isRefreshing());
    }
    // The last case was the empty page, which leaves the footer in its no-more-data state.
    EXPECT_TRUE(list->loadMoreFooter->isShowingNoMoreData());
}

// A failed load-more gives its page back: the next one asks for the same page.
TEST_F(QvNewImpressVCTest, AFailedLoadMoreAsksForTheSamePageAgain)
{
    struct Case {
        const char* name;
        CannedReply failure;
    };
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"success":0,"message":"服务繁忙"})")},
        {"no answer", CannedReply::dropped()},
        {"null data", CannedReply::json(R"({"success":1,"data":null})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        // Pages are registered again for each case because the failure reply replaced them.
        replyPages({20, 20, 20, 20});
        auto list = openList();
        loadMore(*list);
        // Two full pages loaded, so the failing request is for page 3.
        ASSERT_EQ(list->FirstSectionArray.size(), 40u);

        server().reply("POST", "/a2a/impressApi/news/mergeList", c.failure);
        loadMore(*list);
        EXPECT_EQ(sentTo(kMergeList, 2), (Params{{"gender", "1"}, {"page", "3"}, {"pageSize", "20"}}));
        // The failed page is not counted, so pagesShown stays at 2 and no rows are added.
        EXPECT_EQ(list->pager.pagesShown(), 2);
        EXPECT_EQ(list->FirstSectionArray.size(), 40u);
        EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
        EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData());

        // The failure reply replaced the page replies, so they are registered again before
        // retrying.
        replyPages({20, 20, 20, 20});
        loadMore(*list);
        EXPECT_EQ(sentTo(kMergeList, 3), (Params{{"gender", "1"}, {"page", "3"}, {"pageSize", "20"}}));
        EXPECT_EQ(list->FirstSectionArray.size(), 60u);
        // Index 40 is the first row of page 3, and the records are numbered straight across pages.
        EXPECT_EQ(titles(*list)[40], "印象41") << "page 3 follows page 2; none is skipped";
        root->navigationController()->popToRootViewController(false);
        driver.settle();
        clearHints();
    }
}

TEST_F(QvNewImpressVCTest, RecordsWithNullsAndNumbersShowWithoutLosingRows)
{
    // Of the four entries (a record with nulls and numbers, a null, a string, and a normal
    // record), only the two objects become rows.
    Json data = Json::array();
    data.push_back({{"impressEditId", 7}, {"title", nullptr}, {"userName", 123}, {"userAge", 30}, {"occupation", nullptr},
                    {"introduction", nullptr}, {"impressType", "10"}});
    data.push_back(nullptr);
    data.push_back("not a record");
    data.push_back(impressionJson(8));
    replyJson(kMergeList, Json{{"success", 1}, {"data", data}}.dump());
    auto list = openList();
    ASSERT_EQ(list->FirstSectionArray.size(), 2u);
    auto cell = std::dynamic_pointer_cast<QvQantoCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_NE(cell, nullptr);
    // The numeric user name is shown as text, the age gets its suffix, a null occupation hides its
    // label, and the string impressType "10" selects the interview text.
    EXPECT_EQ(cell->nameLabel->text(), "123");
    EXPECT_EQ(cell->ageLabel->text(), "30岁");
    EXPECT_TRUE(cell->occupationLabel->isHidden());
    EXPECT_EQ(cell->interviewLabel->text(), "线下采访");
    // A null introduction measures 0, so the row is exactly 380 high.
    EXPECT_EQ(list->tableView()->rectForRowAtIndexPath(ui::IndexPath{0, 0}).height(), 380);
}

TEST_F(QvNewImpressVCTest, RowsAreTheirIntroductionsHeightPlus380)
{
    const std::string longText =
        "她是一名摄影师，喜欢在清晨出门拍云，也喜欢在傍晚的河边等日落。采访中她说，想找一个愿意陪她慢慢走的人。"
        "周末她会去郊外的山上徒步，把沿路的野花拍下来，做成一本小小的相册送给朋友。";
    Json data = Json::array();
    data.push_back(impressionJson(1, longText));
    // Record 2 has no introduction, so its height is 0 and its row is exactly 380.
    data.push_back(impressionJson(2));
    data.push_back(impressionJson(3, "一句话"));
    replyJson(kMergeList, Json{{"success", 1}, {"data", data}}.dump());
    auto list = openList();
    ASSERT_EQ(list->FirstSectionArray.size(), 3u);
    auto& table = *list->tableView();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const double intro = list->FirstSectionArray[size_t(row)]->introHeight();
        // Each row's height is its model's measured introduction height plus 380.
        EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath(ui::IndexPath{0, row}).height(), intro + 380);
    }
    EXPECT_GT(list->FirstSectionArray[0]->introHeight(), list->FirstSectionArray[2]->introHeight());
    EXPECT_GT(list->FirstSectionArray[2]->introHeight(), 0);
    EXPECT_EQ(list->FirstSectionArray[1]->introHeight(), 0);
    EXPECT_EQ(table.rectForRowAtIndexPath(ui::IndexPath{0, 1}).height(), 380);

    // The card's introduction takes exactly that height at the measured width.
    auto cell = std::dynamic_pointer_cast<QvQantoCell>(table.cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_DOUBLE_EQ(cell->introLabel->frame().height(), list->FirstSectionArray[0]->introHeight());
    // The label is as wide as the width the height was measured at, which is why the two heights
    // match.
    EXPECT_DOUBLE_EQ(cell->introLabel->frame().width(), 375 - 26);
    EXPECT_EQ(cell->contentView()->backgroundColor(), platform::Color::rgb(242, 242, 242));
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
}

TEST_F(QvNewImpressVCTest, ACardOpensItsImpressionInTheDetailPageWithEveryConvertedField)
{
    replyPages({5});
    auto list = openList();
    // Row 2 of section 0 is the third record.
    driver.selectRow(2, 0, list->tableView().get());
    driver.settle();
    auto* detail = dynamic_cast<RecordingDetail*>(driver.topScreen());
    ASSERT_NE(detail, nullptr) << driver.dump();
    EXPECT_EQ(detail->type, 0);
    EXPECT_TRUE(detail->isImpression);
    ASSERT_NE(detail->model, nullptr);
    const newsDataModel& item = *detail->model;
    // These are the fields of record 3 after conversion. ID, star and replyTimes end up as
    // strings, while click and type stay integers.
    EXPECT_EQ(item.ID, "3");
    EXPECT_EQ(item.title, "印象3");
    EXPECT_EQ(item.star, "6");
    EXPECT_EQ(item.replyTimes, "9");
    EXPECT_EQ(item.click, 30);
    EXPECT_EQ(item.type, 10);
    EXPECT_EQ(item.url, list->FirstSectionArray[2]->url);
    // Fields the record does not carry are empty strings.
    EXPECT_EQ(item.img, "");
    EXPECT_EQ(item.introduction, "");
    EXPECT_EQ(item.indexImg, "");
    ASSERT_NE(item.poMarUser, nullptr);
    EXPECT_EQ(item.poMarUser->gender, 2);
    EXPECT_EQ(item.poMarUser->userName, "会员3");
    EXPECT_EQ(item.poMarUser->userImg, "http://img/avatar3.png");
    EXPECT_EQ(item.poMarUser->hxKey, "hx3");
    EXPECT_EQ(item.poMarUser->signature, "职业3");
    EXPECT_EQ(item.poMarUser->message, "备注3");
    EXPECT_EQ(item.poMarUser->ranking, 5);
    EXPECT_EQ(item.poMarUser->pomar, "100003");

    // A second opening gets its own item.
    driver.pressBack();
    driver.settle();
    driver.selectRow(2, 0, list->tableView().get());
    driver.settle();
    auto* again = dynamic_cast<RecordingDetail*>(driver.topScreen());
    ASSERT_NE(again, nullptr);
    // Each opening builds a new model object instead of reusing the previous one.
    EXPECT_NE(again->model, detail->model);
}

TEST_F(QvNewImpressVCTest, TheTopInsetFollowsTheOffsetUpTo170)
{
    replyPages({20});
    auto list = openList();
    auto& table = *list->tableView();
    // The inset top is the negated offset, capped at -170 once the offset goes past 170.
    const std::pair<double, double> cases[] = {{0, 0}, {100, -100}, {170, -170}, {300, -170}, {2000, -170}};
    for (const auto& [offset, top] : cases) {
        SCOPED_TRACE(offset);
        table.setContentOffset({0, offset});
        driver.settle();
        EXPECT_EQ(table.contentInset(), (ui::EdgeInsets{top, 0, 0, 0}));
    }
    table.setContentOffset({0, 50});
    table.setContentOffset({0, -30});
    // Going from 50 to -30 shows that a negative offset does not update the inset, which stays at
    // -50.
    EXPECT_EQ(table.contentInset().top, -50) << "pulling down leaves the inset as it was";
}

TEST_F(QvNewImpressVCTest, AFreedListLeavesNothingBehind)
{
    replyPages({20});
    std::weak_ptr<QvNewImpressVC> weak;
    {
        auto list = openList();
        weak = list;
        // These two calls install members that loading does not, so the release check covers them
        // as well.
        list->initRightFuncItem();
        list->applyView();
        root->navigationController()->popToRootViewController(false);
    }
    // Pending replies, such as the panel's status request, are let through before checking that
    // the screen was freed.
    finishRequests();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
