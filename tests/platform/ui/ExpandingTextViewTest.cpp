/*
 * Checks that an expanding text input grows one line at a time between one and five lines, lets
 * its inner text view scroll once past the maximum, and shrinks back when emptied. A recording
 * delegate logs each height it is told about, together with the view's height at that moment. It
 * also counts change callbacks and can refuse the return key. SetUp sizes and hooks up the input,
 * lets the driver settle, then clears the logs, so each test sees only its own growth and can
 * compare against the recorded one-line height.
 */
#include <gtest/gtest.h>

#include "platform/ui/ExpandingTextView.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

struct GrowthRecorder : ExpandingTextViewDelegate {
    std::vector<double> willChange;  // with the view's height at the time of the call
    // Runs parallel to willChange: entry i is the view's height just before the i-th announcement,
    // which shows whether the delegate is told before the resize or after it.
    std::vector<double> heightsBefore;
    int changes = 0;
    // Returned from growingTextViewShouldReturn; a test sets it false to keep newlines out of the
    // text.
    bool allowReturn = true;
    void growingTextView(ExpandingTextView& view, double height) override
    {
        willChange.push_back(height);
        heightsBefore.push_back(view.height());
    }
    void growingTextViewDidChange(ExpandingTextView&) override { ++changes; }
    bool growingTextViewShouldReturn(ExpandingTextView&) override { return allowReturn; }
};

class ExpandingTextViewTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        auto screen = std::make_shared<ViewController>();
        show(screen);
        input = std::make_shared<ExpandingTextView>(Rect(64, 10, 250, 35));
        input->setMinNumberOfLines(1);
        input->setMaxNumberOfLines(5);
        input->setFont(platform::Font::systemFont(15));
        input->setContentInset({0, 5, 0, 5});
        input->setPlaceholder("都别闹，听朕说一句");
        recorder = std::make_shared<GrowthRecorder>();
        input->setDelegate(recorder);
        screen->view()->addSubview(input);
        // Initial sizing and settling must happen before the logs are cleared, or every test would
        // count the setup's own height announcements.
        input->refreshHeight();
        driver.settle();
        recorder->willChange.clear();
        recorder->heightsBefore.clear();
        // Height at the minimum of one line, the baseline for every growth and shrink check.
        oneLine = input->height();
    }
    std::shared_ptr<ExpandingTextView> input;
    std::shared_ptr<GrowthRecorder> recorder;
    double oneLine = 0;
};

TEST_F(ExpandingTextViewTest, GrowsLineByLineUpToFiveThenScrolls)
{
    // The driver finds the input by its placeholder and types through the delegate path.
    driver.type("都别闹，听朕说一句", "一\n二\n三");
    EXPECT_EQ(input->text(), "一\n二\n三");
    // Going from one line to three is announced twice, once per added line.
    ASSERT_EQ(recorder->willChange.size(), 2u);
    EXPECT_GT(recorder->willChange[0], oneLine);
    EXPECT_DOUBLE_EQ(recorder->heightsBefore[0], oneLine) << "told before the height changes";
    EXPECT_DOUBLE_EQ(input->height(), recorder->willChange.back());
    EXPECT_FALSE(input->internalTextView()->isScrollEnabled());

    driver.type(*input->internalTextView(), "\n四\n五\n六\n七");
    double fiveLines = recorder->willChange.back();
    // Four more lines are typed, but only lines four and five are announced, so the count stops at
    // four; lines six and seven scroll instead.
    EXPECT_EQ(recorder->willChange.size(), 4u) << "no growth past five lines";
    EXPECT_DOUBLE_EQ(input->height(), fiveLines);
    EXPECT_TRUE(input->internalTextView()->isScrollEnabled());
    EXPECT_GT(input->internalTextView()->contentOffset().y, 0) << "scrolled to the last line";

    driver.clearText(*input->internalTextView());
    EXPECT_DOUBLE_EQ(input->height(), oneLine);
    EXPECT_DOUBLE_EQ(recorder->willChange.back(), oneLine);
    EXPECT_TRUE(driver.hasText("都别闹，听朕说一句")) << "the placeholder shows again";
}

TEST_F(ExpandingTextViewTest, ReturnKeyRefusedByTheDelegateStaysOut)
{
    recorder->allowReturn = false;
    driver.type(*input->internalTextView(), "好\n的");
    // The refused return key drops the newline, so the text stays on one line and no height change
    // is announced.
    EXPECT_EQ(input->text(), "好的");
    EXPECT_TRUE(recorder->willChange.empty());
}

TEST_F(ExpandingTextViewTest, SetTextFromCodeFollowsWithTheHeight)
{
    input->setText("1\n2\n3\n4\n5\n6\n7\n8");
    // Setting text from code fires no did-change callback, yet announces one height change: a
    // single jump to the capped height.
    EXPECT_EQ(recorder->changes, 0);
    ASSERT_EQ(recorder->willChange.size(), 1u);
    double five = input->height();
    // Lowering the maximum below the current line count shrinks the view at once.
    input->setMaxNumberOfLines(2);
    EXPECT_LT(input->height(), five);
    input->setText("");
    EXPECT_DOUBLE_EQ(input->height(), oneLine);
}

TEST_F(ExpandingTextViewTest, MarkedTextIsVisibleToLengthLimits)
{
    // Composing "ni" and then committing it leaves committed text with no marked range.
    driver.compose(*input->internalTextView(), "ni", "你");
    EXPECT_EQ(input->text(), "你");
    EXPECT_FALSE(input->markedTextRange().has_value());
    // Marked text set directly on the inner view shows up as a marked range on the outer input.
    input->internalTextView()->setMarkedText("hao");
    EXPECT_TRUE(input->markedTextRange().has_value());
    EXPECT_EQ(input->internalTextView()->markedText(), "hao");
}

}  // namespace
