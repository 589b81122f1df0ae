/*
 * Tests the synopsis and signature editors through one parameterised fixture: each Kind gives the
 * request path, the form key sent, the length above which a save is refused and the two alert
 * texts. openEditor opens the Me screen, pushes the chosen editor with a starting text and returns
 * it; tests then type through the driver or insert text directly, tap 保存, and read what was sent
 * from the server's log and what was kept from the stored record. Typing is capped at 30 whole
 * characters in both editors while the save limit differs, 30 and 50. A last, unparameterised test
 * checks the introduction editor's views across a table reload.
 */
#include <algorithm>

#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/editors/MySignatureViewController.h"
#include "profile/editors/SynopsisViewController.h"
#include "tests/profile/older/OlderMeTest.h"

namespace older_testing {
namespace {

using platform::Json;
using testing_support::CannedReply;
using Texts = std::vector<std::string>;

// Returns piece joined times times; zero or a negative count gives an empty text.
std::string repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// What differs between the two editors.
struct Kind {
    const char* name;
    const char* path;
    const char* key;
    // A starting text longer than this is refused on save; since typing stops at 30 for both, a
    // signature of 31 to 50 characters shows a counter of 0 yet saves.
    size_t saveLimit;
    const char* tooLong;
    const char* blank;
};
const Kind kSynopsis{"introduction", "home/info/change/userInfo", "workDescript", 30, "一句话简介过长", "请输入一句话简介"};
const Kind kSignature{"signature", "home/info/change/is", "is", 50, "个性签名过长", "请输入个性签名"};

// Each editor pushed on the older Me screen's stack with a starting text.
class ShortTextEditorsTest : public OlderMeTest, public testing::WithParamInterface<Kind> {
protected:
    ShortTextEditorViewController& openEditor(const std::string& starting)
    {
        // The Me screen is opened anew on every call, so each loop case gets its own Me screen and
        // editor.
        mine = openMine();
        std::shared_ptr<ShortTextEditorViewController> editor;
        if (isSynopsis()) {
            auto synopsis = std::make_shared<SynopsisViewController>();
            synopsis->setPersonalSynopsis(starting);
            synopsis->setTitle("一句话简介");
            editor = synopsis;
        } else {
            auto signature = std::make_shared<MySignatureViewController>();
            signature->setSignature(starting);
            signature->setTitle("个人签名");
            editor = signature;
        }
        // Pushed with animation; finish lets the push complete before a test reads the top screen.
        mine->navigationController()->pushViewController(editor, true);
        finish();
        return *editor;
    }
    bool isSynopsis() const { return std::string(GetParam().name) == "introduction"; }
    Texts sent()
    {
        Texts texts;
        for (const auto& request : requestsTo(GetParam().path)) {
            // One entry per request to the Kind's path, in the order sent, holding the value of
            // its key.
            texts.push_back(request.parameter(GetParam().key));
        }
        return texts;
    }
    void succeedSaves() { replyJson(GetParam().path, R"({"success": 1, "code": 1, "message": "修改成功"})"); }
    // Empties the input, types `typed` key by key, then `whole` as one insertion.
    std::string typeInto(ui::TextView& input, const std::string& typed, const std::string& whole = "")
    {
        driver.clearText(input);
        driver.type(input, typed);
        if (!whole.empty()) {
            // Inserting whole delivers a multi-unit character or a combining mark in one insertion
            // instead of splitting it key by key.
            input.insertText(whole);
            settle();
        }
        return input.text();
    }

