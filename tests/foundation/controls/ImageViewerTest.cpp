/*
 * Exercises the full-screen image viewer in its paged-list form and in its single-image form. The
 * fixture adds a black backdrop to a shown view controller, and each viewer is shown on it with a
 * close callback that only counts calls. The tests check the opening page, the zoom on a double
 * tap and its reset when paging, that a single tap closes only after a delay, and the long-press
 * save prompt. Saving goes through a replaceable album writer, which TearDown clears again.
 */
#include "foundation/controls/TvShowImageView.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/UiTest.h"

namespace {

class ImageViewerTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<ui::ViewController>();
        show(screen);
        backdrop = std::make_shared<ui::View>(screen->view()->bounds());
        backdrop->setBackgroundColor(platform::Color::black());
        screen->view()->addSubview(backdrop);
    }
    void TearDown() override
    {
        // The album writer is static, so clearing it keeps one test's writer from reaching the
        // next test.
        TvShowImageView::setAlbumWriter(nullptr);
        UiTest::TearDown();
    }
    // Every test image is the same 100×100 size and differs only in colour, so page content never
    // affects layout.
    static platform::ImagePtr picture(platform::Color color)
    {
        return platform::Image::solid(color, {100, 100});
    }
    // Builds `count` solid images whose red part steps by 40 per page, so each page differs. The
    // tag and the items go to the viewer together, and the test then checks which page the viewer
    // opens at.
    std::shared_ptr<TvShowImageView> showList(int64_t tag, int count)
    {
        std::vector<TvShowImageView::Item> items;
        for (int i = 0; i < count; ++i) {
            items.emplace_back(picture(platform::Color::rgb(40 * i, 80, 120)));
        }
        auto viewer = TvShowImageView::create(backdrop->frame(), tag, items);
        // `closed` counts close requests. The viewer never removes itself, so a test reads this
        // count rather than the superview.
        viewer->show(*backdrop, [this] { ++closed; });
        driver.settle();
        return viewer;
    }

    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::View> backdrop;
    int closed = 0;
};

TEST_F(ImageViewerTest, ListOpensAtTheTappedThumbnailAndPagingResetsNeighbours)
{
    auto viewer = showList(10001, 4);
    const double W = viewer->width();
    EXPECT_EQ(viewer->page(), 2);
    // The page is stored as a paging offset in whole viewer widths, so page 2 sits at x = 2W.
    EXPECT_EQ(viewer->pagingScrollView()->contentOffset().x, 2 * W);
    EXPECT_EQ(viewer->alpha(), 1);

    // Zoom page 2, swipe to page 3: page 2 is back at 1x, and the shared flag
    // makes the next double tap zoom out.
    driver.doubleTap(*viewer->imageViewOfPage(2));
    driver.settle();
    EXPECT_EQ(viewer->zoomScrollView(2)->zoomScale(), 3);
    EXPECT_FALSE(viewer->doubleClick());
    // Moves the offset and calls the deceleration callback by hand, as a finished swipe would,
    // because that callback is where the viewer updates its page and resets the page it left.
    viewer->pagingScrollView()->setContentOffset({3 * W, 0});
    viewer->scrollViewDidEndDecelerating(*viewer->pagingScrollView());
    EXPECT_EQ(viewer->page(), 3);
    EXPECT_EQ(viewer->zoomScrollView(2)->zoomScale(), 1);
    driver.doubleTap(*viewer->imageViewOfPage(3));
    driver.settle();
    // The first double tap on page 3 leaves it at 1×, because the flag that page 2's zoom set is
    // shared across pages. The second double tap zooms in to 3.
    EXPECT_EQ(viewer->zoomScrollView(3)->zoomScale(), 1);
    driver.doubleTap(*viewer->imageViewOfPage(3));
    driver.settle();
    EXPECT_EQ(viewer->zoomScrollView(3)->zoomScale(), 3);
    EXPECT_EQ(closed, 0) << "double taps never close";
}

TEST_F(ImageViewerTest, SingleViewerZoomsInAndOutAndClosesOnASingleTap)
{
    auto viewer = TvShowImageView::create(backdrop->frame(), picture(platform::Color::red()));
    viewer->show(*backdrop, [this] { ++closed; });
    driver.settle();
    auto zoom = viewer->zoomScrollView(0);
    ASSERT_TRUE(zoom);
    // The single viewer puts the zoom view and its image view under fixed tags, so other code can
    // find them by tag.
    EXPECT_EQ(zoom->tag(), 20000);
    EXPECT_EQ(viewer->imageViewOfPage(0)->tag(), 20001);
    driver.doubleTap(*zoom);
    driver.settle();
    EXPECT_EQ(zoom->zoomScale(), 3);
    driver.doubleTap(*zoom);
    driver.settle();
    EXPECT_EQ(zoom->zoomScale(), 1);
    EXPECT_EQ(closed, 0);
    // For scale 3 about the point (150, 300), the zoom rectangle is a third of the zoom view's
    // size, centred on the point. With a 300×600 view it would be 100×200 starting at (100, 200).
    const auto r = TvShowImageView::zoomRectForScale(3, {150, 300}, *zoom);
    EXPECT_EQ(r, ui::Rect(150 - zoom->width() / 6, 300 - zoom->height() / 6, zoom->width() / 3, zoom->height() / 3));

    driver.tap(*zoom);
    // After 0.1 s the tap is still held back, waiting for a possible second tap. After 0.6 s in
    // total it counts as a single tap and the close callback runs once.
    driver.advance(0.1);
    EXPECT_EQ(closed, 0) << "a single tap waits for a possible second one";
    driver.advance(0.5);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(viewer->superview(), backdrop.get()) << "the viewer never removes itself";
}

TEST_F(ImageViewerTest, LongPressOffersToSaveOncePerPress)
{
    std::vector<platform::ImagePtr> saved;
    // The writer records the image and reports success at once by passing no error to `done`.
    TvShowImageView::setAlbumWriter([&](const platform::ImagePtr& image, auto done) {
        saved.push_back(image);
        done(std::nullopt);
    });
    auto viewer = showList(9999, 2);
    driver.longPress(*viewer->imageViewOfPage(0), 2.0);
    driver.settle();
    EXPECT_TRUE(driver.hasText("保存图片？"));
    // Only one prompt may exist even though the press lasted 2 s, so a long press held longer does
    // not stack prompts.
    EXPECT_EQ(driver.findAll("保存图片？").size(), 1u);
    driver.tapAlertButton("确定");
    driver.settle();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], viewer->imageViewOfPage(0)->image());
    EXPECT_TRUE(driver.hasText("保存成功"));

    // This writer fails with a message, and the test expects that message text to appear on screen
    // after the user confirms.
    TvShowImageView::setAlbumWriter([](const platform::ImagePtr&, auto done) { done("album locked"); });
    driver.settle();
    driver.longPress(*viewer->imageViewOfPage(0), 1.0);
    driver.settle();
    driver.tapAlertButton("确定");
    driver.settle();
    EXPECT_TRUE(driver.hasText("album locked"));
}

}  // namespace
