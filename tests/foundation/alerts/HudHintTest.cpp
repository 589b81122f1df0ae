/*
 * Tests hints (short timed overlays from showHint and showHintYOffset), the per-screen HUD from
 * showHudInView, HUD and hideHud, LoadingOverlayHints' pictured results, the TvInteraction seam,
 * and dismissing the keyboard with a tap. Hints are found by their label among the driver's
 * LoadingOverlay views. Their timing is checked by advancing the driver's clock to just before and
 * just past each overlay's time. Every test calls open() before showing anything, since screen is
 * empty until then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "foundation/alerts/LoadingOverlayHints.h"
#include "foundation/alerts/TvInteraction.h"
#include "foundation/input/ViewControllerDismissKeyboard.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/Render.h"
#include "platform/ui/TextField.h"
#include "tests/platform/ui/UiTest.h"

namespace {

class HudHintTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // TvInteraction is reset with nullptr before every test, so no interaction installed by an
        // earlier test carries over.
        TvInteraction::install(nullptr);
    }
    void open()
    {
        screen = std::make_shared<ui::ViewController>();
        show(screen);
    }
    // Returns the first overlay whose label equals text, or nullptr when none does.
    std::shared_ptr<ui::LoadingOverlay> hintOverlay(const std::string& text)
    {
        for (auto& overlay : driver.findAllOf<ui::LoadingOverlay>()) {
            if (overlay->labelText() == text) {
                return overlay;
            }
        }
        return nullptr;
    }

    std::shared_ptr<ui::ViewController> screen;
};

TEST_F(HudHintTest, HintSitsBelowTheCentreByScreenHeightAndHidesAfterItsTime)
{
    // The cases show the placement. A plain hint sits 200 points below the middle on a 568-point
    // screen and 150 on the taller ones, and it lasts 1.5 s. showHintYOffset adds its offset and
    // lasts 2.0 s. So 568 with -100 gives 100, and 736 with +30 gives 180.
    struct Case {
        double screenHeight;
        float extra;  // showHintYOffset's offset; NAN: plain showHint
        double below;
        double seconds;
    };
    for (const Case& c : {Case{568, NAN, 200, 1.5}, Case{667, NAN, 150, 1.5}, Case{568, -100, 100, 2.0},
                          Case{736, 30, 180, 2.0}}) {
        // The bounds are set before the window is made, so the new window takes the new height.
        ui::Screen::setBounds(ui::Rect(0, 0, 320, c.screenHeight));
        window = std::make_shared<ui::Window>();
        open();
        if (std::isnan(c.extra)) {
            showHint("已保存");
        } else {
            showHintYOffset("已保存", c.extra);
        }
        auto overlay = hintOverlay("已保存");
        ASSERT_TRUE(overlay) << c.screenHeight;
        EXPECT_DOUBLE_EQ(overlay->boxFrame().midY(), window->bounds().midY() + c.below) << c.screenHeight;
        // 0.01 s before its time the hint still shows; 0.01 s after, it is gone.
        driver.advance(c.seconds - 0.01);
        EXPECT_TRUE(driver.hasText("已保存")) << c.screenHeight;
        driver.advance(0.02);
        EXPECT_FALSE(driver.hasText("已保存")) << c.screenHeight;
        driver.settle();
        EXPECT_EQ(overlay->superview(), nullptr) << "a hint removes itself";
    }
}

TEST_F(HudHintTest, HintsGivenTogetherShowOneAfterTheOtherEachForItsWholeTime)
{
    open();
    // A HUD is up before the hints, to show that it takes no place in their queue.
    showHudInView(*screen, *screen->view(), "正在加载...");
    // Two failures at once (a launch without a network), one of them twice.
    showHint("网络错误");
    driver.advance(0.5);
    // Both are asked for while the first hint shows: they queue, and the repeated texts are
    // dropped rather than queued again.
    showHintYOffset("加载失败", -100);
    showHint("网络错误");
    showHintYOffset("加载失败", -100);
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"网络错误"}) << "the first shows alone";
    // 0.5 + 0.99 = 1.49 s, just under the first hint's 1.5 s.
    driver.advance(0.99);
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"网络错误"});
    // Once the first has gone, the second shows alone, where it was asked to, for its own time.
    driver.advance(0.02);
    driver.settle();
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"加载失败"});
    auto second = hintOverlay("加载失败");
    ASSERT_TRUE(second);
    // The default screen's 150 below the middle, plus the offset of -100.
    EXPECT_DOUBLE_EQ(second->boxFrame().midY(), window->bounds().midY() + 150 - 100);
    // Like any offset hint, it lasts 2.0 s: it still shows at 1.99 s and is gone at 2.01 s.
    driver.advance(1.99);
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"加载失败"});
    driver.advance(0.02);
    driver.settle();
    EXPECT_TRUE(driver.hints().empty()) << "each text showed once";
    // The screen's progress indicator is no hint: it stays.
    ASSERT_TRUE(HUD(*screen));
    EXPECT_TRUE(HUD(*screen)->isShowing());
    // With nothing on screen, the next hint shows at once.
    showHint("已保存");
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"已保存"});
}

TEST_F(HudHintTest, TapsGoThroughAHintToTheScreen)
{
    open();
    // The button fills the whole 375 by 667 screen, so the tap lands on it only if the hint lets
    // the tap through.
    auto button = ui::Button::create(ui::ButtonType::System, ui::Rect(0, 0, 375, 667));
    button->setTitle("under");
    int taps = 0;
    button->addAction(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; });
    screen->view()->addSubview(button);
    showHint("提示");
    // The point is the hint's centre: the middle of the screen plus 150.
    driver.tapAt({187, 333 + 150});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(driver.hasText("提示"));
}

// A hint over the application's bright yellow button reads as white text on
// a dark box: the button shows through the box only faintly.
TEST_F(HudHintTest, AHintIsDarkEnoughToReadOverAnyButton)
{
    open();
    const auto yellow = platform::Color::rgb(248, 215, 28);
    auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, 375, 667));
    button->setBackgroundColor(yellow);
    screen->view()->addSubview(button);
    showHint("验证码已发送");
    driver.advance(0.5);
    auto overlay = hintOverlay("验证码已发送");
    ASSERT_TRUE(overlay);
    // The box frame is converted to window coordinates, where the rendered canvas is drawn.
    ui::Rect box = overlay->convertRectToView(overlay->boxFrame(), nullptr);
    // The canvas matches the screen at scale 2, and it draws every visible window, so the button
    // under the hint is rendered too.
    platform::Canvas canvas(ui::Screen::bounds().size, 2);
    ui::renderWindows(canvas, ui::Window::visibleWindows());
    // Inside the box's margin, clear of its corners and its text.
    platform::Color ground = canvas.pixelAt({box.minX() + 12, box.minY() + 4});
    EXPECT_LT(std::max({ground.r, ground.g, ground.b}), 0.1);
}

TEST_F(HudHintTest, HudHidesButStaysAndANewOneDoesNotHideTheOld)
{
    open();
    auto& view = *screen->view();
    // With no HUD yet, hiding does nothing and HUD stays empty.
    hideHud(*screen);  // before any: nothing happens
    EXPECT_EQ(HUD(*screen), nullptr);

    showHudInView(*screen, view, "加载中");
    auto first = HUD(*screen);
    // A second request makes a new overlay, and HUD then returns the newer one; the first overlay
    // is neither hidden nor removed.
    showHudInView(*screen, view, "提交中");
    auto second = HUD(*screen);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    driver.settle();
    EXPECT_TRUE(driver.hasText("加载中")) << "the earlier overlay stays on its view";
    EXPECT_TRUE(driver.hasText("提交中"));

    // hideHud hides only the overlay HUD returns. It leaves that overlay in its view and still
    // returned by HUD, and it leaves the older one showing.
    hideHud(*screen);
    driver.settle();
    EXPECT_FALSE(driver.hasText("提交中"));
    EXPECT_TRUE(driver.hasText("加载中"));
    EXPECT_EQ(second->superview(), &view) << "a hidden HUD stays in its view";
    EXPECT_EQ(HUD(*screen), second) << "and stays kept";
}

TEST_F(HudHintTest, PicturedResultsShowTheirPictureOnTheKeyWindowForAShortWhile)
{
    open();
    struct Case {
        // show is showError or showSuccess; picture is the bundled image name that its custom view
        // must show.
        std::shared_ptr<ui::LoadingOverlay> (*show)(const std::string&, ui::View*);
        const char* picture;
    };
    for (const Case& c : {Case{&LoadingOverlayHints::showError, "error.png"},
                          Case{&LoadingOverlayHints::showSuccess, "success.png"}}) {
        // With a null view, the overlay goes on the key window, here the fixture's window.
        auto overlay = c.show("结果", nullptr);
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->superview(), window.get());
        EXPECT_EQ(overlay->mode(), ui::LoadingOverlayMode::CustomView);
        auto picture = std::dynamic_pointer_cast<ui::ImageView>(overlay->customView());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->image(), ui::LoadingOverlay::bundledImage(c.picture));
        // A pictured result shows for 0.7 s: it still shows at 0.69 s and is gone at 0.71 s.
        driver.advance(0.69);
        EXPECT_TRUE(driver.hasText("结果"));
        driver.advance(0.02);
        EXPECT_FALSE(driver.hasText("结果"));
        driver.settle();
    }
    // showMessag is given no time: it dims the background and stays until hide(false), which
    // removes it at once.
    auto message = LoadingOverlayHints::showMessag("请稍候", nullptr);
    driver.advance(10);
    EXPECT_TRUE(driver.hasText("请稍候")) << "the message stays until its caller hides it";
    EXPECT_TRUE(message->dimBackground());
    message->hide(false);
    EXPECT_EQ(message->superview(), nullptr);
}

TEST_F(HudHintTest, DefaultInteractionDrawsTheRootScreensHudAndHints)
{
    open();
    auto ui = TvInteraction::current();
    // The default interaction draws its HUD on the shown screen, so HUD(*screen) sees it.
    ui->showHud("正在举报...");
    driver.settle();
    EXPECT_TRUE(driver.hasText("正在举报..."));
    EXPECT_TRUE(HUD(*screen));
    // hideHud then showHint replaces the progress text with the hint.
    ui->hideHud();
    ui->showHint("举报成功");
    driver.settle();
    EXPECT_FALSE(driver.hasText("正在举报..."));
    EXPECT_TRUE(driver.hasText("举报成功"));
}

// However a screen asks for its overlay (over the window, over its
// navigation container's view, over its own page, or through the
// interaction seam, which names the root screen), the overlay covers the
// page below the bar: back works while it waits, and the screen pops.
TEST_F(HudHintTest, AnOverlayCoversThePageNeverItsNavigationBar)
{
    struct Case {
        const char* name;
        std::function<void(ui::ViewController& pushed, NqNavigationController& container)> show;
    };
    // The four ways of asking. The first three pass the pushed screen with a different view; the
    // last names no screen at all.
    const Case cases[] = {
        {"over the window", [this](ui::ViewController& pushed, NqNavigationController&) {
             showHudInView(pushed, *window, "");
         }},
        {"over the container's view", [](ui::ViewController& pushed, NqNavigationController& container) {
             showHudInView(pushed, *container.view(), "");
         }},
        {"over its page", [](ui::ViewController& pushed, NqNavigationController&) {
             showHudInView(pushed, *pushed.view(), "");
         }},
        {"through the interaction seam", [](ui::ViewController&, NqNavigationController&) {
             TvInteraction::current()->showHud("正在举报...");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_shared<ui::ViewController>();
        // The container wraps root and is shown. pushed is then pushed through root's own
        // navigation controller, as a screen would push.
        auto container = NqNavigationController::create(root);
        show(container);
        auto pushed = std::make_shared<ui::ViewController>();
        pushed->navigationItem().setTitle("评论");
        // As a screen pushes: through its own navigation controller.
        ASSERT_TRUE(root->navigationController());
        root->navigationController()->pushViewController(pushed, false);
        driver.settle();
        ASSERT_EQ(container->nq_viewControllers().size(), 2u);
        c.show(*pushed, *container);
        driver.settle();
        auto overlays = driver.findAllOf<ui::LoadingOverlay>();
        // Whatever view was asked for, exactly one overlay exists, and it lies over the pushed
        // page's view.
        ASSERT_EQ(overlays.size(), 1u);
        EXPECT_EQ(overlays.front()->superview(), pushed->view().get()) << "the overlay lies over the page";
        EXPECT_TRUE(overlays.front()->isShowing());
        // tryPressBack reports whether the back press got through, with a reason when it did not.
        const auto back = driver.tryPressBack();
        EXPECT_TRUE(back.ok) << back.reason;
        driver.settle();
        EXPECT_EQ(container->nq_viewControllers().size(), 1u) << "the screen popped";
        // Clearing the root tears the container down before the next case builds its own.
        window->setRootViewController(nullptr);
        driver.settle();
    }
}

TEST_F(HudHintTest, WithTheKeyboardUpAHintShowsWholeAboveItAndItsBar)
{
    for (const double height : {568.0, 667.0, 736.0}) {
        SCOPED_TRACE(height);
        ui::Screen::setBounds(ui::Rect(0, 0, 320, height));
        window = std::make_shared<ui::Window>();
        open();
        auto field = std::make_shared<ui::TextField>(ui::Rect(20, 100, 200, 30));
        screen->view()->addSubview(field);
        driver.tap(*field);
        driver.settle();
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        // coveredFrom is the top of whatever covers the screen's foot. With the keyboard up it
        // must be at or above the keys' top, which is the bar when there is one.
        const double coverTop = ui::KeyboardAvoider::shared().coveredFrom();
        ASSERT_LT(coverTop, ui::Keyboard::shared().frame().minY() + 1) << "the bar or the keys";
        showHint("提交成功");
        auto overlay = hintOverlay("提交成功");
        ASSERT_TRUE(overlay);
        // The whole box ends at or above the covered part, and starts below the status bar.
        EXPECT_LE(overlay->boxFrame().maxY(), coverTop);
        EXPECT_GT(overlay->boxFrame().minY(), 20) << "below the status bar";
        // Two seconds outlast the hint, so it is gone before the next check shows another.
        driver.advance(2);
        driver.settle();

        // With the keyboard down, the hint sits where it always does.
        field->resignFirstResponder();
        driver.settle();
        showHint("已保存");
        overlay = hintOverlay("已保存");
        ASSERT_TRUE(overlay);
        // With the keyboard down, the usual placement holds: 200 below the middle on a 568-point
        // screen, 150 otherwise.
        EXPECT_DOUBLE_EQ(overlay->boxFrame().midY(), window->bounds().midY() + (height == 568 ? 200 : 150));
        driver.advance(2);
        driver.settle();
    }
}

TEST_F(HudHintTest, ATapEndsEditingOnlyWhileTheKeyboardIsUp)
{
    open();
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 100, 200, 30));
    field->setPlaceholder("name");
    screen->view()->addSubview(field);
    // No recognizer is added yet: setupForDismissKeyboard adds its tap only once editing starts.
    setupForDismissKeyboard(*screen);
    EXPECT_TRUE(screen->view()->gestureRecognizers().empty());
    driver.tap(*field);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(screen->view()->gestureRecognizers().size(), 1u);
    // A tap away from the field ends editing and takes the recognizer off again.
    driver.tapAt({300, 500});
    driver.settle();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(screen->view()->gestureRecognizers().empty());
}

}  // namespace