    std::shared_ptr<MineViewController> mine;
};

TEST_P(ShortTextEditorsTest, StartingTextsAgainstTheCounterAndTheSaveLimit)
{
    // Both counters tell the characters left after the starting text, none below nothing.
    struct Case {
        size_t length;
        const char* counter;
    };
    // The counter is 30 minus the length, never below 0 (12 gives 18, 31 gives 0); the save branch
    // follows saveLimit, so 31 is refused for the synopsis but saved for the signature, and 51 is
    // refused by both.
    const Case cases[] = {{0, "30"}, {12, "18"}, {30, "0"}, {31, "0"}, {40, "0"}, {50, "0"}, {51, "0"}, {60, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        server().clearRequests();
        // Hints, requests and the canned reply are reset for each case, since every case opens a
        // new editor.
        clearHints();
        succeedSaves();
        const std::string starting(c.length, 'a');
        auto& editor = openEditor(starting);
        EXPECT_EQ(editor.input()->text(), starting);
        EXPECT_EQ(editor.counter()->text(), c.counter);

        driver.tap("保存");
        finish();
        if (c.length > GetParam().saveLimit) {
            EXPECT_EQ(alerts(), Texts{std::string("提示|") + GetParam().tooLong + "|确定"});
            EXPECT_TRUE(sent().empty());
            driver.tapAlertButton("确定");
            finish();
            // Dismissing the alert leaves the editor on top; a refused save never closes it.
            EXPECT_EQ(top(), &editor);
        } else {
            EXPECT_TRUE(alerts().empty());
            EXPECT_EQ(sent(), Texts{starting});
            EXPECT_EQ(stored()[GetParam().key], starting);
        }
    }
}

TEST_P(ShortTextEditorsTest, TypingKeepsThirtyWholeCharactersAndTheSaveCountsThem)
{
    struct Case {
        const char* name;
        std::string typed;
        std::string whole;
        std::string expected;
        const char* counter;
    };
    const std::string a28(28, 'a'), a29(29, 'a'), a30(30, 'a');
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // eight units, one character
    // Cut at 30 whole characters: a pair in the 30th place fits, a pair in the 31st is refused,
    // the eight-unit family as the 29th leaves 1, and a combining mark onto the 30th letter is
    // refused although it would make no new character.
    const Case cases[] = {
        {"a 31st letter", a30 + "b", "", a30, "0"},
        {"thirty-one Chinese characters", repeat("汉", 31), "", repeat("汉", 30), "0"},
        {"a pair after thirty characters is refused", a30, "😀", a30, "0"},
        {"a pair as the thirtieth character", a29, "😀", a29 + "😀", "0"},
        {"a joined emoji as the twenty-ninth character", a28, family, a28 + family, "1"},
        {"a mark typed onto thirty characters is refused", a29 + "e", "\u0301", a29 + "e", "0"},
        {"ten letters", std::string(10, 'b'), "", std::string(10, 'b'), "20"},
    };
    // One editor serves every case; typeInto empties the input first, so each case starts from
    // nothing.
    auto& editor = openEditor("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typeInto(*editor.input(), c.typed, c.whole), c.expected);
        EXPECT_EQ(editor.counter()->text(), c.counter);
    }
    // Thirty characters in 31 units, the counter at "0": both editors save them.
    succeedSaves();
    // Twenty-nine 我 of one unit each plus 😁 of two units: 31 units, 30 characters.
    typeInto(*editor.input(), repeat("我", 29), "😁");
    EXPECT_EQ(editor.counter()->text(), "0");
    driver.tap("保存");
    finish();
    EXPECT_TRUE(alerts().empty());
    // Saved although it is 31 units long, so the save limit counts characters, not units.
    EXPECT_EQ(sent(), Texts{repeat("我", 29) + "😁"});
}

TEST_P(ShortTextEditorsTest, ATextOfBlanksIsRefusedWithAnAlert)
{
    succeedSaves();
    auto& editor = openEditor("旧的");
    // Spaces, ideographic spaces, direction marks and a line separator all count as blank text.
    for (const std::string blank : {" ", "   ", "\u3000\u3000", "\u200F\u200E\u200F", " \u2028 "}) {
        SCOPED_TRACE("[" + blank + "]");
        driver.clearText(*editor.input());
        editor.input()->insertText(blank);
        settle();
        driver.tap("保存");
        finish();
        EXPECT_EQ(alerts(), Texts{std::string("提示|") + GetParam().blank + "|确定"});
        driver.tapAlertButton("确定");
        finish();
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(top(), &editor);
    }
    // After every refusal the stored value is still the one from the full record.
    EXPECT_EQ(stored()[GetParam().key], fullRecord()[GetParam().key]);
}

TEST_P(ShortTextEditorsTest, ChineseCompositionIsCutOnlyOnceCommitted)
{
    auto& editor = openEditor("");
    auto& input = *editor.input();
    ui::Keyboard::shared().setInputLanguage("zh-Hans");
    typeInto(input, repeat("汉", 28));
    // Text still being composed is not cut: 28 characters plus seven letters stays at 35 while
    // marked.
    input.setMarkedText("nihaoma");
    settle();
    EXPECT_EQ(input.text(), repeat("汉", 28) + "nihaoma");
    // Committing 你好吗 would make 31, so the last character is cut and 你好 stays.
    input.commitMarkedText("你好吗");
    settle();
    EXPECT_EQ(input.text(), repeat("汉", 28) + "你好");

    // Any keyboard's marked text the same: held to the limit once committed.
    ui::Keyboard::shared().setInputLanguage("en-US");
    typeInto(input, repeat("汉", 28));
    input.setMarkedText("abc");
    settle();
    EXPECT_EQ(input.text(), repeat("汉", 28) + "abc");
    input.commitMarkedText("abc");
    settle();
    EXPECT_EQ(input.text(), repeat("汉", 28) + "ab");
}

TEST_P(ShortTextEditorsTest, ALineBreakIsRefusedAndClosesTheKeyboard)
{
    auto& editor = openEditor("早上好");
    auto& input = *editor.input();
    input.becomeFirstResponder();
    // Caret after the first character with nothing selected, so the line break would go mid-text.
    input.setSelectedRange({1, 0});
    // insertText reports the refusal by returning false.
    EXPECT_FALSE(input.insertText("\n"));
    settle();
    EXPECT_EQ(input.text(), "早上好");
    EXPECT_FALSE(input.isFirstResponder());
}

TEST_P(ShortTextEditorsTest, ASaveStoresTheKeyAloneAndClosesOneSecondLater)
{
    succeedSaves();
    auto& editor = openEditor("旧的");
    const Json before = stored();
    typeInto(*editor.input(), "新的文字");
    driver.tap("保存");
    // Only the transfers are awaited; the clock is then stepped by hand so the one-second close
    // can be bracketed: still on top at 0.9 s, gone at 1.1 s.
    ASSERT_TRUE(waitForTransfers());
    settle();
    EXPECT_EQ(sent(), Texts{"新的文字"});
    EXPECT_TRUE(hintShown("保存成功"));
    EXPECT_FALSE(hudShowing(editor));
    // The record must differ from before only in the Kind's key.
    Json expected = before;
    expected[GetParam().key] = "新的文字";
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(top(), &editor);
    driver.advance(0.9);
    EXPECT_EQ(top(), &editor);
    driver.advance(0.2);
    finish();
    EXPECT_EQ(top(), mine.get());
}

TEST_P(ShortTextEditorsTest, AnEmptiedInputIsSentAndStoredAsAnEmptyText)
{
    succeedSaves();
    auto& editor = openEditor("旧的");
    driver.clearText(*editor.input());
    EXPECT_EQ(editor.counter()->text(), "30");
    driver.tap("保存");
    finish();
    // An emptied input is sent as an empty text, unlike the blank texts, which are refused before
    // sending.
    EXPECT_EQ(sent(), Texts{""});
    EXPECT_EQ(stored()[GetParam().key], "");
}

TEST_P(ShortTextEditorsTest, ARefusalOrANetworkFailureKeepsTheRecordAndTheScreen)
{
    auto& editor = openEditor("旧的");
    const Json before = stored();
    // A refusal shows its own message in an alert.
    reply(GetParam().path, CannedReply::json(R"({"success": 0, "code": 0, "message": "包含敏感词"})"));
    driver.tap("保存");
    finish();
    EXPECT_EQ(alerts(), Texts{"提示|包含敏感词|确定"});
    driver.tapAlertButton("确定");
    EXPECT_FALSE(hudShowing(editor));

    // A dropped connection shows the 网络故障 hint instead of an alert.
    reply(GetParam().path, CannedReply::dropped());
    driver.tap("保存");
    finish();
    EXPECT_TRUE(hintShown("网络故障"));
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(hudShowing(editor));

    // A reply that is no JSON is no answer either.
    clearHints();
    reply(GetParam().path, CannedReply::malformedJson());
    driver.tap("保存");
    finish();
    EXPECT_FALSE(hudShowing(editor));

    // Two seconds is past the one-second close a success schedules, so the editor staying on top
    // shows no close was scheduled.
    driver.advance(2);
    finish();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(top(), &editor);
    // Each of the three attempts reached the server.
    EXPECT_EQ(sent().size(), 3u);
}

// The input box ends 10 points before the screen's right edge, as the row
// does, and the counter stands inside it.
TEST_P(ShortTextEditorsTest, TheInputFitsTheScreensWidth)
{
    auto& editor = openEditor("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
    const double W = ui::Screen::bounds().width();
    auto input = editor.input();
    ASSERT_TRUE(input->window());
    // Converting to the nil view gives window coordinates, so the box is measured against the
    // screen's edges.
    const ui::Rect box = input->convertRectToView(input->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(box.x(), 10);
    EXPECT_DOUBLE_EQ(box.maxX(), W - 10);
    const ui::Rect counter = editor.counter()->convertRectToView(editor.counter()->bounds(), nullptr);
    EXPECT_LE(counter.maxX(), W - 10);
    EXPECT_GE(counter.x(), box.x());
}

// The name function turns each Kind into a readable test name suffix.
INSTANTIATE_TEST_SUITE_P(Editors, ShortTextEditorsTest, testing::Values(kSynopsis, kSignature),
                         [](const testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name) == "introduction" ? "Introduction" : "Signature";
                         });

TEST_F(OlderMeTest, TheIntroductionRowKeepsOneInputOverItsBackingAndCountsAfreshAtEveryFilling)
{
    auto mine = openMine();
    auto editor = std::make_shared<SynopsisViewController>();
    editor->setPersonalSynopsis("做面包的");
    mine->navigationController()->pushViewController(editor, true);
    finish();
    EXPECT_TRUE(driver.hasText(SynopsisViewController::kExample));
    driver.type(*editor->sy, "abc");
    // 做面包的 is four characters and abc three, so 30 − 7 = 23.
    EXPECT_EQ(editor->synumber->text(), "23");

    auto input = editor->sy;
    // Reloading rebuilds the row, yet the same input object must come back holding its text.
    editor->synopsis->reloadData();
    finish();
    EXPECT_EQ(editor->sy, input);
    EXPECT_EQ(editor->sy->text(), "做面包的abc");
    EXPECT_EQ(editor->synumber->text(), "23") << "the new counter counts the text the input holds";
    auto* row = editor->sy->superview();
    ASSERT_TRUE(row);
    EXPECT_EQ(editor->syPlaceHolder->superview(), row);
    EXPECT_EQ(editor->synumber->superview(), row);
    // The backing lies under the input and takes no text.
    const auto& views = row->subviews();
    const auto at = [&](const std::shared_ptr<ui::View>& view) { return std::find(views.begin(), views.end(), view); };
    // Lying earlier in subviews puts the placeholder beneath the input.
    EXPECT_LT(at(editor->syPlaceHolder), at(editor->sy));
    EXPECT_EQ(editor->syPlaceHolder->text(), "");
    // The earlier counter is gone: one counter in the row.
    auto* cell = dynamic_cast<ui::TableViewCell*>(row->superview());
    ASSERT_TRUE(cell);
    size_t counters = 0;
    for (const auto& view : views) {
        auto* label = dynamic_cast<ui::Label*>(view.get());
        // Counts labels other than the cell's own text and detail labels; exactly one, the
        // counter, must be left.
        counters += label && label != cell->textLabel() && label != cell->detailTextLabel() ? 1 : 0;
    }
    EXPECT_EQ(counters, 1u);
}

}  // namespace
}  // namespace older_testing
