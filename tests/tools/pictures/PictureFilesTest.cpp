/*
 * Checks the picture writers in tools/pictures against a temporary folder. writePng and writeJpeg
 * draw at twice the given points and name the file NAME@2x. writePngFile takes any scale and the
 * full path. writeFile stores bytes unchanged. Every writer prints the written path on stdout, and
 * on failure prints "cannot write PATH" on stderr and returns false. outputFolder chooses between
 * the first argument and a folder of the source tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "tests/support/LoopTest.h"
#include "tools/pictures/PictureFiles.h"

using platform::Canvas;
using platform::Color;
using platform::Image;
using platform::Rect;

namespace {

// Each test gets a fresh folder from makeTempFolder, and remove_all deletes it with everything the
// writers made inside, so no test sees another's files.
class PictureFilesTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = testing_support::makeTempFolder("pictures"); }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string folder_;
};

const Color kPictureRed = Color::rgb(255, 0, 0);

void paintRed(Canvas& c)
{
    c.fillRect(Rect(0, 0, 100, 100), kPictureRed);
}

std::string bytesOfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(PictureFilesTest, WritesAnAppPictureAtTwiceItsPointsIntoAFolderItMakes)
{
    // Neither "made" nor "here" exists yet, so this also checks that writePng creates missing
    // folders on the way.
    const std::string folder = folder_ + "/made/here";
    const std::string path = folder + "/icon@2x.png";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(pictures::writePng(folder, "icon", {10, 6}, paintRed));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), path + "\n");

    auto image = Image::fromFile(path);
    ASSERT_TRUE(image);
    // Ten by six points at scale 2 gives 20 by 12 pixels; (19, 11) is the last pixel, red because
    // paintRed's 100-point square covers the whole canvas.
    EXPECT_EQ(image->pixelWidth(), 20);
    EXPECT_EQ(image->pixelHeight(), 12);
    EXPECT_EQ(image->pixelAt(19, 11), kPictureRed);
}

TEST_F(PictureFilesTest, WritesAPictureOfAnyScaleUnderTheNameGiven)
{
    struct Case {
        const char* name;
        double scale;
        int pixelWidth;
    };
    // Twelve points wide at scale 1 gives 12 pixels and at scale 2 gives 24; the slashes in each
    // name make writePngFile create nested folders.
    for (const Case& c : {Case{"demo/avatar/1.png", 1, 12}, Case{"demo/card.png", 2, 24}}) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ + "/" + c.name;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(pictures::writePngFile(path, {12, 8}, c.scale, paintRed));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), path + "\n");
        // The file is decoded from its bytes here, unlike the first test, which used
        // Image::fromFile.
        auto image = Image::fromData(bytesOfFile(path));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.pixelWidth);
    }
}

TEST_F(PictureFilesTest, WritesAPhotoAsAJpegAtTwiceItsPoints)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(pictures::writeJpeg(folder_ + "/photos", "4", {8, 5}, 0.9, paintRed));
    // The captured path is dropped; capturing only keeps it out of the test output.
    testing::internal::GetCapturedStdout();

    const std::string bytes = bytesOfFile(folder_ + "/photos/4@2x.jpg");
    ASSERT_GE(bytes.size(), 2u);
    // Every JPEG stream begins with the start-of-image marker FF D8, so this shows the bytes are
    // JPEG and not PNG.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
    auto image = Image::fromData(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 16);
    EXPECT_EQ(image->pixelHeight(), 10);
}

TEST_F(PictureFilesTest, WritesBytesAsTheyAre)
{
    // The explicit length of 10 keeps the embedded NUL and the bytes after it, and the CR LF pair
    // checks that nothing rewrites line ends.
    const std::string bytes("<p>\r\n\0 end", 10);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(pictures::writeFile(folder_ + "/pages/news/1.html", bytes));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bytesOfFile(folder_ + "/pages/news/1.html"), bytes);
}

// A plain file named "taken" sits where a folder must go, so creating "taken/images" fails for
// every writer.
TEST_F(PictureFilesTest, SaysWhatItCannotWriteAndGoesOn)
{
    // A file stands where the folder would be made.
    std::ofstream(folder_ + "/taken") << "a file";
    const std::string folder = folder_ + "/taken/images";
    struct Case {
        const char* what;
        std::function<bool()> write;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"png", [&] { return pictures::writePng(folder, "icon", {4, 4}, paintRed); }, folder + "/icon@2x.png"},
        {"png file", [&] { return pictures::writePngFile(folder + "/a.png", {4, 4}, 1, paintRed); }, folder + "/a.png"},
        {"jpeg", [&] { return pictures::writeJpeg(folder, "6", {4, 4}, 0.85, paintRed); }, folder + "/6@2x.jpg"},
        {"file", [&] { return pictures::writeFile(folder + "/p.html", "<p>"); }, folder + "/p.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Each writer must return false, print nothing on stdout and name its own target path on
        // stderr.
        EXPECT_FALSE(c.write());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot write " + c.path + "\n");
    }
    // The failed writes must leave the blocking file's contents untouched.
    EXPECT_EQ(bytesOfFile(folder_ + "/taken"), "a file");
}

TEST(PictureFilesFolderTest, TakesTheFirstArgumentOrAFolderOfTheSourceTree)
{
    char tool[] = "make_pictures";
    char given[] = "/tmp/out";
    char* bare[] = {tool, nullptr};
    char* withFolder[] = {tool, given, nullptr};
    // With only the tool name, the folder is the source-tree folder macro joined with the
    // subfolder, or that folder alone when no subfolder is given; a second argument wins and the
    // subfolder is ignored.
    EXPECT_EQ(pictures::outputFolder(1, bare, "resources/images"), std::string(LUNAVY_SOURCE_DIR) + "/resources/images");
    EXPECT_EQ(pictures::outputFolder(1, bare), LUNAVY_SOURCE_DIR);
    EXPECT_EQ(pictures::outputFolder(2, withFolder, "resources/images"), "/tmp/out");
    EXPECT_EQ(pictures::outputFolder(2, withFolder), "/tmp/out");
}

}  // namespace
