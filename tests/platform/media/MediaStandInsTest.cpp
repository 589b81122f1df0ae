#include <gmock/gmock.h>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/AudioSession.h"
#include "platform/media/Microphone.h"
#include "platform/media/ProximitySensor.h"
#include "platform/media/SystemSounds.h"
#include "tests/support/LoopTest.h"

namespace {

using namespace platform;
using ::testing::ElementsAre;

// Recorder settings of 8 kHz, linear PCM, 16-bit, one channel. The recorder test expects exactly
// this rate, channel count and 16-bit WAV format back from the file it writes.
Json voiceSettings()
{
    return Json{{kAudioSampleRateKey, 8000.0},
                {kAudioFormatIDKey, kAudioFormatLinearPCM},
                {kAudioLinearPCMBitDepthKey, 16},
                {kAudioNumberOfChannelsKey, 1}};
}

// Reads a sound file as interleaved 16-bit samples. If the file cannot be opened, it returns an
// empty vector with info left zeroed, so callers see a rate of 0 rather than stale values.
std::vector<int16_t> readSamples(const std::string& path, SF_INFO& info)
{
    info = {};
    std::vector<int16_t> samples;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return samples;
    }
    // One sample per channel per frame. For a mono file of 6000 frames this is 6000 samples.
    samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_read_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return samples;
}

// Writes a mono 16-bit PCM WAV at the given rate. The ASSERT returns only from this helper, so a
// test that calls it goes on and fails on its own later checks.
void writeWav(const std::string& path, const std::vector<int16_t>& samples, int rate = 8000)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

// Delegate that counts the recorder's reports. The fields are atomic because the recorder calls
// them on worker threads while the test thread reads them.
struct RecorderEvents : AudioRecorderDelegate {
    std::atomic<int> finished{0};
    std::atomic<bool> successfully{false};
    std::atomic<int> encodeErrors{0};
    std::atomic<bool> onMainThread{false};
    void audioRecorderDidFinishRecording(AudioRecorder&, bool ok) override
    {
        successfully = ok;
        // Records the thread of the finish report, which the recorder test requires not to be the
        // main thread.
        onMainThread = isMainThread();
        ++finished;
    }
    void audioRecorderEncodeErrorDidOccur(AudioRecorder&, const AudioSessionError&) override { ++encodeErrors; }
};

// Keeps the player's delegate calls in order as strings, so a test can compare the whole sequence
// with ElementsAre.
struct PlayerEvents : AudioPlayerDelegate {
    std::vector<std::string> events;
    void audioPlayerDidFinishPlaying(AudioPlayer&, bool ok) override { events.push_back(ok ? "finished" : "failed"); }
    void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const AudioSessionError&) override
    {
        events.push_back("decode error");
    }
};

class MediaTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        AudioRecorder::reset();
        AudioPlayer::reset();
        AudioSession::shared().reset();
        ProximitySensor::shared().reset();
        SystemSounds::shared().reset();
    }
    void TearDown() override
    {
        // The queue is drained first so no worker is still recording or reporting when the shared
        // microphone is removed.
        DispatchQueue::global().waitUntilIdle();
        Microphone::setShared(nullptr);
        LoopTest::TearDown();
    }
    std::string path(const std::string& name) const { return home() + "/" + name; }
    // The recorder reports on worker threads.
    void finishWork()
    {
        // Drains the global queue, where the recorder's reports run, then lets the loop settle so
        // anything those reports left for it also runs.
        DispatchQueue::global().waitUntilIdle();
        settle();
    }
};

