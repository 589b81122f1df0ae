/*
 * Tests the resume questionnaire screen end to end through the ResumeTest fixture. The tests cover
 * opening fresh or at a saved step, walking forward and back through the numbered steps with step
 * 5 passed by, and saving the step just left into user defaults on each accepted Next. They also
 * cover restoring saved answers, recovering from malformed saved progress, and submitting, where
 * pictures are uploaded first and the answers are posted after. Each test seeds the defaults file,
 * opens the screen, drives it through the driver, and compares what is shown, what is on disk and
 * what the loopback server received. Looping tests pop to the root and clear hints between cases
 * so each case opens a fresh screen.
 */
#include "impressions/questionnaire/ResumeViewController.h"

#include <gtest/gtest.h>

#include "foundation/requests/TvHttpTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "tests/impressions/questionnaire/ResumeTestSupport.h"

using platform::Json;
using resume_testing::ResumeTest;
using testing_support::CannedReply;

namespace {

// Every answer a member leaving at the photos would have saved.
Json fullAnswers()
{
    // The keys do not match their contents: "age" holds the date and "birthday" holds "33". The
    // submission test expects the posted birthday to come from "age". Steps 8 to 12 store a
    // variant position and an answer, while step 4 stores only an answer. The trailing spaces in
    // the answers are kept through to the submitted text.
    return Json{{"userName", "林小月"},
                {"age", "1993-05-20"},
                {"birthday", "33"},
                {"addrshen", "浙江省"},
                {"addrshi", "杭州市"},
                {"addrqu", "西湖区"},
                {"4item", {{"saveAnswer", "设计师"}}},
                {"homeshen", "广东省"},
                {"homeshi", "深圳市"},
                {"homequ", "南山区"},
                {"weight", "50"},
                {"height", "165"},
                {"8item", {{"saveIndex", 0}, {"saveAnswer", "乐观开朗 "}}},
                {"9item", {{"saveIndex", 4}, {"saveAnswer", "喜剧 "}}},
                {"10item", {{"saveIndex", 0}, {"saveAnswer", "温柔体贴 "}}},
                {"11item", {{"saveIndex", 2}, {"saveAnswer", "教师"}}},
                {"12item", {{"saveIndex", 3}, {"saveAnswer", "跑完了马拉松"}}}};
}

class ResumeViewControllerTest : public ResumeTest {
protected:
    std::string hudText() const
    {
        // A missing HUD and a hidden one both read as "", so comparing to "" checks that no HUD is
        // left on screen.
        auto hud = HUD(*screen);
        // Tests compare against "" after a submission has ended to prove the HUD was taken down on
        // success and on every failure.
        return hud && hud->isShowing() ? hud->labelText() : "";
    }
    // Opens at the photos with everything saved and three pictures chosen.
    void openAtPhotos(const Json& answers = fullAnswers())
    {
        // Step 13 is the photo step, and three pictures are the fewest a submission accepts.
        seed(answers, 13);
        openResume();
        pickPictures({0, 1, 2});
    }
    void submit()
    {
        // The tap runs the checks and starts the upload. settle(0) runs the queued work without
        // moving timers, so the one-second close after success does not fire here.
        driver.tap(*screen->nextBtn());
        driver.settle(0);
        // The wait covers the upload and, when it succeeds, the application post. Being an ASSERT
        // in a void helper, a failure returns only from submit, and the calling test goes on.
        ASSERT_TRUE(waitForTransfers());
        // A second settle lets the screen handle the replies, so hints, the HUD and saved state
        // can be checked afterwards.
        driver.settle(0);
    }
    // Going on from `step` without an answer is refused with the hint, the
    // step stays and nothing is saved; then back to the start.
    void expectNoAnswerAt(int64_t step)
    {
        // The raw bytes are kept so the comparison below proves nothing at all was written, not
        // merely that the same values were written again.
        const std::string before = defaultsFile();
        // Step 1 shows the start button in place of Next, which stays hidden until step 2.
        if (step == 1) {
            driver.tap("开始填写");
        } else {
            driver.tap(*screen->nextBtn());
        }
        finishRequests();
        EXPECT_EQ(driver.hints(), std::vector<std::string>{"请先回答问题"});
        EXPECT_EQ(screen->currnIndex, step);
        EXPECT_EQ(defaultsFile(), before);
        clearHints();
        // Popping discards this screen, so the next case's openResume builds a new one from the
        // seeded defaults.
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
};

TEST_F(ResumeViewControllerTest, OpeningFreshShowsTheNameWithTheStartButtonAndTheIntroduction)
{
    openResume();
    EXPECT_EQ(screen->currnIndex, 1);
    EXPECT_TRUE(shows(*screen->starBtn()));
    EXPECT_TRUE(shows(*screen->introLabel1()));
    EXPECT_TRUE(shows(*screen->introLabel2()));
    for (const auto* hidden : {screen->lastBtn().get(), screen->nextBtn().get(), screen->secretBtn().get()}) {
        EXPECT_FALSE(shows(*hidden));
    }
    EXPECT_EQ(counter(), "");
    EXPECT_FALSE(shows(*screen->pageBgView()));
    EXPECT_FALSE(shows(*screen->popLabel()));
    EXPECT_FALSE(screen->isSecretImpress);
    // A corner radius of 17.5 suits a button 35 points tall.
    EXPECT_EQ(screen->starBtn()->cornerRadius(), 17.5);
    // The page sizes itself for a screen taller than 568 points.
    EXPECT_EQ(screen->ScHeight(), ui::Screen::bounds().height());
    EXPECT_EQ(screen->introTopConstraints(), 34);
    EXPECT_EQ(screen->gxTop(), 70);
    // Bars hidden while it shows.
    EXPECT_TRUE(screen->navigationController()->isNavigationBarHidden());
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    EXPECT_TRUE(screen->usernameView());
    EXPECT_FALSE(screen->addressView());
}

TEST_F(ResumeViewControllerTest, NextAndLastWalkTwelveStepsWithTheirCountersAndTitles)
{
    openResume();
    struct Shown {
        int64_t step;
        const char* counter;
        const char* next;
        const char* last;
        double gxTop;
    };
    // There are eleven rows, for steps 2 to 13 without 5. Counters count within a part: the five
    // basic steps are x/5 and the six personal ones x/6. Step 7's Next is titled for the next part
    // and step 8's Last for the part before.
    const Shown expected[] = {
        {2, "1/5", "下一题", "上一题", 100}, {3, "2/5", "下一题", "上一题", 70},   {4, "3/5", "下一题", "上一题", 100},
        {6, "4/5", "下一题", "上一题", 70},  {7, "5/5", "个性问题", "上一题", 80}, {8, "1/6", "下一题", "基本情况", 80},
        {9, "2/6", "下一题", "上一题", 80},  {10, "3/6", "下一题", "上一题", 80},  {11, "4/6", "下一题", "上一题", 80},
        {12, "5/6", "下一题", "上一题", 80}, {13, "6/6", "提交", "上一题", 80},
    };
    answerName("林小月");
    driver.tap("开始填写");
    finishRequests();
    // Each check consumes the next row, so a skipped or extra step misaligns every row after it.
    size_t at = 0;
    auto check = [&](const Shown& shown) {
        SCOPED_TRACE(shown.step);
        EXPECT_EQ(screen->currnIndex, shown.step);
        EXPECT_EQ(counter(), shown.counter);
        EXPECT_EQ(screen->nextBtn()->titleForState(ui::ControlStateNormal), shown.next);
        EXPECT_EQ(screen->nextBtn()->titleForState(ui::ControlStateHighlighted), shown.next);
        EXPECT_EQ(screen->lastBtn()->titleForState(ui::ControlStateNormal), shown.last);
        EXPECT_TRUE(shows(*screen->lastBtn()));
        EXPECT_FALSE(shows(*screen->starBtn()));
        EXPECT_FALSE(shows(*screen->introLabel1()));
        // Only step 13 shows the secret toggle and its label and swaps the question view for the
        // photo view.
        EXPECT_EQ(shows(*screen->secretBtn()), shown.step == 13);
        EXPECT_EQ(shows(*screen->secertLabel()), shown.step == 13);
        EXPECT_EQ(screen->GXView()->isHidden(), shown.step == 13);
        EXPECT_EQ(screen->photoView()->isHidden(), shown.step != 13);
        EXPECT_EQ(screen->gxTop(), shown.gxTop);
    };
    check(expected[at++]);
    answerBirthDate("1993-05-20");
    tapNext();
    check(expected[at++]);
    answerRegion(*screen->addressView(), 0, 0, 0);
    tapNext();
    check(expected[at++]);
    answerQuestion("设计师");
    tapNext();
    // Step 5 is passed by: the saved step is 6 and the relationship step was never made.
    EXPECT_EQ(savedStep(), 6);
    EXPECT_FALSE(screen->singleView());
    check(expected[at++]);
    answerRegion(*screen->homeTownView(), 1, 1, 0);
    tapNext();
    check(expected[at++]);
    answerHeightWeight("165", "50");
    tapNext();
    // Steps 8 to 12 are free-text questions answered through the same question view.
    for (int step = 8; step <= 12; ++step) {
        check(expected[at++]);
        answerQuestion("回答" + std::to_string(step));
        tapNext();
    }
    check(expected[at++]);
    EXPECT_EQ(savedStep(), 13);

    // Back again, 6 leading to 4; Last saves nothing.
    const std::string before = defaultsFile();
    std::vector<int64_t> back;
    // The loop stops at step 1, which has no Last button.
    while (screen->currnIndex > 1) {
        tapLast();
        back.push_back(screen->currnIndex);
    }
    // After 6 comes 4, so Last skips step 5 just as Next does.
    EXPECT_EQ(back, (std::vector<int64_t>{12, 11, 10, 9, 8, 7, 6, 4, 3, 2, 1}));
    EXPECT_EQ(defaultsFile(), before);
    // What was typed stays in the views while the screen lives.
    EXPECT_EQ(screen->usernameView()->userNameText()->text(), "林小月");
    EXPECT_TRUE(shows(*screen->starBtn()));
}

TEST_F(ResumeViewControllerTest, OpeningAtASavedStepRestoresTheAnswersOfThePassedSteps)
{
    seed(fullAnswers(), 9);
    openResume();
    EXPECT_EQ(screen->currnIndex, 9);
    EXPECT_EQ(counter(), "2/6");
    // The one question view serves steps 4, 8 and 9, which is why it is checked again after each
    // Last below.
    auto question = screen->gXProblemView();
    ASSERT_TRUE(question);
    // The on-screen question carries a suffix that the submitted question text of the same variant
    // does not (see the variant test below).
    EXPECT_EQ(question->problem()->text(), "喜欢看什么类型的电影或电视剧？（最多选5个）");
    EXPECT_EQ(question->textView()->text(), "喜剧 ");
    // The view's variant position is restored from the saved saveIndex of 4.
    EXPECT_EQ(question->problemIndex(), 4);

    tapLast();
    EXPECT_EQ(screen->currnIndex, 8);
    EXPECT_EQ(screen->lastBtn()->titleForState(ui::ControlStateNormal), "基本情况");
    EXPECT_EQ(question->textView()->text(), "乐观开朗 ");

    tapLast();
    EXPECT_EQ(screen->hw_eightView()->heightField()->text(), "165");
    EXPECT_EQ(screen->hw_eightView()->weightField()->text(), "50");

    tapLast();
    auto home = screen->homeTownView();
    ASSERT_TRUE(home);
    EXPECT_EQ(home->shen, "广东省");
    EXPECT_EQ(home->shi, "深圳市");
    EXPECT_EQ(home->qu, "南山区");
    EXPECT_EQ(home->quLabel()->text(), "南山区");
    // A restored district is shown in black, as if it had just been chosen.
    EXPECT_EQ(home->quLabel()->textColor(), platform::Color::black());

    tapLast();
    EXPECT_EQ(screen->currnIndex, 4);
    EXPECT_EQ(question->textView()->text(), "设计师");
    EXPECT_EQ(question->problem()->text(), "你的职业是什么呢？");

    tapLast();
    EXPECT_EQ(screen->addressView()->qu, "西湖区");
    tapLast();
    EXPECT_EQ(screen->yearView()->YearLable()->text(), "1993-05-20");
    EXPECT_EQ(screen->yearView()->YearLable()->textColor(), platform::Color::black());
    // birthday is restored as the saved string, without being recomputed from the date.
    EXPECT_EQ(screen->yearView()->birthday, "33");
    tapLast();
    EXPECT_EQ(screen->usernameView()->userNameText()->text(), "林小月");

    // Going on from a restored step saves it unchanged.
    driver.tap("开始填写");
    finishRequests();
    tapNext();
    EXPECT_EQ(savedAnswers()["age"], "1993-05-20");
    EXPECT_EQ(savedStep(), 3);
}

TEST_F(ResumeViewControllerTest, ARefusedNextLeavesTheDefaultsFileByteForByte)
{
    // Steps 5 and 13 are left out: 5 is never shown, and the photo step has its own refusal.
    for (int64_t step : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}) {
        SCOPED_TRACE(step);
        Json answers = fullAnswers();
        // The step's own answer is not saved, so it opens unanswered.
        for (const char* key : {"userName", "age", "addrqu", "4item", "homequ", "height", "8item", "9item", "10item",
                                "11item", "12item"}) {
            answers.erase(key);
        }
        seed(answers, step);
        openResume();
        // At step 7 only a height is typed, to show that both fields are needed.
        if (step == 7) {
            driver.type("请输入身高", "170");  // one of the two is not enough
            putKeyboardAway();
        }
        expectNoAnswerAt(step);
    }
}

TEST_F(ResumeViewControllerTest, ANameOrAnAnswerOfBlanksIsNoAnswer)
{
    for (int64_t step : {1, 4, 12}) {
        // The cases are ASCII spaces, an ideographic space and bidirectional marks. Each must
        // count as blank, like an empty field.
        for (const std::string blank : {"   ", "\u3000", "\u200F\u200E\u200F"}) {
            SCOPED_TRACE(testing::Message() << "step " << step << " [" << blank << "]");
            Json answers = fullAnswers();
            for (const char* key : {"userName", "4item", "12item"}) {
                answers.erase(key);
            }
            seed(answers, step);
            openResume();
            if (step == 1) {
                screen->usernameView()->userNameText()->insertText(blank);
            } else {
                screen->gXProblemView()->textView()->insertText(blank);
            }
            putKeyboardAway();
            expectNoAnswerAt(step);
        }
    }
}

TEST_F(ResumeViewControllerTest, EachNextSavesTheStepJustLeftWithItsTypes)
{
    openResume();
    walkToPhotos();
    const Json saved = savedAnswers();
    // This is the full set of saved keys and values after the walk. The step-4 item saves no
    // variant position.
    const Json expected = {
        {"userName", "林小月"},
        {"age", "1993-05-20"},
        {"birthday", screen->yearView()->birthday.value_or("?")},
        {"addrshen", "浙江省"},
        {"addrshi", "杭州市"},
        {"addrqu", "西湖区"},
        {"4item", {{"saveAnswer", "设计师"}}},
        {"homeshen", "广东省"},
        {"homeshi", "深圳市"},
        {"homequ", "南山区"},
        {"weight", "50"},
        {"height", "165"},
        {"8item", {{"saveIndex", 0}, {"saveAnswer", "回答8"}}},
        {"9item", {{"saveIndex", 0}, {"saveAnswer", "回答9"}}},
        {"10item", {{"saveIndex", 0}, {"saveAnswer", "回答10"}}},
        {"11item", {{"saveIndex", 0}, {"saveAnswer", "回答11"}}},
        {"12item", {{"saveIndex", 0}, {"saveAnswer", "回答12"}}},
    };
    EXPECT_EQ(saved, expected) << saved.dump(1);
    // saveIndex must be saved as an integer and birthday as a string, because the JSON comparison
    // alone would not show the type.
    EXPECT_TRUE(saved["8item"]["saveIndex"].is_number_integer());
    EXPECT_TRUE(saved["birthday"].is_string());
    EXPECT_EQ(savedStep(), 13);
    // No "single" key is saved, because step 5 is never passed through.
    EXPECT_FALSE(saved.contains("single"));

    // A changed variant is saved with its position: the third of step 9 is 4.
    tapLast();
    tapLast();
    tapLast();
    tapLast();
    ASSERT_EQ(screen->currnIndex, 9);
    auto question = screen->gXProblemView();
    // Starting from position 0, the direct call and the tap each move to the next variant. The
    // view ends on the third variant, whose position is 4.
    question->changeBtnClick(*question->changeBtn());
    driver.tap(*question->changeBtn());
    EXPECT_EQ(question->problemIndex(), 4);
    answerQuestion("喜剧");
    tapNext();
    EXPECT_EQ(savedAnswers()["9item"], (Json{{"saveIndex", 4}, {"saveAnswer", "喜剧"}}));
    EXPECT_EQ(savedStep(), 10);
}

TEST_F(ResumeViewControllerTest, BadSavedProgressOpensAUsableQuestionnaire)
{
    struct Case {
        const char* name;
        Json answers;
        Json step;
        int64_t opens;
    };
    // The cases cover several inputs. A saved step that is a number text is read as that number,
    // and any other text opens at 1. The step is limited to the range 1 to 13, and 5 becomes 6.
    // Answers that are not a dictionary still open at the saved step. Entries of the wrong kind,
    // or a variant position past the list, still open at step 9.
    const Case cases[] = {
        {"answers not a dictionary", Json::array({1, 2}), 3, 3},
        {"answers a text", "ytanswer", 1, 1},
        {"step a text", Json::object(), "第九步", 1},
        {"step a number text", Json::object(), "7", 7},
        {"step far out", Json::object(), 99, 13},
        {"step below one", Json::object(), -4, 1},
        {"step five", Json::object(), 5, 6},
        {"entries of the wrong kinds",
         Json{{"userName", 12},
              {"4item", "设计师"},
              {"9item", {{"saveIndex", "x"}, {"saveAnswer", nullptr}}},
              {"height", nullptr}},
         9, 9},
        {"a variant past the list", Json{{"9item", {{"saveIndex", 40}, {"saveAnswer", "跑步 "}}}}, 9, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& defaults = platform::UserDefaults::standard();
        // The values are written straight to defaults, bypassing seed, so values of any JSON type
        // can be stored.
        defaults.setObject(ResumeViewController::answerKey(), c.answers);
        defaults.setObject(ResumeViewController::stepKey(), c.step);
        defaults.synchronize();
        openResume();
        EXPECT_EQ(screen->currnIndex, c.opens);
        // Whatever was stored, the screen's answer dictionary is an object.
        EXPECT_TRUE(screen->problem.is_object());
        // Still usable: a Last and a Next do what they always do.
        if (c.opens > 1) {
            tapLast();
            EXPECT_LT(screen->currnIndex, c.opens);
        }
        root->navigationController()->popToRootViewController(false);
        driver.settle();
        clearHints();
    }
}

TEST_F(ResumeViewControllerTest, TheQuestionAndAnswerTextFollowsTheSavedVariant)
{
    struct Case {
        const char* key;
        Json item;
        const char* text;
    };
    // anSwer joins the question text of the saved variant and the saved answer with "#_#".
    // Position 6 of step 9 picks a different question than position 4. With no saveIndex, step 12
    // uses the question it opens with. With no item at all, the answer part is empty. The leading
    // space of step 10's question is kept.
    const Case cases[] = {
        {"8item", {{"saveIndex", 0}, {"saveAnswer", "乐观开朗 "}}, "你的性格是怎样呢？#_#乐观开朗 "},
        {"9item", {{"saveIndex", 4}, {"saveAnswer", "喜剧 "}}, "喜欢看什么类型的电影或电视剧？#_#喜剧 "},
        {"9item", {{"saveIndex", 6}, {"saveAnswer", "火锅 "}}, "如果你是个吃货，推荐一下你喜欢的美食吧！#_#火锅 "},
        {"10item",
         {{"saveIndex", 0}, {"saveAnswer", "颜值高 "}},
         " 嘿嘿，八卦一下！你最看重未来另一半的哪点？#_#颜值高 "},
        {"11item", {{"saveIndex", 2}, {"saveAnswer", "教师"}}, "父母从事什么职业？#_#教师"},
        {"12item", {{"saveIndex", 3}, {"saveAnswer", "故事"}}, "你做过最有成就感的事情是什么？#_#故事"},
        {"12item", {{"saveAnswer", "没有位置"}}, "你当下的人生最大的改变是什么？#_#没有位置"},
        {"12item", nullptr, "你当下的人生最大的改变是什么？#_#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Json problem = Json::object();
        // A null item leaves the key absent instead of storing null.
        if (!c.item.is_null()) {
            problem[c.key] = c.item;
        }
        EXPECT_EQ(ResumeViewController::anSwer(problem, c.key), c.text);
    }
}

TEST_F(ResumeViewControllerTest, SubmittingUploadsThePhotosThenSendsEveryAnswer)
{
    // The upload's message is the comma-joined picture addresses, which are sent on unchanged as
    // the "imgs" parameter.
    server().reply(
        "POST", "/a2a/img/uploads",
        CannedReply::json(R"({"success":1,"code":1,"message":"http://img/a.jpg,http://img/b.jpg,http://img/c.jpg"})"));
    replyJson("impressApi/add", R"({"success":1,"code":1,"message":"ok"})");
    int announced = 0;
    auto token = platform::NotificationCenter::defaultCenter().observe(
        this, "applySubmitComplete", [&](const platform::Notification&) { ++announced; });
    openAtPhotos();
    // The secret toggle, by its label.
    driver.tap(*screen->secertLabel());
    EXPECT_TRUE(screen->isSecretImpress);
    EXPECT_TRUE(screen->secretBtn()->isSelected());
    submit();

    const auto uploads = requestsTo("img/uploads");
    ASSERT_EQ(uploads.size(), 1u);
    size_t pictures = 0;
    for (const auto& part : uploads[0].parts) {
        if (part.name == "imgs") {
            ++pictures;
            EXPECT_EQ(part.contentType, "image/*");
        }
    }
    EXPECT_EQ(pictures, 3u);

    // Addresses are the three region names joined with no separator. "open" is "0" because the
    // secret toggle was turned on.
    const step_testing::Params expected = {
        {"userName", "林小月"},
        {"birthday", "1993-05-20"},
        {"nowHome", "浙江省杭州市西湖区"},
        {"familyHome", "广东省深圳市南山区"},
        {"occupation", "设计师"},
        {"imgs", "http://img/a.jpg,http://img/b.jpg,http://img/c.jpg"},
        {"weight", "50"},
        {"height", "165"},
        {"quest1", "你的性格是怎样呢？#_#乐观开朗 "},
        {"quest2", "喜欢看什么类型的电影或电视剧？#_#喜剧 "},
        {"quest3", " 嘿嘿，八卦一下！你最看重未来另一半的哪点？#_#温柔体贴 "},
        {"quest4", "父母从事什么职业？#_#教师"},
        {"quest5", "你做过最有成就感的事情是什么？#_#跑完了马拉松"},
        {"open", "0"},
    };
    // The lists are sorted so that only the names and values matter, not the order they were
    // posted in.
    auto sorted = [](step_testing::Params params) {
        std::sort(params.begin(), params.end());
        return params;
    };
    EXPECT_EQ(sorted(sentTo("impressApi/add", 0)), sorted(expected));
    // Numbers where numbers belong.
    const Json parameters = ResumeViewController::submitParameters(fullAnswers(), "u", true);
    for (const char* key : {"weight", "height", "open"}) {
        EXPECT_TRUE(parameters[key].is_number_integer()) << key;
    }
    EXPECT_TRUE(parameters["quest1"].is_string());

    EXPECT_EQ(driver.hints(), std::vector<std::string>{"创建成功"});
    EXPECT_EQ(hudText(), "");
    EXPECT_EQ(announced, 1);
    // Success clears the saved answers and sends the saved step back to 1.
    EXPECT_EQ(savedAnswers(), Json::object());
    EXPECT_EQ(savedStep(), 1);
    // It closes a second later.
    driver.advance(0.9);
    // At 0.9 seconds the screen is still on top, and 0.2 seconds later it is gone.
    EXPECT_EQ(driver.topScreen(), screen.get());
    driver.advance(0.2);
    driver.settle();
    EXPECT_NE(driver.topScreen(), screen.get());
    // Leaving the screen shows the status bar again.
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
}

TEST_F(ResumeViewControllerTest, WithoutTheSecretToggleTheImpressionIsOpenAndAMissingAnswerIsSentEmpty)
{
    server().reply("POST", "/a2a/img/uploads", CannedReply::json(R"({"success":1,"message":"http://img/a.jpg"})"));
    replyJson("impressApi/add", R"({"success":1})");
    Json answers = fullAnswers();
    // Removing "addrshi" drops it from the joined address. Removed text answers are sent as "", a
    // removed weight as "0", and step 10 with only its question.
    for (const char* key : {"userName", "addrshi", "4item", "weight", "10item"}) {
        answers.erase(key);
    }
    // "65.5" is sent as "65", so the fraction is dropped and not rounded.
    answers["height"] = "65.5";
    openAtPhotos(answers);
    submit();
    step_testing::Params sent = sentTo("impressApi/add", 0);
    auto value = [&](const std::string& name) {
        for (const auto& [key, text] : sent) {
            if (key == name) {
                return text;
            }
        }
        return std::string("<absent>");
    };
    EXPECT_EQ(value("userName"), "");
    EXPECT_EQ(value("nowHome"), "浙江省西湖区");
    EXPECT_EQ(value("occupation"), "");
    EXPECT_EQ(value("weight"), "0");
    EXPECT_EQ(value("height"), "65");
    EXPECT_EQ(value("quest3"), " 嘿嘿，八卦一下！你最看重未来另一半的哪点？#_#");
    EXPECT_EQ(value("open"), "1");
    // No parameter may carry the text of a missing value.
    for (const auto& [key, text] : sent) {
        EXPECT_EQ(text.find("(null)"), std::string::npos) << key;
    }
}

TEST_F(ResumeViewControllerTest, EveryFailureOfTheSubmissionKeepsThePhotosAndTheAnswers)
{
    struct Case {
        const char* name;
        CannedReply upload;
        CannedReply add;
        const char* hint;
        bool added;
    };
    // If the upload fails, the post is never sent. A null JSON reply to the post is treated like a
    // lost one. A refusal's message is shown as the hint.
    const Case cases[] = {
        {"upload refused by the network", CannedReply::dropped(), CannedReply::json("{}"), "网络错误", false},
        {"upload reply not JSON", CannedReply::text("<html>oops</html>", "text/html"), CannedReply::json("{}"),
         "图片上传失败", false},
        {"upload refused", CannedReply::json(R"({"success":0,"message":"图片格式不正确"})"), CannedReply::json("{}"),
         "图片格式不正确", false},
        {"application refused", CannedReply::json(R"({"success":1,"message":"http://img/a.jpg"})"),
         CannedReply::json(R"({"success":0,"message":"你已经申请过了"})"), "你已经申请过了", true},
        {"application lost", CannedReply::json(R"({"success":1,"message":"http://img/a.jpg"})"), CannedReply::dropped(),
         "网络错误", true},
        {"application answer null", CannedReply::json(R"({"success":1,"message":"http://img/a.jpg"})"),
         CannedReply::json("null"), "网络错误", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        // The replies are set again for each case, because the cases reuse one server.
        server().reply("POST", "/a2a/img/uploads", c.upload);
        server().reply("POST", "/a2a/impressApi/add", c.add);
        openAtPhotos();
        const std::string before = defaultsFile();
        submit();
        EXPECT_EQ(requestsTo("impressApi/add").size(), c.added ? 1u : 0u);
        EXPECT_EQ(driver.hints(), c.hint ? std::vector<std::string>{c.hint} : std::vector<std::string>{});
        EXPECT_EQ(hudText(), "");
        EXPECT_EQ(screen->currnIndex, 13);
        // The three chosen pictures remain, so the member can retry without picking again.
        EXPECT_EQ(screen->selectPhotoView()->imageList().size(), 3u);
        EXPECT_EQ(defaultsFile(), before);
        EXPECT_EQ(driver.topScreen(), screen.get());
        clearHints();
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(ResumeViewControllerTest, APictureOfEightMiBEndsTheWaitAndSendsNothing)
{
    openAtPhotos();
    // Another screen's upload refusal before this one submits changes nothing here.
    platform::NotificationCenter::defaultCenter().post("IMG_SIZE_8");
    EXPECT_TRUE(driver.hints().empty());
    // At full quality the encoder returns exactly kUploadLimit bytes, and "small" at any lower
    // quality. The full-quality encoding therefore reaches the limit.
    TvHttpTool::setJpegEncoder([](const platform::Image&, double quality) {
        return quality >= 1.0 ? std::string(TvHttpTool::kUploadLimit, 'j') : std::string("small");
    });
    submit();
    // Neither the upload nor the post is sent, and only the size hint shows.
    EXPECT_TRUE(requestsTo("img/uploads").empty());
    EXPECT_TRUE(requestsTo("impressApi/add").empty());
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"单张上传图片不能超过8M"});
    EXPECT_EQ(hudText(), "");
    EXPECT_EQ(screen->selectPhotoView()->imageList().size(), 3u);
    EXPECT_EQ(screen->currnIndex, 13);
}

TEST_F(ResumeViewControllerTest, FewerThanThreePhotosAreRefused)
{
    seed(fullAnswers(), 13);
    openResume();
    pickPictures({0, 1});
    const std::string before = defaultsFile();
    submit();
    // Two pictures are refused before any upload starts, and nothing is saved.
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"图片至少3张以上"});
    EXPECT_TRUE(requestsTo("img/uploads").empty());
    EXPECT_EQ(defaultsFile(), before);
}

TEST_F(ResumeViewControllerTest, TheHomeTownMembersShowTheBubbleForSixSecondsAndNextHidesIt)
{
    seed(fullAnswers(), 6);
    openResume();
    EXPECT_FALSE(shows(*screen->popLabel()));
    answerRegion(*screen->homeTownView(), 0, 1, 1);
    EXPECT_TRUE(shows(*screen->popLabel()));
    EXPECT_TRUE(shows(*screen->popBgView()));
    // The bubble is gone after 6.1 seconds.
    driver.advance(6.1);
    EXPECT_FALSE(shows(*screen->popLabel()));

    // Six seconds from the moment it shows.
    screen->dismissShowPop();
    // With 5.9 seconds passed it still shows, and at 6.1 seconds both the label and its background
    // are gone.
    advance(5.9);
    EXPECT_TRUE(shows(*screen->popLabel()));
    advance(0.2);
    EXPECT_FALSE(shows(*screen->popLabel()));
    EXPECT_FALSE(shows(*screen->popBgView()));

    // Shown again, then Next hides it at once.
    screen->dismissShowPop();
    EXPECT_TRUE(shows(*screen->popLabel()));
    tapNext();
    EXPECT_FALSE(shows(*screen->popLabel()));
    // Next saves the chosen city name for the home town.
    EXPECT_EQ(savedAnswers()["homeshi"], "宁波市");

    // An avatar of the strip opens that member's profile.
    tapLast();
    auto strip = screen->homeTownView()->friendScrollView();
    ASSERT_GE(strip->subviews().size(), 4u);
    driver.tap(*strip->subviews()[3]);
    driver.settle();
    EXPECT_EQ(openedProfiles(), std::vector<std::string>{"20002"});
}

// The tip over the home-town step's members belongs to that step: going back
// takes it away on every step before, at each width, and members found for
// the home town after she left the step bring no tip.
TEST_F(ResumeViewControllerTest, TheHomeTownTipStaysOnItsOwnStep)
{
    // The three widths run through the same walk back.
    for (const platform::Size size : {platform::Size{320, 568}, platform::Size{375, 667}, platform::Size{414, 736}}) {
        SCOPED_TRACE(testing::PrintToString(size.width));
        useScreen(size);
        seed(fullAnswers(), 6);
        openResume();
        answerRegion(*screen->homeTownView(), 0, 1, 1);
        ASSERT_TRUE(shows(*screen->popLabel()));
        for (const int64_t step : {4, 3, 2, 1}) {
            tapLast();
            ASSERT_EQ(screen->currnIndex, step);
            EXPECT_FALSE(driver.hasText("点击头像，看看你的老乡吧")) << step;
            EXPECT_FALSE(shows(*screen->popBgView())) << step;
        }
        // This call comes after the member left the home-town step, so it must show nothing.
        screen->dismissShowPop();
        EXPECT_FALSE(shows(*screen->popLabel())) << "a late answer for the home town";
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(ResumeViewControllerTest, TheSecretToggleStartsOffAndTheCloseButtonPops)
{
    seed(fullAnswers(), 13);
    openResume();
    EXPECT_FALSE(screen->isSecretImpress);
    // The button and the label each switch the same flag.
    driver.tap(*screen->secretBtn());
    EXPECT_TRUE(screen->isSecretImpress);
    driver.tap(*screen->secertLabel());
    EXPECT_FALSE(screen->isSecretImpress);
    driver.tap(*screen->secretBtn());
    // Closing leaves the toggle on. The reopened screen below must still start with it off.
    driver.tap(*screen->dissmissBtn());
    driver.settle();
    EXPECT_NE(driver.topScreen(), screen.get());
    // Opened anew: off again.
    openResume();
    EXPECT_FALSE(screen->isSecretImpress);
    EXPECT_FALSE(screen->secretBtn()->isSelected());
}

}  // namespace
