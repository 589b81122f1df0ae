/*
 * Tests the shared device manager for voice chat: recording to WAV and converting to AMR, playing
 * AMR through a WAV twin, audio session switching, proximity sensing, level metering, permission
 * checks and alert sounds. Every platform service is a resettable fake. SetUp resets them all and
 * installs a microphone playing a 10-second tone, and advance() moves the loop's clock so
 * recording and playback lengths are exact. Work the manager posts to the global queue must be
 * drained with finishWork before results are read. Session side effects are checked through the
 * fake session's log, matched line by line against the constants below.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "chat/device/EMAudioPlayerUtil.h"
#include "chat/device/EMAudioRecorderUtil.h"
#include "chat/device/EMCDDeviceManager.h"
#include "chat/device/EMVoiceConverter.h"
#include "foundation/text/Localized.h"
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

namespace fs = std::filesystem;
using namespace platform;
using ::testing::ElementsAre;

// The lines the fake session writes for each category and activation call; tests compare whole
// sequences of them.
constexpr const char* kRecordOn = "category AVAudioSessionCategoryRecord";
constexpr const char* kPlaybackOn = "category AVAudioSessionCategoryPlayback";
constexpr const char* kAmbient = "category AVAudioSessionCategoryAmbient";
constexpr const char* kActivate = "active 1 options 1";
constexpr const char* kDeactivate = "active 0 options 1";

// A 440 Hz sine sampled at 8000 Hz, so a count of 8000 is one second of sound.
std::vector<int16_t> microphoneTone(size_t count, double amplitude)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * 3.14159265358979 * 440 * double(i) / 8000)));
    }
    return samples;
}

// What a stop completion received; it runs on a worker thread.
struct StopResult {
    // The lock guards each write, which may come from a worker thread.
    std::mutex mutex;
    int calls = 0;
    std::optional<std::string> path;
    // duration -1 and calls 0 show that a completion never ran.
    int64_t duration = -1;
    DeviceErrorOpt error;

    EMCDDeviceManager::StopCompletion completion()
    {
        return [this](const std::optional<std::string>& p, int64_t d, const DeviceErrorOpt& e) {
            std::lock_guard lock(mutex);
            ++calls;
            path = p;
            duration = d;
            error = e;
        };
    }
};

class ProximityListener : public EMCDDeviceManagerDelegate {
public:
    std::vector<bool> changes;
    void proximitySensorChanged(bool isCloseToUser) override { changes.push_back(isCloseToUser); }
};

class DeviceManagerTest : public testing_support::LoopTest {
public:
    using LoopTest::home;
    using LoopTest::settle;
    using LoopTest::advance;

protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        AudioRecorder::reset();
        AudioPlayer::reset();
        AudioSession::shared().reset();
        ProximitySensor::shared().reset();
        SystemSounds::shared().reset();
        // 80000 samples is ten seconds at 8000 Hz, longer than any recording here.
        Microphone::setShared(std::make_shared<SampleMicrophone>(microphoneTone(8000 * 10, 6000)));
        manager().resetForTesting();
        // The log is cleared last, so session calls made during setup never show up in a test's
        // expectations.
        AudioSession::shared().log.clear();
    }
    void TearDown() override
    {
        // The manager is reset first and queued work drained, and only then is the microphone
        // removed.
        manager().resetForTesting();
        finishWork();
        Microphone::setShared(nullptr);
        LoopTest::TearDown();
    }

public:
    static EMCDDeviceManager& manager() { return EMCDDeviceManager::sharedInstance(); }
    static std::vector<std::string> sessionCalls() { return AudioSession::shared().log.lines(); }

    void finishWork()
    {
        // Waiting for the global queue lets worker tasks finish; settling then runs whatever they
        // posted back to the loop.
        DispatchQueue::global().waitUntilIdle();
        settle();
    }

    std::string buffer(const std::string& name) const { return EMCDDeviceManager::chatBufferFolder() + "/" + name; }

    // Records for `seconds` of the clock and stops.
    void record(const std::string& name, double seconds, StopResult& result)
    {
        // started begins as an error, so the assertion also fails if the start callback never ran
        // during the call.
        DeviceErrorOpt started = DeviceError{"not called", 0};
        manager().asyncStartRecordingWithFileName(name, [&](const DeviceErrorOpt& e) { started = e; });
        ASSERT_FALSE(started) << started->domain;
        // advance moves the fake clock, so the recorder takes in exactly seconds × 8000 samples.
        advance(seconds);
        manager().asyncStopRecordingWithCompletion(result.completion());
        finishWork();
    }

    // An AMR voice file of `seconds` made through the converter.
    std::string voiceFile(const std::string& name, double seconds)
    {
        std::string wav = home() + "/" + name + ".source.wav";
        SampleMicrophone heard(microphoneTone(static_cast<size_t>(8000 * seconds), 5000));
        // Uses the manager recorder's own settings, fed by a fresh microphone tone of the
        // requested length.
        auto recorder = AudioRecorder::create(wav, EMAudioRecorderUtil::sharedInstance().recordSetting());
        Microphone::setShared(
            std::make_shared<SampleMicrophone>(microphoneTone(static_cast<size_t>(8000 * seconds), 5000)));
        recorder->record();
        advance(seconds);
        recorder->stop();
        finishWork();
        std::string amr = home() + "/" + name + ".amr";
        // wavToAmr returns 0 on success here. The source WAV is removed, leaving only the AMR file
        // as after a real recording.
        EXPECT_EQ(EMVoiceConverter::wavToAmr(wav, amr), 0);
        fs::remove(wav);
        return amr;
    }
};

TEST_F(DeviceManagerTest, ErrorTable)
{
    struct Case {
        const char* name;
        int code;
        const char* key;
        std::function<DeviceErrorOpt(DeviceManagerTest&)> run;
    };
    // Each case returns the error its action produced; the loop then checks the code and the
    // localized domain.
    const Case cases[] = {
        {"stop less than a second after the start", -100, "error.recordTooShort",
         [](DeviceManagerTest& t) {
             StopResult result;
             // 0.6 s is under the one-second minimum length.
             t.record("short", 0.6, result);
             EXPECT_EQ(result.calls, 1);
             EXPECT_FALSE(result.path);
             return result.error;
         }},
        {"nothing to play", -101, "error.initRecorderFail",
         [](DeviceManagerTest& t) {
             DeviceErrorOpt error;
             manager().asyncPlayingWithPath(t.home() + "/missing.amr", [&](const DeviceErrorOpt& e) { error = e; });
             return error;
         }},
        {"a voice file without frames", -101, "error.initRecorderFail",
         [](DeviceManagerTest& t) {
             // A header-only AMR file, from which no WAV twin may be made.
             std::ofstream(t.home() + "/empty.amr") << "#!AMR\n";
             DeviceErrorOpt error;
             manager().asyncPlayingWithPath(t.home() + "/empty.amr", [&](const DeviceErrorOpt& e) { error = e; });
             EXPECT_FALSE(fs::exists(t.home() + "/empty.wav"));
             return error;
         }},
        {"start while recording", -102, "error.recordStoping",
         [](DeviceManagerTest& t) {
             manager().asyncStartRecordingWithFileName("first", nullptr);
             DeviceErrorOpt error;
             // The first start has no callback. The second must fail without creating its own file
             // and must leave the first recording running.
             manager().asyncStartRecordingWithFileName("second", [&](const DeviceErrorOpt& e) { error = e; });
             EXPECT_TRUE(manager().isRecording());
             EXPECT_FALSE(fs::exists(t.buffer("second.wav")));
             manager().cancelCurrentRecording();
             return error;
         }},
        {"stop while nothing records", -103, "error.recordNotBegin",
         [](DeviceManagerTest&) {
             StopResult result;
             manager().asyncStopRecordingWithCompletion(result.completion());
             return result.error;
         }},
        {"start without a name", 1010, "error.notFound",
         [](DeviceManagerTest&) {
             DeviceErrorOpt error;
             manager().asyncStartRecordingWithFileName("", [&](const DeviceErrorOpt& e) { error = e; });
             return error;
         }},
        {"player given no file", 1010, "error.notFound",
         [](DeviceManagerTest& t) {
             DeviceErrorOpt error;
             EMAudioPlayerUtil::asyncPlayingWithPath(t.home() + "/none.wav", [&](const DeviceErrorOpt& e) { error = e; });
             return error;
         }},
        {"recorder cannot be made", 1038, "error.initRecorderFail",
         [](DeviceManagerTest&) {
             // A file where the chat buffer folder should be.
             fs::remove_all(EMCDDeviceManager::chatBufferFolder());
             // A plain file at the buffer folder's path makes the folder impossible to create.
             fs::create_directories(fs::path(EMCDDeviceManager::chatBufferFolder()).parent_path());
             std::ofstream(EMCDDeviceManager::chatBufferFolder()) << "in the way";
             DeviceErrorOpt error;
             manager().asyncStartRecordingWithFileName("x", [&](const DeviceErrorOpt& e) { error = e; });
             EXPECT_FALSE(manager().isRecording());
             fs::remove(EMCDDeviceManager::chatBufferFolder());
             return error;
         }},
        {"player cannot be made", 1038, "error.initPlayerFail",
         [](DeviceManagerTest& t) {
             std::ofstream(t.home() + "/bad.wav") << "not a sound";
             DeviceErrorOpt error;
             manager().asyncPlayingWithPath(t.home() + "/bad.wav", [&](const DeviceErrorOpt& e) { error = e; });
             return error;
         }},
        {"session activation fails", 1038, "error.initPlayerFail",
         [](DeviceManagerTest&) {
             AudioSession::shared().failNextActivations(1);
             // With the next activation set to fail, asking for playback with activation returns
             // the error directly.
             return manager().setupAudioSessionCategory(EMCDDeviceManager::kSessionPlayback, true);
         }},
        {"decoding error while playing", 1040, "error.palyFail",
         [](DeviceManagerTest& t) {
             // With this setting the player accepts the file and reports the decode error later,
             // during play, so the loop is settled before error is read.
             AudioPlayer::setUndecodableFiles(AudioPlayer::UndecodableFiles::ReportDecodeError);
             std::ofstream(t.home() + "/bad.wav") << "not a sound";
             DeviceErrorOpt error;
             manager().asyncPlayingWithPath(t.home() + "/bad.wav", [&](const DeviceErrorOpt& e) { error = e; });
             t.settle();
             return error;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto error = c.run(*this);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, c.code);
        // domain must be the localized text, and differing from the raw key shows that a
        // translation exists.
        EXPECT_EQ(error->domain, Localized(c.key));
        EXPECT_NE(error->domain, c.key);
        // Between cases everything is reset, and the two-second advance lets a delayed stop, such
        // as the one after a too-short recording, finish before the next case.
        manager().resetForTesting();
        AudioPlayer::reset();
        finishWork();
        advance(2);
        finishWork();
    }
}

TEST_F(DeviceManagerTest, AcceptedRecordingKeepsTheAmrFileAndDeletesTheWav)
{
    struct Case {
        double seconds;
        int64_t duration;
    };
    // duration is whole seconds rounded down, so 3.7 s reports 3.
    for (auto c : {Case{1.0, 1}, Case{3.7, 3}}) {
        SCOPED_TRACE(c.seconds);
        AudioSession::shared().log.clear();
        StopResult result;
        record("1700000000123", c.seconds, result);
        EXPECT_EQ(result.calls, 1);
        ASSERT_TRUE(result.path) << (result.error ? result.error->domain : "");
        EXPECT_EQ(*result.path, buffer("1700000000123.amr"));
        EXPECT_EQ(result.duration, c.duration);
        EXPECT_FALSE(result.error);
        EXPECT_FALSE(fs::exists(buffer("1700000000123.wav")));
        // AMR holds 50 frames a second. 3.7 × 50 can land just under 185 in floating point, hence
        // the 1e-9 before floor. For 3.7 s that is 185 frames and 6 + 32 × 185 = 5926 bytes.
        const auto frames = static_cast<uintmax_t>(std::floor(c.seconds * 50 + 1e-9));
        EXPECT_EQ(fs::file_size(*result.path), 6 + 32 * frames);
        EXPECT_EQ(EMVoiceConverter::isAMRFile(*result.path), 1);
        // A full record cycle: record category, activate, then back to ambient and deactivated.
        EXPECT_THAT(sessionCalls(), ElementsAre(kRecordOn, kActivate, kAmbient, kDeactivate));
        EXPECT_EQ(manager().currCategory(), kAudioSessionCategoryAmbient);
        EXPECT_FALSE(manager().currActive());
    }
    // The platform recorder got exactly the four settings.
    const Json& settings = EMAudioRecorderUtil::sharedInstance().recordSetting();
    EXPECT_EQ(settings.size(), 4u);
    EXPECT_EQ(settings.at("AVSampleRateKey"), 8000.0);
    EXPECT_EQ(settings.at("AVFormatIDKey"), kAudioFormatLinearPCM);
    EXPECT_EQ(settings.at("AVLinearPCMBitDepthKey"), 16);
    EXPECT_EQ(settings.at("AVNumberOfChannelsKey"), 1);
}

TEST_F(DeviceManagerTest, TooShortRecordingGoesOnASecondAndLeavesItsWav)
{
    StopResult result;
    record("short", 0.6, result);
    // The error arrives at once, yet the recorder keeps running.
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.error->code, -100);
    EXPECT_TRUE(manager().isRecording());
    EXPECT_THAT(sessionCalls(), ElementsAre(kRecordOn, kActivate));
    // The stop lands one second after the request: at 0.99 s it is still recording, and at 1.0 s
    // it has stopped and the session is reset.
    advance(0.99);
    finishWork();
    EXPECT_TRUE(manager().isRecording());
    advance(0.01);
    finishWork();
    EXPECT_FALSE(manager().isRecording());
    EXPECT_THAT(sessionCalls(), ElementsAre(kRecordOn, kActivate, kAmbient, kDeactivate));
    // 1.6 s of samples, and no AMR file.
    EXPECT_EQ(fs::file_size(buffer("short.wav")), 44 + 2 * 12800u);
    EXPECT_FALSE(fs::exists(buffer("short.amr")));
    EXPECT_EQ(result.calls, 1);
}

TEST_F(DeviceManagerTest, StopReportsAMissingFileAsAnErrorExactlyOnce)
{
    struct Case {
        const char* name;
        std::function<void(DeviceManagerTest&)> spoil;
    };
    const Case cases[] = {
        {"the recorder finishes unsuccessfully", [](DeviceManagerTest&) { AudioRecorder::injectEncodeError(); }},
        {"no AMR file can be written",
         [](DeviceManagerTest& t) { fs::create_directories(t.buffer("spoilt.amr")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSession::shared().log.clear();
        manager().asyncStartRecordingWithFileName("spoilt", nullptr);
        c.spoil(*this);
        advance(2);
        StopResult result;
        manager().asyncStopRecordingWithCompletion(result.completion());
        finishWork();
        // Either failure gives exactly one completion with code 1010 and no path, and the session
        // is still reset.
        EXPECT_EQ(result.calls, 1);
        EXPECT_FALSE(result.path);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, 1010);
        EXPECT_THAT(sessionCalls(), ElementsAre(kRecordOn, kActivate, kAmbient, kDeactivate));
        fs::remove_all(buffer("spoilt.amr"));
    }
}

TEST_F(DeviceManagerTest, CancelledRecordingCallsNothingAndKeepsItsFile)
{
    manager().asyncStartRecordingWithFileName("dropped", nullptr);
    advance(1.5);
    // Cancelling keeps the WAV (1.5 s is 12000 samples after the 44-byte header) and leaves the
    // session in record mode.
    manager().cancelCurrentRecording();
    finishWork();
    EXPECT_FALSE(manager().isRecording());
    EXPECT_EQ(fs::file_size(buffer("dropped.wav")), 44 + 2 * 12000u);
    EXPECT_THAT(sessionCalls(), ElementsAre(kRecordOn, kActivate));
    // A stop without a completion afterwards does nothing observable.
    manager().asyncStopRecordingWithCompletion(nullptr);
    advance(2);
    finishWork();
    EXPECT_THAT(sessionCalls(), ElementsAre(kRecordOn, kActivate));
}

TEST_F(DeviceManagerTest, PlaybackMakesTheWavTwinOnceAndResetsTheSession)
{
    const std::string amr = voiceFile("voice", 2);
    const std::string twin = home() + "/voice.wav";
    AudioSession::shared().log.clear();
    std::vector<std::string> ends;
    manager().asyncPlayingWithPath(amr, [&](const DeviceErrorOpt& e) { ends.push_back(e ? e->domain : "end"); });
    EXPECT_TRUE(fs::exists(twin));
    // The twin is written before play starts. 2 s gives 100 blocks of 320 bytes after a 48-byte
    // header.
    EXPECT_EQ(fs::file_size(twin), 48 + 320 * 100u);
    EXPECT_TRUE(manager().isPlaying());
    EXPECT_EQ(EMAudioPlayerUtil::playingFilePath(), twin);
    // The completion runs exactly at the 2-second end and not a moment before.
    advance(1.99);
    EXPECT_TRUE(ends.empty());
    advance(0.01);
    EXPECT_THAT(ends, ElementsAre("end"));
    EXPECT_FALSE(manager().isPlaying());
    EXPECT_THAT(sessionCalls(), ElementsAre(kPlaybackOn, kActivate, kAmbient, kDeactivate));

    // The twin is reused: the AMR file is no longer needed.
    fs::remove(amr);
    manager().asyncPlayingWithPath(amr, [&](const DeviceErrorOpt& e) { ends.push_back(e ? e->domain : "end"); });
    EXPECT_TRUE(manager().isPlaying());
    advance(2);
    EXPECT_THAT(ends, ElementsAre("end", "end"));
}

TEST_F(DeviceManagerTest, SecondPlaybackReplacesTheFirstWithoutItsCompletion)
{
    const std::string first = voiceFile("first", 3);
    const std::string second = voiceFile("second", 1);
    AudioSession::shared().log.clear();
    std::vector<std::string> ends;
    manager().asyncPlayingWithPath(first, [&](const DeviceErrorOpt&) { ends.push_back("first"); });
    advance(1);
    // Starting the second playback drops the first's completion, so only "second" ends.
    manager().asyncPlayingWithPath(second, [&](const DeviceErrorOpt&) { ends.push_back("second"); });
    advance(5);
    EXPECT_THAT(ends, ElementsAre("second"));
    // Activated once, for the first.
    EXPECT_THAT(sessionCalls(), ElementsAre(kPlaybackOn, kActivate, kAmbient, kDeactivate));

    // A stop ends a playback without its completion and resets the session.
    manager().asyncPlayingWithPath(first, [&](const DeviceErrorOpt&) { ends.push_back("again"); });
    // Stopping before the end means this completion never runs.
    manager().stopPlaying();
    advance(5);
    EXPECT_THAT(ends, ElementsAre("second"));
    EXPECT_FALSE(manager().isPlaying());
    EXPECT_EQ(AudioSession::shared().category(), kAudioSessionCategoryAmbient);
    EXPECT_FALSE(AudioSession::shared().isActive());
}

TEST_F(DeviceManagerTest, FailedActivationIsNotTriedAgain)
{
    AudioSession::shared().failNextActivations(1);
    // A failed activation leaves currCategory empty, even though the category call was made and
    // logged.
    auto error = manager().setupAudioSessionCategory(EMCDDeviceManager::kSessionRecord, true);
    ASSERT_TRUE(error);
    EXPECT_EQ(manager().currCategory(), "");
    // The second call succeeds, yet the log gains only the category line: activation is not
    // attempted again.
    EXPECT_FALSE(manager().setupAudioSessionCategory(EMCDDeviceManager::kSessionRecord, true));
    EXPECT_EQ(manager().currCategory(), kAudioSessionCategoryRecord);
    EXPECT_THAT(sessionCalls(), ElementsAre(kRecordOn, kActivate, kRecordOn));
    // Any kind but 1 and 2 is ambient.
    EXPECT_FALSE(manager().setupAudioSessionCategory(7, false));
    EXPECT_EQ(manager().currCategory(), kAudioSessionCategoryAmbient);
}

TEST_F(DeviceManagerTest, ProximitySensorWithAndWithoutTheSensor)
{
    auto listener = std::make_shared<ProximityListener>();
    manager().setDelegate(listener);
    auto& sensor = ProximitySensor::shared();
    // Support is probed by switching monitoring on and back off.
    EXPECT_TRUE(manager().isSupportProximitySensor());
    EXPECT_FALSE(sensor.isProximityMonitoringEnabled());  // probed, then switched off
    EXPECT_FALSE(manager().isProximitySensorEnabled());
    EXPECT_TRUE(manager().enableProximitySensor());
    EXPECT_TRUE(manager().isProximitySensorEnabled());
    sensor.setCloseToUser(true);
    settle();
    // Each state change reaches the delegate in order once the loop settles.
    EXPECT_TRUE(manager().isCloseToUser());
    sensor.setCloseToUser(false);
    sensor.setCloseToUser(true);
    settle();
    EXPECT_THAT(listener->changes, ElementsAre(true, false, true));
    // Disabling clears isCloseToUser and switches monitoring off.
    EXPECT_TRUE(manager().disableProximitySensor());
    EXPECT_FALSE(manager().isCloseToUser());
    EXPECT_FALSE(sensor.isProximityMonitoringEnabled());

    sensor.reset();
    sensor.setPresent(false);
    manager().resetForTesting();
    manager().setDelegate(listener);
    listener->changes.clear();
    EXPECT_FALSE(manager().isSupportProximitySensor());
    // Without a sensor no notification observer is registered. Enable and disable both return
    // false, and sensor changes reach nobody.
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(kProximityStateDidChangeNotification), 0u);
    EXPECT_FALSE(manager().enableProximitySensor());
    sensor.setCloseToUser(true);
    settle();
    EXPECT_FALSE(manager().isCloseToUser());
    EXPECT_FALSE(manager().disableProximitySensor());
    EXPECT_TRUE(listener->changes.empty());
}

TEST_F(DeviceManagerTest, LevelMeterForSilenceAndFullScale)
{
    EXPECT_EQ(manager().emPeekRecorderVoiceMeter(), 0);
    // Half a second of silence, then half a second at full scale. At 0.5 s the meter reads about
    // 0, and at 1.0 s exactly 1.0.
    std::vector<int16_t> heard(4000, 0);
    heard.insert(heard.end(), 4000, 32767);
    Microphone::setShared(std::make_shared<SampleMicrophone>(heard));
    manager().asyncStartRecordingWithFileName("meter", nullptr);
    advance(0.5);
    EXPECT_LT(manager().emPeekRecorderVoiceMeter(), 1e-6);
    advance(0.5);
    EXPECT_DOUBLE_EQ(manager().emPeekRecorderVoiceMeter(), 1.0);
    manager().cancelCurrentRecording();
    // Cancelling returns the meter to 0, the same as before any recording.
    EXPECT_EQ(manager().emPeekRecorderVoiceMeter(), 0);
}

TEST_F(DeviceManagerTest, MicrophonePermissionCountsOnlyAnAnswerGivenAtOnce)
{
    using Answer = AudioSession::PermissionAnswer;
    struct Case {
        bool offered;
        Answer answer;
        bool available;
    };
    // When the session does not offer the permission request, the microphone counts as available.
    // When it does, only an immediate Granted counts.
    for (auto c : {Case{false, Answer::Denied, true}, Case{true, Answer::Granted, true}, Case{true, Answer::Denied, false},
                   Case{true, Answer::Later, false}, Case{true, Answer::Never, false}}) {
        AudioSession::shared().setOffersRecordPermission(c.offered);
        AudioSession::shared().setPermissionAnswer(c.answer);
        EXPECT_EQ(manager().emCheckMicrophoneAvailability(), c.available);
        // Any request left pending is answered before the next case.
        AudioSession::shared().answerPermissionRequest(true);
    }
}

TEST_F(DeviceManagerTest, NewMessageSoundAndVibration)
{
    auto& sounds = SystemSounds::shared();
    // The id comes from creating a system sound from in.caf in the resource bundle; nonzero means
    // the sound was made.
    uint32_t sound = manager().playNewMessageSound();
    EXPECT_NE(sound, 0u);
    manager().playVibration();
    const std::string caf = BundleInfo::resourcePath() + "/ImClientResource.bundle/in.caf";
    // Each sound registers its completion before playing, and the vibration uses sound id 4095.
    EXPECT_THAT(sounds.log.lines(), ElementsAre("create " + caf + " -> " + std::to_string(sound),
                                                "completion " + std::to_string(sound), "play " + std::to_string(sound),
                                                "completion 4095", "play 4095"));
    // Right after playing, one sound is counted as live.
    EXPECT_EQ(sounds.liveSounds(), 1u);
    advance(1);
    // Each completion disposed of its sound once played.
    EXPECT_EQ(sounds.liveSounds(), 0u);
    EXPECT_TRUE(sounds.log.contains("dispose " + std::to_string(sound)));
    EXPECT_TRUE(sounds.log.contains("dispose 4095"));
    // One sound play and one vibration, each counted once.
    EXPECT_EQ(sounds.soundPlays(), 1);
    EXPECT_EQ(sounds.vibrations(), 1);
}

}  // namespace

namespace {

TEST_F(DeviceManagerTest, HomeFolderWithChineseLettersRecordsAndPlays)
{
    // Home moves under a path with Chinese folder names, and recordings then go to
    // Library/appdata/chatbuffer below it.
    Sandbox::setHome(home() + "/用户/张三");
    StopResult result;
    record("语音", 2.5, result);
    ASSERT_TRUE(result.path) << (result.error ? result.error->domain : "");
    EXPECT_EQ(*result.path, Sandbox::home() + "/Library/appdata/chatbuffer/语音.amr");
    // 2.5 s is 125 frames, so 6 + 32 × 125 = 4006 bytes, and the duration rounds down to 2.
    EXPECT_EQ(fs::file_size(*result.path), 6 + 32 * 125u);
    EXPECT_EQ(result.duration, 2);

    std::vector<std::string> ends;
    manager().asyncPlayingWithPath(*result.path, [&](const DeviceErrorOpt& e) { ends.push_back(e ? e->domain : "end"); });
    // Playback writes the WAV twin next to the AMR file.
    EXPECT_TRUE(fs::exists(Sandbox::home() + "/Library/appdata/chatbuffer/语音.wav"));
    advance(2.5);
    EXPECT_THAT(ends, ElementsAre("end"));
}

}  // namespace
