/*
 * Exercises the loading overlay on a freshly shown screen: each test adds one to the screen's root
 * view with showAddedTo, sets its mode, text, offsets, margin or hiding, then uses the fixture's
 * driver to settle layout, advance time or tap before checking visibility, geometry and the view
 * tree. Tests that loop remove their overlay at the end of each pass so the next pass's text and
 * visibility checks see only the new one. The last test only checks that the bundled result
 * pictures load as real images.
 */
#include "platform/ui/LoadingOverlay.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "tests/platform/ui/UiTest.h"

namespace {

class LoadingOverlayTest : public ui_test::UiTest {
protected:
    // Runs the base set-up before showing a new controller, so every test works on its own root
    // view, reached through root().
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<ui::ViewController>();
        show(screen);
    }
    ui::View& root() { return *screen->view(); }

    std::shared_ptr<ui::ViewController> screen;
};

TEST_F(LoadingOverlayTest, EachModeShowsItsOwnContentInsideTheBoxAndItsMargin)
{
    struct Case {
        ui::LoadingOverlayMode mode;
        bool indicatorShown;
        bool customShown;
    };
    // One case per mode: only Indeterminate shows the indicator, only CustomView shows the custom
    // image, and Text shows neither, yet the label must appear in all three.
    for (const Case& c : {Case{ui::LoadingOverlayMode::Indeterminate, true, false},
                          Case{ui::LoadingOverlayMode::Text, false, false},
                          Case{ui::LoadingOverlayMode::CustomView, false, true}}) {
        auto overlay = ui::LoadingOverlay::showAddedTo(root(), false);
        auto custom = std::make_shared<ui::ImageView>(ui::LoadingOverlay::bundledImage("success.png"));
        custom->sizeToFit();
        // The custom view is attached in every case, so the case checks that the mode alone
        // decides whether it is visible.
        overlay->setCustomView(custom);
        overlay->setMode(c.mode);
        overlay->setLabelText("正在加载");
        overlay->setMargin(12);
        // Settling applies the layout before any frame is read.
        driver.settle();

        const ui::Rect box = overlay->boxFrame();
        EXPECT_EQ(driver.isVisible(*overlay->indicator()), c.indicatorShown) << int(c.mode);
        EXPECT_EQ(driver.isVisible(*custom), c.customShown) << int(c.mode);
        EXPECT_TRUE(driver.hasText("正在加载"));
        // Everything shown sits inside the box, at least the margin from its edges.
        for (ui::View* part : std::vector<ui::View*>{overlay->label().get(), overlay->indicator().get(),
                               custom.get()}) {
            if (!driver.isVisible(*part)) {
                continue;
            }
            const ui::Rect f = part->frame();
            // The 1e-9 slack absorbs floating-point rounding, so a part placed exactly 12 points
            // in from an edge still passes.
            EXPECT_GE(f.minX(), box.minX() + 12 - 1e-9);
            EXPECT_LE(f.maxX(), box.maxX() - 12 + 1e-9);
            EXPECT_GE(f.minY(), box.minY() + 12 - 1e-9);
            EXPECT_LE(f.maxY(), box.maxY() - 12 + 1e-9);
        }
        // The box is centred on the view.
        EXPECT_DOUBLE_EQ(box.midX(), root().bounds().midX());
        EXPECT_DOUBLE_EQ(box.midY(), root().bounds().midY());
        overlay->removeFromSuperview();
    }
}

TEST_F(LoadingOverlayTest, OffsetsMoveTheBoxFromTheCentre)
{
    auto overlay = ui::LoadingOverlay::showAddedTo(root(), false);
    overlay->setMode(ui::LoadingOverlayMode::Text);
    overlay->setLabelText("hint");
    // Offsets add to the centre: midY becomes the root's midY plus 150 and midX its midX minus 20,
    // read without settling.
    overlay->setYOffset(150);
    overlay->setXOffset(-20);
    EXPECT_DOUBLE_EQ(overlay->boxFrame().midY(), root().bounds().midY() + 150);
    EXPECT_DOUBLE_EQ(overlay->boxFrame().midX(), root().bounds().midX() - 20);
}

