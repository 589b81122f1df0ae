/*
 * Checks the photo preview pushed from a composer: paging through photos, deleting the shown one
 * and handing the remaining list back. The fixture shows a plain screen in a tab and builds lists
 * of named photos P1..Pn. It opens the preview on a given index with a delete block that records
 * the names it receives. pages reads the names off the visible image views, and tapDelete taps the
 * custom view of the top screen's right bar item.
 */
#include <gtest/gtest.h>

#include "circles/compose/ImageDetailViewController.h"
#include "circles/compose/PostPhotoCollection.h"
#include "foundation/screens/BaseViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/circles/ComposeTest.h"

using namespace forum_testing;

namespace {

class PhotoPreviewTest : public ComposeTest {
protected:
    void SetUp() override
    {
        ComposeTest::SetUp();
        opener = std::make_shared<BaseViewController>();
        showInTab(opener);
    }
    PostPhotoList photos(int count)
    {
        PostPhotoList list;
        for (int i = 0; i < count; ++i) {
            auto photo = std::make_shared<PostPhoto>();
            // Names start at P1, so index i holds photo P(i+1).
            photo->image_ratioThum = namedPicture("P" + std::to_string(i + 1), platform::Color::rgb(30 * i, 90, 90));
            // Both thumbnails are the same object, so either one maps back to the name.
            photo->image_thum = photo->image_ratioThum;
            list.push_back(photo);
        }
        return list;
    }
    // Opens the preview as the composers do and counts its hand-backs.
    std::shared_ptr<ImageDetailViewController> open(const PostPhotoList& list, int64_t index)
    {
        auto preview = std::make_shared<ImageDetailViewController>();
        preview->setArray_photos(list);
        preview->setIndex(index);
        // Each hand-back appends one list of names, so handedBack's size counts how often the
        // block ran.
        preview->setDeletePhotoBlock([this](const PostPhotoList& left) { handedBack.push_back(namesOf(left)); });
        opener->navigationController()->pushViewController(preview, true);
        driver.settle();
        return preview;
    }
    // The names on the visible pages, in page order.
    std::vector<std::string> pages(const ImageDetailViewController& preview)
    {
        std::vector<platform::ImagePtr> shown;
        for (const auto& page : preview.array_imvs) {
            // Hidden pages are skipped, so a deleted photo drops out of the result.
            if (!page->isHidden()) {
                shown.push_back(page->image());
            }
        }
        return namesOfImages(shown);
    }
    void tapDelete()
    {
        auto item = driver.topScreen()->navigationItem().rightBarButtonItem();
        ASSERT_TRUE(item && item->customView());
        driver.tap(*item->customView());
        driver.settle();
    }

