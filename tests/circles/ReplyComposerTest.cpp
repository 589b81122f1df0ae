/*
 * Exercises the reply composer on the topic detail screen and the stand-alone picture strip it
 * builds on. A host screen owns the composer, acts as its delegate and records every photo list
 * the composer reports, so each test can compare three views of the same state: the visible tiles,
 * the composer's own arrays and the last report. Photos come from the library picker or the camera
 * through helpers that tap the add tile, which is the last image view. Tests cover ordering by
 * source, the picker's remaining allowance, tile layout on a fixed 320 by 568 screen, the
 * preview's deferred deletions, the growing input bar, the buttons and the background conversion
 * of library photos.
 */
#include <gtest/gtest.h>

#include "circles/compose/ForumDetailPostView.h"
#include "circles/compose/ImageDetailViewController.h"
#include "foundation/screens/BaseViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PopupSheet.h"
#include "platform/ui/Window.h"
#include "tests/circles/ComposeTest.h"

using namespace forum_testing;

namespace {

// A screen hosting the composer, as the topic detail screen does (here clear of the keyboard).
class HostScreen : public BaseViewController, public ForumPostViewDelegate {
public:
    // Created in viewDidLoad, so it exists only after showInTab has loaded the view.
    std::shared_ptr<ForumDetailPostView> composer;
    // Delegate calls as text, in the order they arrive.
    std::vector<std::string> calls;
    // Every photo list the composer reports; tests read back() as the latest.
    std::vector<std::vector<PostPhotoPtr>> reported;

