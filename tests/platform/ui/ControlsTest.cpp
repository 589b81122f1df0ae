/*
 * Tests for buttons, text inputs, keyboard notifications, labels, switches, segmented controls and
 * pickers, each driven through the shared test driver. Every test gets a fresh ViewController from
 * the fixture. The fixture's add() attaches a view to that screen's root and settles the driver,
 * so the test acts on a settled tree. Recording delegates such as LimitDelegate and notification
 * observers keep what the controls asked or announced. The tests then check both the end state and
 * the exact order of those queries and events.
 */
#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class ControlsTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so show() is only called on a fixture that is already set up.
        UiTest::SetUp();
        screen = std::make_shared<ViewController>();
        show(screen);
    }
    // Returns the same pointer with its concrete type so callers keep the control's own methods,
    // and settles first so the next tap or find sees the new view in place.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> view)
    {
        screen->view()->addSubview(view);
        driver.settle();
        return view;
    }
    std::shared_ptr<ViewController> screen;
};

TEST_F(ControlsTest, ButtonFallsBackToTheNormalStateValues)
{
    // This button is never added to the screen: the state lookups checked here need no window.
    auto button = Button::create(ButtonType::Custom, Rect(0, 0, 100, 40));
    button->setTitle("关注");
    button->setTitle("已关注", ControlStateSelected);
    // Only the highlighted state gets its own colour, so every other state should show the normal
    // colour, white in the cases below.
    button->setTitleColor(Color::red(), ControlStateHighlighted);
    button->setImage(platform::Image::solid(Color::blue(), {20, 20}));

    struct Case {
        bool selected, highlighted, enabled;
        const char* title;
        Color color;
    };
    // Each case lists the flags and the title and colour expected. A state with no value of its
    // own, such as the disabled case, shows the normal-state values.
    const Case cases[] = {
        {false, false, true, "关注", Color::white()},
        {true, false, true, "已关注", Color::white()},
        {false, true, true, "关注", Color::red()},
        // A combined state without values of its own shows the normal ones.
        {true, true, true, "关注", Color::white()},
        {false, false, false, "关注", Color::white()},
    };
    // Highlight is set last, after selection and enablement, so each case's combined state is
    // complete before it is read.
    for (const auto& c : cases) {
        button->setSelected(c.selected);
        button->setEnabled(c.enabled);
        button->setHighlighted(c.highlighted);
        // The streamed flags name the failing case in the test output.
        EXPECT_EQ(button->currentTitle(), c.title) << c.selected << c.highlighted << c.enabled;
        EXPECT_EQ(button->currentTitleColor(), c.color) << c.selected << c.highlighted << c.enabled;
        EXPECT_EQ(button->titleLabel()->text(), c.title);
        // The image was set for the normal state only, so it must show in every state through the
        // fallback.
        EXPECT_TRUE(button->currentImage());
    }
}

TEST_F(ControlsTest, TouchUpInsideOnlyWhenTheFingerEndsOnTheButton)
{
    auto button = add(Button::create(ButtonType::System, Rect(20, 100, 100, 44)));
    button->setTitle("发送");
    std::vector<std::string> events;
    button->addAction(ControlEventTouchDown, [&](Control&) { events.push_back("down"); });
    button->addAction(ControlEventTouchUpInside, [&](Control&) { events.push_back("upInside"); });
    button->addAction(ControlEventTouchUpOutside, [&](Control&) { events.push_back("upOutside"); });

    driver.tap(*button);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upInside"}));
    events.clear();
    // The pan drags 300 points down from the button, so the finger lifts outside it. This gives
    // upOutside instead of upInside, and the highlight must still be cleared.
    driver.pan(*button, {0, 300});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upOutside"}));
    EXPECT_FALSE(button->isHighlighted());
}

// Allows at most `limit` UTF-16 units, recording what it was asked.
struct LimitDelegate : TextFieldDelegate {
    explicit LimitDelegate(size_t limit) : limit(limit) {}
    // Records every question, then checks the length the text would have after the edit. Example:
    // text "13😀" is 4 units, and typing "8" at {4,0} gives 4 - 0 + 1 = 5, which is over a limit of
    // 4 and refused.
    bool shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& replacement) override
    {
        asked.push_back({range, replacement});
        return utf16Length(field.text()) - range.length + utf16Length(replacement) <= limit;
    }
    // Resigning here lets the test check that a return press ends editing.
    bool textFieldShouldReturn(TextField& field) override
    {
        returned = true;
        field.resignFirstResponder();
        return true;
    }
    size_t limit;
    std::vector<std::pair<TextRange, std::string>> asked;
    bool returned = false;
};

