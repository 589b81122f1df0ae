/*
 * Drives the comment tool bar in a test window. Each test builds a bar at the bottom of a freshly
 * shown screen and hooks a delegate that records each text it is handed. It then acts on the bar
 * through the driver or by firing its controls directly. Tests cover measurement and height
 * limits, upward growth, sending with faces turned into codes, refusing blank text,
 * whole-character deletion, and how the face panel and the keyboard share the space under the
 * strip.
 */
#include "foundation/input/QvCommentToolBar.h"

#include <gtest/gtest.h>

#include "platform/ui/Keyboard.h"
#include "tests/platform/ui/UiTest.h"

namespace {

// Records each text the bar hands to its delegate, in order, so tests can check both what was sent
// and that nothing was.
class SentTexts : public QvCommentToolBarDelegate {
public:
    void didSendText(const std::string& text) override { sent.push_back(text); }
    std::vector<std::string> sent;
};

class CommentBarTest : public ui_test::UiTest {
protected:
    // Places a 44-point bar flush with the bottom of the screen's view and as wide as the screen;
    // settle lets layout and pending animations finish before a test reads frames.
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<ui::ViewController>();
        show(screen);
        const double H = screen->view()->height();
        const double W = ui::Screen::bounds().width();
        bar = std::make_shared<QvCommentToolBar>(ui::Rect(0, H - 44, W, 44));
        bar->setInputTextViewPlaceHolder("输入评论...");
        delegate = std::make_shared<SentTexts>();
        bar->setDelegate(delegate);
        screen->view()->addSubview(bar);
        driver.settle();
    }
    void setText(const std::string& text)
    {
        bar->inputTextView()->setText(text);
        // Setting text in code does not pass through typing, so the change callback is called by
        // hand; without it the bar's height would not follow the new text.
        bar->textViewDidChange(*bar->inputTextView());
    }

    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<QvCommentToolBar> bar;
    std::shared_ptr<SentTexts> delegate;
};

TEST_F(CommentBarTest, MeasuresAndLimits)
{
    // The bar enforces a height of 44 though 30 was asked, and clamps a requested maximum text
    // height of 300 down to 200.
    QvCommentToolBar low(ui::Rect(0, 0, 320, 30));
    EXPECT_EQ(low.height(), 44);
    low.setMaxTextInputViewHeight(300);
    EXPECT_EQ(low.maxTextInputViewHeight(), 200);
    // Frames assume a 375-point screen: the input is 375 − 46 = 329 wide at x 6, y 5, 34 high,
    // leaving room for the 34-point face button at x 375 − 37 = 338, which ends 3 points before
    // the edge.
    EXPECT_EQ(bar->inputTextView()->frame(), ui::Rect(6, 5, 375 - 46, 34));
    EXPECT_EQ(bar->faceButton()->frame(), ui::Rect(375 - 37, 5, 34, 34));
    EXPECT_EQ(bar->inputTextView()->placeHolder(), "输入评论...");
}

TEST_F(CommentBarTest, GrowsUpwardWithItsTextUpToTheLimit)
{
    const double bottom = bar->bottom();
    // The bar's 44 points hold the text height measured when it was built.
    const double start = bar->previousTextViewContentHeight();
    // Bar height is 44 plus the clamped text height minus the start height; for example, with
    // start 34 a text measuring 60 gives 70, and one measuring 150 is held at 44 + 100 − 34 = 110.
    bar->setMaxTextInputViewHeight(100);
    std::string text;
    double lastHeight = bar->height();
    bool grew = false;
    // Forty appended seven-character chunks make a text the test expects to pass the cap, so the
    // final check meets the limit.
    for (int i = 0; i < 40; ++i) {
        text += "评论的内容很长";
        setText(text);
        const double textHeight = bar->getTextViewContentH(*bar->inputTextView());
        const double expectedText = std::min(std::max(textHeight, 34.0), 100.0);
        EXPECT_EQ(bar->height(), 44 + expectedText - start) << i;
        // The bar grows upward: its bottom edge is fixed while the top moves.
        EXPECT_EQ(bar->bottom(), bottom) << "the bottom edge stays";
        // The input fills the strip less 5 points above and 5 below.
        EXPECT_EQ(bar->inputTextView()->height(), bar->toolbarView()->height() - 10);
        grew = grew || bar->height() > lastHeight;
        lastHeight = bar->height();
    }
    EXPECT_TRUE(grew);
    EXPECT_EQ(bar->height(), 44 + 100 - start) << "capped by the maximum";
    // Empty text measures at most the 34 minimum, so the bar returns to 44 unless the start height
    // was under 34; a start of 30 would leave 44 + 34 − 30 = 48.
    setText("");
    EXPECT_EQ(bar->height(), 44 + std::max(34.0, start) - start);
}

