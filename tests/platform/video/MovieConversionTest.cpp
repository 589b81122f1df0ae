// Conversion to MPEG-4: H.264 and AAC with the index at the front, the same
// length, the settings of the presets, and conversions that fail or are
// cancelled leaving no file.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/video/Movie.h"
#include "platform/video/MovieConverter.h"
#include "platform/video/MovieReader.h"
#include "tests/support/LoopTest.h"
#include "tests/support/TestMovies.h"

namespace {

using namespace platform;
using testing_support::TestMovie;
namespace fs = std::filesystem;

int countFrames(const std::string& path)
{
    auto reader = MovieReader::open(path, 16);
    int count = 0;
    while (reader && reader->nextFrame()) {
        ++count;
    }
    return count;
}

class MovieConversionTest : public testing_support::LoopTest {
protected:
    std::string movie(const std::string& name, const TestMovie& spec = {})
    {
        const std::string path = home() + "/" + name;
        EXPECT_TRUE(testing_support::writeTestMovie(path, spec)) << name;
        return path;
    }
};

// Whatever the movie came in, the result is an MPEG-4 file with H.264
// pictures (AAC sound where there was sound), its index before its media
// data, as long as the movie (within a picture) and with every picture.
TEST_F(MovieConversionTest, MoviesBecomeMpeg4WithTheIndexFirst)
{
    struct Case {
        const char* name;
        TestMovie spec;
    };
    const Case cases[] = {
        {"h264.mp4", {}},
        {"camera.mov", {64, 48, 10, 10, true, "mpeg4", "pcm_s16le"}},
        {"clip.avi", {80, 60, 8, 6, true, "mjpeg", "pcm_s16le"}},
        {"silent.mkv", {48, 64, 12, 12, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = movie(c.name, c.spec);
        const std::string output = home() + "/" + c.name + ".mp4";
        std::vector<double> reports;
        auto result = convertMovie(input, output, MovieConversion{}, [&](double share) { reports.push_back(share); });
        ASSERT_EQ(result.outcome, MovieConversionOutcome::Completed) << result.error;
        const auto boxes = testing_support::topLevelBoxes(output);
        ASSERT_GE(boxes.size(), 3u);
        EXPECT_EQ(boxes.front(), "ftyp");
        const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
        const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
        ASSERT_NE(moov, boxes.end());
        ASSERT_NE(mdat, boxes.end());
        EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin());

        std::string error;
        auto before = probeMovie(input, &error);
        auto after = probeMovie(output, &error);
        ASSERT_TRUE(before && after) << error;
        EXPECT_EQ(after->container.find("mp4") != std::string::npos, true);
        EXPECT_EQ(after->videoCodec, "h264");
        EXPECT_EQ(after->audioCodec, c.spec.sound ? "aac" : "");
        EXPECT_EQ(after->width, before->width);
        EXPECT_EQ(after->height, before->height);
        EXPECT_NEAR(after->duration, before->duration, 1.0 / c.spec.frameRate);
        EXPECT_EQ(countFrames(output), c.spec.frames);
        // The share done grows to the whole.
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
        EXPECT_DOUBLE_EQ(reports.back(), 1.0);
    }
}

// The settings a preset maps to: a smaller size, and the streams copied as
// they are.
TEST_F(MovieConversionTest, SmallerSizesAndCopiedStreams)
{
    const std::string input = movie("wide.mp4", TestMovie{160, 90, 10, 5, true});
    MovieConversion small;
    small.largestSide = 64;
    small.quality = 30;
    const std::string reduced = home() + "/reduced.mp4";
    ASSERT_EQ(convertMovie(input, reduced, small).outcome, MovieConversionOutcome::Completed);
    auto info = probeMovie(reduced);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 64);
    EXPECT_EQ(info->height, 36);

    MovieConversion copy;
    copy.passthrough = true;
    const std::string copied = home() + "/copied.mp4";
    ASSERT_EQ(convertMovie(input, copied, copy).outcome, MovieConversionOutcome::Completed);
    info = probeMovie(copied);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 160);
    EXPECT_EQ(countFrames(copied), 5);
    const auto boxes = testing_support::topLevelBoxes(copied);
    EXPECT_LT(std::find(boxes.begin(), boxes.end(), "moov") - boxes.begin(),
              std::find(boxes.begin(), boxes.end(), "mdat") - boxes.begin());
    // Sound MPEG-4 cannot hold as it is (plain samples) is not copied.
    const std::string camera = movie("camera.mov", TestMovie{64, 48, 10, 4, true, "mpeg4", "pcm_s16le"});
    auto refused = convertMovie(camera, home() + "/camera.mp4", copy);
    EXPECT_EQ(refused.outcome, MovieConversionOutcome::Failed);
    EXPECT_NE(refused.error.find("pcm_s16le"), std::string::npos) << refused.error;
    EXPECT_FALSE(fs::exists(home() + "/camera.mp4"));
}

// A conversion that cannot read, cannot write or is cancelled leaves no
// file; a file already at the output is left as it was.
TEST_F(MovieConversionTest, FailedAndCancelledConversionsLeaveNothing)
{
    const std::string input = movie("clip.mp4", TestMovie{64, 48, 10, 20, true});
    std::ofstream(home() + "/note.mov") << "not a movie";
    std::ofstream(home() + "/taken.mp4") << "already here";
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {"not a movie", home() + "/note.mov", home() + "/a.mp4"},
        {"no such movie", home() + "/gone.mov", home() + "/b.mp4"},
        {"no such folder", input, home() + "/missing/c.mp4"},
        {"the output exists", input, home() + "/taken.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool existed = fs::exists(c.output);
        auto result = convertMovie(c.input, c.output, MovieConversion{});
        EXPECT_EQ(result.outcome, MovieConversionOutcome::Failed);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(fs::exists(c.output), existed);
    }
    EXPECT_EQ(fs::file_size(home() + "/taken.mp4"), 12u);

    // Cancelled once a quarter is done: the half-written file goes.
    std::atomic<bool> cancelled{false};
    const std::string output = home() + "/cancelled.mp4";
    bool wroteSome = false;
    auto result = convertMovie(input, output, MovieConversion{}, [&](double share) {
        wroteSome |= fs::exists(output);
        if (share >= 0.25) {
            cancelled = true;
        }
    }, &cancelled);
    EXPECT_EQ(result.outcome, MovieConversionOutcome::Cancelled);
    EXPECT_TRUE(wroteSome);
    EXPECT_FALSE(fs::exists(output));
}

}  // namespace
