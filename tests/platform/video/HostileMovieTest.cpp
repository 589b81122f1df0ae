// Movie files the program did not make: cut short, damaged, or claiming
// pictures far larger than any screen. None of them crashes anything; the
// oversized ones are refused before a picture is decoded.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/video/Movie.h"
#include "platform/video/MovieConverter.h"
#include "platform/video/MovieReader.h"
#include "tests/support/LoopTest.h"
#include "tests/support/TestMovies.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

class HostileMovieTest : public testing_support::LoopTest {
protected:
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = home() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Every operation on the file answers, whatever it holds (the conversion,
    // the slowest, when `convert`).
    void useEverything(const std::string& path, bool convert)
    {
        std::string error;
        probeMovie(path, &error);
        firstMovieFrame(path, 32, &error);
        writeMovieThumbnail(path, path + "-thumb.jpg", 32, 0.6, &error);
        if (auto reader = MovieReader::open(path, 32, &error)) {
            for (int i = 0; i < 100 && reader->nextFrame(); ++i) {
            }
        }
        if (!convert) {
            return;
        }
        const std::string out = path + "-out.mp4";
        auto result = convertMovie(path, out, MovieConversion{});
        if (result.outcome != MovieConversionOutcome::Completed) {
            EXPECT_FALSE(fs::exists(out));
        }
        fs::remove(out);
    }
};

// Cut at every few hundred bytes, and with bytes overwritten: answers, no crash.
TEST_F(HostileMovieTest, CutAndDamagedMovies)
{
    const std::string source = home() + "/source.mp4";
    ASSERT_TRUE(testing_support::writeTestMovie(source, {48, 32, 10, 6, true}));
    const std::string bytes = testing_support::fileBytes(source);
    ASSERT_GT(bytes.size(), 1000u);
    for (int part = 0; part < 10; ++part) {
        const size_t cut = bytes.size() * part / 10;
        SCOPED_TRACE(cut);
        const std::string path = write("cut.mp4", bytes.substr(0, cut));
        useEverything(path, part % 3 == 0);
        probeMovieData(reinterpret_cast<const uint8_t*>(bytes.data()), cut);
        firstMovieFrameOfData(reinterpret_cast<const uint8_t*>(bytes.data()), cut, 16);
    }
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::string damaged = bytes;
        for (int i = 0; i < 40; ++i) {
            damaged[random() % damaged.size()] = static_cast<char>(random());
        }
        useEverything(write("damaged.mp4", damaged), round % 2 == 0);
    }
    EXPECT_FALSE(probeMovieData(nullptr, 0));
    EXPECT_FALSE(firstMovieFrameOfData(nullptr, 0));
}

// Pictures claimed larger than the largest size are refused when the movie
// is opened, whatever reads it.
TEST_F(HostileMovieTest, HugePicturesAreRefusedAtTheProbe)
{
    const std::string source = home() + "/small.mp4";
    ASSERT_TRUE(testing_support::writeTestMovie(source, {64, 48, 10, 3, false}));
    std::string bytes = testing_support::fileBytes(source);
    // The H.264 sample entry (in the sample descriptions, not the brands of
    // the file type) holds the width and height 24 bytes after its type.
    const size_t entry = bytes.find("avc1", bytes.find("stsd"));
    ASSERT_NE(entry, std::string::npos);
    for (auto [width, height] : {std::pair{20000, 100}, std::pair{9000, 9000}, std::pair{100, 60000}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        bytes[entry + 28] = static_cast<char>(width >> 8);
        bytes[entry + 29] = static_cast<char>(width);
        bytes[entry + 30] = static_cast<char>(height >> 8);
        bytes[entry + 31] = static_cast<char>(height);
        const std::string path = write("huge.mp4", bytes);
        std::string error;
        EXPECT_FALSE(probeMovie(path, &error));
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
        EXPECT_FALSE(firstMovieFrame(path, 0, &error));
        EXPECT_FALSE(MovieReader::open(path, 0, &error));
        EXPECT_EQ(convertMovie(path, path + ".mp4", MovieConversion{}).outcome, MovieConversionOutcome::Failed);
        EXPECT_FALSE(fs::exists(path + ".mp4"));
    }
}

// Only movie containers open: a playlist naming other files is not read.
TEST_F(HostileMovieTest, PlaylistsAndListsAreNotMovies)
{
    const std::string inner = home() + "/inner.mp4";
    ASSERT_TRUE(testing_support::writeTestMovie(inner, {32, 32, 10, 3, false}));
    const std::string playlist = write("list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + inner +
                                                        "\n#EXT-X-ENDLIST\n");
    const std::string concat = write("list.txt", "ffconcat version 1.0\nfile '" + inner + "'\n");
    for (const auto& path : {playlist, concat}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(probeMovie(path, &error));
        EXPECT_EQ(convertMovie(path, path + ".mp4", MovieConversion{}).outcome, MovieConversionOutcome::Failed);
    }
}

}  // namespace
