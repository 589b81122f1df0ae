/*
 * Drives QSAudioPlayController and its RecordPlayView through playback of a generated WAV tone.
 * Each test counts the controller's cancel and play callbacks and reads the audio player's log.
 * SetUp puts a plain screen in the window before the controller exists. load then writes the tone,
 * hands its path to the controller and attaches the view, and startPlayAudio is called after it.
 * advance moves playback time, so the labels, the slider and the end of the track are checked
 * against it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "home/records/QSAudioPlayController.h"
#include "home/records/RecordPlayView.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/ViewController.h"
#include "tests/home/BroadcastTestSupport.h"

namespace home_testing {
namespace {

// The audio player's log lines equal to `line` (or starting with it).
size_t countOf(const std::string& line, bool prefix = false)
{
    size_t count = 0;
    for (const auto& logged : platform::AudioPlayer::log().lines()) {
        // Adds one per matching line; rfind(line, 0) == 0 holds only when the logged line starts
        // with `line`, so prefix mode also counts longer lines that begin with it.
        count += prefix ? logged.rfind(line, 0) == 0 : logged == line;
    }
    return count;
}

// A player controller whose view lies on a plain screen in the window.
class BroadcastPlayerTest : public BroadcastTest {
protected:
    void SetUp() override
    {
        BroadcastTest::SetUp();
        screen = std::make_shared<ui::ViewController>();
        // The screen is made root and settled before the controller exists, so load only has to
        // add the view to a shown screen.
        window->makeKeyAndVisible();
        window->setRootViewController(screen);
        driver.settle(0);
        controller = QSAudioPlayController::create();
        // The callbacks only count calls, so tests can tell how often the end of the track or the
        // cancel button cancels and how often resuming plays.
        controller->setCancelPalyBlock([this] { ++cancels; });
        controller->setPlayBlock([this] { ++plays; });
    }
    void TearDown() override
    {
        if (controller) {
            // Drops the player and timer before the base fixture tears down; the null check covers
            // a controller that is already gone.
            controller->destroyAudio();
        }
        controller.reset();
        BroadcastTest::TearDown();
    }

    // Gives the controller a tone of `seconds` and shows its view.
    void load(double seconds)
    {
        writeTone(LoopTest::home() + "/track.wav", seconds);
        controller->setMp3filePath(LoopTest::home() + "/track.wav");
        screen->view()->addSubview(controller->view());
        // Lets the view settle before a test reads its labels, e.g. total() reading 03:20 for a
        // 200 s tone.
        driver.settle(0);
    }
    // -1 marks "no player", a value no playback position can take.
    double now() const { return controller->audioPlayer() ? controller->audioPlayer()->currentTime() : -1; }
    bool playing() { return controller->audioPlayer() && controller->audioPlayer()->isPlaying(); }
    std::string elapsed() { return controller->view()->leftProgressLabel->text(); }
    std::string total() { return controller->view()->rightProgressLabel->text(); }
    std::string playPausePicture() { return controller->view()->playOrPauseBtn->imageForState(ui::ControlStateNormal)->name(); }

    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<QSAudioPlayController> controller;
    int cancels = 0;
    int plays = 0;
};

TEST_F(BroadcastPlayerTest, TheTimesRoundUpToWholeSecondsAndTheSliderShowsTheFraction)
{
    auto view = RecordPlayView::initWithFrame(ui::Rect(0, 0, 375, 230));
    const struct {
        double current, duration;
        const char* elapsed;
        const char* total;
        double fraction;
    } cases[] = {
        {0, 200, "00:00", "03:20", 0},          {0.2, 59.5, "00:01", "01:00", 0.2 / 59.5},
        {100, 200, "01:40", "03:20", 0.5},      {59.01, 3600, "01:00", "60:00", 59.01 / 3600},
        {0, 0, "00:00", "00:00", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        // Elapsed rounds up to whole seconds (0.2 gives 00:01, 59.01 gives 01:00) while the slider
        // keeps the exact fraction; a zero duration gives 0 instead of dividing by zero, and the
        // wave animates after every update.
        view->setCurrentTime(c.current, c.duration);
        EXPECT_EQ(view->leftProgressLabel->text(), c.elapsed);
        EXPECT_EQ(view->rightProgressLabel->text(), c.total);
        EXPECT_NEAR(view->slider->value(), c.fraction, 1e-6);
        EXPECT_TRUE(view->waveImageView->isAnimating());
    }
    // Minutes never wrap into hours: 3661 s is 61 minutes and 1 second.
    EXPECT_EQ(RecordPlayView::formatSeconds(3661), "61:01");
}

TEST_F(BroadcastPlayerTest, PlayingUpdatesOnceASecondAndTheSliderSeeksWhileDragged)
{
    load(200);
    EXPECT_EQ(total(), "03:20");
    ASSERT_TRUE(controller->startPlayAudio());
    EXPECT_TRUE(playing());
    EXPECT_TRUE(controller->view()->btnStartPlay->isHidden());
    advance(10);
    EXPECT_EQ(elapsed(), "00:10");
    // Ten seconds into a 200 s track the slider reads 10 / 200 = 0.05.
    EXPECT_NEAR(controller->view()->slider->value(), 0.05, 1e-6);

    // A finger on the slider pauses; moving it to the middle shows 01:40 and seeks there.
    auto& slider = *controller->view()->slider;
    // Pressing the slider pauses playback and switches the button to its paused picture.
    driver.holdDown(slider);
    EXPECT_FALSE(playing());
    EXPECT_EQ(playPausePicture(), "暂停");
    EXPECT_TRUE(slider.isHighlighted());
    // A tiny drag leaves the thumb in the middle: 0.5 of 200 s is 100 s, so the label reads 01:40
    // and the player seeks there while still paused, which advance(5) confirms.
    driver.dragHeld({0.001, 0});
    EXPECT_EQ(elapsed(), "01:40");
    EXPECT_NEAR(now(), 100, 0.5);
    advance(5);
    EXPECT_NEAR(now(), 100, 0.5);
    // Lifted on the slider: playback goes on from there.
    driver.releaseHeld();
    // Releasing on the slider resumes and calls the play block once; startPlayAudio itself did not
    // call it.
    EXPECT_TRUE(playing());
    EXPECT_EQ(plays, 1);
    advance(2);
    EXPECT_NEAR(now(), 102, 0.5);

    // Lifted far away from the slider: it stays paused at the new place.
    driver.holdDown(slider);
    // Half the width to the left puts the thumb at 0 s, and 400 points down takes the finger off
    // the slider, so the release neither resumes nor calls the play block.
    driver.dragHeld({-slider.bounds().width() / 2 + 0.001, 400});
    driver.releaseHeld();
    EXPECT_FALSE(playing());
    advance(3);
    EXPECT_NEAR(now(), 0, 0.5);
    EXPECT_EQ(plays, 1);
}

TEST_F(BroadcastPlayerTest, OnlyAnUnpluggedOutputPausesWithTheStoppedLook)
{
    load(30);
    ASSERT_TRUE(controller->startPlayAudio());
    const struct {
        unsigned reason;
        bool pauses;
    } cases[] = {{platform::AudioSessionRouteChangeReasonNewDeviceAvailable, false},
                 {platform::AudioSessionRouteChangeReasonCategoryChange, false},
                 {platform::AudioSessionRouteChangeReasonUnknown, false},
                 {platform::AudioSessionRouteChangeReasonOldDeviceUnavailable, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // The log is cleared each round, so the single pause counted after the loop comes from the
        // last reason; the other reasons leave playback running.
        platform::AudioPlayer::log().clear();
        platform::AudioSession::shared().postRouteChange(c.reason);
        EXPECT_EQ(playing(), !c.pauses);
    }
    EXPECT_EQ(countOf("pause"), 1u);
    // The stopped look is the paused picture, a selected play/pause button, a visible start button
    // and a still wave.
    EXPECT_EQ(playPausePicture(), "暂停");
    EXPECT_TRUE(controller->view()->playOrPauseBtn->isSelected());
    EXPECT_FALSE(controller->view()->btnStartPlay->isHidden());
    EXPECT_FALSE(controller->view()->waveImageView->isAnimating());
    // The start button plays again.
    driver.tap(*controller->view()->btnStartPlay);
    EXPECT_TRUE(playing());
    EXPECT_EQ(plays, 1);
}

TEST_F(BroadcastPlayerTest, TheEndOfTheTrackRemovesTheViewCancelsOnceAndTheNextStartIsFromZero)
{
    load(5);
    ASSERT_TRUE(controller->startPlayAudio());
    // Reaching the end of the 5 s tone removes the view and cancels once; the timer is parked, not
    // invalidated, with its fire date over 1e6 s ahead.
    advance(5);
    EXPECT_EQ(controller->view()->superview(), nullptr);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(playing());
    const double parked = controller->timer()->fireDate();
    EXPECT_GT(parked, loop().now() + 1e6);

    auto player = controller->audioPlayer();
    // Starting again reuses the same player, rewound to 0.
    ASSERT_TRUE(controller->startPlayAudio());
    EXPECT_EQ(controller->audioPlayer(), player);
    EXPECT_DOUBLE_EQ(now(), 0);
    advance(2);
    EXPECT_NEAR(now(), 2, 1e-6);

    // The cancel button does the same at once; the player stays for the next start.
    screen->view()->addSubview(controller->view());
    driver.settle(0);
    driver.tap(*controller->view()->btnCancel);
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(controller->view()->superview(), nullptr);
    // Cancel also rewinds to 0 and keeps the player.
    EXPECT_DOUBLE_EQ(now(), 0);
    EXPECT_EQ(controller->audioPlayer(), player);
}

TEST_F(BroadcastPlayerTest, DestroyingDropsPlayerAndTimerAndTheNextStartMakesNewOnes)
{
    load(20);
    ASSERT_TRUE(controller->startPlayAudio());
    advance(4);
    auto first = controller->audioPlayer();
    auto timer = controller->timer();
    // destroyAudio drops the player, invalidates the timer and stops the old player, but keeps the
    // file path so the next start can build a new player.
    controller->destroyAudio();
    EXPECT_FALSE(controller->hasPlayer());
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(first->isPlaying());
    EXPECT_EQ(controller->mp3filePath(), LoopTest::home() + "/track.wav");

    ASSERT_TRUE(controller->startPlayAudio());
    EXPECT_NE(controller->audioPlayer(), first);
    EXPECT_DOUBLE_EQ(now(), 0);
    EXPECT_TRUE(playing());
    // Play while playing and pause while paused change nothing in the player.
    platform::AudioPlayer::log().clear();
    // With the log cleared, play while playing adds no "play" line, and the second pause adds no
    // second "pause" line.
    controller->play();
    controller->pause();
    controller->pause();
    EXPECT_EQ(countOf("pause"), 1u);
    EXPECT_EQ(countOf("play"), 0u);
}

TEST_F(BroadcastPlayerTest, AnUnreadableFileGivesNoPlayerAndShowsZeroes)
{
    // HTML under an .mp3 name cannot be decoded, so no player is made and both labels stay at
    // zero.
    std::ofstream(LoopTest::home() + "/bad.mp3") << "<html>not audio</html>";
    controller->setMp3filePath(LoopTest::home() + "/bad.mp3");
    EXPECT_FALSE(controller->startPlayAudio());
    EXPECT_FALSE(controller->hasPlayer());
    EXPECT_EQ(elapsed(), "00:00");
    EXPECT_EQ(total(), "00:00");
    // Later uses try again and change nothing.
    controller->play();
    controller->dragSliderValue(0.5);
    advance(3);
    EXPECT_FALSE(controller->hasPlayer());
    EXPECT_GE(countOf("create failed", true), 2u);
}

}  // namespace
}  // namespace home_testing
