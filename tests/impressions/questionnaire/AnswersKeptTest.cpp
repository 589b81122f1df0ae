#include <gtest/gtest.h>

#include <functional>

#include "impressions/questionnaire/ResumeViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/TextField.h"
#include "tests/impressions/questionnaire/ResumeTestSupport.h"

using platform::Json;
using resume_testing::ResumeTest;

namespace {

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The questionnaire walked as a member walks it: answers that must survive
// going back and forth, and answers that must be refused.
class AnswersKeptTest : public ResumeTest {
protected:
    std::vector<std::string> selectedTags() const
    {
        std::vector<std::string> out;
        for (const auto& button : screen->gXProblemView()->qsSelectView()->tagButtons()) {
            if (button->isSelected()) {
                out.push_back(button->titleForState(ui::ControlStateNormal).value_or(""));
            }
        }
        return out;
    }
    // What a question step shows: the answer, the selected tags, the counter.
    std::string questionShown() const
    {
        auto view = screen->gXProblemView();
        std::string tags;
        for (const auto& tag : selectedTags()) {
            tags += "[" + tag + "]";
        }
        return view->textView()->text() + " | " + tags + " | " + view->countLabel()->text();
    }
    static std::string regionShown(AddressView& step)
    {
        return step.shenLabel()->text() + "/" + step.shiLabel()->text() + "/" + step.quLabel()->text();
    }
    // Empties the answer box, then taps the tags.
    void answerWithTags(const std::vector<std::string>& tags)
    {
        driver.clearText(*screen->gXProblemView()->textView());
        putKeyboardAway();
        for (const auto& tag : tags) {
            driver.tap(tag);
        }
        driver.settle();
    }
    void retypeQuestion(const std::string& text)
    {
        driver.clearText(*screen->gXProblemView()->textView());
        answerQuestion(text);
    }
    void retypeHeightWeight(const std::string& height, const std::string& weight)
    {
        driver.clearText(*screen->hw_eightView()->heightField());
        driver.clearText(*screen->hw_eightView()->weightField());
        answerHeightWeight(height, weight);
    }
    // From a fresh questionnaire to the step, every step before it answered.
    void walkTo(int64_t step)
    {
        openResume();
        answerName("林小月");
        driver.tap("开始填写");
        finishRequests();
        const std::vector<std::pair<int64_t, std::function<void()>>> answers = {
            {2, [&] { answerBirthDate("1993-05-20"); }},
            {3, [&] { answerRegion(*screen->addressView(), 0, 0, 0); }},
            {4, [&] { answerQuestion("设计师"); }},
            {6, [&] { answerRegion(*screen->homeTownView(), 1, 1, 0); }},
            {7, [&] { answerHeightWeight("165", "50"); }},
        };
        for (const auto& [at, answer] : answers) {
            if (at >= step) {
                return;
            }
            answer();
            tapNext();
        }
    }
};

// Every step's answer, changed on the way back, is still there after Last
// and Next, and all of them are still there on the way forward again.
TEST_F(AnswersKeptTest, BackAndForthOnEveryStepKeepsEachAnswer)
{
    struct Case {
        int64_t step;
        std::function<void()> change;
        std::function<std::string()> shown;
        std::string expected;
    };
    auto question = [this] { return questionShown(); };
    const Case cases[] = {
        {12, [&] { retypeQuestion("学会了游泳"); }, question, "学会了游泳 |  | 5/180"},
        {11, [&] { answerWithTags({"自由职业"}); }, question, "自由职业 | [自由职业] | 4/180"},
        {10, [&] { answerWithTags({"温柔体贴", "颜值高"}); }, question, "温柔体贴 颜值高  | [温柔体贴][颜值高] | 9/180"},
        {9, [&] { answerWithTags({"跑步", "游泳"}); }, question, "跑步 游泳  | [跑步][游泳] | 6/180"},
        {8, [&] { answerWithTags({"乐观开朗", "温柔顾家"}); }, question, "乐观开朗 温柔顾家  | [乐观开朗][温柔顾家] | 10/180"},
        {7, [&] { retypeHeightWeight("170", "65.5"); },
         [&] { return screen->hw_eightView()->heightField()->text() + "/" + screen->hw_eightView()->weightField()->text(); },
         "170/65.5"},
        {6, [&] { answerRegion(*screen->homeTownView(), 0, 1, 1); }, [&] { return regionShown(*screen->homeTownView()); },
         "浙江省/宁波市/江北区"},
        {4, [&] { retypeQuestion("建筑师"); }, question, "建筑师 |  | 3/180"},
        {3, [&] { answerRegion(*screen->addressView(), 1, 0, 1); }, [&] { return regionShown(*screen->addressView()); },
         "广东省/广州市/越秀区"},
        {2, [&] { answerBirthDate("1990-01-02"); }, [&] { return screen->yearView()->YearLable()->text(); },
         "1990-01-02"},
    };
    openResume();
    walkToPhotos();
    ASSERT_EQ(screen->currnIndex, 13);
    tapLast();
    // Downwards: each step changed, then Last and Next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_EQ(screen->currnIndex, c.step);
        c.change();
        EXPECT_EQ(c.shown(), c.expected) << "as answered";
        tapLast();
        EXPECT_LT(screen->currnIndex, c.step);
        // The name step goes on with its start button.
        if (screen->currnIndex == 1) {
            driver.tap("开始填写");
            finishRequests();
        } else {
            tapNext();
        }
        ASSERT_EQ(screen->currnIndex, c.step);
        EXPECT_EQ(c.shown(), c.expected) << "after Last and Next";
        tapLast();
    }
    // Upwards again: every changed answer shows where it was given.
    ASSERT_EQ(screen->currnIndex, 1);
    driver.tap("开始填写");
    finishRequests();
    for (auto c = std::rbegin(cases); c != std::rend(cases); ++c) {
        SCOPED_TRACE(c->step);
        ASSERT_EQ(screen->currnIndex, c->step);
        EXPECT_EQ(c->shown(), c->expected) << "on the way forward";
        tapNext();
    }
    EXPECT_EQ(screen->currnIndex, 13);
    EXPECT_TRUE(driver.hints().empty()) << testing::PrintToString(driver.hints());
}