TEST_F(ControlsTest, TypingGoesThroughTheDelegateOneCharacterAtATime)
{
    auto field = add(std::make_shared<TextField>(Rect(20, 100, 200, 30)));
    field->setPlaceholder("手机号");
    auto limit = std::make_shared<LimitDelegate>(4);
    field->setDelegate(limit);
    int changes = 0;
    // The observer accepts this notification from any sender, so the handler counts only those
    // whose object is this field.
    auto token = platform::NotificationCenter::defaultCenter().observe(
        nullptr, kTextFieldTextDidChangeNotification, [&](const platform::Notification& n) {
            if (n.objectAs<View*>() == field.get()) {
                ++changes;
            }
        });

    // Four characters give four questions: {0,0}, {1,0}, the emoji at {2,0}, and "8" at {4,0}. The
    // last is refused at 5 units, so the text changes three times.
    driver.type("手机号", "13😀8");  // the emoji takes two units
    EXPECT_EQ(field->text(), "13😀");
    ASSERT_EQ(limit->asked.size(), 4u);
    EXPECT_EQ(limit->asked[2].first, (TextRange{2, 0}));
    EXPECT_EQ(limit->asked[3].first, (TextRange{4, 0}));
    EXPECT_EQ(changes, 3);

    // One backward delete removes the whole two-unit emoji, so the delegate is asked about range
    // {2,2}.
    field->deleteBackward();
    EXPECT_EQ(limit->asked.back().first, (TextRange{2, 2}));
    EXPECT_EQ(field->text(), "13");

    driver.pressReturn(*field);
    EXPECT_TRUE(limit->returned);
    EXPECT_FALSE(field->isFirstResponder());
}

// A tap on an input begins editing even when the input moved under the
// resting finger (a tap that closes a panel under a bar moves the bar's input
// down before the lift reaches it); a finger dragged off it does not.
TEST_F(ControlsTest, ATapOnAnInputBeginsEditingThoughTheInputMovedUnderTheFinger)
{
    // Both kinds of input share one frame, so each is added, checked and removed before the next.
    const std::vector<std::shared_ptr<View>> inputs = {std::make_shared<TextField>(Rect(20, 300, 200, 36)),
                                                       std::make_shared<TextView>(Rect(20, 300, 200, 36))};
    for (const auto& input : inputs) {
        SCOPED_TRACE(input->className());
        add(input);
        driver.holdDown(*input);
        // Moves the input 122 points down while the finger is still resting, so the lift lands on
        // it at its new place.
        input->setY(422);
        driver.releaseHeld();
        driver.settle();
        EXPECT_TRUE(input->isFirstResponder());
        // Focus is dropped so the dragged-off half starts with no editing.
        input->resignFirstResponder();

        driver.holdDown(*input);
        // Dragging 150 up takes the finger off the input before the lift, so editing must not
        // begin.
        driver.dragHeld({0, -150});
        driver.releaseHeld();
        driver.settle();
        EXPECT_FALSE(input->isFirstResponder());
        input->removeFromSuperview();
    }
}

TEST_F(ControlsTest, MarkedTextStaysInTheTextUntilCommitted)
{
    auto field = add(std::make_shared<TextField>(Rect(20, 100, 200, 30)));
    auto limit = std::make_shared<LimitDelegate>(10);
    field->setDelegate(limit);
    Keyboard::shared().setInputLanguage("zh-Hans");
    field->becomeFirstResponder();
    // Each marked string replaces the previous one rather than adding to it, so the text reads
    // "nihao" and not "ninihao". The delegate is not asked while composing.
    field->setMarkedText("ni");
    field->setMarkedText("nihao");
    EXPECT_EQ(field->text(), "nihao");
    ASSERT_TRUE(field->markedTextRange());
    EXPECT_EQ(*field->markedTextRange(), (TextRange{0, 5}));
    EXPECT_EQ(field->textInputModePrimaryLanguage(), "zh-Hans");
    EXPECT_TRUE(limit->asked.empty());

    // Committing is the only edit put to the delegate. It is asked to insert the committed text at
    // {0,0}, since the marked text never counted as entered.
    field->commitMarkedText("你好");
    EXPECT_EQ(field->text(), "你好");
    EXPECT_FALSE(field->markedTextRange());
    ASSERT_EQ(limit->asked.size(), 1u);
    EXPECT_EQ(limit->asked[0].first, (TextRange{0, 0}));
    EXPECT_EQ(limit->asked[0].second, "你好");
}

