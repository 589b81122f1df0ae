/*
 * Tests the photo gallery viewer against a data source backed by a plain vector. The photos mix an
 * in-memory image, a URL already stored in the shared remote image cache, and an address that
 * cannot load. The test pages with swipes, checks the one-based "n / count" title, fires the
 * action button, and reloads with a shorter list and then an empty one.
 */
#include <gmock/gmock.h>

#include "platform/graphics/RemoteImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoGalleryViewer.h"
#include "tests/platform/ui/UiTest.h"

namespace ui_test {
namespace {

using platform::Color;
using platform::Image;

class Photos : public ui::PhotoGalleryViewerDataSource {
public:
    std::vector<ui::GalleryPhotoPtr> list;
    size_t numberOfPhotosInPhotoGallery(ui::PhotoGalleryViewer&) override { return list.size(); }
    ui::GalleryPhotoPtr photoGallery(ui::PhotoGalleryViewer&, size_t index) override
    {
        // An index past the end returns null instead of reading outside the vector.
        return index < list.size() ? list[index] : nullptr;
    }
};

class PhotoGalleryViewerTest : public UiTest {};

TEST_F(PhotoGalleryViewerTest, PagesBySwipeAndKeepsItsPlaceWhenReloaded)
{
    auto photos = std::make_shared<Photos>();
    auto green = Image::solid(Color::rgb(0, 255, 0), {10, 10}, 1);
    const std::string cached = "http://pictures.example/cached.png";
    // Storing the image under this URL first lets the URL photo resolve to this exact image
    // object, as the equality check below expects.
    platform::RemoteImageLoader::shared().store(green, cached, false);
    photos->list = {ui::GalleryPhoto::photoWithImage(Image::solid(Color::rgb(255, 0, 0), {10, 10}, 1)),
                    ui::GalleryPhoto::photoWithURL(cached), ui::GalleryPhoto::photoWithURL("not an address")};
    auto gallery = std::make_shared<ui::PhotoGalleryViewer>(photos);
    gallery->displayActionButton = true;
    std::vector<ui::GalleryPhotoPtr> acted;
    gallery->actionHandler = [&](const ui::GalleryPhotoPtr& photo) { acted.push_back(photo); };
    // Index 1 is set before showing, so the title reads "2 / 3".
    gallery->setCurrentPhotoIndex(1);
    show(std::make_shared<ui::NavigationController>(gallery));

    EXPECT_TRUE(driver.hasText("2 / 3"));
    EXPECT_EQ(gallery->photoView()->image(), green);
    driver.swipe(*gallery->view(), ui::SwipeLeft);
    driver.settle();
    EXPECT_TRUE(driver.hasText("3 / 3"));
    // An address that cannot be loaded shows nothing, and nothing breaks.
    EXPECT_EQ(gallery->photoView()->image(), nullptr);
    EXPECT_TRUE(photos->list[2]->loadFailed());
    // Three right swipes from index 2 stop at index 0 rather than wrapping around.
    driver.swipe(*gallery->view(), ui::SwipeRight);
    driver.swipe(*gallery->view(), ui::SwipeRight);
    driver.swipe(*gallery->view(), ui::SwipeRight);
    EXPECT_TRUE(driver.hasText("1 / 3")) << gallery->title();

    auto action = gallery->navigationItem().rightBarButtonItem();
    ASSERT_NE(action, nullptr);
    // The action handler receives the photo currently shown, here the first one.
    action->trigger();
    ASSERT_EQ(acted.size(), 1u);
    EXPECT_EQ(acted[0], photos->list[0]);

    // A shorter list keeps the index inside it; an empty one shows nothing.
    gallery->setCurrentPhotoIndex(2);
    photos->list.resize(2);
    gallery->reloadData();
    driver.settle();
    EXPECT_TRUE(driver.hasText("2 / 2")) << gallery->title();
    photos->list.clear();
    gallery->reloadData();
    EXPECT_EQ(gallery->photoCount(), 0u);
    EXPECT_EQ(gallery->photoView()->image(), nullptr);
}

}  // namespace
}  // namespace ui_test
