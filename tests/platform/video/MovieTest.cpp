// Movies through the video engine: written movies read back with their
// facts, the first picture and its thumbnail, every picture in order for the
// player, and input the program did not make.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/graphics/Image.h"
#include "platform/video/Movie.h"
#include "platform/video/MovieReader.h"
#include "tests/support/LoopTest.h"
#include "tests/support/TestMovies.h"

namespace {

using namespace platform;
using testing_support::TestMovie;
namespace fs = std::filesystem;

class MovieTest : public testing_support::LoopTest {
protected:
    std::string movie(const std::string& name, const TestMovie& spec = {})
    {
        const std::string path = home() + "/" + name;
        EXPECT_TRUE(testing_support::writeTestMovie(path, spec)) << name;
        return path;
    }
};

// Every kind of movie the tests and the demo write reads back with its size,
// length, rate and sound.
TEST_F(MovieTest, WrittenMoviesReadBackWithTheirFacts)
{
    struct Case {
        const char* name;
        TestMovie spec;
        const char* codec;
        const char* sound;
    };
    const Case cases[] = {
        {"h264.mp4", {}, "h264", "aac"},
        {"camera.mov", {64, 48, 10, 10, true, "mpeg4", "pcm_s16le"}, "mpeg4", "pcm_s16le"},
        {"clip.avi", {80, 60, 8, 6, true, "mjpeg", "pcm_s16le"}, "mjpeg", "pcm_s16le"},
        {"silent.mkv", {48, 64, 12, 12, false}, "h264", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = movie(c.name, c.spec);
        std::string error;
        auto info = probeMovie(path, &error);
        ASSERT_TRUE(info) << error;
        EXPECT_EQ(info->width, c.spec.width);
        EXPECT_EQ(info->height, c.spec.height);
        EXPECT_NEAR(info->duration, double(c.spec.frames) / c.spec.frameRate, 1.0 / c.spec.frameRate);
        EXPECT_NEAR(info->frameRate, c.spec.frameRate, 0.01);
        EXPECT_EQ(info->videoCodec, c.codec);
        EXPECT_EQ(info->hasAudio, c.spec.sound);
        EXPECT_EQ(info->audioCodec, c.sound);
        // The same from its bytes.
        const std::string bytes = testing_support::fileBytes(path);
        auto fromBytes = probeMovieData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error);
        ASSERT_TRUE(fromBytes) << error;
        EXPECT_EQ(fromBytes->width, info->width);
        EXPECT_DOUBLE_EQ(fromBytes->duration, info->duration);
    }
}

// The first picture is the movie's first picture, scaled to fit; the
// thumbnail is that picture as a JPEG file.
TEST_F(MovieTest, TheFirstPictureAndTheThumbnail)
{
    const TestMovie spec{160, 120, 10, 10, true};
    const std::string path = movie("first.mp4", spec);
    std::string error;
    auto whole = firstMovieFrame(path, 0, &error);
    ASSERT_TRUE(whole) << error;
    ASSERT_EQ(whole->width, 160);
    ASSERT_EQ(whole->height, 120);
    EXPECT_DOUBLE_EQ(whole->time, 0);
    const auto drawn = testing_support::testFrame(0, 160, 120);
    const auto second = testing_support::testFrame(1, 160, 120);
    EXPECT_LT(testing_support::meanDifference(whole->pixels.data(), drawn.data(), drawn.size()), 4);
    EXPECT_GT(testing_support::meanDifference(whole->pixels.data(), second.data(), second.size()), 40);

    auto small = firstMovieFrame(path, 40, &error);
    ASSERT_TRUE(small) << error;
    EXPECT_EQ(small->width, 40);
    EXPECT_EQ(small->height, 30);

    const std::string jpeg = home() + "/first-thumb.jpg";
    auto thumbnail = writeMovieThumbnail(path, jpeg, 80, 0.6, &error);
    ASSERT_TRUE(thumbnail) << error;
    EXPECT_EQ(thumbnail->width, 80);
    EXPECT_EQ(thumbnail->height, 60);
    EXPECT_EQ(thumbnail->movie.width, 160);
    EXPECT_NEAR(thumbnail->movie.duration, 1.0, 0.1);
    auto picture = Image::fromFile(jpeg);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->pixelWidth(), 80);
    ASSERT_EQ(picture->pixelHeight(), 60);
    const auto expected = testing_support::scaledFrame(whole->pixels, 160, 120, 80, 60);
    const std::vector<uint32_t> got(picture->pixels().begin(), picture->pixels().end());
    EXPECT_LT(testing_support::meanDifference(got.data(), expected.data(), expected.size()), 6);

    // A movie that does not read writes nothing.
    std::ofstream(home() + "/note.mp4") << "not a movie";
    EXPECT_FALSE(writeMovieThumbnail(home() + "/note.mp4", home() + "/note-thumb.jpg", 80, 0.6, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(home() + "/note-thumb.jpg"));
}

// The player's reader: every picture once, in order, at its time; the sound
// decoded on the way; back to the start.
TEST_F(MovieTest, TheReaderGivesEveryPictureInOrder)
{
    const TestMovie spec{64, 48, 10, 8, true};
    const std::string path = movie("reader.mp4", spec);
    std::string error;
    auto reader = MovieReader::open(path, 32, &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->width(), 32);
    EXPECT_EQ(reader->height(), 24);
    EXPECT_NEAR(reader->info().duration, 0.8, 0.1);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        int count = 0;
        while (auto frame = reader->nextFrame()) {
            EXPECT_NEAR(frame->time, count * 0.1, 1e-6);
            const auto drawn = testing_support::scaledFrame(testing_support::testFrame(count, 64, 48), 64, 48, 32, 24);
            EXPECT_LT(testing_support::meanDifference(frame->pixels.data(), drawn.data(), drawn.size()), 10) << count;
            ++count;
        }
        EXPECT_EQ(count, spec.frames);
        EXPECT_FALSE(reader->nextFrame());
        ASSERT_TRUE(reader->rewind());
    }
}

}  // namespace
