/*
 * Checks the broadcast item's downloading and playback against a local test server. The tests
 * cover the states it moves through (0 before any download, 1 while downloading, 2 when suspended
 * or failed, 3 once the file is complete), the reports it sends its delegate and player control,
 * resuming with a Range request, reuse of a complete cached file, and failures that keep a partial
 * file. RecordingDelegate turns each callback into a text event, so tests compare whole sequences.
 * The fixture gives every item one recorder as delegate and another as player control, and keeps
 * each item it made until TearDown. The download view and a tile cell are checked for the controls
 * and pictures each case shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "home/QSAudioCollectionViewCell.h"
#include "home/QvRecordDownLoadView.h"
#include "home/records/QSAudioModel.h"
#include "home/records/QSDownloadCache.h"
#include "platform/net/ResumableDownloader.h"
#include "platform/ui/ViewController.h"
#include "tests/home/BroadcastTestSupport.h"

namespace home_testing {
namespace {

// What an item told its delegate (and its player control).
struct RecordingDelegate : QSAudioModelDelegate {
    // Events in arrival order. Tests clear it between phases and compare either the whole sequence
    // or the last entry.
    std::vector<std::string> events;
    void audioDownLoadStateChange(int64_t state) override { events.push_back("state " + std::to_string(state)); }
    void audioDownLoadCurrentProgress(double current, double total) override
    {
        // Both numbers are cut to whole values, so 1234.7 of 5000 is recorded as "progress
        // 1234/5000".
        events.push_back("progress " + std::to_string(int64_t(current)) + "/" + std::to_string(int64_t(total)));
    }
    void continueToPlay(const QSAudioModelPtr&) override { events.push_back("continue"); }
    void reSetUIWithIsPlayState(bool isPlayState, bool isCurrentPlayState) override
    {
        // Two flags become two digits: isPlayState false and isCurrentPlayState true give "reset
        // 01".
        events.push_back(std::string("reset ") + (isPlayState ? "1" : "0") + (isCurrentPlayState ? "1" : "0"));
    }
    bool saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
};

class BroadcastItemTest : public BroadcastTest {
protected:
    void SetUp() override
    {
        BroadcastTest::SetUp();
        delegate = std::make_shared<RecordingDelegate>();
        control = std::make_shared<RecordingDelegate>();
        screen = std::make_shared<ui::ViewController>();
        window->makeKeyAndVisible();
        window->setRootViewController(screen);
        driver.settle(0);
    }
    void TearDown() override
    {
        // Each item made through item() gets destroyAudio before the base fixture's teardown; made
        // keeps them alive until here.
        for (const auto& item : made) {
            item->destroyAudio();
        }
        made.clear();
        BroadcastTest::TearDown();
    }
    // Item n points at the test server's broadcast n and reports to the shared recorders.
    QSAudioModelPtr item(int n)
    {
        auto model = QSAudioModel::init();
        model->setAudioUrlStr(broadcastURL(n));
        model->setDelegate(delegate);
        model->setPlayerControl(control);
        made.push_back(model);
        return model;
    }
    // True once the event has been recorded at any point since the last clear, not only as the
    // latest one.
    bool waitForEvent(const std::string& event)
    {
        return waitFor([&] { return delegate->saw(event); });
    }

    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<RecordingDelegate> control;
    std::shared_ptr<ui::ViewController> screen;
    std::vector<QSAudioModelPtr> made;
};

TEST_F(BroadcastItemTest, DownloadStatesMoveAsTheTablesSayAndPlaybackStartsAtCompletion)
{
    // A 30-second tone. The first request ignores Range and trickles 4096 bytes each 0.05 s (about
    // 80 kB a second), so the download can be caught mid-way. Every later request answers the byte
    // range asked for.
    const std::string bytes = writeTone(LoopTest::home() + "/slow.wav", 30);
    std::atomic<int> asked{0};
    server().handle("GET", audioPath(1), [&](const testing_support::RecordedRequest& request) {
        if (asked++ == 0) {
            return testing_support::CannedReply::ignoringRange(bytes).slow(4096, 0.05);
        }
        return testing_support::CannedReply::byteRange(bytes, request);
    });
    auto model = item(1);
    // A new item starts at state 0 with progress 0 of 1.0. Its file path is the download cache
    // folder plus a name derived from its URL.
    EXPECT_EQ(model->downLoadState, 0);
    EXPECT_EQ(model->currentProgress, 0.0);
    EXPECT_EQ(model->totalProgress, 1.0);
    EXPECT_EQ(model->downloadModel()->filePath(),
              QSDownloadCachePath() + "/" + platform::DownloadRecord::fileNameForURL(broadcastURL(1)));

    // Suspending and resuming do nothing before a download.
    model->suspendDownLoad();
    model->resume();
    EXPECT_EQ(model->downLoadState, 0);
    EXPECT_TRUE(delegate->events.empty());

    // Starting changes only the state field to 1; no report is sent at once.
    model->starDownLoadAudio();
    EXPECT_EQ(model->downLoadState, 1);
    EXPECT_TRUE(delegate->events.empty());
    ASSERT_TRUE(waitFor([&] { return model->currentProgress > 0; }));
    model->suspendDownLoad();
    EXPECT_EQ(model->downLoadState, 2);
    EXPECT_EQ(delegate->events.back(), "state 2");
    ASSERT_TRUE(waitForTransfers());
    // Suspending again after the transfer has stopped still leaves "state 2" as the last event.
    model->suspendDownLoad();
    EXPECT_EQ(delegate->events.back(), "state 2");

    delegate->events.clear();
    const double current = model->currentProgress;
    // Resuming first reports the bytes already kept against the full size, then state 1. For
    // example, 81920 bytes kept gives "progress 81920/" followed by bytes.size().
    model->resume();
    ASSERT_GE(delegate->events.size(), 2u);
    EXPECT_EQ(delegate->events[0], "progress " + std::to_string(int64_t(current)) + "/" + std::to_string(bytes.size()));
    EXPECT_EQ(delegate->events[1], "state 1");
    // Completion moves to state 3 and starts playback at once, telling the player control
    // "continue" exactly once.
    ASSERT_TRUE(waitForEvent("state 3"));
    EXPECT_EQ(model->downLoadState, 3);
    EXPECT_TRUE(model->isPlayState);
    EXPECT_TRUE(model->isCurrentPlayState);
    EXPECT_EQ(control->events, std::vector<std::string>{"continue"});
    // The second request asks from the first missing byte: with current at 81920 it carries
    // "bytes=81920-". The finished file must equal the tone byte for byte.
    EXPECT_EQ(server().requestsTo(audioPath(1)).at(1).header("Range"), "bytes=" + std::to_string(int64_t(current)) + "-");
    EXPECT_EQ(readBytes(model->downloadModel()->filePath()), bytes);

    // Pausing and starting again with a player in use: no download, no report.
    model->suspend();
    // suspend pauses the player but keeps isPlayState. Calling starDownLoadAudio on a complete
    // file resumes the same player without a new request or another "continue".
    EXPECT_TRUE(model->isPlayState);
    EXPECT_FALSE(model->isCurrentPlayState);
    EXPECT_FALSE(model->playController()->audioPlayer()->isPlaying());
    model->starDownLoadAudio();
    EXPECT_TRUE(model->isCurrentPlayState);
    EXPECT_TRUE(model->playController()->audioPlayer()->isPlaying());
    EXPECT_EQ(control->events.size(), 1u);
    EXPECT_EQ(server().requestsTo(audioPath(1)).size(), 2u);

    // The end of the track: no player in use any more; the state stays 3.
    delegate->events.clear();
    // 31 seconds passes the end of the 30-second tone.
    advance(31);
    // The end of the track sends only "reset 01" and zeroes currentProgress. The file stays
    // complete at state 3, and resume and suspend afterwards report nothing.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"reset 01"});
    EXPECT_FALSE(model->isPlayState);
    EXPECT_FALSE(model->isCurrentPlayState);
    EXPECT_EQ(model->currentProgress, 0.0);
    EXPECT_EQ(model->downLoadState, 3);
    model->resume();
    model->suspend();
    EXPECT_EQ(delegate->events.size(), 1u);
}

TEST_F(BroadcastItemTest, ACompleteFilePlaysWithinTheStartCallFromTheStart)
{
    serveBroadcast(2, 10);
    auto first = item(2);
    first->starDownLoadAudio();
    ASSERT_TRUE(waitForEvent("state 3"));
    first->destroyAudio();
    server().clearRequests();

    // Another item of the same URL, as in a later run.
    delegate->events.clear();
    // A second item with the same URL finds the complete cached file. Starting it reports state 3
    // within the call, plays from time 0 and sends no request.
    auto again = item(2);
    again->starDownLoadAudio();
    EXPECT_EQ(delegate->events, std::vector<std::string>{"state 3"});
    EXPECT_EQ(again->downLoadState, 3);
    EXPECT_TRUE(again->isPlayState);
    EXPECT_DOUBLE_EQ(again->playController()->audioPlayer()->currentTime(), 0);
    settle();
    EXPECT_TRUE(server().requests().empty());
}

// A download that fails (cut short, trickling below the slowest rate taken
// until the stall limit, or saying its file is beyond the size cap) shows the
// failure hint and the continue button; the partial file stays and the
// continue button finishes it.
TEST_F(BroadcastItemTest, AFailedDownloadIsSuspendedWithItsPartialFileAndContinues)
{
    // The limits are lowered for this test, and the Restore destructor puts them back even when an
    // ASSERT returns early. The saved size cap is kept.
    const platform::DownloadLimits saved = platform::ResumableDownloader::limits();
    struct Restore {
        platform::DownloadLimits limits;
        ~Restore() { platform::ResumableDownloader::setLimits(limits); }
    } restore{saved};
    platform::ResumableDownloader::setLimits({4 * 1024, 1, saved.largestFileBytes});

    const std::string bytes = writeTone(LoopTest::home() + "/cut.wav", 20);
    const struct {
        const char* what;
        int n;
        testing_support::CannedReply reply;
        // A positive value means exactly that many bytes are kept; 0 means no file at all.
        int64_t partial;  // -1: some bytes, fewer than the whole
    } cases[] = {
        {"cut short", 3, testing_support::CannedReply::ignoringRange(bytes).cut(9000), 9000},
        {"trickling", 7, testing_support::CannedReply::ignoringRange(bytes).slow(256, 0.1), -1},
        {"beyond the size cap", 8, testing_support::CannedReply::text(bytes, "audio/wav").announcing(int64_t(10) << 30),
         0},
    };
    // Trickling 256 bytes each 0.1 s is 2560 bytes a second, below the 4 KiB floor. The announced
    // length 10 << 30 is 10 GiB, beyond the size cap.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server().reply("GET", audioPath(c.n), c.reply);
        delegate->events.clear();
        auto model = item(c.n);
        model->starDownLoadAudio();
        ASSERT_TRUE(waitFor([&] { return delegate->saw("state 2"); }));
        EXPECT_EQ(model->downLoadState, 2);
        driver.settle(0);
        EXPECT_EQ(hints(), std::vector<std::string>{"网络错误"});
        std::error_code ec;
        // The error_code overload does not throw for a missing file; it sets ec, which the zero
        // case checks.
        const auto partial = static_cast<int64_t>(std::filesystem::file_size(model->downloadModel()->filePath(), ec));
        if (c.partial > 0) {
            EXPECT_EQ(partial, c.partial);
        } else if (c.partial < 0) {
            EXPECT_GT(partial, 0);
            EXPECT_LT(partial, int64_t(bytes.size()));
        } else {
            EXPECT_TRUE(ec) << "nothing is written";
        }

        // The path is served whole again, so resume finishes from the kept bytes. The result must
        // equal the tone file of broadcast n.
        serveBroadcast(c.n, 20);
        model->resume();
        ASSERT_TRUE(waitForEvent("state 3"));
        EXPECT_EQ(readBytes(model->downloadModel()->filePath()),
                  readBytes(LoopTest::home() + "/tone" + std::to_string(c.n) + ".wav"));
        // The player and the hint are cleared so one case's leftovers do not reach the next case.
        model->destroyAudio();
        driver.settle(0);
        clearHints();
    }
}

TEST_F(BroadcastItemTest, AFileThePlayerCannotOpenStillReachesStateThreeWithoutPlaying)
{
    // An HTML body under the audio path still completes the download. The player cannot open it,
    // so the item is not playing. The control still gets "continue", and the play view shows the
    // back image.
    server().handle("GET", audioPath(4), [](const testing_support::RecordedRequest& request) {
        return testing_support::CannedReply::byteRange("<html>moved</html>", request, "text/html");
    });
    auto model = item(4);
    model->setBackImg("http://api.lunavy.app/pictures/home/b4.png");
    model->starDownLoadAudio();
    ASSERT_TRUE(waitForEvent("state 3"));
    EXPECT_FALSE(model->isPlayState);
    EXPECT_FALSE(model->isCurrentPlayState);
    EXPECT_EQ(control->events, std::vector<std::string>{"continue"});
    EXPECT_EQ(model->playController()->view()->backImageView->imageURL(), "http://api.lunavy.app/pictures/home/b4.png");
}

TEST_F(BroadcastItemTest, WithoutAURLNothingIsAskedAndJustDownloadReportsNothing)
{
    // An empty URL makes no download model, so neither start nor justDownload moves off state 0.
    auto bare = QSAudioModel::init();
    bare->setDelegate(delegate);
    bare->setAudioUrlStr("");
    bare->starDownLoadAudio();
    bare->justDownload();
    EXPECT_EQ(bare->downLoadState, 0);
    EXPECT_EQ(bare->downloadModel(), nullptr);

    serveBroadcast(5, 3);
    auto model = item(5);
    // justDownload fetches the whole file without reporting: no delegate event, and the state
    // stays 0 even though the file is complete.
    model->justDownload();
    ASSERT_TRUE(waitForTransfers());
    EXPECT_EQ(model->downLoadState, 0);
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_TRUE(model->isFileComplete());
}

TEST_F(BroadcastItemTest, TheDownloadViewShowsTheControlsOfEachState)
{
    auto view = QvRecordDownLoadView::initWithFrame(ui::Rect(0, 0, 375, 230));
    EXPECT_TRUE(view->zdProgressView->isHidden());
    EXPECT_TRUE(view->btnContinueDownload->isHidden());
    EXPECT_EQ(view->zdProgressView->text(), "正在下载...");
    EXPECT_EQ(view->btnContinueDownload->currentTitle(), "继续下载");
    const struct {
        int64_t state;
        bool listen, progress, resume;
    } cases[] = {{1, false, true, false}, {2, false, false, true}, {3, true, false, false}, {0, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        view->updateViewWithDownLoadState(c.state);
        EXPECT_EQ(!view->downLoadOrPlayBtn->isHidden(), c.listen);
        EXPECT_EQ(!view->zdProgressView->isHidden(), c.progress);
        EXPECT_EQ(!view->btnContinueDownload->isHidden(), c.resume);
    }
    // A progress report shows the bar; before any, an item's bar is empty (0 of 1.0).
    auto model = item(6);
    // A progress report shows the bar and hides the listen button. 0 of 1.0 gives 0, and 50 of 200
    // gives 0.25.
    view->updateCurrentProgress(model->currentProgress, model->totalProgress);
    EXPECT_FALSE(view->zdProgressView->isHidden());
    EXPECT_TRUE(view->downLoadOrPlayBtn->isHidden());
    EXPECT_EQ(view->zdProgressView->progress(), 0.0);
    view->updateCurrentProgress(50, 200);
    EXPECT_EQ(view->zdProgressView->progress(), 0.25);
}

TEST_F(BroadcastItemTest, TilesShowTheRemotePictureOrThePastBroadcastsPicture)
{
    QSAudioCollectionViewCell tile;
    auto past = std::make_shared<AudioModel>();
    // The value QSBeforeAudio selects a bundled picture with no image URL, while a URL value is
    // set as the image URL; the mask stays hidden in both cases.
    past->img = "QSBeforeAudio";
    tile.updateCellWithAudioModel(past);
    ASSERT_NE(tile.backImageView->image(), nullptr);
    EXPECT_EQ(tile.backImageView->image()->name(), "8.jpg");
    EXPECT_TRUE(tile.backImageView->imageURL().empty());
    EXPECT_TRUE(tile.maskView->isHidden());

    auto record = std::make_shared<AudioModel>();
    record->img = "http://api.lunavy.app/pictures/home/b1.png";
    tile.updateCellWithAudioModel(record);
    EXPECT_EQ(tile.backImageView->imageURL(), record->img);
    EXPECT_TRUE(tile.maskView->isHidden());
}

}  // namespace
}  // namespace home_testing