TEST_F(CommentBarTest, SendKeySendsFacesAsCodesAndKeepsTheText)
{
    // Typing goes through the driver so the emoji arrives as real input; the delegate then
    // receives the face replaced by its bracketed code while the field keeps the emoji.
    driver.type(*bar->inputTextView(), "你好😄");
    driver.pressReturn(*bar->inputTextView());
    EXPECT_EQ(delegate->sent, std::vector<std::string>{"你好[:p]"});
    EXPECT_EQ(bar->inputTextView()->text(), "你好😄") << "no line break, text left in place";

    // With an empty weak delegate, return must neither fail nor change the text or insert a line
    // break.
    bar->setDelegate(std::weak_ptr<QvCommentToolBarDelegate>());
    driver.pressReturn(*bar->inputTextView());
    EXPECT_EQ(bar->inputTextView()->text(), "你好😄");
}

// Nothing written, or only what shows nothing: the return key and the
// panel's send button send nothing, and the input keeps the keyboard.
TEST_F(CommentBarTest, AnEmptyOrBlankTextIsNotSentAndTheInputKeepsTheKeyboard)
{
    const char* const blanks[] = {
        "",
        " ",
        "   ",
        "\t \n",
        "\xE3\x80\x80",              // an ideographic (full-width) space
        "\xC2\xA0\xE2\x80\x83",     // a no-break space and an em space
        "\xE2\x80\x8B\xEF\xBB\xBF", // zero-width characters
        "\u200F\u200E\u200F",        // direction marks
        "\u202A\u202E \u2064",       // an embedding, an override, an invisible operator
        "\u2028\u2029\u0085",        // line and paragraph separators, the next-line control
    };
    for (const char* blank : blanks) {
        // The trace names the blank being tried when an expectation in that round fails.
        SCOPED_TRACE(testing::PrintToString(std::string(blank)));
        driver.tap(*bar->inputTextView());
        setText(blank);
        // Each round starts focused, so the check at the end shows that refusing a blank text does
        // not resign the input.
        ASSERT_TRUE(bar->inputTextView()->isFirstResponder());
        driver.pressReturn(*bar->inputTextView());
        // Both send paths are tried in the same round; either one reaching the delegate would fail
        // the empty check.
        bar->faceView()->sendButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        driver.settle();
        EXPECT_TRUE(delegate->sent.empty());
        EXPECT_TRUE(bar->inputTextView()->isFirstResponder()) << "the input keeps the keyboard";
        // The blank text is left as typed, not trimmed.
        EXPECT_EQ(bar->inputTextView()->text(), blank);
    }
    // One character that shows among the spaces makes a text, sent as written.
    setText(" \xE3\x80\x80好 ");
    driver.pressReturn(*bar->inputTextView());
    // Sent text is not trimmed: the leading and trailing spaces survive.
    EXPECT_EQ(delegate->sent, std::vector<std::string>{" \xE3\x80\x80好 "});
}

TEST_F(CommentBarTest, PanelDeleteRemovesWholeCharacters)
{
    struct Case {
        std::string before;
        std::string after;
    };
    // Each delete takes one whole character: a four-byte emoji, one ASCII letter or one three-byte
    // CJK character, and nothing on empty text.
    for (const Case& c : {Case{"你好😁", "你好"}, Case{"abc", "ab"}, Case{"", ""}, Case{"a😀", "a"},
                          Case{"😁😁", "😁"}, Case{"好", ""}}) {
        setText(c.before);
        bar->faceView()->deleteButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_EQ(bar->inputTextView()->text(), c.after) << c.before;
    }
}