    std::shared_ptr<BaseViewController> opener;
    std::vector<std::vector<std::string>> handedBack;
};

TEST_F(PhotoPreviewTest, OpensOnTheGivenPhotoWithItsNumberInTheTitle)
{
    auto preview = open(photos(5), 2);
    // Index 2 is the third photo, so the title reads 3/5 and the offset is two page widths.
    EXPECT_EQ(preview->title(), "3/5");
    const double width = preview->view()->width();
    EXPECT_DOUBLE_EQ(preview->scv_photos->contentOffset().x, 2 * width);
    EXPECT_DOUBLE_EQ(preview->scv_photos->contentSize().width, 5 * width);
    // Page height is the screen height less 64.
    EXPECT_DOUBLE_EQ(preview->scv_photos->contentSize().height, ui::Screen::bounds().height() - 64);
    ASSERT_EQ(preview->array_imvs.size(), 5u);
    EXPECT_DOUBLE_EQ(preview->array_imvs[2]->x(), 2 * width);
    EXPECT_DOUBLE_EQ(preview->array_imvs[2]->height(), ui::Screen::bounds().height() - 64);
    EXPECT_EQ(preview->array_imvs[2]->contentMode(), platform::ContentMode::AspectFit);
    EXPECT_TRUE(preview->scv_photos->isPagingEnabled());
    EXPECT_FALSE(preview->scv_photos->bounces());
    EXPECT_TRUE(driver.isVisible(*preview->array_imvs[2]));
}

TEST_F(PhotoPreviewTest, DeletingMovesToTheRightPageAndTitle)
{
    struct Case {
        const char* name;
        int count;
        int64_t shown;
        std::string title;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"the first of three", 3, 0, "1/2", {"P2", "P3"}},
        {"a middle one", 3, 1, "2/2", {"P1", "P3"}},
        {"the last of three", 3, 2, "2/2", {"P1", "P2"}},
        {"the only one", 1, 0, "0/0", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handedBack.clear();
        auto list = photos(c.count);
        const auto given = list;
        auto preview = open(list, c.shown);
        tapDelete();
        EXPECT_EQ(preview->title(), c.title);
        EXPECT_EQ(pages(*preview), c.left);
        // After deleting index k of n, the index becomes min(k, n - 2): for the last of three, 2
        // becomes 1 and the title 2/2; with nothing left it is -1.
        EXPECT_EQ(preview->showIndex, c.left.empty() ? -1 : std::min<int64_t>(c.shown, int64_t(c.left.size()) - 1));
        EXPECT_DOUBLE_EQ(preview->scv_photos->contentSize().width, double(c.left.size()) * preview->view()->width());
        // Nothing is handed back while the preview stays on screen; the block runs only when it
        // leaves.
        EXPECT_TRUE(handedBack.empty());
        driver.pressBack();
        driver.settle();
        ASSERT_EQ(handedBack.size(), 1u);
        EXPECT_EQ(handedBack[0], c.left);
        // The opener's list is its own.
        EXPECT_EQ(list, given);
        // The pages and the hand-back show the deletion, yet array_photos still equals the list
        // given.
        EXPECT_EQ(preview->array_photos, given);
    }
}

TEST_F(PhotoPreviewTest, NothingLeftToDeleteSaysSo)
{
    auto preview = open(photos(1), 0);
    tapDelete();
    clearHints();
    // A second delete with nothing left only shows a hint; the title stays 0/0 and the index -1.
    tapDelete();
    EXPECT_EQ(hints(), std::vector<std::string>{"已经没有图片了"});
    EXPECT_EQ(preview->title(), "0/0");
    EXPECT_EQ(preview->showIndex, -1);
    driver.pressBack();
    driver.settle();
    // One hand-back, holding an empty list.
    EXPECT_EQ(handedBack, (std::vector<std::vector<std::string>>{{}}));
}

TEST_F(PhotoPreviewTest, EveryDisappearanceHandsBackWhatIsLeft)
{
    auto preview = open(photos(3), 0);
    // Covered by another screen, then back, then gone: each time the list goes back.
    opener->navigationController()->pushViewController(std::make_shared<BaseViewController>(), true);
    driver.settle();
    driver.pressBack();
    driver.settle();
    tapDelete();
    driver.pressBack();
    driver.settle();
    // Being covered hands back the full list and leaving after a delete hands back two; coming
    // back from the covering screen hands back nothing.
    EXPECT_EQ(handedBack, (std::vector<std::vector<std::string>>{{"P1", "P2", "P3"}, {"P2", "P3"}}));
}

TEST_F(PhotoPreviewTest, ASwipeChoosesThePhotoThatIsDeleted)
{
    auto preview = open(photos(4), 0);
    const double width = preview->view()->width();
    // Two swipes to the left: the third photo.
    for (int i = 0; i < 2; ++i) {
        // Each drag of 0.6 widths to the left at velocity 800 pages forward one; advance(1) lets
        // it come to rest.
        preview->scv_photos->drag({-width * 0.6, 0}, {-800, 0});
        driver.advance(1);
        driver.settle();
    }
    EXPECT_EQ(preview->title(), "3/4");
    EXPECT_EQ(preview->showIndex, 2);
    tapDelete();
    EXPECT_EQ(pages(*preview), (std::vector<std::string>{"P1", "P2", "P4"}));
    // Deleting index 2 of four keeps index 2, now P4, so the title reads 3/3 and the offset stays
    // at two widths.
    EXPECT_EQ(preview->title(), "3/3");
    EXPECT_DOUBLE_EQ(preview->scv_photos->contentOffset().x, 2 * width);
    // An offset set by a layout does not move the page: the same page is deleted again.
    tapDelete();
    // Index 2 held P4, so P4 goes, the index clamps to 1 and the title reads 2/2.
    EXPECT_EQ(pages(*preview), (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(preview->title(), "2/2");
}

}  // namespace