    void viewDidLoad() override
    {
        BaseViewController::viewDidLoad();
        view()->setBackgroundColor(platform::Color::rgb(242, 242, 242));
        composer = std::make_shared<ForumDetailPostView>(ui::Rect(0, 150, view()->width(), 205));
        view()->addSubview(composer);
        // The aliasing shared_ptr shares the controller's ownership while pointing at this
        // delegate base, so the weak_ptr expires with the screen and the composer doesn't keep it
        // alive.
        composer->setQv_delegate(std::weak_ptr<ForumPostViewDelegate>(
            std::shared_ptr<ForumPostViewDelegate>(sharedController(), this)));
        composer->setPhotosCountBlock([this](const PostPhotoList& photos) { reported.push_back(photos); });
    }
    void forumPostViewDidClickImageButton(ForumDetailPostView& view, ui::Button& button) override
    {
        // The button's state is read when the delegate is told, so the recorded word is the state
        // after the tap's toggle.
        calls.push_back(std::string("image ") + (button.isSelected() ? "selected" : "deselected"));
    }
    void forumPostViewDidClickPostButton(ForumDetailPostView& view, ui::Button& button) override
    {
        // Records the text at the moment of posting, which shows the composer passes its text on
        // unchanged.
        calls.push_back("post " + view.textView->text());
    }
};

class ReplyComposerTest : public ComposeTest {
protected:
    void SetUp() override
    {
        ComposeTest::SetUp();
        // A fixed 320 by 568 screen makes the layout numbers in the tests exact; the window is
        // resized to match before the host is shown.
        ui::Screen::setBounds({0, 0, 320, 568});
        window->setFrame(ui::Screen::bounds());
        host = std::make_shared<HostScreen>();
        showInTab(host);
    }
    ForumDetailPostView& composer() { return *host->composer; }
    // The add tile is the last image view in array_imvs; the photo tiles come before it.
    ui::ImageView& addTile() { return *composer().array_imvs.back(); }
    std::vector<std::string> strip()
    {
        std::vector<platform::ImagePtr> shown;
        // i + 1 < size stops before the add tile, and hidden photo tiles, kept for reuse, are
        // skipped.
        for (size_t i = 0; i + 1 < composer().array_imvs.size(); ++i) {
            if (!composer().array_imvs[i]->isHidden()) {
                shown.push_back(composer().array_imvs[i]->image());
            }
        }
        return namesOfImages(shown);
    }
    std::shared_ptr<HostScreen> host;
};

TEST_F(ReplyComposerTest, TheSourceUsedLastComesLast)
{
    // Each step: 'L' picks that many library photos, 'C' takes one with the camera, 'D' deletes
    // the photo at that place in the preview.
    struct Step {
        char kind;
        int value;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> order;
    };
    // The last case shows grouping by source: camera, library, camera ends L0, C0, C1, with the
    // camera photos together after the library one because the camera was used last.
    const Case cases[] = {
        {"library twice, then camera", {{'L', 2}, {'C', 0}}, {"L0", "L1", "C0"}},
        {"camera, then library twice", {{'C', 0}, {'L', 2}}, {"C0", "L0", "L1"}},
        {"camera deleted, then library again", {{'L', 2}, {'C', 0}, {'D', 2}, {'L', 1}}, {"L0", "L1", "L0"}},
        {"library, camera, camera", {{'L', 1}, {'C', 0}, {'C', 0}}, {"L0", "C0", "C1"}},
        {"camera, library, camera", {{'C', 0}, {'L', 1}, {'C', 0}}, {"L0", "C0", "C1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty composer; photoSourceType is reset too, since the order
        // depends on the source used last.
        composer().clearChooseImage();
        composer().photoSourceType = 0;
        // Camera shots are named C0, C1 and so on, in the order taken within a case.
        int cameraShots = 0;
        for (const auto& step : c.steps) {
            if (step.kind == 'L') {
                std::vector<size_t> picks;
                for (int i = 0; i < step.value; ++i) {
                    // Picking n library photos always takes assets 0 to n − 1, so names repeat
                    // across steps, as in the third case's second L0.
                    picks.push_back(size_t(i));
                }
                pickFromLibrary(addTile(), picks);
            } else if (step.kind == 'C') {
                takePhoto(addTile(), "C" + std::to_string(cameraShots++));
            } else {
                // 'D' opens the preview on the tapped tile, deletes the photo it shows and goes
                // back; the deletion reaches the composer only when the preview is left.
                driver.tap(*composer().array_imvs[size_t(step.value)]);
                driver.settle();
                auto* preview = dynamic_cast<ImageDetailViewController*>(driver.topScreen());
                ASSERT_TRUE(preview) << driver.dump();
                preview->deletePhoto();
                driver.pressBack();
                driver.settle();
            }
        }
        EXPECT_EQ(strip(), c.order);
        EXPECT_EQ(namesOf(composer().array_img), c.order);
        // The visible strip, array_img and the latest report must agree in order.
        EXPECT_EQ(namesOf(host->reported.back()), c.order);
        // Three photos: no more can be added.
        EXPECT_EQ(addTile().isHidden(), c.order.size() == 3);
    }
}

TEST_F(ReplyComposerTest, TheLibraryOffersWhatIsLeftOfThree)
{
    for (size_t chosen : {0u, 1u, 2u}) {
        SCOPED_TRACE(chosen);
        composer().clearChooseImage();
        std::vector<size_t> picks;
        for (size_t i = 0; i < chosen; ++i) {
            picks.push_back(i);
        }
        if (chosen > 0) {
            pickFromLibrary(addTile(), picks);
        }
        auto picker = openLibrary(addTile());
        ASSERT_TRUE(picker);
        // The picker allows what is left of three: 0, 1 or 2 chosen give 3, 2 or 1.
        EXPECT_EQ(picker->maximumNumberOfSelection, int(3 - chosen));
        EXPECT_EQ(picker->assetsFilter, ui::AssetsFilter::AllPhotos);
        EXPECT_FALSE(picker->showEmptyGroups);
        // Cancelling leaves the chosen photos as they were; the next case clears them anyway.
        picker->cancelPicking();
        driver.settle();
    }
}

TEST_F(ReplyComposerTest, TheAddTileMovesAlongTheStripAndHidesAtThree)
{
    // On a 320-point screen a tile is 70 points, the step 76.67, the first slot at 13.33.
    const double H = 568;
    // Photo tiles sit 55 below the composer's top plus a 30-per-1280 share of the screen height:
    // 55 + 13.3125 = 68.3125 on a 568-point screen.
    const double y = 55 + 30 * H / 1280;
    EXPECT_DOUBLE_EQ(addTile().width(), 70);
    // With no photos the add tile is centred: (320 − 70) / 2 = 125.
    EXPECT_DOUBLE_EQ(addTile().x(), 125);
    EXPECT_FALSE(addTile().isHidden());
    const double hintTop = addTile().bottom() + 10;
    EXPECT_DOUBLE_EQ(composer().photoCountLabel->y(), hintTop);
    EXPECT_EQ(composer().photoCountLabel->text(), "最多只能选择三张");

    const double slot = 30.0 * 320 / 720;
    const double step = 70 + 15.0 * 320 / 720;
    for (size_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // Each pass adds one library photo, asset n − 1, so after the third pass the strip is
        // full.
        pickFromLibrary(addTile(), {n - 1});
        for (size_t i = 0; i < n; ++i) {
            EXPECT_NEAR(composer().array_imvs[i]->x(), slot + double(i) * step, 1e-9);
            EXPECT_NEAR(composer().array_imvs[i]->y(), y, 1e-9);
        }
        if (n < 3) {
            EXPECT_FALSE(addTile().isHidden());
            // The add tile takes the next free slot, e.g. 13.33 + 76.67 = 90 after one photo.
            EXPECT_NEAR(addTile().x(), slot + double(n) * step, 1e-9);
            EXPECT_NEAR(addTile().y(), y, 1e-9);
        } else {
            EXPECT_TRUE(addTile().isHidden());
        }
    }
    // Four views in all: three photo tiles and the add tile.
    EXPECT_EQ(composer().array_imvs.size(), 4u);

    // Cleared: only the centred add tile; the photo tiles stay for reuse, hidden.
    host->reported.clear();
    composer().clearChooseImage();
    ASSERT_EQ(host->reported.size(), 1u);
    EXPECT_TRUE(host->reported[0].empty());
    EXPECT_TRUE(composer().array_photoFromAlbum.empty());
    EXPECT_EQ(composer().array_imvs.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(composer().array_imvs[i]->isHidden());
    }
    EXPECT_FALSE(addTile().isHidden());
    EXPECT_DOUBLE_EQ(addTile().x(), 125);
    EXPECT_EQ(strip(), std::vector<std::string>{});
}

TEST_F(ReplyComposerTest, ThePreviewOpensOnTheTappedPhotoAndItsDeletionsComeBackByIdentity)
{
    pickFromLibrary(addTile(), {0, 1});
    takePhoto(addTile(), "C0");
    // A copy of the photo pointers taken before the preview, used to compare identity afterwards.
    const auto before = composer().array_img;

    driver.tap(*composer().array_imvs[1]);
    driver.settle();
    auto* preview = dynamic_cast<ImageDetailViewController*>(driver.topScreen());
    ASSERT_TRUE(preview) << driver.dump();
    // The title is the page shown, counted from 1, over the number of photos.
    EXPECT_EQ(preview->title(), "2/3");
    EXPECT_EQ(namesOf(preview->array_photos), (std::vector<std::string>{"L0", "L1", "C0"}));
    // The photo on screen (the second) goes; the camera photo moves onto its page.
    preview->deletePhoto();
    EXPECT_EQ(preview->title(), "2/2");
    // Nothing changes in the composer before the preview goes away.
    EXPECT_EQ(namesOf(composer().array_img), (std::vector<std::string>{"L0", "L1", "C0"}));
    // Going back is what applies the preview's deletions to the composer.
    driver.pressBack();
    driver.settle();

    EXPECT_EQ(strip(), (std::vector<std::string>{"L0", "C0"}));
    ASSERT_EQ(composer().array_photoFromAlbum.size(), 1u);
    // The photos that remain are the same objects as before, sorted back into the album and camera
    // lists by where they came from.
    EXPECT_EQ(composer().array_photoFromAlbum[0], before[0]);
    ASSERT_EQ(composer().array_photoFromCamera.size(), 1u);
    EXPECT_EQ(composer().array_photoFromCamera[0], before[2]);
    EXPECT_FALSE(addTile().isHidden());

    // Every photo deleted: both lists empty, the add tile back in the middle.
    driver.tap(*composer().array_imvs[0]);
    driver.settle();
    preview = dynamic_cast<ImageDetailViewController*>(driver.topScreen());
    ASSERT_TRUE(preview);
    preview->deletePhoto();
    preview->deletePhoto();
    driver.pressBack();
    driver.settle();
    EXPECT_TRUE(composer().array_photoFromAlbum.empty());
    EXPECT_TRUE(composer().array_photoFromCamera.empty());
    EXPECT_DOUBLE_EQ(addTile().x(), 125);
    EXPECT_TRUE(host->reported.back().empty());
}

TEST_F(ReplyComposerTest, TheBarGrowsUpwardsWithTheInputAndComesBack)
{
    auto& bar = *composer().containerView;
    const double composerTop = composer().y();
    // A single line keeps the bar at its resting 55 points.
    driver.type(*composer().textView->internalTextView(), "一");
    driver.settle();
    EXPECT_DOUBLE_EQ(bar.y(), 0);
    EXPECT_DOUBLE_EQ(bar.height(), 55);

    std::vector<double> tops;
    // The gap between the bar's height and the input's height, which stays constant as both grow.
    const double margin = bar.height() - composer().textView->height();
    for (int line = 0; line < 7; ++line) {
        // Each pass adds one line, so pass k leaves k + 2 lines.
        driver.type(*composer().textView->internalTextView(), "\n第" + std::to_string(line) + "行");
        driver.settle();
        tops.push_back(bar.y());
        // The bar's bottom stays 55 below the composer's top edge; it grows as much as the input.
        EXPECT_DOUBLE_EQ(bar.bottom(), 55);
        EXPECT_NEAR(bar.height() - composer().textView->height(), margin, 1e-6);
    }
    // A negative y means the bar has grown above the composer's top edge rather than pushing the
    // composer down.
    EXPECT_LT(tops[0], 0);
    EXPECT_LT(tops[3], tops[0]);
    // Five lines at most: further lines scroll and the bar stays.
    EXPECT_DOUBLE_EQ(tops[6], tops[4]);
    // The composer's own frame stays put while the bar grows inside it.
    EXPECT_DOUBLE_EQ(composer().y(), composerTop);

    // Clearing the text shrinks the bar back to its resting frame.
    driver.clearText(*composer().textView->internalTextView());
    driver.settle();
    EXPECT_DOUBLE_EQ(bar.y(), 0);
    EXPECT_DOUBLE_EQ(bar.height(), 55);
}

TEST_F(ReplyComposerTest, TheButtonsCloseTheKeyboardAndTellTheDelegate)
{
    driver.type(*composer().textView->internalTextView(), "回复一下");
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    // The image button first closes the keyboard, then toggles its selected state on each tap.
    driver.tap(*composer().imageChooseBtn);
    driver.settle();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_TRUE(composer().imageChooseBtn->isSelected());
    driver.tap(*composer().imageChooseBtn);
    EXPECT_FALSE(composer().imageChooseBtn->isSelected());
    driver.tap(*composer().imageChooseBtn);

    pickFromLibrary(addTile(), {0});
    driver.tap("发送");
    driver.settle();
    // The delegate heard each toggle with the state already changed, then the post with the typed
    // text.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"image selected", "image deselected", "image selected",
                                                    "post 回复一下"}));
    EXPECT_FALSE(composer().imageChooseBtn->isSelected());
    // The composer keeps its text and photos; the detail screen clears them.
    EXPECT_EQ(composer().textView->text(), "回复一下");
    EXPECT_EQ(strip(), std::vector<std::string>{"L0"});
    // photosCountLabel, a different view from the strip's photoCountLabel hint, is hidden after
    // the post.
    EXPECT_TRUE(composer().photosCountLabel->isHidden());
}

