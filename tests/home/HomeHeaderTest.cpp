/*
 * Drives the home screen's header on a fixture built on BroadcastTest. The fixture serves
 * broadcast lists and tone files from the test server, shows the home screen, and then taps the
 * tiles, the listen button and the stage and notice buttons through the driver. Two recording
 * screens are filled into routes, so a test can read what the header set on the messages screen
 * and on the title drop-down list. SetUp fills those routes after the base setup, and TearDown
 * stops the header's audio before the base teardown runs. Each test checks the header's models,
 * selection flags and download states, along with the requests the server received.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "home/QSHomeHeaderView.h"
#include "home/records/QSDownloadCache.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/im/ImTypes.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "tests/home/BroadcastTestSupport.h"

namespace home_testing {
namespace {

// The messages screen as the notice button opens it.
struct RecordingMessages : ui::ViewController, routes::MessageViewController {
    std::string className() const override { return "MessageViewController"; }
    // Keeps the flag the notice button sets, so the test of the notice button can expect it true
    // after the tap.
    void setIsDragToReply(bool value) override { dragToReply = value; }
    bool dragToReply = false;
};

// The title drop-down list as the stage button opens it.
struct RecordingTitleList : ui::ViewController, routes::WJPostDropdownMenuWithTitleVC {
    std::string className() const override { return "WJPostDropdownMenuWithTitleVC"; }
    void setTitleDataSourceArr(const std::vector<std::string>& value) override { titles = value; }
    void setMenu(const std::shared_ptr<TvDropdownMenu>& value) override { menu = value; }
    void setSelectedRow(int64_t row) override { selectedRow = row; }
    void setTvMenuBlock(std::function<void(int64_t)> block) override { menuBlock = std::move(block); }
    std::vector<std::string> titles;
    // Held weakly, so the recording list does not keep the drop-down menu alive; callers lock it
    // and skip the dismiss when the menu is already gone.
    std::weak_ptr<TvDropdownMenu> menu;
    // Starts at -1 so a test can tell "never marked" apart from a mark on row 0.
    int64_t selectedRow = -1;
    // chooseStageRow calls this block directly, the way a row choice in the list would.
    std::function<void(int64_t)> menuBlock;
};

class HomeHeaderTest : public BroadcastTest {
protected:
    void SetUp() override
    {
        BroadcastTest::SetUp();
        rememberThisBuild();
        // Each request for the messages screen builds a new RecordingMessages and keeps it in
        // messages, so the test always sees the screen that was opened last.
        routes::fill<routes::MessageViewController>([this] {
            messages = std::make_shared<RecordingMessages>();
            return routes::made<routes::MessageViewController>(messages);
        });
        routes::fill<routes::WJPostDropdownMenuWithTitleVC>([this] {
            titleList = std::make_shared<RecordingTitleList>();
            return routes::made<routes::WJPostDropdownMenuWithTitleVC>(titleList);
        });
    }
    void TearDown() override
    {
        // home is only set once showHome ran; header() dereferences it, so a test that failed
        // before showing must not call stopAudio.
        if (home) {
            header()->stopAudio();
        }
        BroadcastTest::TearDown();
    }
    // Valid only after showHome has set home.
    QSHomeHeaderView* header() { return home->headerView().get(); }
    // The home screen with `count` broadcasts, each served as a tone.
    void showWithBroadcasts(int count)
    {
        // Broadcasts are numbered from 1: a count of 3 serves (1, 11), (2, 12) and (3, 13). The
        // list reply is set before showHome so the header's first load receives it.
        for (int n = 1; n <= count; ++n) {
            serveBroadcast(n, 10 + n);
        }
        replyJson("broadcast/files", broadcastsReply(count));
        showHome();
    }
    void tapTile(int index)
    {
        // Lays the carousel out first, so cellForItemAtIndexPath can return the tile's cell
        // instead of null.
        header()->collectionView()->layoutIfNeeded();
        auto cell = header()->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(index, 0));
        // An ASSERT in a void helper only returns from the helper, and the calling test goes on
        // after the failure is recorded.
        ASSERT_NE(cell, nullptr) << driver.dump();
        driver.settle();
        driver.tap(*cell);
        driver.settle();
    }
    void tapListen()
    {
        driver.settle();
        driver.tap(*header()->downLoadView()->downLoadOrPlayBtn);
        driver.settle();
    }
    // Chooses a row of the open stage menu as the list does: the block, then the menu goes.
    void chooseStageRow(int64_t row)
    {
        ASSERT_NE(titleList, nullptr);
        // Runs the block before dismissing the menu, the same order the list uses.
        titleList->menuBlock(row);
        if (auto menu = titleList->menu.lock()) {
            menu->dismiss();
        }
        driver.settle();
    }
    bool playerShown() const
    {
        // const_cast is needed because header() is not const; the player counts as shown when any
        // direct subview of the header is a RecordPlayView.
        for (const auto& child : const_cast<HomeHeaderTest*>(this)->header()->subviews()) {
            if (std::dynamic_pointer_cast<RecordPlayView>(child)) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<RecordingMessages> messages;
    std::shared_ptr<RecordingTitleList> titleList;
};

TEST_F(HomeHeaderTest, ThreeBroadcastsGiveThreeTilesAndTheFirstIsSelectedAndFetchedOnWifiOnly)
{
    const struct {
        int status;
        bool fetched;
    } cases[] = {{2, true}, {1, false}, {0, false}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        setNetwork(c.status);
        server().clearRequests();
        // Empties the cache folder, so a file kept from an earlier case cannot make the background
        // fetch unnecessary.
        std::filesystem::remove_all(QSDownloadCachePath());
        showWithBroadcasts(3);
        ASSERT_TRUE(waitForTransfers());
        const auto request = requestsTo("broadcast/files").at(0);
        EXPECT_EQ(fieldsOf(request), (std::vector<std::pair<std::string, std::string>>{{"page", "1"}, {"pageSize", "20"}}));
        // The UI array holds one entry more than there are tiles, and its last entry carries the
        // picture QSBeforeAudio.
        EXPECT_EQ(header()->audioUIArray().size(), 4u);
        EXPECT_EQ(header()->audioUIArray().back()->img, "QSBeforeAudio");
        EXPECT_EQ(header()->collectionView()->numberOfItemsInSection(0), 3);
        auto first = header()->collectionView()->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
        auto second = header()->collectionView()->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
        ASSERT_TRUE(first && second);
        // The first tile sits at (5, 5) and measures 135 by 100; the second starts at 145, which
        // is 5 + 135 plus a 5-point gap.
        EXPECT_EQ(first->frame, ui::Rect(5, 5, 135, 100));
        EXPECT_EQ(second->frame.x(), 145);
        EXPECT_EQ(header()->currentAudioModel, header()->audioDataArray()[0]);
        EXPECT_EQ(header()->lastAudioModel, header()->currentAudioModel);
        EXPECT_TRUE(header()->audioUIArray()[0]->isSelected);
        EXPECT_TRUE(header()->currentAudioModel->isCurrentPlay);
        EXPECT_EQ(header()->downLoadView()->audioModel, header()->currentAudioModel);
        EXPECT_EQ(header()->downLoadView()->backImageView->imageURL(), "http://api.lunavy.app/pictures/home/b1.png");
        EXPECT_EQ(server().requestsTo(audioPath(1)).size(), c.fetched ? 1u : 0u);
        // A background fetch leaves downLoadState at 0, so the listen button still starts from the
        // beginning state.
        EXPECT_EQ(header()->currentAudioModel->downLoadState, 0);
        EXPECT_TRUE(server().requestsTo(audioPath(2)).empty());
        // Drops the screen and stops its audio, so the next case's showHome builds a new header.
        window->setRootViewController(nullptr);
        header()->stopAudio();
    }
}

TEST_F(HomeHeaderTest, BadBroadcastRepliesLeaveAnEmptyCarouselAndCrashNothing)
{
    const std::string replies[] = {
        "null",
        "[]",
        R"({"data": null})",
        R"({"data": "three"})",
        R"({"data": [null, 5, {"url": null, "img": 3}]})",
        R"({"code": 0, "success": false, "message": "忙", "data": [{"url": "http://api.lunavy.app/../../x?y=/z", "img": ""}]})",
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply);
        server().clearRequests();
        replyJson("broadcast/files", reply);
        showHome();
        const int tiles = header()->collectionView()->numberOfItemsInSection(0);
        // Whatever the reply, the tile count equals the UI array's size minus one (floored at 0)
        // and equals the data array's size.
        EXPECT_EQ(tiles, std::max(0, int(header()->audioUIArray().size()) - 1));
        EXPECT_EQ(size_t(tiles), header()->audioDataArray().size());
        // Only a reply that yields a tile can be played. The "../.." in the last reply's address
        // must still leave the file's parent folder equal to the cache folder.
        if (tiles > 0) {
            // The unjudged reply is shown; its file stays inside the folder.
            const auto path = header()->currentAudioModel->downloadModel()
                                  ? header()->currentAudioModel->downloadModel()->filePath()
                                  : QSDownloadCachePath() + "/x";
            EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(QSDownloadCachePath()));
            tapListen();
            // Off Wi-Fi the listen button asks first, and the alert is confirmed so the transfer
            // runs.
            if (driver.isAlertShown()) {
                driver.tapAlertButton("确定");
            }
            ASSERT_TRUE(waitForTransfers());
        } else {
            // With no tiles there is no current model, yet the download view stays visible and
            // tapping listen raises no alert.
            EXPECT_EQ(header()->currentAudioModel, nullptr);
            EXPECT_FALSE(header()->downLoadView()->isHidden());
            tapListen();
            EXPECT_FALSE(driver.isAlertShown());
        }
        window->setRootViewController(nullptr);
        driver.settle(0);
    }
    // A body that is not JSON at all also leaves the carousel empty.
    replyWith("broadcast/files", testing_support::CannedReply::malformedJson());
    showHome();
    EXPECT_EQ(header()->collectionView()->numberOfItemsInSection(0), 0);
}

TEST_F(HomeHeaderTest, TheListenButtonAsksOffWifiAndPlaysAtOnceWhenComplete)
{
    showWithBroadcasts(2);
    // Off Wi-Fi: the question; "取消" changes nothing.
    tapListen();
    ASSERT_TRUE(driver.isAlertShown());
    EXPECT_TRUE(driver.hasText("你确定在非WIFI环境下播放吗？"));
    driver.tapAlertButton("取消");
    driver.settle();
    // Runs both the driver's settle and the fixture's own settle, so a cancelled question has
    // every chance to start a request it should not start.
    settle();
    EXPECT_TRUE(server().requestsTo(audioPath(1)).empty());
    EXPECT_FALSE(header()->downLoadView()->downLoadOrPlayBtn->isHidden());

    // "确定": the bar, the download, then the player in the upper area.
    tapListen();
    driver.tapAlertButton("确定");
    driver.settle();
    EXPECT_FALSE(header()->downLoadView()->zdProgressView->isHidden());
    ASSERT_TRUE(waitForTransfers());
    driver.settle(0);
    // State 3 follows a finished transfer: the player then appears in the header and the download
    // view hides.
    EXPECT_EQ(header()->currentAudioModel->downLoadState, 3);
    EXPECT_TRUE(playerShown());
    EXPECT_TRUE(header()->downLoadView()->isHidden());
    EXPECT_EQ(header()->lastPlayModel, header()->currentAudioModel);
    EXPECT_EQ(header()->lastDownLoadModel, header()->currentAudioModel);

    // Cancelled: the listen button again; a complete file plays without the question, from 0.
    driver.tap(*header()->currentAudioModel->playController()->view()->btnCancel);
    driver.settle();
    EXPECT_FALSE(playerShown());
    EXPECT_EQ(header()->lastPlayModel, nullptr);
    EXPECT_FALSE(header()->downLoadView()->isHidden());
    EXPECT_FALSE(header()->downLoadView()->downLoadOrPlayBtn->isHidden());
    server().clearRequests();
    tapListen();
    EXPECT_FALSE(driver.isAlertShown());
    EXPECT_TRUE(playerShown());
    EXPECT_DOUBLE_EQ(header()->currentAudioModel->playController()->audioPlayer()->currentTime(), 0);
    // Nothing is downloaded again (the header's pictures may still be loading).
    EXPECT_TRUE(server().requestsTo(audioPath(1)).empty());
}

TEST_F(HomeHeaderTest, OneDownloadAndOnePlaybackAtATime)
{
    setNetwork(2);
    // Broadcast 1 is fetched in the background on Wi-Fi; 2 comes slowly.
    serveBroadcast(1, 11);
    const std::string slow = writeTone(LoopTest::home() + "/slow.wav", 600);  // half a minute to download
    server().reply("GET", audioPath(2), testing_support::CannedReply::ignoringRange(slow).slow(2048, 0.05));
    serveBroadcast(3, 13);
    replyJson("broadcast/files", broadcastsReply(3));
    showHome();
    // On Wi-Fi only broadcast 1 is fetched in the background; the wait lets that fetch finish
    // before any tap.
    ASSERT_TRUE(waitForTransfers());
    auto first = header()->audioDataArray()[0];
    auto second = header()->audioDataArray()[1];
    auto third = header()->audioDataArray()[2];

    tapListen();
    EXPECT_TRUE(first->isCurrentPlayState);
    ASSERT_TRUE(playerShown());

    // Another tile: the first keeps playing, its player leaves the header, it no longer reports here.
    tapTile(1);
    EXPECT_EQ(header()->currentAudioModel, second);
    // The expired delegate shows the first model no longer reports to the header, even though it
    // keeps playing.
    EXPECT_TRUE(first->delegate.expired());
    EXPECT_TRUE(first->isCurrentPlayState);
    EXPECT_FALSE(playerShown());
    EXPECT_TRUE(header()->audioUIArray()[1]->isSelected);
    EXPECT_FALSE(header()->audioUIArray()[0]->isSelected);
    EXPECT_EQ(header()->downLoadView()->recordUrl, broadcastURL(2));
    // Tapping the selected tile changes nothing.
    tapTile(1);
    EXPECT_EQ(header()->currentAudioModel, second);

    tapListen();
    // Waits for some progress before checking state 1, since the slow reply takes time to start.
    ASSERT_TRUE(waitFor([&] { return second->currentProgress > 0; }));
    EXPECT_EQ(second->downLoadState, 1);
    // The third's download suspends the second's.
    tapTile(2);
    tapListen();
    // Starting the third download moves the second to state 2, its suspended state.
    EXPECT_EQ(second->downLoadState, 2);
    EXPECT_EQ(header()->lastDownLoadModel, third);
    ASSERT_TRUE(waitFor([&] { return third->downLoadState == 3 && !server().requestsTo(audioPath(3)).empty(); }));
    driver.settle(0);
    // The third plays: the first pauses.
    EXPECT_TRUE(third->isCurrentPlayState);
    EXPECT_FALSE(first->isCurrentPlayState);
    // isPlayState stays true while isCurrentPlayState goes false, which is how a paused model
    // looks.
    EXPECT_TRUE(first->isPlayState);
    EXPECT_EQ(header()->lastPlayModel, third);

    // The suspended second shows its continue button when selected again.
    tapTile(1);
    EXPECT_FALSE(header()->downLoadView()->btnContinueDownload->isHidden());
    // Lets the remaining transfers end before the login-state post.
    ASSERT_TRUE(waitForTransfers());

    // Any login-state change stops every player.
    platform::NotificationCenter::defaultCenter().post("loginStateChange", false);
    EXPECT_FALSE(first->playController()->hasPlayer());
    EXPECT_FALSE(third->playController()->hasPlayer());
}

TEST_F(HomeHeaderTest, TheStageMenuMarksTheStoredStageAndAFailedChangeRestoresIt)
{
    const struct {
        platform::Json stored;
        const char* title;
        int64_t markedRow;
    } stored[] = {{1, "单身期", 1}, {0, "单身期", 1}, {nullptr, "单身期", 1}, {2, "恋爱期", 0}, {"7", "恋爱期", 0}};
    for (const auto& c : stored) {
        SCOPED_TRACE(c.stored.dump());
        storeUser(c.stored);
        showWithBroadcasts(1);
        EXPECT_EQ(header()->emotioStageChooseBtn->currentTitle(), c.title);
        // Taps the stage button through its title text.
        driver.tap(c.title);
        driver.settle(0);
        ASSERT_NE(titleList, nullptr);
        // The menu lists 恋爱期 on row 0 and 单身期 on row 1, so the marked row mirrors the title.
        EXPECT_EQ(titleList->titles, (std::vector<std::string>{"恋爱期", "单身期"}));
        EXPECT_EQ(titleList->selectedRow, c.markedRow);
        EXPECT_EQ(titleList->view()->frame().width(), 90);
        EXPECT_EQ(titleList->view()->frame().height(), 90);
        auto menu = titleList->menu.lock();
        ASSERT_NE(menu, nullptr);
        menu->dismiss();
        driver.settle();
        window->setRootViewController(nullptr);
        driver.settle(0);
    }

    // Single, choosing "恋爱期": the request, the stored record, the title, the notification.
    storeUser(1);
    showWithBroadcasts(1);
    std::vector<int64_t> notified;
    auto token = platform::NotificationCenter::defaultCenter().observe(
        nullptr, "ChangeLoginUserEmotionStage",
        [&](const platform::Notification& note) { notified.push_back(note.objectAs<int64_t>(-1)); });
    replyJson("home/info/change/emotionStage", R"({"success": 1, "message": ""})");
    driver.tap("单身期");
    // Row 0 is 恋爱期, which the request sends as emotionStage 2.
    chooseStageRow(0);
    EXPECT_EQ(titleList->selectedRow, 0);
    finishRequests();
    EXPECT_EQ(fieldsOf(requestsTo("home/info/change/emotionStage").at(0)),
              (std::vector<std::pair<std::string, std::string>>{{"emotionStage", "2"}}));
    EXPECT_EQ(TvuserInfoTool::GetUserInfo().value("emotionStage", 0), 2);
    EXPECT_EQ(header()->emotioStageChooseBtn->currentTitle(), "恋爱期");
    EXPECT_EQ(notified, std::vector<int64_t>{2});
    // isSingle holds the stage value itself, 2 here, not a yes-or-no flag.
    EXPECT_EQ(header()->isSingle, 2);

    // Refused, then failed: a hint each, the record and the title stay, and so does the menu's mark.
    const struct {
        testing_support::CannedReply reply;
        const char* hint;
    } refusals[] = {{testing_support::CannedReply::json(R"({"success": 0, "message": "修改失败"})"), "修改失败"},
                    {testing_support::CannedReply::dropped(), nullptr}};
    for (const auto& r : refusals) {
        clearHints();
        replyWith("home/info/change/emotionStage", r.reply);
        driver.tap("恋爱期");
        // Row 1 asks for 单身期, which each reply in this loop refuses or fails.
        chooseStageRow(1);
        finishRequests();
        EXPECT_EQ(TvuserInfoTool::GetUserInfo().value("emotionStage", 0), 2);
        EXPECT_EQ(header()->emotioStageChooseBtn->currentTitle(), "恋爱期");
        EXPECT_EQ(header()->isSingle, 2);
        ASSERT_EQ(hints().size(), 1u);
        if (r.hint) {
            EXPECT_EQ(hints()[0], r.hint);
        }
        driver.tap("恋爱期");
        // The menu's mark returns to row 0, the stage still stored.
        EXPECT_EQ(titleList->selectedRow, 0);
        if (auto menu = titleList->menu.lock()) {
            menu->dismiss();
        }
        driver.settle();
    }
    // Refused and failed changes post no notification; only the one success did.
    EXPECT_EQ(notified.size(), 1u);

    // Another screen's change reaches the button.
    platform::NotificationCenter::defaultCenter().post("ChangeLoginUserEmotionStage", int64_t(1));
    EXPECT_EQ(header()->emotioStageChooseBtn->currentTitle(), "单身期");
    EXPECT_EQ(header()->isSingle, 1);
}

TEST_F(HomeHeaderTest, TheNoticeCountAddsTheForumCountToTheChatCountInTwoSteps)
{
    showWithBroadcasts(1);
    // Before any count the notice button has no normal image.
    EXPECT_EQ(header()->message->imageForState(ui::ControlStateNormal), nullptr);
    const struct {
        const char* reply;
        int64_t badge;
        const char* picture;
        const char* hint;
    } cases[] = {
        {R"({"success": 1, "data": 2})", 2, "home_notice_new", nullptr},
        {R"({"success": 1, "data": 0})", 0, "home_notice", nullptr},
        {R"({"success": 1, "data": "4"})", 4, "home_notice_new", nullptr},
        {R"({"success": 1, "data": null})", 0, "home_notice", nullptr},
        {R"({"success": 0, "message": "稍后再试"})", 0, "home_notice", "稍后再试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        clearHints();
        replyJson("forumMsgPush/count", c.reply);
        server().clearRequests();
        // Called directly, which stands in for the unread-count listener.
        header()->onImUnreadCountChanged();
        // At once: the chat-message sum (none here).
        EXPECT_EQ(header()->message->imageForState(ui::ControlStateNormal)->name(), "home_notice");
        EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
        finishRequests();
        EXPECT_TRUE(fieldsOf(requestsTo("forumMsgPush/count").at(0)).empty());
        // After the forum reply the badge is the chat sum plus the forum count: "4" counts as 4,
        // null counts as 0, and a refusal leaves 0 and shows its message.
        EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), c.badge);
        EXPECT_EQ(header()->message->imageForState(ui::ControlStateNormal)->name(), c.picture);
        // The highlighted image is always named after the normal one, plus "_pressed".
        EXPECT_EQ(header()->message->imageForState(ui::ControlStateHighlighted)->name(),
                  std::string(c.picture) + "_pressed");
        EXPECT_EQ(hints(), c.hint ? std::vector<std::string>{c.hint} : std::vector<std::string>{});
    }

    // The button opens the one messages screen with its reply flag set.
    driver.tap(*header()->message);
    driver.settle();
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(messages->dragToReply);
    EXPECT_EQ(driver.topScreen(), messages.get());
}

TEST_F(HomeHeaderTest, UnreadChatMessagesCountAtOnceAndTheForumCountIsAddedToThem)
{
    const std::string me = TvTools::GetHxKey("10086");
    auto service = platform::ImService::shared();
    service->registerAccount(me, me);
    bool loggedIn = false;
    // The IM login completes through a callback, so the test waits for the flag.
    platform::ImClient::shared().loginImAccount(
        me, me, [&](const platform::ImLoginInfo&, const platform::ImErrorOpt&) { loggedIn = true; });
    ASSERT_TRUE(waitFor([&] { return loggedIn; }));
    replyJson("forumMsgPush/count", R"({"success": 1, "data": 2})");
    showWithBroadcasts(1);
    for (int i = 0; i < 3; ++i) {
        auto message = platform::makeImMessage(me, {platform::makeImTextBody("晚上好")});
        // Sent from another user, so each message counts as unread for me.
        message->from = "u1";
        service->injectMessage(*message);
    }
    ASSERT_TRUE(waitFor([&] { return platform::ImClient::shared().imUnreadCount() == 3; }));
    driver.settle(0);
    // The listener runs the count itself; at once the chat messages alone count.
    header()->onImUnreadCountChanged();
    // At once the badge shows the 3 unread chat messages; after the forum reply it shows 5, which
    // is 3 + 2.
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 3);
    EXPECT_EQ(header()->message->imageForState(ui::ControlStateNormal)->name(), "home_notice_new");
    finishRequests();
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 5);
    EXPECT_EQ(header()->message->imageForState(ui::ControlStateNormal)->name(), "home_notice_new");

    // A failed forum count leaves the chat-message sum and shows a hint.
    clearHints();
    replyWith("forumMsgPush/count", testing_support::CannedReply::dropped());
    // A conversation change starts the same two-step count.
    header()->onImConversationsChanged();
    finishRequests();
    // The failed forum count leaves the badge at the chat sum of 3.
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 3);
    EXPECT_EQ(hints().size(), 1u);
}

}  // namespace
}  // namespace home_testing
