/*
 * Tests the tag selector: how its tag buttons flow into rows, how single and multiple selection
 * behave, how a pre-selection text picks tags and how a delegate can refuse a selection. Each test
 * gets a freshly shown screen holding a 320-point-wide selector. That selector's delegate is an
 * AnswerKeeper, which logs every accepted change and every question it is asked, and refuses the
 * titles in its set. Taps go through each button's touch-up-inside actions. Results are read back
 * from the buttons' selected state in list order.
 */
#include "foundation/controls/QSSelectView.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/graphics/TextMeasure.h"
#include "platform/ui/LoadingOverlay.h"
#include "tests/platform/ui/UiTest.h"

namespace {

// Records what the selector reports: taps gets + or − with the title, judged after each change;
// asked gets every title the selector asks about; refused names the titles whose selection is
// declined.
class AnswerKeeper : public QSSelectViewDelegate {
public:
    void qsSelectViewDidSelectButton(QSSelectView&, ui::Button& button) override
    {
        taps.push_back((button.isSelected() ? "+" : "-") + button.currentTitle());
    }
    bool qsSelectViewShouldSelectButton(QSSelectView&, ui::Button& button) override
    {
        asked.push_back(button.currentTitle());
        return refused.count(button.currentTitle()) == 0;
    }
    std::vector<std::string> taps;
    std::vector<std::string> asked;
    std::set<std::string> refused;
};

class TagSelectorTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<ui::ViewController>();
        show(screen);
        selector = std::make_shared<QSSelectView>(ui::Rect(0, 80, 320, 300));
        keeper = std::make_shared<AnswerKeeper>();
        selector->setQsDelegate(keeper);
        screen->view()->addSubview(selector);
    }
    std::shared_ptr<ui::Button> tag(const std::string& title)
    {
        for (auto& b : selector->tagButtons()) {
            // A title is matched against both the current title and the normal-state title; null
            // comes back when no tag has it.
            if (b->currentTitle() == title || b->titleForState(ui::ControlStateNormal) == title) {
                return b;
            }
        }
        return nullptr;
    }
    void tap(const std::string& title) { tag(title)->sendActionsForControlEvents(ui::ControlEventTouchUpInside); }
    // Collects the selected titles in tag order, not tap order, which is why the expected lists
    // follow the data array.
    std::vector<std::string> selected()
    {
        std::vector<std::string> out;
        for (auto& b : selector->tagButtons()) {
            if (b->isSelected()) {
                out.push_back(*b->titleForState(ui::ControlStateNormal));
            }
        }
        return out;
    }
    bool hintShown(const std::string& text)
    {
        // A short settle lets a new hint reach the screen before its text is looked for.
        driver.settle(0.1);
        return driver.hasText(text);
    }

    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<QSSelectView> selector;
    std::shared_ptr<AnswerKeeper> keeper;
};

TEST_F(TagSelectorTest, TagsFlowInRowsThatNeverReachTheRightEdge)
{
    selector->setDataArray({"阳光", "幽默风趣", "温柔体贴的人", "爱运动", "读书", "旅行摄影爱好者", "宅",
                            "喜欢小动物和大自然", "电影", "音乐"});
    auto buttons = selector->tagButtons();
    ASSERT_EQ(buttons.size(), 10u);
    // Rows start at y 1, and each new row is 41 lower: the 31-point tag height plus a 10-point
    // gap.
    double rowY = 1;
    double nextX = 1;
    for (auto& b : buttons) {
        // Each tag is as wide as its title on one line, plus 10 points of padding.
        const double w = platform::measureText(*b->titleForState(ui::ControlStateNormal), QSSelectView::tagFont(),
                                               {1e9, 31})
                             .width +
                         10;
        EXPECT_EQ(b->width(), w);
        EXPECT_EQ(b->height(), 31);
        // A tag stays on the current row only while its right edge plus the 10-point gap stays
        // under the 320-point width.
        if (nextX + w + 10 < 320) {
            EXPECT_EQ(b->frame().origin, ui::Point(nextX, rowY));
        } else {
            rowY += 41;
            EXPECT_EQ(b->frame().origin, ui::Point(1, rowY)) << "a full row starts again at x 1";
        }
        nextX = b->right() + 10;
    }
    EXPECT_GT(rowY, 1) << "the list wraps";
    // The content height is the last row's top plus 32, which is the tag height plus one more
    // point.
    EXPECT_EQ(selector->contentSize().height, rowY + 32);
}

