/*
 * Drives the past-broadcasts list screen through a test server and a UI driver. The tests cover
 * page requests of ten, retries of failed pages, bad records, replacing rows, cell binding and
 * reuse, one download and one playback at a time, and the ways the list is made by the screen
 * registry and the home header. The fixture pushes the list on a tab's navigation container and
 * answers its first page. At teardown it destroys every listed item's audio before dropping the
 * list. Helpers scroll a row into view to get its cell, tap its listen button, and read the fields
 * of each page request in order, so tests check both the table and the exact requests sent.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/routes/ScreenRegistry.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/NqNavigationController.h"
#include "home/HomeRoutes.h"
#include "home/QSHomeHeaderView.h"
#include "home/broadcasts/QSAudioListViewController.h"
#include "home/records/QSDownloadCache.h"
#include "home/records/RecordPlayView.h"
#include "platform/core/Json.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "tests/home/BroadcastTestSupport.h"

namespace home_testing {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A "broadcast/files" reply with broadcasts first .. first + count - 1.
std::string pageOf(int first, int count)
{
    // Broadcast n gets a title, the picture URL b<n>.png and the server URL of broadcast n;
    // pageOf(11, 10) holds broadcasts 11 to 20.
    platform::Json data = platform::Json::array();
    for (int n = first; n < first + count; ++n) {
        data.push_back({{"title", "电台" + std::to_string(n)},
                        {"img", "http://api.lunavy.app/pictures/home/b" + std::to_string(n) + ".png"},
                        {"url", broadcastURL(n)}});
    }
    // Wraps the array with code 1 and success true; the refusal cases below change this shape.
    return platform::Json{{"code", 1}, {"success", true}, {"message", ""}, {"data", data}}.dump();
}

class BroadcastListTest : public BroadcastTest {
protected:
    void SetUp() override
    {
        BroadcastTest::SetUp();
        setNetwork(2);
        // The download cache is emptied so a file from an earlier test cannot make an item
        // complete at once.
        std::filesystem::remove_all(QSDownloadCachePath());
    }
    void TearDown() override
    {
        // list is null when the test never opened it or has already reset it.
        if (list) {
            for (const auto& item : list->audioDataArray()) {
                item->destroyAudio();
            }
        }
        list.reset();
        BroadcastTest::TearDown();
    }
    // The list pushed on a tab's container, its first page in.
    void openList(const std::string& firstPage) { openListWith(testing_support::CannedReply::json(firstPage)); }
    void openListWith(testing_support::CannedReply firstPage)
    {
        // The reply is registered before the push, since pushing and settling lead to the first
        // page request that finishRequests then answers.
        replyWith("broadcast/files", std::move(firstPage));
        root = std::make_shared<ui::ViewController>();
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({NqNavigationController::create(root)});
        window->makeKeyAndVisible();
        window->setRootViewController(tabs);
        driver.settle(0);
        list = std::make_shared<QSAudioListViewController>();
        // Pushed without animation. settle(0) runs the appearance, finishRequests answers the
        // page, and a full settle lets the table reload.
        root->navigationController()->pushViewController(list, false);
        driver.settle(0);
        finishRequests();
        driver.settle();
    }
    void loadMore()
    {
        // Starts the footer's refresh as a pull would, then finishes and settles the same way as
        // opening.
        list->loadMoreFooter->startRefreshing();
        driver.settle(0);
        finishRequests();
        driver.settle();
    }
    Fields pageRequest(size_t index)
    {
        auto requests = requestsTo("broadcast/files");
        // A missing request is recorded as a failure and returns empty fields. The comparison that
        // follows then fails too, instead of indexing out of range.
        if (index >= requests.size()) {
            ADD_FAILURE() << "no page request " << index;
            return {};
        }
        return fieldsOf(requests[index]);
    }
    std::shared_ptr<QSAudioTabViewCell> row(int index)
    {
        const auto path = ui::IndexPath::forRow(index, 0);
        // Scrolls without animation so the row has a cell to return; a cell of another class casts
        // to null.
        list->tableView()->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Top, false);
        driver.settle(0);
        return std::dynamic_pointer_cast<QSAudioTabViewCell>(list->tableView()->cellForRowAtIndexPath(path));
    }
    void tapListen(int index)
    {
        auto cell = row(index);
        ASSERT_NE(cell, nullptr) << driver.dump();
        driver.tap(*cell->downLoadView()->downLoadOrPlayBtn);
        driver.settle(0);
    }
    QSAudioModelPtr item(size_t index) { return list->audioDataArray().at(index); }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<QSAudioListViewController> list;
};

TEST_F(BroadcastListTest, PagesOfTenAreAskedInOrderUntilAShortPage)
{
    openList(pageOf(1, 10));
    EXPECT_EQ(list->title(), "往期");
    EXPECT_EQ(pageRequest(0), (Fields{{"page", "1"}, {"pageSize", "10"}}));
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 10);
    EXPECT_EQ(list->tableView()->separatorStyle(), ui::TableViewCellSeparatorStyle::None);
    EXPECT_EQ(list->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(3, 0)).height(), 230);
    EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData());
    EXPECT_EQ(item(0)->audioUrlStr(), broadcastURL(1));
    EXPECT_EQ(item(0)->backImg, "http://api.lunavy.app/pictures/home/b1.png");
    // On a fresh list the first item is marked as the current one to play.
    EXPECT_TRUE(item(0)->isCurrentPlay);
    EXPECT_TRUE(HUD(*list)->isHidden());

    replyJson("broadcast/files", pageOf(11, 10));
    loadMore();
    EXPECT_EQ(pageRequest(1), (Fields{{"page", "2"}, {"pageSize", "10"}}));
    EXPECT_EQ(list->audioDataArray().size(), 20u);
    EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData());

    // A page of 3, fewer than 10, is taken as the last: the list has 23 rows, and the footer shows
    // no more data and stops refreshing.
    replyJson("broadcast/files", pageOf(21, 3));
    loadMore();
    EXPECT_EQ(pageRequest(2), (Fields{{"page", "3"}, {"pageSize", "10"}}));
    ASSERT_EQ(list->audioDataArray().size(), 23u);
    EXPECT_EQ(item(22)->audioUrlStr(), broadcastURL(23));
    EXPECT_TRUE(list->loadMoreFooter->isShowingNoMoreData());
    EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
}

TEST_F(BroadcastListTest, AShortOrEmptyFirstPageEndsTheListAtOnce)
{
    // Both 3 and 0 are fewer than the page size, so the first page already ends the list. Clearing
    // the root between cases drops that list.
    for (int count : {3, 0}) {
        SCOPED_TRACE(count);
        openList(pageOf(1, count));
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), count);
        EXPECT_TRUE(list->loadMoreFooter->isShowingNoMoreData());
        window->setRootViewController(nullptr);
        driver.settle(0);
    }
}

TEST_F(BroadcastListTest, ARefusedOrFailedPageIsAskedForAgainAndTheRowsStay)
{
    openList(pageOf(1, 10));
    struct Case {
        const char* name;
        testing_support::CannedReply reply;
        std::vector<std::string> hints;
    };
    const Case cases[] = {
        {"refused", testing_support::CannedReply::json(R"({"code":0,"success":false,"message":"服务器忙","data":[]})"),
         {"服务器忙"}},
        {"success without code 1", testing_support::CannedReply::json(R"({"success":true,"data":[{"url":"x"}]})"), {}},
        {"not a dictionary", testing_support::CannedReply::json("[1]"), {}},
        {"server error", testing_support::CannedReply::failure(500), {}},
        {"dropped", testing_support::CannedReply::dropped(), {}},
        {"not JSON", testing_support::CannedReply::malformedJson(), {}},
    };
    // Counts the page requests so far; the first page was request 0.
    size_t sent = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver.advance(3);
        driver.settle(0);
        replyWith("broadcast/files", c.reply);
        loadMore();
        // Only the refusal with a message shows that message as a hint. In every case page 2 is
        // asked again, the 10 rows and one page stay, and the footer is neither refreshing nor at
        // its end.
        EXPECT_EQ(driver.hints(), c.hints);
        EXPECT_EQ(pageRequest(sent++), (Fields{{"page", "2"}, {"pageSize", "10"}})) << "the same page again";
        EXPECT_EQ(list->pager.pagesShown(), 1);
        EXPECT_EQ(list->audioDataArray().size(), 10u);
        EXPECT_FALSE(list->loadMoreFooter->isRefreshing());
        EXPECT_FALSE(list->loadMoreFooter->isShowingNoMoreData());
        EXPECT_TRUE(HUD(*list)->isHidden());
    }
    // After the six failures, a good page 2 is still accepted, giving two pages shown and 20 rows.
    replyJson("broadcast/files", pageOf(11, 10));
    loadMore();
    EXPECT_EQ(pageRequest(sent), (Fields{{"page", "2"}, {"pageSize", "10"}}));
    EXPECT_EQ(list->pager.pagesShown(), 2);
    EXPECT_EQ(list->audioDataArray().size(), 20u);
}

TEST_F(BroadcastListTest, AFailedFirstPageIsAskedForByTheNextLoadMore)
{
    // When the first page fails, the list stays empty and the next load-more asks for page 1, not
    // page 2.
    openListWith(testing_support::CannedReply::failure(500));
    EXPECT_EQ(list->audioDataArray().size(), 0u);
    replyJson("broadcast/files", pageOf(1, 10));
    loadMore();
    EXPECT_EQ(pageRequest(1), (Fields{{"page", "1"}, {"pageSize", "10"}}));
    EXPECT_EQ(list->audioDataArray().size(), 10u);
}

TEST_F(BroadcastListTest, BadRecordsCrashNothing)
{
    // The replies are: null data, a string, an array of non-dictionaries and badly typed fields, a
    // string code with a path-climbing URL, and a bare null. Rows must match items, and tapping
    // each must not crash.
    const std::string replies[] = {
        R"({"code":1,"data":null})",
        R"({"code":1,"data":"ten"})",
        R"({"code":1,"data":[null,7,{},{"url":null,"img":5}]})",
        R"({"code":"1","data":[{"url":"http://api.lunavy.app/files/broadcast/../../x.wav"}]})",
        "null",
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply);
        openList(reply);
        const int rows = list->tableView()->numberOfRowsInSection(0);
        EXPECT_EQ(size_t(rows), list->audioDataArray().size());
        for (int i = 0; i < rows; ++i) {
            tapListen(i);
        }
        // Downloads started by the taps are waited out before the list is dropped for the next
        // reply.
        ASSERT_TRUE(waitForTransfers());
        driver.settle(0);
        window->setRootViewController(nullptr);
        driver.settle(0);
    }
}

TEST_F(BroadcastListTest, PageOneReplacesTheRowsAndStopsTheirPlayers)
{
    serveBroadcast(1, 20);
    openList(pageOf(1, 2));
    tapListen(0);
    ASSERT_TRUE(waitFor([&] { return item(0)->isPlayState; }));
    driver.settle(0);
    auto old = item(0);
    ASSERT_TRUE(old->playController()->hasPlayer());

    replyJson("broadcast/files", pageOf(5, 2));
    list->pager.standIn(list->audioDataArray());
    // Loading page one again replaces the whole row list, and once the reply is in, the replaced
    // playing item has no player.
    list->loadHTTPData();
    finishRequests();
    EXPECT_FALSE(old->playController()->hasPlayer()) << "the replaced broadcast stopped";
    ASSERT_EQ(list->audioDataArray().size(), 2u);
    EXPECT_EQ(item(0)->audioUrlStr(), broadcastURL(5));
    // The first row is now bound to the new item, not the replaced one.
    EXPECT_EQ(row(0)->model, item(0));
}

TEST_F(BroadcastListTest, ARowShowsItsItemAndAReusedRowOnlyItsNewItem)
{
    // A download of a minute at 20 kB a second, still running however slowly the test goes.
    const std::string slow = writeTone(LoopTest::home() + "/slow.wav", 600);
    // 1024 bytes each 0.05 s is 20480 bytes a second, so the 600-second tone keeps the transfer
    // running.
    server().reply("GET", audioPath(1), testing_support::CannedReply::ignoringRange(slow).slow(1024, 0.05));
    openList(pageOf(1, 10));
    auto first = row(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->model, item(0));
    EXPECT_EQ(first->downLoadView()->audioModel, item(0));
    EXPECT_EQ(first->downLoadView()->recordUrl, broadcastURL(1));
    EXPECT_EQ(first->downLoadView()->backImageView->imageURL(), "http://api.lunavy.app/pictures/home/b1.png");
    // The download view fills the row: the screen's width by 230.
    EXPECT_EQ(first->downLoadView()->frame(), ui::Rect(0, 0, ui::Screen::bounds().width(), 230));
    EXPECT_EQ(first->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    EXPECT_FALSE(first->downLoadView()->downLoadOrPlayBtn->isHidden());

    tapListen(0);
    ASSERT_TRUE(waitFor([&] { return item(0)->currentProgress > 0; }));
    driver.settle(0);
    EXPECT_EQ(item(0)->downLoadState, 1);
    // The download reloaded the table: the row may show in another cell now.
    first = row(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->model, item(0));
    EXPECT_FALSE(first->downLoadView()->zdProgressView->isHidden());
    EXPECT_GT(first->downLoadView()->zdProgressView->progress(), 0);

    // Far enough for the first row's cell to be handed out again.
    row(9);
    std::shared_ptr<QSAudioTabViewCell> reused;
    int reusedRow = -1;
    // Finds which visible row the first row's cell now shows; it must be bound to that row's item.
    for (const auto& path : list->tableView()->indexPathsForVisibleRows()) {
        if (list->tableView()->cellForRowAtIndexPath(path) == first) {
            reused = first;
            reusedRow = path.row;
        }
    }
    ASSERT_NE(reused, nullptr) << "the first row's cell was not reused";
    EXPECT_EQ(reused->model, item(size_t(reusedRow)));
    // The reused cell is no longer item 0's delegate, so item 0's later progress leaves this
    // cell's bar at 0.
    EXPECT_NE(item(0)->delegate.lock().get(), static_cast<QSAudioModelDelegate*>(reused.get()));
    const double before = reused->downLoadView()->zdProgressView->progress();
    EXPECT_EQ(before, 0);
    const double progressBefore = item(0)->currentProgress;
    ASSERT_TRUE(waitFor([&] { return item(0)->currentProgress > progressBefore; }));
    EXPECT_EQ(reused->downLoadView()->zdProgressView->progress(), 0) << "the former item no longer reports here";
    EXPECT_FALSE(reused->downLoadView()->downLoadOrPlayBtn->isHidden());

    // Back at the top, the first item's row shows its progress again.
    auto again = row(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->model, item(0));
    EXPECT_GT(again->downLoadView()->zdProgressView->progress(), 0);
    // Stops the slow transfer before TearDown.
    item(0)->suspendDownLoad();
}

TEST_F(BroadcastListTest, ARowBoundToNothingLetsItsFormerItemGo)
{
    openList(pageOf(1, 2));
    auto cell = row(0);
    ASSERT_NE(cell, nullptr);
    // A bound row is its item's delegate through a weak pointer; binding null lets that pointer
    // expire.
    EXPECT_EQ(item(0)->delegate.lock().get(), static_cast<QSAudioModelDelegate*>(cell.get()));
    cell->updateCellWithQSAudioModel(nullptr);
    EXPECT_EQ(cell->model, nullptr);
    EXPECT_TRUE(item(0)->delegate.expired());
    // Reports of no item reach a row without one harmlessly.
    cell->audioDownLoadStateChange(3);
    cell->audioDownLoadStateChange(2);
    cell->audioDownLoadCurrentProgress(5, 10);
    cell->startDownLoad();
    driver.settle(0);
    EXPECT_FALSE(cell->showsPlayView());
}

TEST_F(BroadcastListTest, OneDownloadAtATime)
{
    // A download of a minute at 20 kB a second, still running however slowly the test goes.
    const std::string slow = writeTone(LoopTest::home() + "/slow.wav", 600);
    server().reply("GET", audioPath(1), testing_support::CannedReply::ignoringRange(slow).slow(1024, 0.05));
    server().reply("GET", audioPath(2), testing_support::CannedReply::ignoringRange(slow).slow(1024, 0.05));
    openList(pageOf(1, 3));
    tapListen(0);
    ASSERT_TRUE(waitFor([&] { return item(0)->currentProgress > 0; }));
    // lastDownLoadModel holds the running download. Tapping a second row suspends the first (state
    // 2) and runs the second (state 1).
    EXPECT_EQ(list->lastDownLoadModel, item(0));

    tapListen(1);
    EXPECT_EQ(list->lastDownLoadModel, item(1));
    EXPECT_EQ(item(0)->downLoadState, 2);
    EXPECT_EQ(item(1)->downLoadState, 1);
    auto suspended = row(0);
    // The suspended row shows the continue button and hides the bar; the running row shows the
    // reverse.
    EXPECT_FALSE(suspended->downLoadView()->btnContinueDownload->isHidden()) << "the continue button";
    EXPECT_TRUE(suspended->downLoadView()->zdProgressView->isHidden());
    auto running = row(1);
    EXPECT_FALSE(running->downLoadView()->zdProgressView->isHidden());
    EXPECT_TRUE(running->downLoadView()->btnContinueDownload->isHidden());
    item(1)->suspendDownLoad();
}

TEST_F(BroadcastListTest, OnePlaybackAtATimeAndLeavingStopsThePlayers)
{
    serveBroadcast(1, 20);
    serveBroadcast(2, 20);
    openList(pageOf(1, 3));
    tapListen(0);
    ASSERT_TRUE(waitFor([&] { return item(0)->isPlayState; }));
    driver.settle(0);
    EXPECT_TRUE(item(0)->isCurrentPlayState);
    // lastAudioModel tracks the playing item. Starting another item pauses the earlier one but
    // keeps its isPlayState.
    EXPECT_EQ(list->lastAudioModel, item(0));
    EXPECT_TRUE(row(0)->showsPlayView());

    tapListen(1);
    ASSERT_TRUE(waitFor([&] { return item(1)->isPlayState; }));
    driver.settle(0);
    EXPECT_EQ(list->lastAudioModel, item(1));
    EXPECT_TRUE(item(1)->isCurrentPlayState);
    EXPECT_FALSE(item(0)->isCurrentPlayState) << "the earlier broadcast pauses";
    EXPECT_TRUE(item(0)->isPlayState);
    EXPECT_TRUE(row(1)->showsPlayView());
    EXPECT_FALSE(row(2)->showsPlayView());

    // Another screen over the list: the broadcast plays on.
    auto first = item(0);
    auto second = item(1);
    // Pushing another screen over the list leaves the second broadcast playing.
    list->navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver.settle(0);
    EXPECT_TRUE(second->playController()->hasPlayer());
    EXPECT_TRUE(second->isCurrentPlayState);
    list->navigationController()->popViewController(false);
    driver.settle(0);

    // Going back: nothing plays on with no screen to stop it.
    root->navigationController()->popViewController(false);
    driver.settle(0);
    EXPECT_FALSE(first->playController()->hasPlayer());
    EXPECT_FALSE(second->playController()->hasPlayer());
    std::weak_ptr<QSAudioListViewController> gone = list;
    list.reset();
    driver.settle(0);
    EXPECT_TRUE(gone.expired()) << "nothing keeps the list";
}

TEST_F(BroadcastListTest, TheRunnerAndTheHeaderReachTheList)
{
    // The registry is reset and the home routes registered, so the name makes a list whose view is
    // not loaded.
    ScreenRegistry::reset();
    registerHomeRoutes();
    auto made = std::dynamic_pointer_cast<QSAudioListViewController>(ScreenRegistry::make("QSAudioListViewController", ""));
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->isViewLoaded());

    replyJson("broadcast/files", pageOf(1, 2));
    auto header = QSHomeHeaderView::init();
    finishRequests();
    const auto& lazy = header->audioListVC();
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(header->audioListVC(), lazy) << "made once";
    EXPECT_FALSE(lazy->isViewLoaded());
    // Every request carries page size 20, the header's own, so the list the header holds has sent
    // no page request of 10.
    for (const auto& request : requestsTo("broadcast/files")) {
        EXPECT_EQ(fieldsOf(request).back(), (std::pair<std::string, std::string>{"pageSize", "20"})) << "only the header's own load";
    }
    header->stopAudio();
}

}  // namespace
}  // namespace home_testing