// Characters made of several code points go with one delete, from the panel
// and from the keyboard alike.
TEST_F(CommentBarTest, DeleteRemovesClustersOfSeveralCodePoints)
{
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // with a skin tone
    const std::string flag = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3";
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
    struct Case {
        std::string before;
        std::string after;
    };
    // Covers a base with a modifier, a flag pair, a joined sequence and a letter with trailing
    // combining bytes; the last case shows one delete takes only the second of two flags.
    for (const Case& c : {Case{"好" + thumb, "好"}, Case{"a" + flag, "a"}, Case{"家" + family, "家"},
                          Case{"cafe\xCC\x81", "caf"}, Case{flag + flag, flag}}) {
        setText(c.before);
        bar->faceView()->deleteButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_EQ(bar->inputTextView()->text(), c.after) << c.before;

        setText(c.before);
        // The caret is put at the end, measured in UTF-16 units as the text view counts them, so
        // deleteBackward acts on the final character.
        bar->inputTextView()->setSelectedRange({ui::utf16Length(c.before), 0});
        bar->inputTextView()->deleteBackward();
        EXPECT_EQ(bar->inputTextView()->text(), c.after) << "keyboard " << c.before;
    }
}

TEST_F(CommentBarTest, PanelFacesAppendAndItsSendButtonNeedsText)
{
    setText("");
    bar->faceView()->sendButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(delegate->sent.empty());
    // Face buttons append in tap order, button 1 then button 0, and sending turns each into its
    // code while keeping that order.
    bar->faceView()->faceButton(1)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    bar->faceView()->faceButton(0)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(bar->inputTextView()->text(), "😁😷");
    bar->faceView()->sendButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(delegate->sent, std::vector<std::string>{"[:D][):]"});
}

TEST_F(CommentBarTest, EmojiButtonAndKeyboardShareTheSpaceBelowTheStrip)
{
    // The bottom edge is recorded so each later height change can be checked to grow upward.
    const double bottom = bar->bottom();
    driver.tap(*bar->inputTextView());
    driver.settle();
    const double keyboard = ui::Keyboard::shared().height();
    EXPECT_TRUE(bar->isShowButtomView());
    // With the keyboard up, the bar's height is the 44-point strip plus the keyboard's height.
    EXPECT_EQ(bar->height(), 44 + keyboard);
    EXPECT_EQ(bar->bottom(), bottom);

    // Tapping the face button swaps the keyboard for the 200-point panel placed just below the
    // strip; face 34 must be visible inside it.
    driver.tap(*bar->faceButton());
    driver.settle();
    EXPECT_TRUE(bar->isEmojiShow());
    EXPECT_EQ(bar->activityButtomView(), bar->faceView());
    EXPECT_EQ(bar->height(), 44 + 200);
    EXPECT_EQ(bar->faceView()->y(), 44);
    EXPECT_TRUE(driver.isVisible(*bar->faceView()->faceButton(34)));

    // The keyboard rising again takes the panel away.
    driver.tap(*bar->faceButton());
    driver.settle();
    EXPECT_FALSE(bar->isEmojiShow());
    EXPECT_TRUE(bar->inputTextView()->isFirstResponder());
    // Once hidden, the panel is also taken out of the view tree, not just covered.
    EXPECT_EQ(bar->activityButtomView(), nullptr);
    EXPECT_EQ(bar->faceView()->superview(), nullptr);
    EXPECT_EQ(bar->height(), 44 + keyboard);

    // Ending editing collapses the bar back to the strip and clears the face button's selected
    // state.
    bar->endEditing(true);
    driver.settle();
    EXPECT_EQ(bar->height(), 44);
    EXPECT_FALSE(bar->isShowButtomView());
    EXPECT_FALSE(bar->faceButton()->isSelected());
}

}  // namespace