TEST_F(ControlsTest, KeyboardAnnouncesItselfAroundFirstResponderChanges)
{
    auto a = add(std::make_shared<TextField>(Rect(20, 100, 200, 30)));
    auto b = add(std::make_shared<TextView>(Rect(20, 200, 200, 80)));
    std::vector<std::string> seen;
    std::vector<Rect> ends;
    double duration = 0;
    std::vector<platform::ObserverToken> tokens;
    // Each name is copied into its handler, so the handler never refers to the loop's temporary
    // list once the loop ends.
    for (const auto& name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                             kKeyboardDidHideNotification, kKeyboardWillChangeFrameNotification}) {
        tokens.push_back(platform::NotificationCenter::defaultCenter().observe(
            nullptr, name, [&seen, &ends, &duration, name](const platform::Notification& n) {
                seen.push_back(name.substr(10));  // without the common prefix
                ends.push_back(keyboardFrameFromInfo(n.info(), kKeyboardFrameEndUserInfoKey));
                // Overwritten by every notification, so it holds the last one's duration.
                duration = n.info()[kKeyboardAnimationDurationUserInfoKey].get<double>();
            }));
    }
    // The two "will" notifications are posted at once, frame change first; "did show" waits for
    // the driver to settle.
    a->becomeFirstResponder();
    EXPECT_EQ(seen, (std::vector<std::string>{"WillChangeFrameNotification", "WillShowNotification"}));
    // On a 375x667 screen a 216-high keyboard ends at y 667 - 216 = 451. When hiding, it ends at y
    // 667, just below the screen.
    EXPECT_EQ(ends.back(), Rect(0, 667 - 216, 375, 216));
    EXPECT_EQ(duration, Keyboard::kAnimationDuration);
    driver.settle();
    EXPECT_EQ(seen.back(), "DidShowNotification");

    // Handing the keyboard to another input shows it again without hiding.
    seen.clear();
    // Passing focus from a to b posts show notifications again and no hide in between.
    b->becomeFirstResponder();
    EXPECT_EQ(seen, (std::vector<std::string>{"WillChangeFrameNotification", "WillShowNotification"}));

    seen.clear();
    // The keyboard is reported hidden at once, before any settling.
    screen->view()->endEditing(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"WillChangeFrameNotification", "WillHideNotification"}));
    EXPECT_EQ(ends.back(), Rect(0, 667, 375, 216));
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(ControlsTest, LabelFitsItsTextWithinItsLineLimit)
{
    auto label = std::make_shared<Label>();
    label->setFont(platform::Font::systemFont(15));
    label->setText("这是一段很长的文字，用来检查标签在限定宽度下如何换行以及行数限制是否生效。");
    // Measured before any setNumberOfLines call; the checks below need this height to be less than
    // the two-line height.
    Size one = label->sizeThatFits({100, 0});
    label->setNumberOfLines(0);
    Size many = label->sizeThatFits({100, 0});
    label->setNumberOfLines(2);
    Size two = label->sizeThatFits({100, 0});
    EXPECT_GT(many.height, two.height);
    EXPECT_GT(two.height, one.height);
    EXPECT_LE(many.width, 100);
    label->setText("");
    // Empty text measures zero in both directions, whatever the width offered.
    EXPECT_EQ(label->sizeThatFits({100, 0}), (Size{0, 0}));
}

TEST_F(ControlsTest, SmallControlsReportUserChanges)
{
    auto toggle = add(std::make_shared<Switch>(Rect(20, 100, 0, 0)));
    auto segments = add(std::make_shared<SegmentedControl>(std::vector<std::string>{"单身期", "恋爱期"}));
    segments->setFrame(Rect(20, 200, 200, 29));
    // The initial selection is made before any action is attached, so it is never counted.
    segments->setSelectedSegmentIndex(0);
    driver.settle();
    int toggles = 0, segmentChanges = 0;
    toggle->addAction(ControlEventValueChanged, [&](Control&) { ++toggles; });
    segments->addAction(ControlEventValueChanged, [&](Control&) { ++segmentChanges; });

    driver.tap(*toggle);
    EXPECT_TRUE(toggle->isOn());
    // The segment is found and tapped by its title.
    driver.tap("恋爱期");
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    segments->setSelectedSegmentIndex(0);  // programmatic: no event
    // One count each proves that only the two user taps sent value-changed events.
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(segmentChanges, 1);
}

TEST_F(ControlsTest, PickerTellsItsDelegateOnlyAboutUserChoices)
{
    struct Source : PickerViewDataSource, PickerViewDelegate {
        int numberOfComponents(PickerView&) override { return 2; }
        // Component 0 has 3 rows, so selectRow(10, 0) ends on its last row, 2.
        int numberOfRows(PickerView&, int component) override { return component == 0 ? 3 : 12; }
        std::string titleForRow(PickerView&, int row, int component) override
        {
            return std::to_string(component) + ":" + std::to_string(row);
        }
        void didSelectRow(PickerView&, int row, int component) override { picked.push_back({row, component}); }
        std::vector<std::pair<int, int>> picked;
    };
    auto source = std::make_shared<Source>();
    auto picker = add(std::make_shared<PickerView>());
    picker->setDataSource(source);
    picker->setDelegate(source);
    picker->selectRow(10, 0);  // clamped
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_TRUE(source->picked.empty());
    // Only this user-style selection reaches didSelectRow, as a (row, component) pair.
    picker->userSelectRow(5, 1);
    EXPECT_EQ(source->picked, (std::vector<std::pair<int, int>>{{5, 1}}));
    // The picker takes its titles from the data source, which builds "component:row".
    EXPECT_EQ(picker->titleForRow(5, 1), "1:5");
}

}  // namespace