TEST_F(MediaTest, RecorderWritesWhatTheMicrophoneHearsAsTheClockAdvances)
{
    std::vector<int16_t> heard(6000);
    for (size_t i = 0; i < heard.size(); ++i) {
        // The values run from -10000 to 9999. For small i the unsigned subtraction wraps around,
        // but narrowing to int16_t keeps the low 16 bits, which gives the same values. For
        // example, i = 0 gives -10000 and i = 300 gives 11100 - 10000 = 1100.
        heard[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
    }
    Microphone::setShared(std::make_shared<SampleMicrophone>(heard));
    auto events = std::make_shared<RecorderEvents>();
    // A file name outside ASCII checks that UTF-8 paths reach the file system as they are. The log
    // line below repeats the same path.
    auto recorder = AudioRecorder::create(path("一段录音.wav"), voiceSettings());
    ASSERT_NE(recorder, nullptr);
    recorder->setDelegate(events);
    ASSERT_TRUE(recorder->record());
    advance(0.5);
    EXPECT_DOUBLE_EQ(recorder->currentTime(), 0.5);
    // After 0.75 s in all at 8000 Hz, 6000 samples have been taken, exactly the length of heard.
    // The whole buffer therefore ends up in the file.
    advance(0.25);
    // A stop from another thread; the finish comes on a worker thread.
    std::thread([recorder] { recorder->stop(); }).join();
    // The stop thread is joined first, so the finish report has been queued by the time the queue
    // is drained.
    finishWork();
    EXPECT_EQ(events->finished, 1);
    EXPECT_TRUE(events->successfully);
    // The finish came on a worker thread, not on the main thread.
    EXPECT_FALSE(events->onMainThread);
    EXPECT_FALSE(recorder->isRecording());

    SF_INFO info;
    auto samples = readSamples(path("一段录音.wav"), info);
    EXPECT_EQ(info.samplerate, 8000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(samples.size(), 6000u);
    EXPECT_EQ(samples, heard);
    // The static log shows the calls in order. The trailing 1 reflects the successful finish.
    EXPECT_THAT(AudioRecorder::log().lines(), ElementsAre("create " + path("一段录音.wav"), "record", "stop", "finished 1"));
}

TEST_F(MediaTest, RecorderCreationFailsForUnwritablePathsAndOtherFormats)
{
    AudioSessionError error;
    // A missing folder makes creation fail and sets the error code.
    EXPECT_EQ(AudioRecorder::create(path("no/such/folder/x.wav"), voiceSettings(), &error), nullptr);
    EXPECT_NE(error.code, 0);
    // Each key is set to 2 on its own while the other settings stay valid. The recorder refuses
    // two channels, and it refuses a rate of 2 Hz.
    for (const char* key : {"AVSampleRateKey", "AVNumberOfChannelsKey"}) {
        Json settings = voiceSettings();
        settings[key] = 2;
        EXPECT_EQ(AudioRecorder::create(path("x.wav"), settings), nullptr) << key;
    }
}

TEST_F(MediaTest, MetersGivePeakPowerOfTheLatestSamples)
{
    std::vector<int16_t> heard(800, 0);
    heard.insert(heard.end(), 800, 32767);
    heard.insert(heard.end(), 800, 3277);  // a tenth of full scale
    Microphone::setShared(std::make_shared<SampleMicrophone>(heard));
    auto recorder = AudioRecorder::create(path("m.wav"), voiceSettings());
    recorder->setMeteringEnabled(true);
    recorder->record();
    // Before any clock time has passed, no samples have been heard and the meter reads the floor.
    EXPECT_DOUBLE_EQ(recorder->peakPowerForChannel(0), kAudioMeterFloor);
    // Each block of 800 samples is 0.1 s at 8 kHz, so each step brings in one block. Silence reads
    // the floor and full scale reads 0 dB. For 3277, 20·log10(3277/32767) ≈ -19.999 dB, within
    // 0.01 of -20.
    const double expected[] = {kAudioMeterFloor, 0.0, -20.0};
    for (double decibels : expected) {
        advance(0.1);
        // The peak reflects the latest samples only after updateMeters() is called.
        recorder->updateMeters();
        EXPECT_NEAR(recorder->peakPowerForChannel(0), decibels, 0.01);
    }
    recorder->stop();
}

TEST_F(MediaTest, InjectedEncodingErrorIsReportedAndTheFinishFails)
{
    auto events = std::make_shared<RecorderEvents>();
    auto recorder = AudioRecorder::create(path("e.wav"), voiceSettings());
    recorder->setDelegate(events);
    // Set before recording starts. The next recording reports one encoding error, and its finish
    // reports failure.
    AudioRecorder::injectEncodeError();
    recorder->record();
    advance(0.2);
    recorder->stop();
    finishWork();
    EXPECT_EQ(events->encodeErrors, 1);
    EXPECT_EQ(events->finished, 1);
    EXPECT_FALSE(events->successfully);
}

TEST_F(MediaTest, PlayerPlaysForTheFileDurationAndStopsSilently)
{
    // 16000 samples at 8000 Hz give 2.0 s.
    writeWav(path("two.wav"), std::vector<int16_t>(16000, 100));
    auto events = std::make_shared<PlayerEvents>();
    auto player = AudioPlayer::create(path("two.wav"));
    ASSERT_NE(player, nullptr);
    EXPECT_DOUBLE_EQ(player->duration(), 2.0);
    player->setDelegate(events);
    player->prepareToPlay();
    player->play();
    // At 1.9 s the player is still playing and nothing has been reported. The finish comes exactly
    // at 2.0 s.
    advance(1.9);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(events->events.empty());
    advance(0.1);
    EXPECT_THAT(events->events, ElementsAre("finished"));
    EXPECT_FALSE(player->isPlaying());

    events->events.clear();
    // The second play starts from the beginning again after the finish.
    player->play();
    advance(1);
    player->stop();
    // A stop ends playback silently: no finish or failure is reported, even after the clock runs
    // well past the end.
    advance(5);
    EXPECT_TRUE(events->events.empty());
}

TEST_F(MediaTest, UndecodableFileFailsCreationOrReportsADecodingError)
{
    // With the default handling, text in a .wav file makes creation fail with an error code. With
    // ReportDecodeError, creation succeeds and play reports one decode error instead of a finish.
    std::ofstream(path("bad.wav")) << "this is no sound";
    AudioSessionError error;
    EXPECT_EQ(AudioPlayer::create(path("bad.wav"), &error), nullptr);
    EXPECT_NE(error.code, 0);

    AudioPlayer::setUndecodableFiles(AudioPlayer::UndecodableFiles::ReportDecodeError);
    auto events = std::make_shared<PlayerEvents>();
    auto player = AudioPlayer::create(path("bad.wav"));
    ASSERT_NE(player, nullptr);
    player->setDelegate(events);
    player->play();
    settle();
    EXPECT_THAT(events->events, ElementsAre("decode error"));
}

TEST_F(MediaTest, SessionRecordsCallsFailsActivationsOnRequestAndAnswersPermission)
{
    // The session logs every category and activation attempt, including the refused ones.
    // failNextActivations(1) fails only the next activation.
    auto& session = AudioSession::shared();
    EXPECT_TRUE(session.setCategory(kAudioSessionCategoryRecord));
    // An unknown category is refused, but it still appears in the log.
    EXPECT_FALSE(session.setCategory("nothing"));
    session.failNextActivations(1);
    AudioSessionError error;
    EXPECT_FALSE(session.setActive(true, 0, &error));
    EXPECT_NE(error.code, 0);
    EXPECT_FALSE(session.isActive());
    EXPECT_TRUE(session.setActive(true, kAudioSessionSetActiveOptionNotifyOthersOnDeactivation));
    EXPECT_TRUE(session.isActive());
    EXPECT_EQ(session.category(), kAudioSessionCategoryRecord);
    // The failed activation is logged with options 0. The one that succeeds is logged with the
    // option value it was given, shown here as 1.
    EXPECT_THAT(session.log.lines(), ElementsAre("category AVAudioSessionCategoryRecord", "category nothing",
                                                 "active 1 options 0", "active 1 options 1"));

    struct Case {
        AudioSession::PermissionAnswer answer;
        const char* atOnce;
    };
    // Granted and Denied answer inside requestRecordPermission. Later and Never do not answer at
    // once. answerPermissionRequest returns true only for Later, which then delivers the granted
    // answer.
    for (auto c : {Case{AudioSession::PermissionAnswer::Granted, "1"}, Case{AudioSession::PermissionAnswer::Denied, "0"},
                   Case{AudioSession::PermissionAnswer::Later, ""}, Case{AudioSession::PermissionAnswer::Never, ""}}) {
        session.setPermissionAnswer(c.answer);
        std::string answered;
        session.requestRecordPermission([&](bool granted) { answered += granted ? "1" : "0"; });
        EXPECT_EQ(answered, c.atOnce);
        bool later = session.answerPermissionRequest(true);
        EXPECT_EQ(later, c.answer == AudioSession::PermissionAnswer::Later);
        if (later) {
            EXPECT_EQ(answered, "1");
        }
    }
}

TEST_F(MediaTest, ProximityNotifiesOnlyWhileMonitoringOnADeviceWithTheSensor)
{
    auto& sensor = ProximitySensor::shared();
    int posted = 0;
    // The token is kept for the whole test, so the observer stays registered while the sensor
    // changes.
    auto token = NotificationCenter::defaultCenter().observe(this, kProximityStateDidChangeNotification,
                                                             [&](const Notification&) { ++posted; });
    // The sensor is not being monitored, so nothing is posted and the state stays false. The
    // closeness set here is still kept.
    sensor.setCloseToUser(true);
    settle();
    EXPECT_EQ(posted, 0);
    EXPECT_FALSE(sensor.proximityState());

    sensor.setProximityMonitoringEnabled(true);
    sensor.setCloseToUser(true);  // no change
    sensor.setCloseToUser(false);
    sensor.setCloseToUser(true);
    // settle() runs the loop so that every posted change has been delivered before the count. Only
    // the changes to false and back to true counted, 2 in all.
    settle();
    EXPECT_EQ(posted, 2);
    EXPECT_TRUE(sensor.proximityState());
    sensor.setProximityMonitoringEnabled(false);
    // Turning monitoring off brings the reported state back to false.
    EXPECT_FALSE(sensor.proximityState());

    // Without the sensor present, turning monitoring on has no effect.
    sensor.setPresent(false);
    sensor.setProximityMonitoringEnabled(true);
    EXPECT_FALSE(sensor.isProximityMonitoringEnabled());
}

TEST_F(MediaTest, SystemSoundsPlayForTheirLengthThenRunTheirCompletion)
{
    // Both completions are registered before playing. They run after the clock passes 0.5 s but
    // not at 0.2 s, in the order the sounds were played.
    auto& sounds = SystemSounds::shared();
    SystemSoundID sound = 0;
    ASSERT_EQ(sounds.createSystemSound(BundleInfo::resourcePath() + "/ImClientResource.bundle/in.caf", &sound),
              SystemSounds::kNoError);
    std::vector<SystemSoundID> finished;
    sounds.addSystemSoundCompletion(sound, [&](SystemSoundID id) { finished.push_back(id); });
    sounds.addSystemSoundCompletion(kSystemSoundIDVibrate, [&](SystemSoundID id) { finished.push_back(id); });
    sounds.playSystemSound(sound);
    sounds.playSystemSound(kSystemSoundIDVibrate);
    advance(0.2);
    EXPECT_TRUE(finished.empty());
    advance(0.3);
    EXPECT_THAT(finished, ElementsAre(sound, kSystemSoundIDVibrate));
    // Sound plays and vibrations are counted apart, one each.
    EXPECT_EQ(sounds.soundPlays(), 1);
    EXPECT_EQ(sounds.vibrations(), 1);

    SystemSoundID missing = 0;
    // A file that does not exist gives kUnspecifiedError. Disposing the one created sound leaves
    // no live sounds.
    EXPECT_EQ(sounds.createSystemSound(path("nothing.caf"), &missing), SystemSounds::kUnspecifiedError);
    EXPECT_EQ(sounds.disposeSystemSound(sound), SystemSounds::kNoError);
    EXPECT_EQ(sounds.liveSounds(), 0u);
}

}  // namespace

namespace {

TEST_F(MediaTest, PlayerPausesSeeksAndRepeatsOnTheLoopClock)
{
    // 32000 samples at 8000 Hz give a 4 s track.
    writeWav(path("four.wav"), std::vector<int16_t>(32000, 100));
    auto events = std::make_shared<PlayerEvents>();
    auto player = AudioPlayer::create(path("four.wav"));
    ASSERT_NE(player, nullptr);
    player->setDelegate(events);
    EXPECT_EQ(player->numberOfLoops(), 0);

    player->play();
    advance(1.5);
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.5);
    // While paused, the place holds even as 10 s pass, and no finish is reported.
    advance(10);
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.5);
    EXPECT_TRUE(events->events.empty());

    // Seeking while paused moves the place; playing goes on from there.
    player->setCurrentTime(3);
    // Play resumes from the 3 s set while paused, so 0.5 s later the place is 3.5.
    player->play();
    advance(0.5);
    EXPECT_DOUBLE_EQ(player->currentTime(), 3.5);
    // Seeking while playing moves the end too.
    player->setCurrentTime(0.5);
    // After the seek to 0.5 s, 3.5 s remain. At 3.4 s nothing has been reported, and the finish
    // comes with the last 0.1 s.
    advance(3.4);
    EXPECT_TRUE(events->events.empty());
    advance(0.1);
    EXPECT_THAT(events->events, ElementsAre("finished"));
    // After the finish, the place is back at the start.
    EXPECT_DOUBLE_EQ(player->currentTime(), 0);
    // Out of range seeks are clamped.
    player->setCurrentTime(-3);
    // Seeks are clamped to the range from 0 to the duration, here 4 s.
    EXPECT_DOUBLE_EQ(player->currentTime(), 0);
    player->setCurrentTime(99);
    EXPECT_DOUBLE_EQ(player->currentTime(), 4);

    // One loop: the track runs twice before the delegate hears of it.
    events->events.clear();
    player->setCurrentTime(0);
    // With one extra loop, 4 s play twice. The finish comes at 8 s and not at 7.9 s.
    player->setNumberOfLoops(1);
    player->play();
    advance(7.9);
    EXPECT_TRUE(events->events.empty());
    EXPECT_TRUE(player->isPlaying());
    advance(0.1);
    EXPECT_THAT(events->events, ElementsAre("finished"));
}