TEST_F(TagSelectorTest, MultipleModeStopsAtTheMaximumWithAHint)
{
    selector->setIsMultipleSelect(true);
    selector->setDataArray({"a", "b", "c", "d", "e", "f", "g"});
    tap("a");
    EXPECT_TRUE(selected().empty()) << "a maximum of 0 refuses the first tap";
    EXPECT_TRUE(hintShown("最多只能选0个"));
    EXPECT_TRUE(keeper->taps.empty());
    // That hint has its time before the next one shows.
    driver.waitOutHints();

    selector->setMaxNumber(5);
    // With a maximum of 5, the sixth tap, on f, is refused and shows the hint naming 5.
    for (const char* t : {"a", "b", "c", "d", "e", "f"}) {
        tap(t);
    }
    EXPECT_EQ(selected(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_TRUE(hintShown("最多只能选5个"));
    // Deselecting c frees a place, so f can then be added; only accepted changes reach the
    // delegate's log.
    tap("c");
    tap("f");
    EXPECT_EQ(selected(), (std::vector<std::string>{"a", "b", "d", "e", "f"}));
    EXPECT_EQ(keeper->taps, (std::vector<std::string>{"+a", "+b", "+c", "+d", "+e", "-c", "+f"}));
    EXPECT_EQ(selector->selectArray().back()->currentTitle(), "f");
}

// The pre-selection text names a tag only as a word of its own (its title
// at the start or after a space, then a space or the end): a title inside
// another tag's title or inside typed text is no choice.
TEST_F(TagSelectorTest, PreSelectionTakesTheTagsNamedAsWholeWords)
{
    selector->setIsMultipleSelect(true);
    selector->setMaxNumber(2);
    selector->setDataArray({"运动", "户外运动", "音乐", "读书"});
    // A trailing space after the last title is allowed; 运动 is not chosen because here it follows
    // 外, not a space.
    selector->setSelectStr("户外运动 音乐 ");
    EXPECT_EQ(selected(), (std::vector<std::string>{"户外运动", "音乐"})) << "运动 is only inside 户外运动";
    tap("读书");
    EXPECT_EQ(selected().size(), 2u) << "refused at the maximum";
    tap("音乐");
    tap("读书");
    EXPECT_EQ(selected(), (std::vector<std::string>{"户外运动", "读书"}));
    selector->setSelectStr("");
    EXPECT_EQ(selected(), (std::vector<std::string>{"户外运动", "读书"})) << "an empty text does not rebuild";
    selector->setDataArray({});
    EXPECT_EQ(selector->tagButtons().size(), 4u) << "an empty list leaves the old tags";

    struct Case {
        const char* text;
        std::vector<std::string> chosen;
    };
    // In the first case 音乐 is followed by 会, not by a space or the end. In the third case the
    // newline before 读书 also works as a separator, while 运动 follows 爱. In the last case neither
    // title stands alone.
    const Case cases[] = {
        {"读书 还有音乐会", {"读书"}},
        {"还有读书", {}},
        {"我爱运动\n读书", {"读书"}},
        {"户外运动", {"户外运动"}},
        {"音乐读书 ", {}},
    };
    // The list is set again before the cases; each case expects only its own matches, so each
    // setSelectStr replaces the selection rather than adding to it.
    selector->setDataArray({"运动", "户外运动", "音乐", "读书"});
    for (const auto& c : cases) {
        selector->setSelectStr(c.text);
        EXPECT_EQ(selected(), c.chosen) << c.text;
    }
    // The last word takes the space before it too: removing it gives back what was typed.
    EXPECT_EQ(QSSelectView::chosenTagRange("跑步 还有爬山 爬山 ", "爬山"), (std::make_pair(size_t(19), size_t(8))));
    // At the start there is no space before the title, so the range is 爬山 and the space after it:
    // 6 + 1 = 7 bytes.
    EXPECT_EQ(QSSelectView::chosenTagRange("爬山 跑步 ", "爬山"), (std::make_pair(size_t(0), size_t(7))));
    // Inside 还有爬山 the title has no space before it, so there is no range.
    EXPECT_EQ(QSSelectView::chosenTagRange("跑步 还有爬山", "爬山"), std::nullopt);
}

TEST_F(TagSelectorTest, SingleModeMovesOrClearsTheOneSelection)
{
    selector->setDataArray({"一", "二", "三"});
    // In single mode a second tap moves the one selection, and tapping the selected tag again
    // clears it.
    tap("一");
    tap("二");
    EXPECT_EQ(selected(), std::vector<std::string>{"二"});
    tap("二");
    EXPECT_TRUE(selected().empty());
    // A deselected tag goes back to a clear background, and a selected one takes tagColor().
    EXPECT_EQ(tag("二")->backgroundColor(), platform::Color::clear());
    tap("三");
    EXPECT_EQ(tag("三")->backgroundColor(), QSSelectView::tagColor());
    EXPECT_EQ(keeper->taps, (std::vector<std::string>{"+一", "+二", "-二", "+三"}));
}

TEST_F(TagSelectorTest, ATagTheDelegateRefusesStaysAsItWasInBothModes)
{
    for (bool multiple : {true, false}) {
        SCOPED_TRACE(multiple ? "several" : "one");
        keeper->taps.clear();
        keeper->asked.clear();
        keeper->refused = {"二"};
        selector->setIsMultipleSelect(multiple);
        // A maximum of 3 keeps the limit from refusing anything here, so only the delegate
        // refuses.
        selector->setMaxNumber(3);
        selector->setSelectStr("");
        selector->setDataArray({"一", "二", "三"});
        tap("一");
        tap("二");
        // 二 was asked about and refused, so it stays unselected and never appears in taps.
        EXPECT_EQ(selected(), std::vector<std::string>{"一"});
        EXPECT_EQ(tag("二")->backgroundColor(), platform::Color::clear());
        // Only a tag turning selected is asked about; deselecting is never refused.
        keeper->refused = {"一"};
        tap("一");
        EXPECT_TRUE(selected().empty());
        EXPECT_EQ(keeper->asked, (std::vector<std::string>{"一", "二"}));
        EXPECT_EQ(keeper->taps, (std::vector<std::string>{"+一", "-一"}));
        if (multiple) {
            EXPECT_EQ(selector->selectArray().size(), 0u);
        }
    }
}

}  // namespace
