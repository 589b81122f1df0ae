#include "impressions/questionnaire/GXProblemView.h"

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/ui/TextUtil.h"
#include "tests/impressions/questionnaire/ResumeTestSupport.h"

using platform::Json;
using resume_testing::ResumeTest;

namespace {

class GXProblemViewTest : public ResumeTest {
protected:
    // Opens the questionnaire at a question step with the saved answers.
    std::shared_ptr<GXProblemView> openAt(int64_t step, const Json& answers = Json::object())
    {
        seed(answers, step);
        openResume();
        auto view = screen->gXProblemView();
        EXPECT_TRUE(view);
        return view;
    }
    std::vector<std::string> selectedTags(GXProblemView& view) const
    {
        std::vector<std::string> out;
        for (const auto& button : view.qsSelectView()->tagButtons()) {
            if (button->isSelected()) {
                out.push_back(button->titleForState(ui::ControlStateNormal).value_or(""));
            }
        }
        return out;
    }
    void tapTag(const std::string& title) { driver.tap(title); }
};

TEST_F(GXProblemViewTest, EachStepHasItsPictureVariantsPlaceholderAndHeights)
{
    struct Case {
        int64_t step;
        bool changeShown;
        bool tags;
        const char* placeholder;
        const char* question;
        size_t tagCount;
    };
    const Case cases[] = {
        {4, false, false, "请输入你的职业!", "你的职业是什么呢？", 0},
        {8, false, true, "其他答案请输入！", "你的性格是怎样呢？（最多选5个）", 14},
        {9, true, true, "其他答案请输入！", "有空时有什么休闲活动？（最多选5个）", 21},
        {10, true, true, "其他答案请输入！", "嘿嘿，八卦一下！你最看重未来另一半的哪点？（最多选5个）", 16},
        {11, true, true, "其他答案请输入！", "你对未来的工作有什么打算？（单选）", 5},
        {12, true, false, "最后一题了，请告诉我一个故事吧！", "你当下的人生最大的改变是什么？", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        auto view = openAt(c.step);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->currnIndex(), std::to_string(c.step));
        EXPECT_EQ(shows(*view->changeBtn()), c.changeShown);
        EXPECT_EQ(shows(*view->selectView()), c.tags);
        EXPECT_EQ(view->layoutSelectViewHieght(), c.tags ? 115 : 0);
        EXPECT_EQ(view->layoutTextViewHeight(), c.tags ? 150 : 190);
        EXPECT_EQ(view->textView()->frame().height(), c.tags ? 150 : 190);
        EXPECT_EQ(view->lblPlaceHolder()->text(), c.placeholder);
        EXPECT_TRUE(shows(*view->lblPlaceHolder()));
        EXPECT_EQ(view->problem()->text(), c.question);
        EXPECT_EQ(view->qsSelectView()->dataArray().size(),
                  c.tags ? c.tagCount : view->qsSelectView()->dataArray().size());
        EXPECT_EQ(view->qsSelectView()->isMultipleSelect(), c.step != 11);
        EXPECT_EQ(view->countLabel()->text(), "0/180");
        if (c.step >= 8) {
            EXPECT_EQ(view->image()->image(),
                      platform::Image::named("home_edit_expression" + std::to_string(c.step - 7) + ".png"));
        }
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(GXProblemViewTest, TheVariantsCycleAndTheSavedAnswerComesBackWithItsVariant)
{
    auto view = openAt(9, Json{{"9item", {{"saveIndex", 2}, {"saveAnswer", "晚风邮局 "}}}});
    ASSERT_TRUE(view);
    EXPECT_EQ(view->problemIndex(), 2);
    EXPECT_EQ(view->problem()->text(), "最喜欢看那部电影或电视剧？（最多选5个）");
    EXPECT_EQ(view->qsSelectView()->dataArray().size(), 27u);
    EXPECT_EQ(selectedTags(*view), std::vector<std::string>{"晚风邮局"});
    EXPECT_EQ(view->textView()->text(), "晚风邮局 ");

    std::vector<int64_t> positions;
    for (int i = 0; i < 4; ++i) {
        driver.tap(*view->changeBtn());
        positions.push_back(view->problemIndex());
        if (view->problemIndex() != 2) {
            EXPECT_EQ(view->textView()->text(), "");
            EXPECT_TRUE(shows(*view->lblPlaceHolder()));
        }
    }
    EXPECT_EQ(positions, (std::vector<int64_t>{4, 6, 0, 2}));
    // Back at the saved variant: the saved answer again.
    EXPECT_EQ(view->textView()->text(), "晚风邮局 ");
    EXPECT_FALSE(shows(*view->lblPlaceHolder()));

    // Step 12 moves one position at a time and wraps after the fifth.
    root->navigationController()->popToRootViewController(false);
    driver.settle();
    view = openAt(12);
    positions.clear();
    for (int i = 0; i < 5; ++i) {
        driver.tap(*view->changeBtn());
        positions.push_back(view->problemIndex());
    }
    EXPECT_EQ(positions, (std::vector<int64_t>{1, 2, 3, 4, 0}));
    EXPECT_FALSE(shows(*view->selectView()));
}

TEST_F(GXProblemViewTest, TagsAppendTheirTitlesAndDeselectingRemovesThem)
{
    auto view = openAt(9);
    ASSERT_TRUE(view);
    EXPECT_TRUE(selectedTags(*view).empty());
    tapTag("跑步");
    tapTag("游泳");
    EXPECT_EQ(view->textView()->text(), "跑步 游泳 ");
    EXPECT_FALSE(shows(*view->lblPlaceHolder()));
    tapTag("跑步");
    EXPECT_EQ(view->textView()->text(), "游泳 ");
    // A sixth tag is refused by the grid and never reaches the answer.
    for (const char* tag : {"篮球", "足球", "爬山", "羽毛球"}) {
        tapTag(tag);
    }
    tapTag("网球");
    EXPECT_EQ(view->textView()->text(), "游泳 篮球 足球 爬山 羽毛球 ");
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"最多只能选5个"});
}

// At each width: a tag chosen, then text typed that holds another tag's
// title; after 上一题 and back only the chosen tag shows chosen, and the other
// tag, tapped twice, comes and goes as a word of its own. A tag tapped after
// typed text stands apart from it and shows chosen when the step opens again.
TEST_F(GXProblemViewTest, AfterLastOnlyTheChosenTagsShowChosen)
{
    for (const platform::Size size : {platform::Size{320, 568}, platform::Size{375, 667}, platform::Size{414, 736}}) {
        SCOPED_TRACE(testing::PrintToString(size.width));
        useScreen(size);
        auto view = openAt(9);
        ASSERT_TRUE(view);
        tapTag("跑步");
        driver.type(*view->textView(), "还有爬山");
        EXPECT_EQ(view->textView()->text(), "跑步 还有爬山");
        putKeyboardAway();
        tapNext();
        ASSERT_EQ(screen->currnIndex, 10);
        tapLast();
        ASSERT_EQ(screen->currnIndex, 9);
        EXPECT_EQ(view->textView()->text(), "跑步 还有爬山");
        EXPECT_EQ(selectedTags(*view), std::vector<std::string>{"跑步"});

        tapTag("爬山");
        EXPECT_EQ(view->textView()->text(), "跑步 还有爬山 爬山 ");
        EXPECT_EQ(selectedTags(*view), (std::vector<std::string>{"跑步", "爬山"}));
        tapTag("爬山");
        EXPECT_EQ(view->textView()->text(), "跑步 还有爬山");
        EXPECT_EQ(selectedTags(*view), std::vector<std::string>{"跑步"});

        // Typed text, then a tag: the tag is its own word.
        driver.type(*view->textView(), "和游泳馆");
        tapTag("游泳");
        EXPECT_EQ(view->textView()->text(), "跑步 还有爬山和游泳馆 游泳 ");
        putKeyboardAway();
        tapNext();
        tapLast();
        EXPECT_EQ(selectedTags(*view), (std::vector<std::string>{"跑步", "游泳"}));
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

// The limit counts what the member sees: a tag that brings the answer to
// exactly 180 characters is taken (the separating space left out), one that
// passes it is refused with the hint.
TEST_F(GXProblemViewTest, ATagThatFitsIsTakenUpToTheLastCharacter)
{
    auto view = openAt(9);
    ASSERT_TRUE(view);
    std::string text;
    for (int i = 0; i < 175; ++i) {
        text += "字";
    }
    driver.type(*view->textView(), text + " ");
    ASSERT_EQ(view->countLabel()->text(), "176/180");
    tapTag("羽毛球");
    EXPECT_EQ(view->textView()->text(), text + " 羽毛球 ");
    EXPECT_EQ(view->countLabel()->text(), "180/180");
    // The last word leaves with the spaces around it.
    tapTag("羽毛球");
    EXPECT_EQ(view->textView()->text(), text);
    tapTag("乒乓球");
    tapTag("跑步");
    EXPECT_EQ(view->textView()->text(), text + " 乒乓球 ");
    EXPECT_EQ(driver.hints(), std::vector<std::string>{GXProblemView::kTooLongHint});
    clearHints();
    tapTag("乒乓球");
    EXPECT_EQ(view->textView()->text(), text);

    // After typed text the tag stands apart; the space and the title are the
    // last four shown characters, taken without the separator after them.
    driver.clearText(*view->textView());
    driver.type(*view->textView(), text + "字");
    ASSERT_EQ(view->countLabel()->text(), "176/180");
    tapTag("羽毛球");
    EXPECT_TRUE(driver.hints().empty());
    EXPECT_EQ(view->textView()->text(), text + "字 羽毛球");
    EXPECT_EQ(view->countLabel()->text(), "180/180");
    EXPECT_EQ(selectedTags(*view), std::vector<std::string>{"羽毛球"});
    tapTag("羽毛球");
    EXPECT_EQ(view->textView()->text(), text + "字");
}

TEST_F(GXProblemViewTest, StepElevenTakesOneTagAndATagReplacesTypedText)
{
    auto view = openAt(11);
    ASSERT_TRUE(view);
    driver.type(*view->textView(), "还没想好");
    tapTag("自由职业");
    EXPECT_EQ(view->textView()->text(), "自由职业");
    tapTag("创业实现理想");
    EXPECT_EQ(view->textView()->text(), "创业实现理想");
    EXPECT_EQ(selectedTags(*view), std::vector<std::string>{"创业实现理想"});
    tapTag("创业实现理想");
    EXPECT_EQ(view->textView()->text(), "");
}

TEST_F(GXProblemViewTest, ASavedAnswerSelectsItsTagsWhenTheStepOpens)
{
    auto view = openAt(9, Json{{"9item", {{"saveIndex", 0}, {"saveAnswer", "跑步 游泳 "}}}});
    ASSERT_TRUE(view);
    EXPECT_EQ(selectedTags(*view), (std::vector<std::string>{"跑步", "游泳"}));
    // The next step without a saved answer opens with none selected.
    tapNext();
    EXPECT_EQ(screen->currnIndex, 10);
    EXPECT_TRUE(selectedTags(*view).empty());
}

TEST_F(GXProblemViewTest, TypingIsHeldTo180WholeCharacters)
{
    auto view = openAt(12);
    ASSERT_TRUE(view);
    std::string text;
    for (int i = 0; i < 179; ++i) {
        text += "字";
    }
    // An emoji (two units) is the 180th character: it fits, and the counter counts it once.
    driver.type(*view->textView(), text + "😀");
    EXPECT_TRUE(driver.hints().empty());
    EXPECT_EQ(view->textView()->text(), text + "😀");
    EXPECT_EQ(view->countLabel()->text(), "180/180");
    // One more is refused whole with the hint.
    driver.type(*view->textView(), "字");
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"字数超过限制"});
    EXPECT_EQ(view->textView()->text(), text + "😀");
    EXPECT_EQ(view->countLabel()->text(), "180/180");
    clearHints();

    // A paste that makes 200: the first 180 stay.
    driver.clearText(*view->textView());
    std::string longer;
    for (int i = 0; i < 200; ++i) {
        longer += "a";
    }
    driver.type(*view->textView(), longer);
    EXPECT_EQ(view->textView()->text(), longer.substr(0, 180));
    // Typed one by one, each letter past the limit is refused with the hint.
    const auto hints = driver.hints();
    ASSERT_FALSE(hints.empty());
    for (const auto& shown : hints) {
        EXPECT_EQ(shown, "字数超过限制");
    }

    // Exactly 180 is kept.
    clearHints();
    driver.clearText(*view->textView());
    driver.type(*view->textView(), longer.substr(0, 180));
    EXPECT_TRUE(driver.hints().empty());
    EXPECT_EQ(ui::utf16Length(view->textView()->text()), 180u);
}

TEST_F(GXProblemViewTest, TheTablesOwnListsAreComplete)
{
    const auto table = GXProblemView::problemDic();
    EXPECT_EQ(GXProblemView::tagsAt(table.at("9"), 3).size(), 27u);
    EXPECT_EQ(GXProblemView::tagsAt(table.at("10"), 3).size(), 11u);
    EXPECT_EQ(table.at("12").size(), 5u);
    EXPECT_EQ(table.at("9").size(), 8u);
    EXPECT_EQ(GXProblemView::questionAt(table.at("9"), 1), "");
    EXPECT_EQ(GXProblemView::questionAt(table.at("9"), 99), "");
}

}  // namespace