// Tags go into the answer only while it stays within 180 characters, as typing does.
TEST_F(AnswersKeptTest, TagsAfterTypingStopAt180)
{
    struct Case {
        const char* name;
        int64_t step;
        int typed;  // characters typed first
        std::vector<std::string> tags;
        std::string answer;
        std::vector<std::string> selected;
        std::string counter;
        bool refused;
    };
    const std::string z = "字";
    const Case cases[] = {
        {"at 180 no tag goes in", 8, 180, {"乐观开朗"}, repeated(z, 180), {}, "180/180", true},
        // After typed text a tag stands apart from it; the space after the
        // last tag is left out when only the title fits.
        {"a tag that ends at 180", 9, 177, {"跑步"}, repeated(z, 177) + " 跑步", {"跑步"}, "180/180", false},
        {"a tag one past 180", 9, 178, {"跑步"}, repeated(z, 178), {}, "178/180", true},
        {"the third tag does not fit", 9, 173, {"跑步", "游泳", "篮球"}, repeated(z, 173) + " 跑步 游泳 ",
         {"跑步", "游泳"}, "180/180", true},
        {"a single choice replaces the answer", 11, 180, {"自由职业"}, "自由职业", {"自由职业"}, "4/180", false},
    };
    walkTo(8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (screen->currnIndex < c.step) {
            answerQuestion("答");
            tapNext();
        }
        ASSERT_EQ(screen->currnIndex, c.step);
        auto view = screen->gXProblemView();
        driver.clearText(*view->textView());
        driver.type(*view->textView(), repeated(z, c.typed));
        for (const auto& tag : c.tags) {
            driver.tap(tag);
        }
        driver.settle();
        EXPECT_EQ(view->textView()->text(), c.answer);
        EXPECT_EQ(selectedTags(), c.selected);
        EXPECT_EQ(view->countLabel()->text(), c.counter);
        EXPECT_EQ(driver.hints(), c.refused ? std::vector<std::string>{"字数超过限制"} : std::vector<std::string>{});
        clearHints();
        // Deselecting the tags leaves what was typed.
        for (const auto& tag : c.selected) {
            driver.tap(tag);
        }
        if (c.step != 11) {
            EXPECT_EQ(view->textView()->text(), repeated(z, c.typed));
        }
        driver.clearText(*view->textView());
    }
}

