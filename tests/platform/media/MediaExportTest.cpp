// The media export: presets, the MPEG-4 conversion off the calling thread
// with its progress, and its failed and cancelled outcomes, which leave no file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/DispatchQueue.h"
#include "platform/media/MediaExport.h"
#include "platform/video/Movie.h"
#include "tests/support/LoopTest.h"
#include "tests/support/TestMovies.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

// Fixture for the export tests. Before each test it resets the shared export environment and
// writes clip.mov, a small test movie 64 pixels wide, into the test's home folder, with MPEG-4
// Part 2 video and plain 16-bit sound. The completion counters it keeps are written by the
// handlers that sessions run.
class MediaExportTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        // The environment is shared across tests, so settings made by an earlier one do not carry
        // over: a withdrawn preset, a hold on exports or a pending injected failure.
        MediaExportEnvironment::shared().reset();
        movie = home() + "/clip.mov";
        ASSERT_TRUE(testing_support::writeTestMovie(movie, {64, 48, 10, 10, true, "mpeg4", "pcm_s16le"}));
    }
    void TearDown() override
    {
        // The reset comes before the drain, so any hold a test left on is lifted before the global
        // queue is waited on. The drain keeps a completion handler, which captures this fixture,
        // from running after the fixture is gone.
        MediaExportEnvironment::shared().reset();
        DispatchQueue::global().waitUntilIdle();
        LoopTest::TearDown();
    }
    // Begins an export without waiting for it. Every session asks for network optimisation. Its
    // handler counts its runs in completions and notes in offThread whether it ran on a thread
    // other than the one that called start().
    std::shared_ptr<MediaExportSession> start(const std::string& path, const std::string& out,
                                              const std::string& type = kFileTypeMPEG4,
                                              const std::string& preset = kExportPresetHighestQuality)
    {
        auto session = MediaExportSession::create(MediaAsset::assetWithURL(path), preset);
        session->outputURL = out;
        session->outputFileType = type;
        session->shouldOptimizeForNetworkUse = true;
        // Taken by value at the call, because the handler runs later on the export's own thread.
        const auto caller = std::this_thread::get_id();
        // Only this handler touches the counters. A test that resets completions therefore sees
        // exactly the runs of the exports it started.
        session->exportAsynchronouslyWithCompletionHandler([this, caller] {
            offThread = std::this_thread::get_id() != caller;
            ++completions;
        });
        return session;
    }
    // Exports `path` to `out`; answers the session after its completion ran.
    std::shared_ptr<MediaExportSession> exportTo(const std::string& path, const std::string& out,
                                                 const std::string& type = kFileTypeMPEG4,
                                                 const std::string& preset = kExportPresetHighestQuality)
    {
        auto session = start(path, out, type, preset);
        // The export and its completion run on the global queue. Once the queue is idle, status,
        // progress and the completion count are final.
        DispatchQueue::global().waitUntilIdle();
        return session;
    }
    std::string movie;
    // Atomic because the handler writes these on a queue thread while the test thread reads them.
    std::atomic<int> completions{0};
    std::atomic<bool> offThread{false};
};

// The highest quality preset is listed for a readable movie only while the environment offers it.
// An input that is not readable gets an empty list.
TEST_F(MediaExportTest, PresetsFollowTheAssetAndTheEnvironment)
{
    auto asset = MediaAsset::assetWithURL(movie);
    EXPECT_TRUE(asset->isReadable());
    EXPECT_NEAR(asset->duration(), 1.0, 0.1);
    auto presets = MediaExportSession::exportPresetsCompatibleWithAsset(*asset);
    EXPECT_NE(std::find(presets.begin(), presets.end(), kExportPresetHighestQuality), presets.end());
    // Withdrawing one preset leaves the others, so the list shrinks but is not empty.
    MediaExportEnvironment::shared().setHighestQualityOffered(false);
    presets = MediaExportSession::exportPresetsCompatibleWithAsset(*asset);
    EXPECT_EQ(std::find(presets.begin(), presets.end(), kExportPresetHighestQuality), presets.end());
    EXPECT_FALSE(presets.empty());
    // Not a movie (a file type box over bytes that are no movie among them),
    // or no file: nothing fits.
    const std::string text = home() + "/note.txt";
    std::ofstream(text) << "hello, this is not a movie";
    const std::string boxed = home() + "/boxed.mov";
    // The length 20 is passed explicitly because the literal holds NUL bytes, at which a C-string
    // conversion would stop. 5000 filler bytes follow the box.
    std::ofstream(boxed, std::ios::binary) << std::string("\0\0\0\x14" "ftypisom\0\0\x02\0" "mp41", 20)
                                           << std::string(5000, 'm');
    // A plain text file, the boxed file and a path with no file behind it are each unreadable and
    // have no presets.
    for (const auto& path : {text, boxed, home() + "/missing.mov"}) {
        auto other = MediaAsset::assetWithURL(path);
        EXPECT_FALSE(other->isReadable()) << path;
        EXPECT_TRUE(MediaExportSession::exportPresetsCompatibleWithAsset(*other).empty());
    }
}