TEST_F(LoadingOverlayTest, DelayedHideTakesEffectAtItsTimeAndRemovalFollowsTheSwitch)
{
    for (bool removeOnHide : {true, false}) {
        auto overlay = ui::LoadingOverlay::showAddedTo(root(), true);
        overlay->setLabelText("稍等");
        overlay->setRemoveFromSuperViewOnHide(removeOnHide);
        bool completed = false;
        overlay->setCompletion([&] { completed = true; });
        overlay->hide(true, 1.5);

        // 1.49 s is just before the 1.5 s delay and 1.51 s just after, so the text must be found
        // first and then be gone.
        driver.advance(1.49);
        EXPECT_TRUE(driver.hasText("稍等"));
        driver.advance(0.02);
        EXPECT_FALSE(driver.hasText("稍等"));
        EXPECT_FALSE(overlay->isShowing());
        // Completion is checked only after settling lets the hide finish.
        driver.settle();
        EXPECT_TRUE(completed);
        // The superview is still the root only when removeOnHide is false.
        EXPECT_EQ(overlay->superview() == &root(), !removeOnHide) << removeOnHide;
        EXPECT_TRUE(overlay->isHidden());
        overlay->removeFromSuperview();
    }
}

TEST_F(LoadingOverlayTest, ShowingAgainCancelsAPendingHide)
{
    auto overlay = ui::LoadingOverlay::showAddedTo(root(), false);
    overlay->setLabelText("again");
    // A pending 1 s hide is cancelled by showing again at 0.5 s; two more seconds pass its time,
    // yet the text stays.
    overlay->hide(false, 1.0);
    driver.advance(0.5);
    overlay->show(false);
    driver.advance(2.0);
    EXPECT_TRUE(driver.hasText("again"));
    // hideForView reports true when it finds and hides an overlay; once it is gone overlayForView
    // gives null and a second call reports false.
    EXPECT_TRUE(ui::LoadingOverlay::hideForView(root(), false));
    EXPECT_FALSE(driver.hasText("again"));
    EXPECT_EQ(ui::LoadingOverlay::overlayForView(root()), nullptr);
    EXPECT_FALSE(ui::LoadingOverlay::hideForView(root(), false));
}

TEST_F(LoadingOverlayTest, TouchesReachTheScreenOnlyWhenInteractionIsOff)
{
    auto button = ui::Button::create(ui::ButtonType::System, ui::Rect(100, 300, 150, 44));
    button->setTitle("below");
    int taps = 0;
    button->addAction(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; });
    root().addSubview(button);
    auto overlay = ui::LoadingOverlay::showAddedTo(root(), false);
    overlay->setMode(ui::LoadingOverlayMode::Text);
    overlay->setLabelText("cover");

    // The button's centre, 75 by 22 in its own frame, is converted with nullptr as the target view
    // to get the point the driver taps.
    const ui::Point centre = button->convertPointToView({75, 22}, nullptr);
    driver.tapAt(centre);
    EXPECT_EQ(taps, 0);
    // With interaction on, the overlay takes the tap; turning it off lets the same tap reach the
    // button.
    overlay->setUserInteractionEnabled(false);
    driver.tapAt(centre);
    EXPECT_EQ(taps, 1);
}

TEST_F(LoadingOverlayTest, ResultPicturesComeFromTheOverlaysOwnFolder)
{
    for (const char* name : {"error.png", "success.png"}) {
        auto picture = ui::LoadingOverlay::bundledImage(name);
        ASSERT_TRUE(picture);
        EXPECT_FALSE(picture->isPlaceholder()) << name;
    }
}

}  // namespace
