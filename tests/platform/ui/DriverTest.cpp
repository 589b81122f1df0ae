/*
 * Tests for the UI test driver itself. They check that refused taps fail with a stated reason,
 * that the keyboard blocks what lies under it, and how views are found by text, tag and class
 * among visible views only. Text matching ignores direction and isolate marks. Classes defined
 * outside the toolkit appear under their own names in dumps and screen stacks. Each test shows its
 * own controller, and the driver's failures carry a dump of the view tree.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

// The fixture adds nothing; each test shows its own screen.
class DriverTest : public ui_test::UiTest {};

TEST_F(DriverTest, RefusedTapsSayWhy)
{
    // The setup breaks tappability in one way, and the reason is a substring the driver's refusal
    // must contain.
    struct Case {
        const char* name;
        std::function<void(View& parent, Button& button, View& screen)> setup;
        const char* reason;
    };
    const Case cases[] = {
        {"hidden", [](View&, Button& b, View&) { b.setHidden(true); }, "it is hidden"},
        {"hidden ancestor", [](View& p, Button&, View&) { p.setHidden(true); }, "ancestor is hidden"},
        {"transparent", [](View&, Button& b, View&) { b.setAlpha(0); }, "alpha"},
        {"disabled", [](View&, Button& b, View&) { b.setEnabled(false); }, "disabled"},
        {"no touches", [](View&, Button& b, View&) { b.setUserInteractionEnabled(false); }, "takes no touches"},
        {"clipped away", [](View& p, Button& b, View&) {
             p.setClipsToBounds(true);
             b.setX(500);
         }, "outside"},
        {"covered", [](View&, Button&, View& s) {
             auto cover = std::make_shared<View>(Rect(0, 0, 375, 667));
             cover->setBackgroundColor(Color::white());
             s.addSubview(cover);
         }, "covered by View (0,0 375x667)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen per case keeps one case's changes out of the next.
        auto screen = std::make_shared<ViewController>();
        show(screen);
        auto parent = std::make_shared<View>(Rect(0, 100, 375, 200));
        auto button = Button::create(ButtonType::System, Rect(20, 20, 100, 44));
        button->setTitle("提交");
        int taps = 0;
        button->addAction(ControlEventTouchUpInside, [&](Control&) { ++taps; });
        screen->view()->addSubview(parent);
        parent->addSubview(button);
        c.setup(*parent, *button, *screen->view());
        driver.settle();
        // tryTap reports the refusal as a false result with a reason; tap refuses the same case by
        // throwing DriverError.
        DriverResult result = driver.tryTap(*button);
        EXPECT_FALSE(result);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        EXPECT_EQ(taps, 0);
        EXPECT_THROW(driver.tap(*button), DriverError);
    }
}

TEST_F(DriverTest, TheKeyboardCoversTheBottomOfTheScreenWhileItIsUp)
{
    auto screen = std::make_shared<ViewController>();
    show(screen);
    auto field = std::make_shared<TextField>(Rect(20, 100, 200, 30));
    // At y 600 the button lies in the screen's bottom strip, where the keyboard sits while the
    // field is edited.
    auto bottom = Button::create(ButtonType::System, Rect(20, 600, 100, 44));
    bottom->setTitle("发布");
    screen->view()->addSubview(field);
    screen->view()->addSubview(bottom);
    driver.settle();
    driver.type(*field, "hi");
    DriverResult covered = driver.tryTap(*bottom);
    EXPECT_FALSE(covered);
    EXPECT_NE(covered.reason.find("keyboard"), std::string::npos) << covered.reason;
    screen->view()->endEditing(true);
    // The same tap succeeds once editing ends, so the refusal came from the keyboard alone.
    EXPECT_TRUE(driver.tryTap(*bottom));
}

TEST_F(DriverTest, FindsByTextPlaceholderTagAndClassAmongVisibleViewsOnly)
{
    auto screen = std::make_shared<ViewController>();
    // The screen stack below lists only the shown screen, not the navigation controller around it.
    show(std::make_shared<NavigationController>(screen));
    auto label = std::make_shared<Label>(Rect(20, 100, 200, 20));
    label->setText("昵称");
    label->setTag(5);
    auto hiddenLabel = std::make_shared<Label>(Rect(20, 130, 200, 20));
    hiddenLabel->setText("隐藏");
    hiddenLabel->setHidden(true);
    auto button = Button::create(ButtonType::System, Rect(20, 160, 100, 44));
    button->setTitle("保存");
    for (auto& v : std::vector<ViewPtr>{label, hiddenLabel, button}) {
        screen->view()->addSubview(v);
    }
    driver.settle();

    EXPECT_EQ(driver.find("昵称"), label);
    EXPECT_EQ(driver.find("隐藏"), nullptr);
    EXPECT_EQ(driver.find("保存"), button);  // the button, not its title label
    // findContaining matches part of a text, so a single character finds the button.
    EXPECT_EQ(driver.findContaining("存"), button);
    EXPECT_EQ(driver.findByTag(5), label);
    EXPECT_EQ(driver.findByClassName("Button"), button);
    // The list may also hold labels inside other controls, so the test checks membership instead
    // of comparing the whole list.
    auto labels = driver.findAllOf<Label>();
    EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end());
    EXPECT_EQ(std::find(labels.begin(), labels.end(), hiddenLabel), labels.end());
    EXPECT_EQ(driver.screenStackNames(), (std::vector<std::string>{"ViewController"}));
    auto texts = driver.visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "昵称"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "隐藏"), texts.end());
}

// A step names what the screen shows: the direction and isolate marks a
// text holds take no place, so they count on neither side.
TEST_F(DriverTest, TextsAreFoundAsTheyAreSeen)
{
    auto screen = std::make_shared<ViewController>();
    show(std::make_shared<NavigationController>(screen));
    auto line = std::make_shared<Label>(Rect(20, 100, 300, 20));
    line->setText("\u2068林小月\u2069回复\u2068陈默\u202E\u2069:\u2068好\u2069");
    auto field = std::make_shared<TextField>(Rect(20, 130, 300, 30));
    field->setPlaceholder("回复\u2068苏晴\u2069...");
    screen->view()->addSubview(line);
    screen->view()->addSubview(field);
    driver.settle();

    struct Case {
        const char* asked;
        ViewPtr found;
        ViewPtr containing;
    };
    // The text with its marks stripped and the raw text both match the label. A part of it matches
    // only with findContaining, and the placeholder is found as text. A full-width colon differs
    // from the ASCII one, so the last case finds nothing.
    const Case cases[] = {
        {"林小月回复陈默:好", line, line},
        {"\u2068林小月\u2069回复\u2068陈默\u202E\u2069:\u2068好\u2069", line, line},
        {"回复陈默", nullptr, line},
        {"回复苏晴...", field, field},
        {"林小月回复陈默：好", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(driver.find(c.asked), c.found);
        EXPECT_EQ(driver.findContaining(c.asked), c.containing);
    }
}

// Inherits View's constructors so it can be built with a frame.
class AvatarView : public View {
public:
    using View::View;
};

class ProfileScreen : public ViewController {};

TEST_F(DriverTest, ClassesOutsideTheToolkitAreNamedInDumpsAndStacks)
{
    auto screen = std::make_shared<ProfileScreen>();
    show(std::make_shared<NavigationController>(screen));
    auto avatar = std::make_shared<AvatarView>(Rect(10, 80, 40, 40));
    screen->view()->addSubview(avatar);
    driver.settle();
    EXPECT_EQ(driver.screenStackNames(), (std::vector<std::string>{"ProfileScreen"}));
    EXPECT_EQ(driver.findByClassName("AvatarView"), avatar);
    std::string dump = driver.dump();
    // The dump gives the custom class, then its toolkit base in parentheses, then the frame. The
    // screen appears in angle brackets.
    EXPECT_NE(dump.find("AvatarView(View) (10,80 40x40)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("<ProfileScreen>"), std::string::npos) << dump;
}

TEST_F(DriverTest, StepFailureCarriesTheTreeDump)
{
    show(std::make_shared<ViewController>());
    try {
        driver.tap("不存在");
        // Reached only if the tap does not throw.
        FAIL() << "the tap should fail";
    } catch (const DriverError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("nothing visible shows \"不存在\""), std::string::npos);
        // The message holds the dump, shown by the window line and its frame.
        EXPECT_NE(message.find("Window (0,0 375x667)"), std::string::npos);
    }
}

}  // namespace
