#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/screens/NqNavigationController.h"
#include "home/QSHomeHeaderView.h"
#include "home/broadcasts/QSAudioListViewController.h"
#include "home/records/QSDownloadCache.h"
#include "home/records/RecordPlayView.h"
#include "platform/core/Json.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "tests/home/BroadcastTestSupport.h"

namespace home_testing {
namespace {

// What a player view shows.
enum class Look { playing, stopped };

std::ostream& operator<<(std::ostream& out, Look look)
{
    return out << (look == Look::playing ? "playing" : "stopped");
}

Look lookOf(RecordPlayView& view)
{
    const bool stopped = view.playOrPauseBtn->isSelected() && !view.btnStartPlay->isHidden() &&
                         !view.waveImageView->isAnimating();
    const bool playing = !view.playOrPauseBtn->isSelected() && view.btnStartPlay->isHidden() &&
                         view.waveImageView->isAnimating();
    EXPECT_TRUE(stopped || playing) << "a look between the two";
    return stopped ? Look::stopped : Look::playing;
}

// Whether an item sounds, whether it counts as playing, and what its player view shows.
struct Shown {
    bool sounds;
    bool currentPlay;
    Look look;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << (shown.sounds ? "sounds" : "silent") << ", current " << shown.currentPlay << ", " << shown.look;
}

const Shown kPlaying{true, true, Look::playing};
const Shown kPaused{false, false, Look::stopped};

// The home tab with its header's broadcasts (1 and 2) and a second tab; the
// past broadcasts (3 and 4) open on either tab's stack. Everything on Wi-Fi,
// so a listen button plays without asking.
class OneBroadcastAtATimeTest : public BroadcastTest {
protected:
    void SetUp() override
    {
        BroadcastTest::SetUp();
        rememberThisBuild();
        setNetwork(2);
        std::filesystem::remove_all(QSDownloadCachePath());
        for (int n = 1; n <= 4; ++n) {
            serveBroadcast(n, 20);
        }
        replyJson("broadcast/files", broadcastsReply(2));
        home = std::make_shared<HomeViewController>();
        other = std::make_shared<ui::ViewController>();
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({NqNavigationController::create(home), NqNavigationController::create(other)});
        window->makeKeyAndVisible();
        window->setRootViewController(tabs);
        driver.settle(0);
        finishRequests();
        // The header fetched its first broadcast in the background.
        ASSERT_TRUE(waitForTransfers());
        driver.settle();
    }
    void TearDown() override
    {
        if (list) {
            for (const auto& item : list->audioDataArray()) {
                item->destroyAudio();
            }
        }
        list.reset();
        if (home) {
            header()->stopAudio();
        }
        BroadcastTest::TearDown();
    }
    QSHomeHeaderView* header() { return home->headerView().get(); }
    QSAudioModelPtr headerItem() { return header()->audioDataArray().at(0); }
    QSAudioModelPtr listItem(size_t index) { return list->audioDataArray().at(index); }

    void showTab(int index)
    {
        tabs->setSelectedIndex(index);
        driver.settle();
    }
    // Opens the past broadcasts on the stack of the screen given.
    void openList(ui::ViewController& under)
    {
        platform::Json data = platform::Json::array();
        for (int n : {3, 4}) {
            data.push_back({{"title", "电台" + std::to_string(n)},
                            {"img", "http://api.lunavy.app/pictures/home/b" + std::to_string(n) + ".png"},
                            {"url", broadcastURL(n)}});
        }
        replyJson("broadcast/files", platform::Json{{"code", 1}, {"success", true}, {"data", data}}.dump());
        list = std::make_shared<QSAudioListViewController>();
        under.navigationController()->pushViewController(list, false);
        driver.settle(0);
        finishRequests();
        driver.settle();
    }
    std::shared_ptr<QSAudioTabViewCell> listRow(int index)
    {
        const auto path = ui::IndexPath::forRow(index, 0);
        list->tableView()->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Top, false);
        driver.settle(0);
        return std::dynamic_pointer_cast<QSAudioTabViewCell>(list->tableView()->cellForRowAtIndexPath(path));
    }
    // The listen button of a row of the list; its broadcast downloads, then plays.
    void listenInList(int index)
    {
        auto cell = listRow(index);
        ASSERT_NE(cell, nullptr) << driver.dump();
        driver.tap(*cell->downLoadView()->downLoadOrPlayBtn);
        ASSERT_TRUE(waitForTransfers());
        driver.settle();
        ASSERT_TRUE(listItem(size_t(index))->isPlayState) << driver.dump();
    }
    void listenInHeader()
    {
        driver.tap(*header()->downLoadView()->downLoadOrPlayBtn);
        ASSERT_TRUE(waitForTransfers());
        driver.settle();
        ASSERT_TRUE(headerItem()->isPlayState) << driver.dump();
    }
    static Shown shown(const QSAudioModelPtr& item)
    {
        return {item->playController()->isPlaying(), item->isCurrentPlayState,
                lookOf(*item->playController()->view())};
    }

    std::shared_ptr<ui::ViewController> other;
    std::shared_ptr<QSAudioListViewController> list;
};

TEST_F(OneBroadcastAtATimeTest, TheListPausesTheHeaderAndTheHeaderPlaysOnWhenAskedAgain)
{
    listenInHeader();
    EXPECT_EQ(shown(headerItem()), kPlaying);

    // The past broadcasts over the home tab: one starts there, the header's pauses.
    openList(*home);
    listenInList(0);
    EXPECT_EQ(shown(listItem(0)), kPlaying);
    EXPECT_EQ(shown(headerItem()), kPaused);
    // A second one in the list: the first pauses there as before, the header stays paused.
    listenInList(1);
    EXPECT_EQ(shown(listItem(1)), kPlaying);
    EXPECT_EQ(shown(listItem(0)), kPaused);
    EXPECT_EQ(shown(headerItem()), kPaused);

    // Back on the home tab the header shows its broadcast paused; its start button plays it on.
    home->navigationController()->popViewController(false);
    driver.settle();
    ASSERT_TRUE(header()->downLoadView()->isHidden());
    auto headerPlayer = headerItem()->playController()->view();
    EXPECT_EQ(headerPlayer->superview(), header());
    EXPECT_EQ(shown(headerItem()), kPaused);
    driver.tap(*headerPlayer->btnStartPlay);
    driver.settle();
    EXPECT_EQ(shown(headerItem()), kPlaying);
}

TEST_F(OneBroadcastAtATimeTest, TheHeaderPausesTheListWhereverItIsAndTheListTakesOverAgain)
{
    // The past broadcasts on the second tab: one plays.
    showTab(1);
    openList(*other);
    listenInList(0);
    EXPECT_EQ(shown(listItem(0)), kPlaying);

    // The home tab's broadcast starts: the one in the list pauses, though its screen is not shown.
    showTab(0);
    listenInHeader();
    EXPECT_EQ(shown(headerItem()), kPlaying);
    EXPECT_EQ(shown(listItem(0)), kPaused);

    // On the second tab the row shows its paused player; its play button takes over again.
    showTab(1);
    auto row = listRow(0);
    ASSERT_TRUE(row->showsPlayView());
    driver.tap(*listItem(0)->playController()->view()->playOrPauseBtn);
    driver.settle();
    EXPECT_EQ(shown(listItem(0)), kPlaying);
    EXPECT_EQ(shown(headerItem()), kPaused);
}

}  // namespace
}  // namespace home_testing