// The highest quality keeps the size and writes H.264 and AAC, the index
// first; the progress grows to the whole.
TEST_F(MediaExportTest, ExportConvertsTheMovieOffTheCallingThread)
{
    const std::string out = home() + "/clip.mp4";
    auto session = exportTo(movie, out);
    EXPECT_EQ(session->status(), MediaExportSession::Status::Completed) << session->error();
    EXPECT_EQ(completions, 1);
    // True only if the handler ran on a thread other than the test thread that called start().
    EXPECT_TRUE(offThread);
    // Progress ends at exactly 1.0 once the export completes.
    EXPECT_FLOAT_EQ(session->progress(), 1.0f);
    auto info = probeMovie(out);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->videoCodec, "h264");
    EXPECT_EQ(info->audioCodec, "aac");
    EXPECT_EQ(info->width, 64);
    EXPECT_NEAR(info->duration, 1.0, 0.1);
    // Compares the positions of the first moov and mdat boxes. If either is missing, find yields
    // end(), whose index is boxes.size(). A missing moov therefore fails the check, and so does a
    // moov written after mdat.
    const auto boxes = testing_support::topLevelBoxes(out);
    EXPECT_LT(std::find(boxes.begin(), boxes.end(), "moov") - boxes.begin(),
              std::find(boxes.begin(), boxes.end(), "mdat") - boxes.begin());
    // The export reads the source and leaves it in place.
    EXPECT_TRUE(fs::exists(movie));
    // One export per session.
    session->exportAsynchronouslyWithCompletionHandler([this] { ++completions; });
    // The second handler would also add to completions. The count staying at 1 after the queue
    // drains shows that a finished session never runs a second export.
    DispatchQueue::global().waitUntilIdle();
    EXPECT_EQ(completions, 1);
}

// What the presets make of a 640 x 360 movie.
TEST_F(MediaExportTest, PresetsSetTheSize)
{
    const std::string wide = home() + "/wide.mp4";
    ASSERT_TRUE(testing_support::writeTestMovie(wide, {640, 360, 10, 3, true}));
    struct Case {
        const char* preset;
        int width;
        int height;
    };
    // Worked sizes for 640 x 360. Medium is three quarters, 480 x 270. Low is 240 wide, where the
    // exact scale gives 135 and the test expects the even height 134. Highest quality and
    // passthrough keep the size.
    const Case cases[] = {{kExportPresetHighestQuality, 640, 360},
                          {kExportPresetMediumQuality, 480, 270},
                          {kExportPresetLowQuality, 240, 134},
                          {kExportPresetPassthrough, 640, 360}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        // Each preset gets its own output file named after it. An output that already exists is a
        // failure, as FailedOutcomes shows.
        const std::string out = home() + "/" + c.preset + ".mp4";
        auto session = exportTo(wide, out, kFileTypeMPEG4, c.preset);
        ASSERT_EQ(session->status(), MediaExportSession::Status::Completed) << session->error();
        auto info = probeMovie(out);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->height, c.height);
        // Every preset here, passthrough included, ends with AAC sound.
        EXPECT_EQ(info->audioCodec, "aac");
    }
}

