/*
 * Drives the shared keyboard avoider through screens that hold text inputs. When an input becomes
 * first responder, the view right under the window moves up until the input's bottom sits
 * keyboardDistance above the keyboard, or above the 44-point toolbar when that shows, and it moves
 * back when editing ends. Each test sets the singleton up the way start-up does, shows a screen,
 * taps inputs through the driver and settles before checking the shift, the toolbar and the first
 * responder. Other tests render snapshots to check that the keyboard is drawn, check the digit
 * pad, the toolbar's next, back and Done buttons, touches outside an input, and text views.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Render.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

// A screen with text inputs at the given heights and a button.
class InputScreen : public ViewController {
public:
    // className returns the given name so that the avoider's per-class switches apply to this
    // screen; each entry in inputTops becomes one 40-point-high field at that y.
    InputScreen(std::string name, std::vector<double> inputTops) : name_(std::move(name)), tops_(std::move(inputTops)) {}
    std::string className() const override { return name_; }
    void viewDidLoad() override
    {
        view()->setBackgroundColor(Color::white());
        for (size_t i = 0; i < tops_.size(); ++i) {
            auto field = std::make_shared<TextField>(Rect(20, tops_[i], 335, 40));
            field->setPlaceholder("输入" + std::to_string(i + 1));
            view()->addSubview(field);
            fields.push_back(field);
        }
        // The button at y 300 counts its taps in sends, so a test can tell a touch taken by a
        // control from a touch on empty space.
        button = Button::create(ButtonType::Custom, Rect(20, 300, 100, 40));
        button->setTitle("发送");
        button->addAction(ControlEventTouchUpInside, [this](Control&) { ++sends; });
        view()->addSubview(button);
    }
    std::vector<std::shared_ptr<TextField>> fields;
    std::shared_ptr<Button> button;
    int sends = 0;

private:
    std::string name_;
    std::vector<double> tops_;
};

class KeyboardAvoiderTest : public ui_test::UiTest {
protected:
    // The avoider is a single shared object, so settings changed by one test stay on it until
    // something sets them again.
    KeyboardAvoider& avoider() { return KeyboardAvoider::shared(); }

    // The view right under the window (the screen, or its navigation container).
    View& moved() { return *window->subviews().front(); }

    // Start-up settings: ChatViewController gets no shift and no toolbar,
    // ForumNoticeViewController gets no toolbar, other screens get both, and a touch outside an
    // input ends editing.
    void configureLikeStartUp()
    {
        avoider().disableDistanceHandling("ChatViewController");
        avoider().disableToolbar("ChatViewController");
        avoider().setEnabled(true);
        avoider().setShouldResignOnTouchOutside(true);
        avoider().setAutoToolbarEnabled(true);
        avoider().disableToolbar("ForumNoticeViewController");
    }
};

// The keyboard (216 high on a 667 screen) tops at 451; inputs end up 10
// points above it, or above the 44-point toolbar when that shows.
TEST_F(KeyboardAvoiderTest, MovesTheScreenSoTheInputClearsTheKeyboard)
{
    struct Case {
        const char* screenClass;
        double inputTop;
        bool enabled;
        bool inNavigation;
        double shift;
        bool toolbar;
    };
    // The field's bottom is inputTop + 40; the limit is 451, minus 44 when the toolbar shows,
    // minus the distance of 10. For example, an input at 640 gives 680 - 397 = 283.
    const Case cases[] = {
        {"ProfileEditViewController", 100, true, false, 0, true},    // already clear
        {"ProfileEditViewController", 500, true, false, 143, true},  // 540 - (451 - 44 - 10)
        {"ForumNoticeViewController", 500, true, false, 99, false},  // no toolbar: 540 - (451 - 10)
        {"ChatViewController", 500, true, false, 0, false},          // moves its input bar itself
        {"ChatViewController", 500, true, true, 0, false},           // also inside a navigation stack
        {"ProfileEditViewController", 500, true, true, 143, true},   // the navigation container moves
        {"ProfileEditViewController", 500, false, false, 0, false},  // avoider off
        {"ProfileEditViewController", 640, true, false, 283, true},  // 680 - 397
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screenClass) + " at " + std::to_string(c.inputTop));
        // Every case starts from a reset UI and the start-up settings, so the previous case's
        // enabled flag and window content do not carry over.
        resetUiState();
        configureLikeStartUp();
        avoider().setEnabled(c.enabled);
        auto screen = std::make_shared<InputScreen>(c.screenClass, std::vector<double>{c.inputTop});
        if (c.inNavigation) {
            show(std::make_shared<NavigationController>(screen));
        } else {
            show(screen);
        }
        // Taking restY after show measures the shift from the resting place, whether the moved
        // view is the screen or its navigation container.
        double restY = moved().y();
        driver.tap(*screen->fields[0]);
        driver.settle();
        ASSERT_TRUE(screen->fields[0]->isFirstResponder());
        EXPECT_NEAR(moved().y(), restY - c.shift, 0.01);
        EXPECT_NEAR(avoider().currentShift(), c.shift, 0.01);
        EXPECT_EQ(bool(avoider().toolbar()), c.toolbar);
        if (c.shift > 0) {
            // Converting to window coordinates gives the field's place after the shift; its bottom
            // must sit exactly keyboardDistance above the keyboard top, or the toolbar top when it
            // shows.
            Rect field = screen->fields[0]->convertRectToView(screen->fields[0]->bounds(), nullptr);
            double limit = Keyboard::shared().frame().minY() - (c.toolbar ? KeyboardAvoider::kToolbarHeight : 0);
            EXPECT_NEAR(limit - field.maxY(), avoider().keyboardDistance(), 0.01) << "the input sits just above";
        }

        screen->fields[0]->resignFirstResponder();
        driver.settle();
        EXPECT_NEAR(moved().y(), restY, 0.01) << "back in place when the keyboard hides";
        EXPECT_FALSE(avoider().toolbar());
        // Detaching the root leaves the window empty for the next case.
        window->setRootViewController(nullptr);
    }
}

// Snapshots draw the keyboard while an input is edited: the toolbar stands
// on it and the moved input shows above both.
TEST_F(KeyboardAvoiderTest, TheKeyboardIsDrawnUnderItsToolbarAndTheInputShowsAbove)
{
    configureLikeStartUp();
    auto screen = std::make_shared<InputScreen>("ProfileEditViewController", std::vector<double>{500});
    show(screen);
    auto snapshot = [] {
        // The canvas covers the screen at scale 2, so colourAt doubles point coordinates to reach
        // pixels.
        platform::Canvas canvas(Screen::bounds().size, 2);
        renderWindows(canvas, Window::visibleWindows());
        return canvas.makeImage();
    };
    auto colourAt = [](const platform::ImagePtr& image, Point p) { return image->pixelAt(int(p.x * 2), int(p.y * 2)); };
    const Color keyboardGround = Color::rgb(209, 212, 217);
    // A tolerance of 0.02 per channel absorbs rounding when drawing.
    auto near = [](Color a, Color b) {
        return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02;
    };
    // The strip under the bottom row of keys, at the left edge.
    const Point belowKeys{1, Screen::bounds().height() - 1};
    // Before editing, the bottom-left pixel belongs to the screen and not to a keyboard.
    EXPECT_FALSE(near(colourAt(snapshot(), belowKeys), keyboardGround)) << "no keyboard before editing";

    driver.tap(*screen->fields[0]);
    driver.settle();
    const Rect keyboard = Keyboard::shared().frame();
    auto bar = avoider().toolbar();
    ASSERT_TRUE(bar);
    Rect barOnScreen = bar->convertRectToView(bar->bounds(), nullptr);
    // The bar's window may not start at the top of the screen, so that window's y is added to get
    // screen coordinates.
    barOnScreen.origin.y += bar->window()->frame().y();
    EXPECT_EQ(barOnScreen.maxY(), keyboard.minY()) << "the toolbar stands on the keyboard";
    auto image = snapshot();
    EXPECT_TRUE(near(colourAt(image, belowKeys), keyboardGround));
    // Keyboard colour 4 points below the keyboard's top, at its middle, shows there is no gap
    // under the toolbar.
    EXPECT_TRUE(near(colourAt(image, Point{keyboard.midX(), keyboard.minY() + 4}), keyboardGround))
        << "the keyboard starts right under the toolbar";
    Rect field = screen->fields[0]->convertRectToView(screen->fields[0]->bounds(), nullptr);
    EXPECT_LE(field.maxY(), barOnScreen.minY() - avoider().keyboardDistance() + 0.01);
    bool placeholderInk = false;
    // Scans the left 60 points of the field's middle row in half-point steps for a dark pixel that
    // is not keyboard grey, i.e. placeholder text drawn on top.
    for (double x = field.minX(); x < field.minX() + 60 && !placeholderInk; x += 0.5) {
        Color c = colourAt(image, Point{x, field.midY()});
        placeholderInk = c.r < 0.9 && !near(c, keyboardGround);
    }
    EXPECT_TRUE(placeholderInk) << "the input is drawn above the toolbar, not under the keyboard";

    screen->fields[0]->resignFirstResponder();
    driver.settle();
    EXPECT_FALSE(near(colourAt(snapshot(), belowKeys), keyboardGround)) << "the keyboard goes with the editing";
}

// Number and phone inputs bring the digit pad; other inputs the letters.
TEST_F(KeyboardAvoiderTest, NumberInputsBringTheDigitPad)
{
    auto screen = std::make_shared<InputScreen>("ProfileEditViewController", std::vector<double>{100, 160});
    show(screen);
    // The keyboard type is set before the field is tapped, so it is known when the field becomes
    // first responder.
    screen->fields[1]->setKeyboardType(KeyboardType::PhonePad);
    driver.tap(*screen->fields[0]);
    driver.settle();
    EXPECT_FALSE(Keyboard::shared().isNumberPad());
    driver.tap(*screen->fields[1]);
    driver.settle();
    ASSERT_TRUE(Keyboard::shared().isVisible());
    EXPECT_TRUE(Keyboard::shared().isNumberPad());
    // The pad's keys are white and fill the keyboard's width in three columns:
    // the lower left key is blank, the "0" key next to it is white.
    platform::Canvas canvas(Screen::bounds().size, 2);
    renderWindows(canvas, Window::visibleWindows());
    Rect k = Keyboard::shared().frame();
    // At the bottom middle of the keyboard sits the white "0" key; 5 points from the left edge
    // sits the blank key, in keyboard grey.
    EXPECT_EQ(canvas.pixelAt({k.width() / 2, k.maxY() - 5}), Color::white());
    EXPECT_EQ(canvas.pixelAt({5, k.maxY() - 5}), Color::rgb(209, 212, 217));
}

TEST_F(KeyboardAvoiderTest, ToolbarMovesBetweenInputsAndEndsEditing)
{
    configureLikeStartUp();
    // Fields are added at 560, 100 and 420, so fields[1] is the top one, fields[2] the middle one
    // and fields[0] the bottom one; ">" must follow this on-screen order.
    auto screen = std::make_shared<InputScreen>("RegisterViewController", std::vector<double>{560, 100, 420});
    show(screen);
    auto& top = *screen->fields[1];
    auto& middle = *screen->fields[2];
    auto& bottom = *screen->fields[0];

    driver.tap(top);
    driver.settle();
    ASSERT_TRUE(avoider().toolbar());
    EXPECT_TRUE(driver.find("Done"));
    // The top input, at 100 to 140, already clears the limit of 397, so nothing moves.
    EXPECT_NEAR(avoider().currentShift(), 0, 0.01);

    driver.tap(">");
    driver.settle();
    EXPECT_TRUE(middle.isFirstResponder()) << "next goes down the screen, not in adding order";
    // The middle input ends at 460; the limit is 451 - 44 - 10 = 397, so the shift is 63.
    EXPECT_NEAR(avoider().currentShift(), 460 - 397, 0.01);
    driver.tap(">");
    driver.settle();
    EXPECT_TRUE(bottom.isFirstResponder());
    EXPECT_NEAR(avoider().currentShift(), 600 - 397, 0.01);
    // tryTap reports whether ">" could be tapped; it fails at the bottom input.
    EXPECT_FALSE(driver.tryTap(">")) << "next is off at the last input";
    driver.tap("<");
    driver.settle();
    EXPECT_TRUE(middle.isFirstResponder());

    driver.tap("Done");
    driver.settle();
    EXPECT_FALSE(middle.isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    // The screen is shown directly, so the moved view is the screen, back at y 0.
    EXPECT_NEAR(moved().y(), 0, 0.01);
    EXPECT_FALSE(avoider().toolbar());
}

TEST_F(KeyboardAvoiderTest, TouchOutsideResignsButControlsKeepEditing)
{
    configureLikeStartUp();
    auto screen = std::make_shared<InputScreen>("ReplyViewController", std::vector<double>{100});
    show(screen);
    auto& field = *screen->fields[0];

    driver.tap(field);
    driver.settle();
    // The button takes the touch as a control and counts a send, but editing goes on.
    driver.tap(*screen->button);
    driver.settle();
    EXPECT_EQ(screen->sends, 1);
    EXPECT_TRUE(field.isFirstResponder()) << "a control takes the touch for itself";

    // (200, 250) is empty space, below the input at 100 to 140 and above the button at 300.
    ASSERT_TRUE(driver.tapAt({200, 250}));
    driver.settle();
    EXPECT_FALSE(field.isFirstResponder()) << "a touch on empty space ends editing";
    EXPECT_FALSE(Keyboard::shared().isVisible());

    avoider().setShouldResignOnTouchOutside(false);
    driver.tap(field);
    driver.settle();
    ASSERT_TRUE(driver.tapAt({200, 250}));
    driver.settle();
    EXPECT_TRUE(field.isFirstResponder()) << "switched off: editing goes on";
}

TEST_F(KeyboardAvoiderTest, ATextViewIsKeptAboveTheKeyboardToo)
{
    configureLikeStartUp();
    // Without the auto toolbar the limit is 451 - 10 = 441; the text view ends at 400 + 120 = 520,
    // so the shift is 79.
    avoider().setAutoToolbarEnabled(false);
    auto screen = std::make_shared<InputScreen>("PostTopicViewController", std::vector<double>{});
    show(screen);
    auto text = std::make_shared<TextView>(Rect(10, 400, 355, 120));
    screen->view()->addSubview(text);
    driver.tap(*text);
    driver.settle();
    ASSERT_TRUE(text->isFirstResponder());
    EXPECT_NEAR(avoider().currentShift(), 520 - 441, 0.01);
    EXPECT_FALSE(avoider().toolbar());
    text->resignFirstResponder();
    driver.settle();
    EXPECT_NEAR(moved().y(), 0, 0.01);
}

}  // namespace
