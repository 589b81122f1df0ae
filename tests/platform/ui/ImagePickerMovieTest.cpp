// The image picker's media types and movie capture, and the shared edit menu.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Sandbox.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/MenuController.h"
#include "platform/video/Movie.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using namespace ui;
namespace fs = std::filesystem;

// Records each reported media item in arrival order and counts cancels, so tests can index
// picked[0], picked[1] or back() after driving the picker.
class PickerLog : public ImagePickerControllerDelegate {
public:
    std::vector<ImagePickerMedia> picked;
    int cancels = 0;
    void imagePickerControllerDidFinishPickingMedia(ImagePickerController&, const ImagePickerMedia& media) override
    {
        picked.push_back(media);
    }
    void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancels; }
};

class ImagePickerMovieTest : public ui_test::UiTest {
protected:
    // Builds a picker with the given source and media types, makes the fixture's log its delegate
    // and shows it, so the driver can find and tap its buttons.
    std::shared_ptr<ImagePickerController> picker(ImagePickerSourceType source, std::vector<std::string> types)
    {
        auto p = std::make_shared<ImagePickerController>();
        p->setSourceType(source);
        p->setMediaTypes(std::move(types));
        p->setPickerDelegate(log);
        show(p);
        return p;
    }
    // Reads the whole file as raw bytes; a missing file gives an empty string, which then fails
    // the comparison rather than throwing.
    static std::string bytesOf(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // One log per fixture instance, shared by every picker the fixture builds.
    std::shared_ptr<PickerLog> log = std::make_shared<PickerLog>();
};

TEST_F(ImagePickerMovieTest, PicturesOnlyByDefault)
{
    // A picker built without setters offers only kMediaTypeImage, and so it cannot start a
    // capture.
    ImagePickerController plain;
    EXPECT_EQ(plain.mediaTypes(), std::vector<std::string>{kMediaTypeImage});
    EXPECT_FALSE(plain.startVideoCapture());
    auto p = picker(ImagePickerSourceType::PhotoLibrary, {kMediaTypeImage});
    // Only a camera films; a library of pictures only offers no movie.
    EXPECT_FALSE(driver.find("录像"));
    EXPECT_FALSE(driver.find("视频"));
    EXPECT_FALSE(p->startVideoCapture());
    // chooseMovie on a picker without the movie type reports nothing; the later tap on "选取"
    // produces the single image report.
    p->chooseMovie();
    EXPECT_TRUE(log->picked.empty());
    driver.tap("选取");
    ASSERT_EQ(log->picked.size(), 1u);
    EXPECT_EQ(log->picked[0].mediaType, kMediaTypeImage);
    EXPECT_TRUE(log->picked[0].originalImage);
    // An image report carries the picture and an empty file path.
    EXPECT_TRUE(log->picked[0].mediaURL.empty());
}

// Filming with the camera: "录像" starts, "停止" reports the movie as a new
// file each time, a copy of the environment's sample MPEG-4 movie: a second
// and a half of drawn pictures with sound.
TEST_F(ImagePickerMovieTest, TheCameraFilmsMoviesIntoFilesOfTheirOwn)
{
    auto p = picker(ImagePickerSourceType::Camera, {kMediaTypeImage, kMediaTypeMovie});
    driver.tap("录像");
    EXPECT_TRUE(p->isCapturingVideo());
    // A second start while a capture is running is refused.
    EXPECT_FALSE(p->startVideoCapture());
    EXPECT_TRUE(driver.find("录像中"));
    driver.tap("停止");
    EXPECT_FALSE(p->isCapturingVideo());
    driver.tap("录像");
    driver.tap("停止");
    ASSERT_EQ(log->picked.size(), 2u);
    // Every camera capture is copied from this sample file, so its bytes are the expected content
    // of each reported file.
    const std::string sample = ImagePickerEnvironment::shared().movieSource();
    const std::string bytes = bytesOf(sample);
    ASSERT_GT(bytes.size(), 16u);
    // An MPEG-4 file holds the "ftyp" box type at offset 4, followed by its brand; substr(4, 8)
    // takes those eight bytes.
    EXPECT_EQ(bytes.substr(4, 8), "ftypisom");
    auto info = platform::probeMovie(sample);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 160);
    EXPECT_EQ(info->height, 120);
    EXPECT_NEAR(info->duration, 1.5, 0.1);
    EXPECT_EQ(info->videoCodec, "h264");
    EXPECT_TRUE(info->hasAudio);
    for (const auto& media : log->picked) {
        EXPECT_EQ(media.mediaType, kMediaTypeMovie);
        EXPECT_FALSE(media.originalImage);
        EXPECT_EQ(media.sourceType, ImagePickerSourceType::Camera);
        // Each report's file holds exactly the sample's bytes.
        EXPECT_EQ(bytesOf(media.mediaURL), bytes);
    }
    // Each stop writes a file of its own, so two captures give two distinct paths with equal
    // content.
    EXPECT_NE(log->picked[0].mediaURL, log->picked[1].mediaURL);
    // Stopping without a capture reports nothing.
    p->stopVideoCapture();
    // The call to stopVideoCapture with no capture running added no report.
    EXPECT_EQ(log->picked.size(), 2u);
    // Taking a picture still works.
    driver.tap("拍照");
    EXPECT_EQ(log->picked.back().mediaType, kMediaTypeImage);
}

