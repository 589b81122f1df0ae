/*
 * Tests for the multi-photo picker, driven through the UI test harness. SetUp fills the shared
 * picker environment with four solid-colour library photos of different sizes. open() presents a
 * picker with a given selection limit and a PickRecorder as its delegate. The recorder turns each
 * delivered batch into the assets' index values and counts cancels and refusals, so tests check
 * order, limits and closing through it. The last two tests call the static fullScreenImages
 * directly and wait for its callback, first with library assets and then with assets backed by
 * files written to a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/graphics/Canvas.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/MultiPhotoPicker.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

// Records every delegate call: each finished pick as a list of asset indices, plus counters for
// cancels and for picks refused at the maximum.
struct PickRecorder : MultiPhotoPickerDelegate {
    std::vector<std::vector<size_t>> picked;
    int cancels = 0;
    int refused = 0;
    void assetPickerController(MultiPhotoPicker&, const std::vector<PhotoAssetPtr>& assets) override
    {
        std::vector<size_t> indices;
        for (auto& a : assets) {
            indices.push_back(a->index);
        }
        picked.push_back(indices);
    }
    void assetPickerControllerDidCancel(MultiPhotoPicker&) override { ++cancels; }
    void assetPickerControllerDidMaximum(MultiPhotoPicker&) override { ++refused; }
};

platform::ImagePtr photo(double w, double h, Color c)
{
    return platform::Image::solid(c, {w, h}, 1);
}

class MultiPhotoPickerTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The order here sets the asset indices the tests compare against; for example, index 2 is
        // the blue 800x3000 photo and index 1 the green 300x200 one.
        ImagePickerEnvironment::shared().setLibraryPictures({photo(2000, 1500, Color::rgb(200, 0, 0)),
                                                             photo(300, 200, Color::rgb(0, 200, 0)),
                                                             photo(800, 3000, Color::rgb(0, 0, 200)),
                                                             photo(50, 50, Color::white())});
        screen = std::make_shared<ViewController>();
        show(screen);
        recorder = std::make_shared<PickRecorder>();
    }
    std::shared_ptr<MultiPhotoPicker> open(int maximum)
    {
        auto picker = std::make_shared<MultiPhotoPicker>();
        picker->maximumNumberOfSelection = maximum;
        picker->setPickerDelegate(recorder);
        screen->presentViewController(picker, true);
        // Settling lets the animated presentation finish, so the picker's cells exist before the
        // driver looks them up.
        driver.settle();
        return picker;
    }
    std::shared_ptr<ViewController> screen;
    std::shared_ptr<PickRecorder> recorder;
};

TEST_F(MultiPhotoPickerTest, PicksInPickOrderAndClosesItself)
{
    auto picker = open(3);
    EXPECT_EQ(picker->assets().size(), 4u);
    // Taps go 3, 1, 2, then 1 again to unpick, then 4, leaving 3, 2, 4 picked. Unpicking frees a
    // slot, so the fourth photo fits under the limit of 3.
    driver.tap(*driver.find("照片3"));
    driver.tap(*driver.find("照片1"));
    driver.tap(*driver.find("照片2"));
    driver.tap(*driver.find("照片1"));  // unpicks
    driver.tap(*driver.find("照片4"));
    driver.settle();
    EXPECT_TRUE(driver.hasText("已选择 3/3 张"));
    driver.tap("完成");
    driver.settle();
    ASSERT_EQ(recorder->picked.size(), 1u);
    // The titles count from one and the indices from zero, so "照片3" is index 2 and the expected
    // order is 2, 1, 3.
    EXPECT_EQ(recorder->picked[0], (std::vector<size_t>{2, 1, 3}));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(MultiPhotoPickerTest, APickPastTheMaximumIsRefusedWithAHint)
{
    struct Case {
        int maximum;
        size_t kept;
    };
    // Each case toggles the first three assets. A maximum of 1 keeps one and refuses two, and a
    // maximum of 0 refuses all three.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{0, 0}}) {
        recorder->picked.clear();
        recorder->refused = 0;
        auto picker = open(c.maximum);
        for (size_t i = 0; i < 3; ++i) {
            picker->toggleAsset(i);
        }
        driver.settle();
        EXPECT_EQ(picker->selectedAssets().size(), c.kept);
        // Each refused toggle calls the delegate once; with maximum 2 that is 3 - 2 = 1 refusal.
        EXPECT_EQ(recorder->refused, int(3 - c.kept));
        // One alert a refusal, one after another.
        for (size_t refusal = c.kept; refusal < 3; ++refusal) {
            EXPECT_TRUE(driver.hasText("最多只能选择" + std::to_string(c.maximum) + "张照片"));
            driver.tap("确定");
            driver.settle();
        }
        EXPECT_FALSE(driver.isAlertShown());
        // finishPicking still delivers exactly one batch when nothing was kept, an empty list for
        // maximum 0.
        picker->finishPicking();
        driver.settle();
        ASSERT_EQ(recorder->picked.size(), 1u);
        EXPECT_EQ(recorder->picked[0].size(), c.kept);
    }
}

TEST_F(MultiPhotoPickerTest, CancelHandsBackNothing)
{
    auto picker = open(3);
    picker->toggleAsset(0);
    driver.tap("取消");
    driver.settle();
    EXPECT_TRUE(recorder->picked.empty());
    EXPECT_EQ(recorder->cancels, 1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(MultiPhotoPickerTest, EmptyLibraryShowsNoPhotos)
{
    // With the library unavailable, the picker lists no assets and toggling any index returns
    // false.
    ImagePickerEnvironment::shared().setLibraryAvailable(false);
    auto picker = open(3);
    EXPECT_TRUE(picker->assets().empty());
    EXPECT_TRUE(driver.hasText("没有照片"));
    EXPECT_FALSE(picker->toggleAsset(0));
}

TEST_F(MultiPhotoPickerTest, FullScreenImagesComeBackOnTheMainQueueInOrder)
{
    auto picker = open(4);
    // The assets go in as 2, 0, 1, so the result must follow the input order rather than the
    // library order.
    std::vector<PhotoAssetPtr> assets{picker->assets()[2], picker->assets()[0], picker->assets()[1]};
    std::vector<platform::ImagePtr> images;
    bool done = false;
    MultiPhotoPicker::fullScreenImages(assets, [&](std::vector<platform::ImagePtr> result) {
        images = std::move(result);
        done = true;
    });
    // The callback arrives later on the main queue, so waitFor keeps pumping until it sets done.
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_EQ(images.size(), 3u);
    Size screenSize = Screen::bounds().size;
    for (auto& image : images) {
        // Half a point of slack allows for rounding when a large photo is scaled to fit the
        // screen.
        EXPECT_LE(image->size().width, screenSize.width + 0.5);
        EXPECT_LE(image->size().height, screenSize.height + 0.5);
    }
    EXPECT_EQ(images[0]->pixelAt(0, 0), Color::rgb(0, 0, 200));  // picked order kept
    // images[2] comes from asset 1, which is 300x200 and smaller than the screen, so its size must
    // be unchanged.
    EXPECT_EQ(images[2]->size(), (Size{300, 200}));                 // small pictures are not enlarged
}

TEST_F(MultiPhotoPickerTest, PhotosKeptAsFilesAreDecodedForTheFullScreenImage)
{
    const std::string folder = testing_support::makeTempFolder("library-files");
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<Size> size;  // none: nothing comes back
    };
    // The 1500x2000 JPEG is expected at 375x500, a quarter of each side, keeping its 3:4 shape.
    // The PNG stays 120x90, and unreadable or empty bytes give no image.
    const Case cases[] = {
        {"a large JPEG, scaled to the screen", photo(1500, 2000, Color::rgb(0, 120, 0))->jpegData(0.8),
         Size{375, 500}},
        {"a small PNG, as it is", photo(120, 90, Color::rgb(120, 0, 0))->pngData(), Size{120, 90}},
        {"bytes that are no picture", "not a picture", std::nullopt},
        {"an empty file", "", std::nullopt},
    };
    std::vector<PhotoAssetPtr> assets;
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto asset = std::make_shared<PhotoAsset>();
        // Every file is named .jpg whatever it holds, so the PNG case also shows that the
        // extension does not decide how a file is decoded.
        asset->path = folder + "/photo" + std::to_string(i) + ".jpg";
        std::ofstream(asset->path, std::ios::binary) << cases[i].bytes;
        assets.push_back(asset);
    }
    // This asset's file is never written, so a missing file must come back as null.
    auto gone = std::make_shared<PhotoAsset>();
    gone->path = folder + "/gone.jpg";
    assets.push_back(gone);
    std::vector<platform::ImagePtr> images;
    bool done = false;
    MultiPhotoPicker::fullScreenImages(assets, [&](std::vector<platform::ImagePtr> result) {
        images = std::move(result);
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    // There is one result for each asset, with null in place of any that could not be decoded.
    ASSERT_EQ(images.size(), assets.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(images[i] != nullptr, cases[i].size.has_value());
        if (cases[i].size) {
            EXPECT_NEAR(images[i]->size().width, cases[i].size->width, 0.5);
            EXPECT_NEAR(images[i]->size().height, cases[i].size->height, 0.5);
        }
    }
    EXPECT_EQ(images.back(), nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