TEST_F(ReplyComposerTest, LibraryPhotosAreMadeOffTheMainThread)
{
    auto picker = openLibrary(addTile());
    ASSERT_TRUE(picker);
    picker->toggleAsset(0);
    picker->toggleAsset(3);
    // finishPicking hands off the conversion; the report list is cleared right after so only that
    // conversion's reports remain.
    picker->finishPicking();
    // Only the main loop runs: the conversion waits on the background queue's turn.
    host->reported.clear();
    driver.settle();
    // Draining the global queue runs the conversion; the second settle then delivers its result
    // back on the main loop.
    platform::DispatchQueue::global().waitUntilIdle();
    driver.settle();
    ASSERT_FALSE(host->reported.empty());
    // Assets 0 and 3 were chosen, so the report names L0 and L3 in that order.
    EXPECT_EQ(namesOf(host->reported.back()), (std::vector<std::string>{"L0", "L3"}));
}

TEST_F(ReplyComposerTest, TheStandAloneStripCollectsThroughAPopupSheet)
{
    // A strip used on its own, 150 high, without the composer's input bar above it.
    auto strip = std::make_shared<ForumDetailAddImageView>(ui::Rect(0, 100, 320, 150));
    host->view()->addSubview(strip);
    driver.settle();
    // The hint sits 10 above the strip's bottom edge (140 of 150) and is centred at 160 of 320.
    EXPECT_DOUBLE_EQ(strip->photoCountLabel->bottom(), 140);
    EXPECT_DOUBLE_EQ(strip->photoCountLabel->centerX(), 160);
    std::vector<PostPhotoList> reported;
    strip->setPhotosCountBlock([&reported](const PostPhotoList& photos) { reported.push_back(photos); });

    driver.tap(*strip->array_imvs.back());
    driver.settle();
    auto sheet = driver.findOf<ui::PopupSheet>();
    ASSERT_TRUE(sheet) << driver.dump();
    EXPECT_EQ(sheet->title(), "选择照片");
    // Option 1 of the sheet leads to the camera picker.
    sheet->choose(1);
    driver.settle();
    auto* camera = dynamic_cast<ui::ImagePickerController*>(presentedScreen());
    ASSERT_TRUE(camera);
    camera->choose();
    driver.settle();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].size(), 1u);
    // With no bar above, the first tile starts at just the 30-per-1280 share: 30 × 568 / 1280 =
    // 13.3125.
    EXPECT_NEAR(strip->array_imvs[0]->y(), 30.0 * 568 / 1280, 1e-9);
}

}  // namespace