// A library that offers movies: "视频" reports the library's movie as a copy
// of its own; "选取" still takes the picture.
TEST_F(ImagePickerMovieTest, TheLibraryOffersItsMovie)
{
    const std::string own = home() + "/own.mov";
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before setMovie points at it.
    std::ofstream(own, std::ios::binary) << "the library's movie";
    ImagePickerEnvironment::shared().setMovie(own);
    auto p = picker(ImagePickerSourceType::PhotoLibrary, {kMediaTypeImage, kMediaTypeMovie});
    EXPECT_FALSE(driver.find("录像"));
    driver.tap("视频");
    driver.tap("视频");
    ASSERT_EQ(log->picked.size(), 2u);
    for (const auto& media : log->picked) {
        EXPECT_EQ(media.mediaType, kMediaTypeMovie);
        EXPECT_EQ(media.sourceType, ImagePickerSourceType::PhotoLibrary);
        EXPECT_EQ(bytesOf(media.mediaURL), "the library's movie");
        // The picker reports a copy and never the library's own path.
        EXPECT_NE(media.mediaURL, own);
    }
    EXPECT_NE(log->picked[0].mediaURL, log->picked[1].mediaURL);
    EXPECT_FALSE(p->isCapturingVideo());
    driver.tap("选取");
    EXPECT_EQ(log->picked.back().mediaType, kMediaTypeImage);
}

// Once setMovie is called, a camera capture copies that file instead of the sample, and the source
// file is still there afterwards.
TEST_F(ImagePickerMovieTest, AMovieSetByTheEnvironmentIsFilmed)
{
    const std::string own = home() + "/own.mov";
    std::ofstream(own, std::ios::binary) << "own movie bytes";
    ImagePickerEnvironment::shared().setMovie(own);
    auto p = picker(ImagePickerSourceType::Camera, {kMediaTypeMovie});
    ASSERT_TRUE(p->startVideoCapture());
    p->stopVideoCapture();
    ASSERT_EQ(log->picked.size(), 1u);
    EXPECT_EQ(bytesOf(log->picked[0].mediaURL), "own movie bytes");
    EXPECT_TRUE(fs::exists(own));
}

TEST_F(ImagePickerMovieTest, TheSharedMenu)
{
    // The menu is one shared object, so its items and visibility outlive this test unless it
    // clears them; the test ends with empty items.
    auto& menu = MenuController::sharedMenuController();
    auto target = std::make_shared<View>(Rect(0, 0, 100, 40));
    int copied = 0;
    menu.setMenuVisible(true);
    // Showing needs items and a target; without them, setMenuVisible(true) leaves the menu hidden.
    EXPECT_FALSE(menu.isMenuVisible());  // no items, no target
    // "删除" has an empty action, so only choosing "复制" changes the counter.
    menu.setMenuItems({{"复制", [&] { ++copied; }}, {"删除", {}}});
    menu.setTargetRect(Rect(10, 5, 80, 30), target);
    menu.setMenuVisible(true, true);
    EXPECT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menu.targetRect(), Rect(10, 5, 80, 30));
    EXPECT_EQ(menu.targetView(), target);
    // A title that is not among the items is refused.
    EXPECT_FALSE(menu.chooseItem("转发"));
    EXPECT_TRUE(menu.chooseItem("复制"));
    EXPECT_EQ(copied, 1);
    // Choosing an item runs its action and hides the menu.
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(menu.chooseItem("复制"));  // hidden: nothing to choose
    menu.setMenuItems({});
    menu.setMenuVisible(true);
    // With the items cleared, a request to show is ignored again.
    EXPECT_FALSE(menu.isMenuVisible());
}

}  // namespace
