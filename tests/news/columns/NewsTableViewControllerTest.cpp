/*
 * Tests NewsTableViewController, the headlines list. It asks news/r/list for the banner and then
 * news/n/list for a page of twenty rows. Through NewsCache it rewrites two tables of the
 * JsonTableStore file sns.db: newsheader_Tabel for the banner and newslist_Tabel for the rows.
 * When a load fails it falls back to the cached records, read as NewsOffLineModel rows. The
 * fixture pushes the list and then settles in a fixed order before a separate reader opens the
 * file, so each check sees the finished rewrite. Cases cover paging, pull-down, offline fallback,
 * refusals that must leave the file alone, rewrite ordering, a damaged file and opening items.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "foundation/stores/JsonTableStore.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "news/QantoNewsDetailViewController.h"
#include "news/columns/NewsCache.h"
#include "news/columns/NewsListCell.h"
#include "news/columns/NewsTableViewController.h"
#include "platform/core/Json.h"
#include "platform/core/SafeFiles.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/TableView.h"
#include "tests/news/columns/ColumnsTestSupport.h"

using columns_testing::ColumnsTest;
using columns_testing::itemJson;
using columns_testing::pageReply;
using platform::Json;
using testing_support::CannedReply;
using Params = std::vector<std::pair<std::string, std::string>>;

namespace {

// The hint shown when the banner request fails at the network level. A page failure alone adds no
// hint, and a refused banner shows the server's message instead.
const char* const kOffline = "网络故障,请下拉重试!";

// Items are numbered 901 onward inside a success envelope. Only the first is built with the flag
// on, and in the cached banner it is the one record that carries an author.
std::string bannerReply(int count)
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i) {
        data.push_back(itemJson(901 + i, i == 0));
    }
    return Json{{"code", 1}, {"success", 1}, {"message", ""}, {"data", data}}.dump();
}

std::string titleOf(const NewsRow& row)
{
    return newsItemFields(row).title;
}

bool isOffline(const NewsRow& row)
{
    // True when the row holds a record read back from the cache rather than one from the service.
    return std::holds_alternative<NewsOffLineModelPtr>(row);
}

// A table of the cache file as another reader of the file sees it.
struct TableRows {
    std::vector<std::string> ids;
    std::vector<Json> records;
    std::vector<std::string> written;
    bool operator==(const TableRows&) const = default;
};

class NewsTableViewControllerTest : public ColumnsTest {
protected:
    std::string cachePath() const { return platform::Sandbox::documents() + "/sns.db"; }

    // Pushes a new headlines list and lets its loads and rewrites finish.
    std::shared_ptr<NewsTableViewController> openList()
    {
        // The list is pushed under its title and then fully settled, so every test starts with
        // both loads answered and both tables rewritten.
        list = std::make_shared<NewsTableViewController>();
        push(list, NewsTableViewController::kTitle);
        settleAll();
        return list;
    }
    void settleAll()
    {
        // Replies finish first, then the background cache rewrites they start are awaited, and
        // only then does the UI settle. A reader run earlier could see the old file.
        finishRequests();
        NewsCache::waitForRewrites();
        driver.settle();
    }
    void pullDown()
    {
        // The first settle lets the refresh action run and send its requests, and settleAll then
        // answers them.
        list->refreshHeader->startRefreshing();
        driver.settle();
        settleAll();
    }
    void loadMore()
    {
        list->loadMoreFooter->startRefreshing();
        driver.settle();
        settleAll();
    }
    void online(int bannerItems = 3)
    {
        // The banner gets bannerItems items and the page gets items 1 to 20.
        replyJson("news/r/list", bannerReply(bannerItems));
        replyJson("news/n/list", pageReply(1, 20));
    }
    void offline()
    {
        // Both services answer 503, which the list treats as a network failure.
        server().reply("POST", "/a2a/news/r/list", CannedReply::failure(503));
        server().reply("POST", "/a2a/news/n/list", CannedReply::failure(503));
    }
    TableRows readTable(const std::string& table)
    {
        TableRows rows;
        // A second store on the same path reads the file as an outside reader would. Ids are
        // sorted by number, so "10" comes after "9".
        auto reader = JsonTableStore::openDatabase(cachePath());
        if (!reader) {
            ADD_FAILURE() << "the cache file does not open";
            return rows;
        }
        auto items = reader->getAllItemsFromTable(table);
        std::sort(items.begin(), items.end(),
                  [](const auto& a, const auto& b) { return std::stoll(a.id) < std::stoll(b.id); });
        for (const auto& item : items) {
            rows.ids.push_back(item.id);
            rows.records.push_back(*item.object);
            rows.written.push_back(item.createdTime);
        }
        return rows;
    }
    // Inclusive range: ids(0, 19) gives twenty strings, "0" to "19".
    static std::vector<std::string> ids(int from, int to)
    {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i) {
            out.push_back(std::to_string(i));
        }
        return out;
    }
    std::vector<std::string> rowTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& row : list->NewsArr) {
            titles.push_back(titleOf(row));
        }
        return titles;
    }

    std::shared_ptr<NewsTableViewController> list;
};

TEST_F(NewsTableViewControllerTest, TheBannerComesFirstThenThePageAndBothAreCached)
{
    online();
    openList();
    EXPECT_EQ(list->title(), "鲜煮头条");
    // The banner request carries no parameters, while the page request asks for page 1 with twenty
    // rows.
    ASSERT_EQ(requestsTo("news/r/list").size(), 1u);
    EXPECT_EQ(sentTo("news/r/list", 0), Params{});
    ASSERT_EQ(requestsTo("news/n/list").size(), 1u);
    EXPECT_EQ(sentTo("news/n/list", 0), (Params{{"page", "1"}, {"pageSize", "20"}}));
    EXPECT_EQ(list->headView->itemCount(), 3);
    EXPECT_EQ(list->headView->frame(), ui::Rect(0, 0, 375, 300));
    EXPECT_EQ(list->tableView()->tableHeaderView(), list->headView);
    EXPECT_EQ(list->NewsArr.size(), 20u);
    EXPECT_EQ(list->pager.nextPage(), 2);
    EXPECT_TRUE(HUD(*list)->isHidden());
    EXPECT_TRUE(hints().empty());
    EXPECT_EQ(list->tableView()->rectForRowAtIndexPath(ui::IndexPath{0, 0}).height(), 100);
    auto cell = std::dynamic_pointer_cast<NewsListCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel->text(), "标题1");

    // Banner rows are numbered from 1 and list rows from 0 in the table, whatever the items' own
    // ids. Each record takes the cache form with "id" rather than "ID", and texts without a value
    // are left out.
    const TableRows banner = readTable("newsheader_Tabel");
    EXPECT_EQ(banner.ids, ids(1, 3));
    ASSERT_EQ(banner.records.size(), 3u);
    EXPECT_EQ(banner.records[0]["id"], "901");
    EXPECT_EQ(banner.records[0]["title"], "标题901");
    EXPECT_EQ(banner.records[0]["type"], 21);
    EXPECT_EQ(banner.records[0]["click"], 9010);
    EXPECT_EQ(banner.records[0]["star"], "5");
    EXPECT_EQ(banner.records[0]["poMarUser"], (Json{{"gender", 2}, {"userName", "作者"}, {"ranking", 4}, {"pomar", "100003"}}));
    EXPECT_FALSE(banner.records[0].contains("indexImg")) << "texts without a value are left out";
    EXPECT_FALSE(banner.records[1].contains("poMarUser")) << "an absent author is left out";
    EXPECT_FALSE(banner.records[1].contains("ID"));

    const TableRows rows = readTable("newslist_Tabel");
    EXPECT_EQ(rows.ids, ids(0, 19));
    EXPECT_EQ(rows.records[0]["id"], "1");
    EXPECT_EQ(rows.records[19]["title"], "标题20");
    EXPECT_EQ(rows.records[19]["url"], item_testing::pageURL("20"));
}

TEST_F(NewsTableViewControllerTest, PagesExtendTheRowsAndTheCacheHoldsThemAll)
{
    online();
    openList();
    // After pages 2 and 3 the list holds 60 rows, and the list table is rewritten whole as ids 0
    // to 59.
    replyJson("news/n/list", pageReply(21, 20));
    loadMore();
    replyJson("news/n/list", pageReply(41, 20));
    loadMore();
    EXPECT_EQ(sentTo("news/n/list", 2), (Params{{"page", "3"}, {"pageSize", "20"}}));
    EXPECT_EQ(list->NewsArr.size(), 60u);
    EXPECT_EQ(list->pager.nextPage(), 4);
    const TableRows rows = readTable("newslist_Tabel");
    EXPECT_EQ(rows.ids, ids(0, 59));
    EXPECT_EQ(rows.records[59]["title"], "标题60");

    // An empty page changes nothing and is asked for again.
    const TableRows before = readTable("newslist_Tabel");
    // The clock moves on first, so any rewrite would show in the write times. A page with empty
    // data and a reply with no data both leave rows, pager and file unchanged, and the next
    // request still asks page 4.
    advance(5);
    replyJson("news/n/list", R"({"code":1,"success":1,"data":[]})");
    loadMore();
    replyJson("news/n/list", R"({"code":1,"success":1})");
    loadMore();
    EXPECT_EQ(sentTo("news/n/list", 4), (Params{{"page", "4"}, {"pageSize", "20"}}));
    EXPECT_EQ(list->NewsArr.size(), 60u);
    EXPECT_EQ(list->pager.nextPage(), 4);
    EXPECT_EQ(readTable("newslist_Tabel"), before);
}

TEST_F(NewsTableViewControllerTest, ThePullDownStartsAgainFromTheFirstPage)
{
    online();
    openList();
    replyJson("news/n/list", pageReply(21, 20));
    loadMore();
    // The pull-down asks the banner again and then page 1. The five-row reply replaces all forty
    // rows, and the table shrinks to ids 0 to 4.
    replyJson("news/n/list", pageReply(101, 5));
    pullDown();
    EXPECT_EQ(requestsTo("news/r/list").size(), 2u);
    EXPECT_EQ(sentTo("news/n/list", 2), (Params{{"page", "1"}, {"pageSize", "20"}}));
    EXPECT_EQ(rowTitles().front(), "标题101");
    EXPECT_EQ(list->NewsArr.size(), 5u);
    EXPECT_EQ(readTable("newslist_Tabel").ids, ids(0, 4));
    EXPECT_FALSE(list->refreshHeader->isRefreshing());
}

TEST_F(NewsTableViewControllerTest, AFirstStartWithoutNetworkShowsEmptyLists)
{
    // On a first start with no network the page is still asked after the banner fails. Only one
    // hint shows, both lists stay empty and the progress indicator is hidden.
    offline();
    openList();
    EXPECT_EQ(hints(), std::vector<std::string>{kOffline});
    EXPECT_EQ(requestsTo("news/n/list").size(), 1u) << "the page is asked all the same";
    EXPECT_EQ(list->headView->itemCount(), 0);
    EXPECT_TRUE(list->NewsBannerArr.empty());
    EXPECT_TRUE(list->NewsArr.empty());
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(HUD(*list)->isHidden());
}

TEST_F(NewsTableViewControllerTest, WithoutNetworkTheCachedBannerAndRowsShow)
{
    online();
    openList();
    // After one good load, an offline pull-down swaps both lists for cached records. Banner page 1
    // is the first item because page 0 is the copy of the last. The offline fields come back as
    // strings, and both refresh controls stop.
    offline();
    clearHints();
    pullDown();
    EXPECT_EQ(hints(), std::vector<std::string>{kOffline});
    ASSERT_EQ(list->NewsBannerArr.size(), 3u);
    EXPECT_TRUE(isOffline(list->NewsBannerArr[0]));
    EXPECT_EQ(list->headView->itemCount(), 3);
    EXPECT_EQ(titleOf(list->headView->modelArr[1]), "标题901");
    ASSERT_EQ(list->NewsArr.size(), 20u);
    EXPECT_TRUE(isOffline(list->NewsArr[0]));
    EXPECT_EQ(rowTitles().front(), "标题1");
    auto first = std::get<NewsOffLineModelPtr>(list->NewsArr[0]);
    EXPECT_EQ(first->Id, "") << "the cache holds \"id\", not \"Id\"";
    EXPECT_EQ(first->type, "21");
    EXPECT_EQ(first->click, "10");
    EXPECT_EQ(first->star, "1");
    EXPECT_FALSE(list->refreshHeader->isRefreshing());
    EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
}

TEST_F(NewsTableViewControllerTest, APageFailureFallsBackWithoutAHintOfItsOwn)
{
    online();
    openList();
    replyJson("news/n/list", pageReply(21, 20));
    loadMore();
    // Loading more asks only for the page, so a dropped page shows no hint. The rows then come
    // from the cache, which holds both pages, all offline.
    server().reply("POST", "/a2a/news/n/list", CannedReply::dropped());
    clearHints();
    loadMore();
    EXPECT_TRUE(hints().empty());
    EXPECT_EQ(list->NewsArr.size(), 40u) << "the rows loaded so far, from the cache";
    EXPECT_TRUE(isOffline(list->NewsArr[39]));
    EXPECT_EQ(rowTitles().back(), "标题40");
}

TEST_F(NewsTableViewControllerTest, AFailedPageLeavesTheRowsWhenTheCacheHoldsOtherRowsOfTheirNumber)
{
    online();
    openList();
    replyJson("news/n/list", pageReply(21, 20));
    loadMore();
    ASSERT_EQ(list->NewsArr.size(), 40u);
    // The cache holds forty other items (a rewrite of another run's rows).
    std::vector<NewsRow> others;
    for (int i = 0; i < 40; ++i) {
        auto item = std::make_shared<newsDataModel>();
        item->ID = std::to_string(500 + i);
        item->title = "别的" + std::to_string(i);
        others.emplace_back(item);
    }
    NewsCache::rewrite(NewsCache::kListTable, others, NewsCache::kListFirstId);
    NewsCache::waitForRewrites();

    server().reply("POST", "/a2a/news/n/list", CannedReply::dropped());
    loadMore();
    ASSERT_EQ(list->NewsArr.size(), 40u);
    EXPECT_FALSE(isOffline(list->NewsArr[0])) << "the rows shown stay";
    EXPECT_EQ(rowTitles().front(), "标题1");
    EXPECT_EQ(rowTitles().back(), "标题40");
    EXPECT_EQ(list->pager.nextPage(), 3);
}

TEST_F(NewsTableViewControllerTest, AfterAFailedPullDownLoadingMoreGoesOnAfterThePagesShown)
{
    online();
    openList();
    replyJson("news/n/list", pageReply(21, 20));
    loadMore();
    // The failed pull-down asks page 1, then shows the two cached pages. It keeps the pager at 3,
    // so the next load asks page 3 and appends rows 41 to 60 with no duplicates. The table then
    // holds 60.
    offline();
    pullDown();
    EXPECT_EQ(sentTo("news/n/list", 2), (Params{{"page", "1"}, {"pageSize", "20"}}));
    ASSERT_EQ(list->NewsArr.size(), 40u) << "the two pages shown, from the cache";
    EXPECT_EQ(list->pager.nextPage(), 3);

    online();
    replyJson("news/n/list", pageReply(41, 20));
    loadMore();
    EXPECT_EQ(sentTo("news/n/list", 3), (Params{{"page", "3"}, {"pageSize", "20"}}));
    ASSERT_EQ(list->NewsArr.size(), 60u);
    const auto shown = rowTitles();
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 60u) << "no row shows twice";
    EXPECT_EQ(shown.back(), "标题60");
    EXPECT_EQ(readTable("newslist_Tabel").ids, ids(0, 59));
}

TEST_F(NewsTableViewControllerTest, AfterFallingBackToTheLastRunsRowsTheNextPageReplacesThem)
{
    online();
    openList();
    replyJson("news/n/list", pageReply(21, 20));
    loadMore();
    // Popping the list, releasing it and resetting NewsCache mimics a new run that only has the
    // file left by this one.
    root->navigationController()->popToRootViewController(false);
    driver.settle();
    list.reset();
    NewsCache::reset();

    offline();
    openList();
    ASSERT_EQ(list->NewsArr.size(), 40u);

    online();
    // online() set the page reply to items 1 to 20. After falling back to the last run's forty
    // rows, loading more asks page 1 again and replaces them with twenty online rows, and the
    // table is rewritten in the service's form.
    loadMore();
    EXPECT_EQ(sentTo("news/n/list", 3), (Params{{"page", "1"}, {"pageSize", "20"}})) << "paging starts afresh";
    EXPECT_EQ(list->NewsArr.size(), 20u);
    EXPECT_FALSE(isOffline(list->NewsArr[0]));
    const auto shown = rowTitles();
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 20u);
    const TableRows rows = readTable("newslist_Tabel");
    EXPECT_EQ(rows.ids, ids(0, 19));
    EXPECT_EQ(rows.records[0]["id"], "1") << "the service's form again";

    replyJson("news/n/list", pageReply(21, 20));
    loadMore();
    EXPECT_EQ(sentTo("news/n/list", 4), (Params{{"page", "2"}, {"pageSize", "20"}}));
    EXPECT_EQ(list->NewsArr.size(), 40u);
    EXPECT_EQ(readTable("newslist_Tabel").ids, ids(0, 39));
}

TEST_F(NewsTableViewControllerTest, RefusedOrFailedLoadsLeaveTheCacheFile)
{
    online();
    openList();
    const TableRows banner = readTable("newsheader_Tabel");
    const TableRows rows = readTable("newslist_Tabel");
    // The clock moves on so any rewrite during the cases would change the write times.
    advance(5);

    struct Case {
        const char* name;
        CannedReply banner;
        CannedReply page;
        std::vector<std::string> hints;
        size_t pageRequests;
    };
    // pageRequests 0 means a refused banner, or a banner reply that is not a dictionary, stops
    // before the page is asked. A banner that fails at the network level still lets the page be
    // asked.
    const Case cases[] = {
        {"banner refused", CannedReply::json(R"({"success":0,"message":"维护中"})"), CannedReply::json(pageReply(1, 2)),
         {"维护中"}, 0},
        {"banner not a dictionary", CannedReply::json("[]"), CannedReply::json(pageReply(1, 2)), {}, 0},
        {"page refused", CannedReply::json(bannerReply(3)), CannedReply::json(R"({"success":2,"message":"请稍候"})"),
         {"请稍候"}, 1},
        {"page null", CannedReply::json(bannerReply(3)), CannedReply::json("null"), {}, 1},
        {"page failed", CannedReply::json(bannerReply(3)), CannedReply::failure(500), {}, 1},
        {"both failed", CannedReply::failure(500), CannedReply::malformedJson(), {kOffline}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        server().reply("POST", "/a2a/news/r/list", c.banner);
        server().reply("POST", "/a2a/news/n/list", c.page);
        clearHints();
        pullDown();
        EXPECT_EQ(hints(), c.hints);
        EXPECT_EQ(requestsTo("news/n/list").size(), c.pageRequests);
        EXPECT_EQ(readTable("newslist_Tabel"), rows);
        // A prefix test: only the banner cases also check the banner table.
        if (std::string(c.name).rfind("banner", 0) == 0) {
            EXPECT_EQ(readTable("newsheader_Tabel"), banner);
        }
        EXPECT_FALSE(list->refreshHeader->isRefreshing());
    }
}

TEST_F(NewsTableViewControllerTest, RewritesOfATableRunInOrderOnTheRowsAsTheyStoodAtTheStart)
{
    online();
    openList();
    auto first = std::make_shared<newsDataModel>();
    first->title = "第一次";
    auto second = std::make_shared<newsDataModel>();
    second->title = "第二次";
    // standIn sets the rows the next insert writes. Each insert copies the rows when called, and
    // rewrites of a table run in call order. The list table therefore ends with only "第二次" under
    // id 0, and the later title change never reaches the file.
    list->pager.standIn({first, first, first});
    list->insertJsonIntoNewsListTable();
    first->title = "改过的";
    list->pager.standIn({second});
    list->insertJsonIntoNewsListTable();
    list->pager.standIn({first, second});
    // This insert writes the header table and does not change the list table checked below.
    list->insertJsonIntoNewsHeaderTable();
    NewsCache::waitForRewrites();
    const TableRows rows = readTable("newslist_Tabel");
    EXPECT_EQ(rows.ids, ids(0, 0));
    EXPECT_EQ(rows.records[0]["title"], "第二次");

    // The title is changed after the call but before the rewrite finishes, and the file keeps the
    // value copied at the call.
    list->pager.standIn({first, first});
    list->insertJsonIntoNewsListTable();
    first->title = "再改";
    NewsCache::waitForRewrites();
    EXPECT_EQ(readTable("newslist_Tabel").records[1]["title"], "改过的") << "the copy taken at the start";
}

TEST_F(NewsTableViewControllerTest, ANewStartReadsTheCacheOfTheLastRun)
{
    online(2);
    openList();
    root->navigationController()->popToRootViewController(false);
    driver.settle();
    list.reset();
    NewsCache::reset();

    offline();
    openList();
    EXPECT_EQ(list->headView->itemCount(), 2);
    EXPECT_EQ(list->NewsArr.size(), 20u);
    EXPECT_EQ(rowTitles()[3], "标题4");
}

TEST_F(NewsTableViewControllerTest, ADamagedCacheFileIsReplacedAndOnlineLoadsStillShow)
{
    // The file is filled with 4096 copies of one byte rather than a store. The offline start shows
    // empty lists, and the online pull-down replaces the file and writes twenty rows.
    platform::files::makePrivateFolder(platform::Sandbox::documents());
    {
        std::ofstream garbage(cachePath(), std::ios::binary);
        garbage << std::string(4096, '\x5a');
    }
    offline();
    openList();
    EXPECT_TRUE(list->NewsArr.empty());
    EXPECT_EQ(list->headView->itemCount(), 0);

    online();
    pullDown();
    EXPECT_EQ(list->NewsArr.size(), 20u);
    EXPECT_EQ(readTable("newslist_Tabel").ids, ids(0, 19));
}

TEST_F(NewsTableViewControllerTest, CachedRecordsThatAreNotObjectsAreSkipped)
{
    NewsCache::open();
    auto store = NewsCache::store();
    ASSERT_NE(store, nullptr);
    // Records are written straight into the store. The array and the string records are skipped.
    // The object's number type is read as the string "22", and the number title 7 as "7" despite
    // the null img.
    store->putObject(Json::array({1, 2}), "1", "newsheader_Tabel");
    store->putObject(Json{{"title", "好的"}, {"type", 22}}, "2", "newsheader_Tabel");
    store->putObject(Json("文字"), "0", "newslist_Tabel");
    store->putObject(Json{{"title", 7}, {"img", nullptr}}, "1", "newslist_Tabel");
    offline();
    openList();
    ASSERT_EQ(list->NewsBannerArr.size(), 1u);
    EXPECT_EQ(titleOf(list->NewsBannerArr[0]), "好的");
    EXPECT_EQ(std::get<NewsOffLineModelPtr>(list->NewsBannerArr[0])->type, "22");
    ASSERT_EQ(list->NewsArr.size(), 1u);
    EXPECT_EQ(titleOf(list->NewsArr[0]), "7");
}

TEST_F(NewsTableViewControllerTest, RowsAndBannerPagesOpenTheirItems)
{
    online();
    openList();
    // Selecting row 2 pushes the detail page with that row's own online record and type 1. The
    // banner's timer stops while the page covers the list and runs again after the pop.
    driver.selectRow(2, 0, list->tableView().get());
    driver.settle();
    auto* page = dynamic_cast<QantoNewsDetailViewController*>(driver.topScreen());
    ASSERT_NE(page, nullptr) << driver.dump();
    EXPECT_EQ(page->model, std::get<newsDataModelPtr>(list->NewsArr[2]));
    EXPECT_EQ(page->type, 1);
    EXPECT_EQ(page->title(), "新闻详情");
    EXPECT_FALSE(list->headView->isAutoScrolling()) << "stopped while the list is covered";
    finishRequests();
    root->navigationController()->popViewController(false);
    driver.settle();
    EXPECT_TRUE(list->headView->isAutoScrolling()) << "running again when the list shows";

    offline();
    pullDown();
    // After an offline pull-down, picture 201 (page 1, item 901) opens a record built from the
    // cached one: url and title copied, ID empty. The detail page then loads the item's page once.
    driver.tap(*list->headView->scrollView->viewWithTag(201));
    driver.settle();
    page = dynamic_cast<QantoNewsDetailViewController*>(driver.topScreen());
    ASSERT_NE(page, nullptr) << driver.dump();
    EXPECT_EQ(page->model->url, item_testing::pageURL("901"));
    EXPECT_EQ(page->model->title, "标题901");
    EXPECT_EQ(page->model->ID, "") << "an offline record has no id";
    EXPECT_EQ(page->title(), "新闻详情");
    finishRequests();
    EXPECT_EQ(server().requestsTo("/files/news/item-901.html").size(), 1u);
}

}  // namespace