// Each case must fail with a non-empty error and run its completion once. The output path must
// exist afterwards exactly when it existed before, so a failure neither creates nor removes a
// file.
TEST_F(MediaExportTest, FailedOutcomes)
{
    const std::string text = home() + "/note.txt";
    std::ofstream(text) << "not a movie";
    // Twelve bytes are written here. The final check on this size shows that a failed export aimed
    // at an existing file leaves that file untouched.
    std::ofstream(home() + "/taken.mp4") << "already here";
    struct Case {
        const char* name;
        std::string source;
        std::string out;
        std::string type;
        std::string preset;
        // Runs after the per-case reset and sets the single environment condition its case needs.
        std::function<void()> arrange;
    };
    // In the case that exports onto the source itself, the output is the source. It existed
    // before, so the check requires it to still exist, and the size check at the end requires it
    // unchanged.
    const Case cases[] = {
        {"not a movie", text, home() + "/a.mp4", kFileTypeMPEG4, kExportPresetHighestQuality, [] {}},
        {"another file type", movie, home() + "/b.mov", "public.movie", kExportPresetHighestQuality, [] {}},
        {"the output exists", movie, home() + "/taken.mp4", kFileTypeMPEG4, kExportPresetHighestQuality, [] {}},
        {"onto the source itself", movie, movie, kFileTypeMPEG4, kExportPresetHighestQuality, [] {}},
        {"the preset is not offered", movie, home() + "/c.mp4", kFileTypeMPEG4, kExportPresetHighestQuality,
         [] { MediaExportEnvironment::shared().setHighestQualityOffered(false); }},
        {"a write failure", movie, home() + "/d.mp4", kFileTypeMPEG4, kExportPresetHighestQuality,
         [] { MediaExportEnvironment::shared().failNextExports(1); }},
        {"a folder that is not there", movie, home() + "/gone/e.mp4", kFileTypeMPEG4, kExportPresetHighestQuality,
         [] {}},
        // Plain samples do not go into an MPEG-4 file as they are.
        {"passthrough of sound MPEG-4 cannot hold", movie, home() + "/f.mp4", kFileTypeMPEG4,
         kExportPresetPassthrough, [] {}},
    };
    // Taken before any case runs, so the final comparison covers every case, the one that targets
    // the source included.
    const auto movieSize = fs::file_size(movie);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's withdrawn preset or queued failure must not leak into this one.
        MediaExportEnvironment::shared().reset();
        c.arrange();
        // The fixture's counter adds up across exports, so it is zeroed to count only this case's
        // completion.
        completions = 0;
        // Recorded before the export so the later check can compare existence before and after.
        const bool existed = fs::exists(c.out);
        auto session = exportTo(c.source, c.out, c.type, c.preset);
        EXPECT_EQ(session->status(), MediaExportSession::Status::Failed);
        EXPECT_FALSE(session->error().empty());
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(fs::exists(c.out), existed);
    }
    EXPECT_EQ(fs::file_size(movie), movieSize);
    // The file written at the start of the test still holds its 12 bytes.
    EXPECT_EQ(fs::file_size(home() + "/taken.mp4"), 12u);
}

// With exports held, the session is cancelled before it writes anything. Releasing the hold lets
// it finish as Cancelled, with one completion and no output file.
TEST_F(MediaExportTest, AnExportCancelledBeforeItWritesReportsCancelled)
{
    MediaExportEnvironment::shared().holdExports(true);
    const std::string out = home() + "/clip.mp4";
    auto session = start(movie, out);
    // The cancel has to land while the hold is on. Releasing first could let the export write or
    // complete.
    session->cancelExport();
    MediaExportEnvironment::shared().holdExports(false);
    DispatchQueue::global().waitUntilIdle();
    EXPECT_EQ(session->status(), MediaExportSession::Status::Cancelled);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(fs::exists(out));
}

// Cancelled half written: the part written goes.
TEST_F(MediaExportTest, AnExportCancelledWhileWritingLeavesNoFile)
{
    // This hold lets the export begin writing and then pause. The test can then watch a partly
    // written file and cancel in the middle.
    MediaExportEnvironment::shared().holdExportsWhileWriting(true);
    const std::string out = home() + "/clip.mp4";
    auto session = start(movie, out);
    // Waits until some progress shows the export is writing. Before that, the checks that the file
    // exists and progress is below 1 could not hold.
    ASSERT_TRUE(waitFor([&] { return session->progress() > 0; }));
    EXPECT_EQ(session->status(), MediaExportSession::Status::Exporting);
    EXPECT_TRUE(fs::exists(out));
    // Still short of the whole, so the cancel lands during the write and not after it.
    EXPECT_LT(session->progress(), 1.0f);
    session->cancelExport();
    MediaExportEnvironment::shared().holdExportsWhileWriting(false);
    DispatchQueue::global().waitUntilIdle();
    EXPECT_EQ(session->status(), MediaExportSession::Status::Cancelled);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