TEST_F(MediaTest, PlayerOpensMp3AndRefusesTruncatedOrMissingFiles)
{
    // An MP3 written by libsndfile itself, where its MPEG support can write.
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    // Where libsndfile cannot write MPEG, sf_open fails and the MP3 check is skipped without
    // failing the test.
    if (SNDFILE* file = sf_open(path("tone.mp3").c_str(), SFM_WRITE, &info)) {
        std::vector<int16_t> samples(16000, 200);
        sf_write_short(file, samples.data(), sf_count_t(samples.size()));
        sf_close(file);
        auto player = AudioPlayer::create(path("tone.mp3"));
        ASSERT_NE(player, nullptr);
        // 16000 samples at 8 kHz make about 2 s. The duration is accepted within 0.2 s.
        EXPECT_NEAR(player->duration(), 2.0, 0.2);
    }

    AudioSessionError error;
    // A missing file gives no player, with an error code and a description.
    EXPECT_EQ(AudioPlayer::create(path("missing.wav"), &error), nullptr);
    EXPECT_NE(error.code, 0);
    EXPECT_FALSE(error.description.empty());

    // A WAV cut inside its header.
    writeWav(path("whole.wav"), std::vector<int16_t>(8000, 100));
    std::ifstream in(path("whole.wav"), std::ios::binary);
    // head is sized to 20 bytes before the read, so the stream insertion below writes all 20
    // bytes, NULs included.
    std::string head(20, '\0');
    in.read(head.data(), 20);
    std::ofstream(path("cut.wav"), std::ios::binary) << head;
    EXPECT_EQ(AudioPlayer::create(path("cut.wav")), nullptr);
}

TEST_F(MediaTest, RouteChangesArePostedWithTheirReason)
{
    std::vector<int64_t> reasons;
    // A null sender means notifications from any sender are received. A reason missing from the
    // info would show as -1.
    auto token = NotificationCenter::defaultCenter().observe(
        nullptr, kAudioSessionRouteChangeNotification, [&](const Notification& note) {
            reasons.push_back(note.info().value(kAudioSessionRouteChangeReasonKey, int64_t(-1)));
        });
    AudioSession::shared().postRouteChange(AudioSessionRouteChangeReasonOldDeviceUnavailable);
    AudioSession::shared().postRouteChange(AudioSessionRouteChangeReasonNewDeviceAvailable);
    // Both notifications arrive within the calls, without running the loop. They come in the order
    // posted, with the numeric reasons 2 and 1.
    EXPECT_THAT(reasons, ElementsAre(2, 1));
}

}  // namespace