// Height and weight are numbers above zero; anything else keeps the step.
TEST_F(AnswersKeptTest, HeightAndWeightMustBeNumbersAboveZero)
{
    struct Case {
        const char* height;
        const char* weight;
        bool taken;
    };
    const Case cases[] = {
        {"0", "50", false},     {"170", ".", false},    {"-1", "50", false},   {"170", "abc", false},
        {"170", "0.0", false},  {"", "50", false},      {"170", "6.5.5", false}, {"1e3", "50", false},
        {"170", "65.5", true},  {"165", "50", true},    {" 170 ", "65", true},
    };
    walkTo(7);
    ASSERT_EQ(screen->currnIndex, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.height) + " / " + c.weight);
        retypeHeightWeight(c.height, c.weight);
        tapNext();
        if (c.taken) {
            EXPECT_EQ(screen->currnIndex, 8);
            EXPECT_TRUE(driver.hints().empty());
            tapLast();
            ASSERT_EQ(screen->currnIndex, 7);
            EXPECT_EQ(screen->hw_eightView()->heightField()->text(), c.height);
            EXPECT_EQ(screen->hw_eightView()->weightField()->text(), c.weight);
        } else {
            EXPECT_EQ(screen->currnIndex, 7);
            EXPECT_EQ(driver.hints(), std::vector<std::string>{"请先回答问题"});
        }
        clearHints();
    }
    // What is kept is the last answer taken, sent as whole numbers.
    const Json sent = ResumeViewController::submitParameters(screen->problem, "", false);
    EXPECT_EQ(sent["height"], 170);
    EXPECT_EQ(sent["weight"], 65);
}

// A province the service gives no cities (as 台湾省) answers the address step alone.
TEST_F(AnswersKeptTest, AProvinceWithoutCitiesCompletesTheAddressStep)
{
    replyJson("impressApi/getProvince",
              Json{{"success", 1},
                   {"data", Json::array({{{"provinceId", "p1"}, {"provinceName", "浙江省"}},
                                         {{"provinceId", "p9"}, {"provinceName", "台湾省"}}})}}
                  .dump());
    walkTo(3);
    ASSERT_EQ(screen->currnIndex, 3);
    auto& step = *screen->addressView();
    driver.tap(*step.shenBtn());
    ASSERT_TRUE(step.sheet());
    driver.selectRow(1, 0, step.sheet()->sheetView()->tableView().get());
    finishRequests();
    EXPECT_EQ(regionShown(step), "台湾省/无/无");
    EXPECT_FALSE(step.shiBtn()->isEnabled());
    EXPECT_FALSE(step.quBtn()->isEnabled());
    // The members of the same place, asked with the province alone.
    const auto queries = requestsTo("impressApi/dynamicParamQuery");
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries.back().parameter("nowHome"), "台湾省++");

    tapNext();
    EXPECT_EQ(screen->currnIndex, 4);
    EXPECT_TRUE(driver.hints().empty());
    EXPECT_EQ(ResumeViewController::submitParameters(screen->problem, "", false)["nowHome"], "台湾省");
    // Back again: the province alone is still the answer.
    tapLast();
    EXPECT_EQ(regionShown(step), "台湾省/无/无");
    tapNext();
    EXPECT_EQ(screen->currnIndex, 4);

    // Another province with cities asks for a district again.
    tapLast();
    driver.tap(*step.shenBtn());
    driver.selectRow(0, 0, step.sheet()->sheetView()->tableView().get());
    finishRequests();
    EXPECT_EQ(regionShown(step), "浙江省/请选择/请选择");
    EXPECT_TRUE(step.shiBtn()->isEnabled());
    tapNext();
    EXPECT_EQ(screen->currnIndex, 3);
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"请先回答问题"});
}

}  // namespace
