// The media export stand-in: presets, the MPEG-4 export off the calling
// thread, and its failed and cancelled outcomes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/DispatchQueue.h"
#include "platform/media/MediaExport.h"
#include "tests/support/LoopTest.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

class MediaExportTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        MediaExportEnvironment::shared().reset();
        movie = home() + "/clip.mov";
        // A type box naming MPEG-4 brands, then media bytes.
        std::string bytes("\0\0\0\x14" "ftypisom\0\0\x02\0" "mp41", 20);
        bytes += std::string(50000, 'm');
        std::ofstream(movie, std::ios::binary) << bytes;
    }
    void TearDown() override
    {
        MediaExportEnvironment::shared().reset();
        DispatchQueue::global().waitUntilIdle();
        LoopTest::TearDown();
    }
    // Exports `path` to `out`; answers the session after its completion ran.
    std::shared_ptr<MediaExportSession> exportTo(const std::string& path, const std::string& out,
                                                 const std::string& type = kFileTypeMPEG4,
                                                 const std::string& preset = kExportPresetHighestQuality)
    {
        auto session = MediaExportSession::create(MediaAsset::assetWithURL(path), preset);
        session->outputURL = out;
        session->outputFileType = type;
        session->shouldOptimizeForNetworkUse = true;
        const auto caller = std::this_thread::get_id();
        session->exportAsynchronouslyWithCompletionHandler([this, caller] {
            offThread = std::this_thread::get_id() != caller;
            ++completions;
        });
        DispatchQueue::global().waitUntilIdle();
        return session;
    }
    std::string movie;
    std::atomic<int> completions{0};
    std::atomic<bool> offThread{false};
};

TEST_F(MediaExportTest, PresetsFollowTheAssetAndTheEnvironment)
{
    auto asset = MediaAsset::assetWithURL(movie);
    EXPECT_TRUE(asset->isReadable());
    auto presets = MediaExportSession::exportPresetsCompatibleWithAsset(*asset);
    EXPECT_NE(std::find(presets.begin(), presets.end(), kExportPresetHighestQuality), presets.end());
    MediaExportEnvironment::shared().setHighestQualityOffered(false);
    presets = MediaExportSession::exportPresetsCompatibleWithAsset(*asset);
    EXPECT_EQ(std::find(presets.begin(), presets.end(), kExportPresetHighestQuality), presets.end());
    EXPECT_FALSE(presets.empty());
    // Not a movie, or no file: nothing fits.
    const std::string text = home() + "/note.txt";
    std::ofstream(text) << "hello, this is not a movie";
    for (const auto& path : {text, home() + "/missing.mov"}) {
        auto other = MediaAsset::assetWithURL(path);
        EXPECT_FALSE(other->isReadable());
        EXPECT_TRUE(MediaExportSession::exportPresetsCompatibleWithAsset(*other).empty());
    }
}

TEST_F(MediaExportTest, ExportCopiesTheMovieOffTheCallingThread)
{
    const std::string out = home() + "/clip.mp4";
    auto session = exportTo(movie, out);
    EXPECT_EQ(session->status(), MediaExportSession::Status::Completed);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(offThread);
    EXPECT_EQ(fs::file_size(out), fs::file_size(movie));
    // One export per session.
    session->exportAsynchronouslyWithCompletionHandler([this] { ++completions; });
    DispatchQueue::global().waitUntilIdle();
    EXPECT_EQ(completions, 1);
}

TEST_F(MediaExportTest, FailedOutcomes)
{
    const std::string text = home() + "/note.txt";
    std::ofstream(text) << "not a movie";
    std::ofstream(home() + "/taken.mp4") << "already here";
    struct Case {
        const char* name;
        std::string source;
        std::string out;
        std::string type;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"not a movie", text, home() + "/a.mp4", kFileTypeMPEG4, [] {}},
        {"another file type", movie, home() + "/b.mov", "public.movie", [] {}},
        {"the output exists", movie, home() + "/taken.mp4", kFileTypeMPEG4, [] {}},
        {"onto the source itself", movie, movie, kFileTypeMPEG4, [] {}},
        {"the preset is not offered", movie, home() + "/c.mp4", kFileTypeMPEG4,
         [] { MediaExportEnvironment::shared().setHighestQualityOffered(false); }},
        {"a write failure", movie, home() + "/d.mp4", kFileTypeMPEG4,
         [] { MediaExportEnvironment::shared().failNextExports(1); }},
    };
    const auto movieSize = fs::file_size(movie);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MediaExportEnvironment::shared().reset();
        c.arrange();
        completions = 0;
        const bool existed = fs::exists(c.out);
        auto session = exportTo(c.source, c.out, c.type);
        EXPECT_EQ(session->status(), MediaExportSession::Status::Failed);
        EXPECT_FALSE(session->error().empty());
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(fs::exists(c.out), existed);
    }
    EXPECT_EQ(fs::file_size(movie), movieSize);
    EXPECT_EQ(fs::file_size(home() + "/taken.mp4"), 12u);
}

TEST_F(MediaExportTest, AnExportCancelledBeforeItWritesReportsCancelled)
{
    MediaExportEnvironment::shared().holdExports(true);
    const std::string out = home() + "/clip.mp4";
    auto session = MediaExportSession::create(MediaAsset::assetWithURL(movie), kExportPresetHighestQuality);
    session->outputURL = out;
    session->outputFileType = kFileTypeMPEG4;
    session->exportAsynchronouslyWithCompletionHandler([this] { ++completions; });
    session->cancelExport();
    MediaExportEnvironment::shared().holdExports(false);
    DispatchQueue::global().waitUntilIdle();
    EXPECT_EQ(session->status(), MediaExportSession::Status::Cancelled);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
