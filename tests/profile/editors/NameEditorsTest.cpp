/*
 * Tests the nickname editor and the SearchNameViewController text input. Both keep at most twenty
 * whole characters, cut composed text only after it is committed, and refuse blank input with an
 * alert. The fixture reaches the nickname editor through openBasicInformation and its 昵称 row. It
 * pushes text inputs straight onto the Me tab's navigation controller and reads the names that
 * were sent back from the recorded home/info/change/userInfo requests. Target records every name
 * handed to it, so the text input's handoff can be checked without any request.
 */
#include "foundation/account/TvTools.h"
#include "platform/core/Json.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextUtil.h"
#include "profile/editors/NicknameViewController.h"
#include "profile/editors/SearchNameViewController.h"
#include "tests/profile/editors/EditorsTest.h"

namespace profile_testing {
namespace {

using platform::Json;
using testing_support::CannedReply;
using Texts = std::vector<std::string>;

// For example, repeat("汉", 3) gives "汉汉汉"; a count of zero or less gives an empty string.
std::string repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

class Target : public BackNameTarget {
public:
    // Names are appended in the order the screen hands them over.
    void backName(const std::string& name) override { names.push_back(name); }
    Texts names;
};

class NameEditorsTest : public EditorsTest {
protected:
    // The nickname editor, from the Me tab through the basic information editor.
    NicknameViewController& openNickname()
    {
        openBasicInformation();
        tapAndFinish("昵称");
        // A wrong screen is reported with its name instead of being returned.
        auto* editor = dynamic_cast<NicknameViewController*>(driver.topScreen());
        if (!editor) {
            throw std::runtime_error("the top screen is " + topScreenName());
        }
        return *editor;
    }

    // The target may be null, as the last test shows. finish() lets the push animation end before
    // the screen is used.
    std::shared_ptr<SearchNameViewController> pushTextInput(std::shared_ptr<BackNameTarget> target)
    {
        auto input = std::make_shared<SearchNameViewController>();
        input->setObjc(std::move(target));
        input->setTitle("名字");
        me().navigationController()->pushViewController(input, true);
        finish();
        return input;
    }

    // Empties the field, types `typed` key by key, then `whole` as one
    // keyboard insertion (an emoji key gives a whole character at once).
    std::string typeInto(ui::TextField& input, const std::string& typed, const std::string& whole)
    {
        // The field is cleared first, so each case starts from empty. `whole` goes in through a
        // single insertText, and settle() lets the field's limit act on it before the text is read
        // back.
        driver.clearText(input);
        driver.type(input, typed);
        if (!whole.empty()) {
            input.insertText(whole);
            settle();
        }
        return input.text();
    }

    // Each recorded request contributes one entry, its userName parameter, in request order.
    std::vector<std::string> sentNames()
    {
        Texts names;
        for (const auto& request : requestsTo("home/info/change/userInfo")) {
            names.push_back(request.parameter("userName"));
        }
        return names;
    }
};

TEST_F(NameEditorsTest, TypedTextKeepsTwentyWholeCharacters)
{
    struct Case {
        const char* name;
        std::string typed;
        std::string whole;
        std::string expected;
    };
    const std::string a18(18, 'a'), a19(19, 'a'), a20(20, 'a');
    // This is three emoji joined by two zero-width joiners: three surrogate pairs plus two joiners
    // make eight UTF-16 units, yet it counts as one character.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // eight units, one character
    const std::string flag = "\U0001F1E8\U0001F1F3";                         // four units, one character
    // The limit counts whole characters. With a18 the family emoji becomes the 19th character and
    // is kept. With a20 it is refused entirely rather than split. Twenty emoji are forty units but
    // are kept whole.
    const Case cases[] = {
        {"a 21st letter", a20 + "b", "", a20},
        {"twenty-one Chinese characters", repeat("汉", 21), "", repeat("汉", 20)},
        {"a pair after twenty characters is refused", a20, "😀", a20},
        {"a pair as the twentieth character", a19, "😀", a19 + "😀"},
        {"a joined emoji as the nineteenth character", a18, family, a18 + family},
        {"a joined emoji after twenty characters is refused", a20, family, a20},
        {"a flag as the nineteenth character", a18, flag, a18 + flag},
        {"a flag after twenty characters is refused", a20, flag, a20},
        {"a letter with its mark in the twentieth place", a19, "e\u0301", a19 + "e\u0301"},
        {"a mark typed onto twenty characters is refused", a19 + "e", "\u0301", a19 + "e"},
        {"a joined piece typed onto twenty characters is refused", a19 + "\U0001F468", "\u200D\U0001F469",
         a19 + "\U0001F468"},
        {"twenty emoji are twenty characters", repeat("😀", 20), "", repeat("😀", 20)},
        {"twenty units exactly", a19 + "b", "", a19 + "b"},
    };
    // The same table runs against both fields, so both enforce the same limit.
    auto& nickname = openNickname();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("nickname: ") + c.name);
        EXPECT_EQ(typeInto(*nickname.nick, c.typed, c.whole), c.expected);
    }
    auto input = pushTextInput(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text input: ") + c.name);
        EXPECT_EQ(typeInto(*input->search, c.typed, c.whole), c.expected);
    }
}

// While text is marked it is left uncut: 18 characters plus "nihaoma" stays. On commit, "你好吗"
// would make 21 characters, so it is cut to 20, leaving 你好.
TEST_F(NameEditorsTest, ChineseCompositionIsCutOnlyOnceCommitted)
{
    auto& editor = openNickname();
    auto& field = *editor.nick;
    ui::Keyboard::shared().setInputLanguage("zh-Hans");
    typeInto(field, repeat("汉", 18), "");
    field.setMarkedText("nihaoma");
    settle();
    EXPECT_EQ(field.text(), repeat("汉", 18) + "nihaoma");
    field.commitMarkedText("你好吗");
    settle();
    EXPECT_EQ(field.text(), repeat("汉", 18) + "你好");

    // Any keyboard's marked text the same: held to the limit once committed.
    ui::Keyboard::shared().setInputLanguage("en-US");
    typeInto(field, repeat("汉", 18), "");
    field.setMarkedText("abc");
    settle();
    EXPECT_EQ(field.text(), repeat("汉", 18) + "abc");
    field.commitMarkedText("abc");
    settle();
    EXPECT_EQ(field.text(), repeat("汉", 18) + "ab");
}

TEST_F(NameEditorsTest, NicknameSavesTheNameAloneFetchesTheOwnProfileAndClosesOneSecondLater)
{
    Json record = stored();
    // Extra keys are stored, so the later comparison shows that saving keeps them.
    record["occId"] = "7";
    record["workDescript"] = "写代码";
    storeRecord(record);
    auto& editor = openNickname();
    EXPECT_EQ(editor.title(), "昵称");
    EXPECT_EQ(editor.nick->text(), "小明");
    EXPECT_EQ(editor.nick->placeholder(), "好昵称可以让你朋友更容易记住你");
    const Json before = stored();

    // The space inside the name is sent as typed.
    typeInto(*editor.nick, "月光 宝盒", "");
    driver.tap("保存");
    finishWork();
    EXPECT_EQ(sentNames(), Texts{"月光 宝盒"});
    // The HUD showed "正在保存..." and is hidden again by the time the reply is handled.
    EXPECT_EQ(hudText(editor), "正在保存...");
    EXPECT_FALSE(hudShowing(editor));
    EXPECT_TRUE(hintShown("保存成功"));
    EXPECT_EQ(stored()["userName"], "月光 宝盒");
    EXPECT_EQ(without(stored(), {"userName"}), without(before, {"userName"}));
    auto lookups = requestsTo("pomar/user/query");
    ASSERT_EQ(lookups.size(), 1u);
    // The profile lookup sends the hxKey that TvTools::GetHxKey derives from the user id 10086.
    EXPECT_EQ(lookups[0].parameter("hxKey"), TvTools::GetHxKey("10086"));

    // One second after the hint, not before.
    advance(0.9);
    EXPECT_EQ(topScreenName(), "NicknameViewController");
    advance(0.2);
    finish();
    EXPECT_EQ(topScreenName(), "WJBasicInformationViewController");
    EXPECT_EQ(rowText("昵称"), "月光 宝盒");
}

TEST_F(NameEditorsTest, NicknameRefusesAnEmptyOrBlankFieldAndSendsWhatItHolds)
{
    // A stored name over the limit is sent as it is when nothing was typed.
    const std::string longName = repeat("长", 25);
    Json record = stored();
    record["userName"] = longName;
    storeRecord(record);
    auto& editor = openNickname();
    const std::string before = stored().dump();
    // The reply has success 0, so its message appears in an alert and nothing is stored.
    server().reply("POST", "/a2a/home/info/change/userInfo",
                   CannedReply::json(R"({"success": 0, "code": 0, "message": "该昵称不可使用"})"));

    tapAndFinish("保存");
    // The 25-character stored name is sent untruncated, because nothing was typed into the field.
    EXPECT_EQ(sentNames(), Texts{longName});
    EXPECT_EQ(alerts(), Texts{"提示|该昵称不可使用|确定"});
    EXPECT_FALSE(hudShowing(editor));
    driver.tapAlertButton("确定");
    finish();

    // An empty field, or one of spaces, line breaks or invisible characters alone, is no name.
    for (const std::string blank : {"", "   ", "\u3000", "\u200F\u200E\u200F", " \u2060\uFEFF"}) {
        SCOPED_TRACE("[" + blank + "]");
        typeInto(*editor.nick, blank, "");
        tapAndFinish("保存");
        EXPECT_EQ(alerts(), Texts{"提示|请输入昵称|确定"});
        driver.tapAlertButton("确定");
        finish();
        EXPECT_EQ(sentNames().size(), 1u);
    }
    // Spaces around a name go out as typed.
    typeInto(*editor.nick, " 小明 ", "");
    tapAndFinish("保存");
    EXPECT_EQ(sentNames(), (Texts{longName, " 小明 "}));
    driver.tapAlertButton("确定");
    finish();

    // A network failure ends the wait silently.
    advance(3);
    // A dropped connection brings no HUD, alert or hint.
    server().reply("POST", "/a2a/home/info/change/userInfo", CannedReply::dropped());
    tapAndFinish("保存");
    EXPECT_EQ(sentNames().size(), 3u);
    EXPECT_FALSE(hudShowing(editor));
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(hints().empty());

    // Two seconds later the editor is still on top, the record is unchanged and no profile lookup
    // has happened.
    advance(2);
    finish();
    EXPECT_EQ(topScreenName(), "NicknameViewController");
    EXPECT_EQ(stored().dump(), before);
    EXPECT_TRUE(requestsTo("pomar/user/query").empty());
}

TEST_F(NameEditorsTest, TextInputHandsItsTextToItsTargetAndSendsNothing)
{
    showMeTab();
    const std::string before = stored().dump();
    auto target = std::make_shared<Target>();
    // The weak pointer watches the target after the local reference is dropped; since it has not
    // expired, the screen keeps the target alive.
    std::weak_ptr<Target> watched = target;
    auto input = pushTextInput(target);
    target.reset();
    // Held by the screen alone now.
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(input->search->text(), "");
    EXPECT_EQ(input->search->placeholder(), "");
    // The search bar's background is not the 242 gray.
    EXPECT_NE(input->searchfriend->backgroundColor(), platform::Color::rgb(242, 242, 242));

    tapAndFinish("保存");
    EXPECT_EQ(alerts(), Texts{"提示|请输入名字|确定"});
    driver.tapAlertButton("确定");
    finish();
    EXPECT_TRUE(watched.lock()->names.empty());

    // Spaces alone are no name either.
    driver.type(*input->search, "  ");
    tapAndFinish("保存");
    EXPECT_EQ(alerts(), Texts{"提示|请输入名字|确定"});
    driver.tapAlertButton("确定");
    finish();
    EXPECT_TRUE(watched.lock()->names.empty());

    // The field still holds the two spaces, so the handed name is "  阿明", untrimmed.
    driver.type(*input->search, "阿明");
    tapAndFinish("保存");
    EXPECT_EQ(watched.lock()->names, Texts{"  阿明"});
    // Saving pops back to the Me tab without sending a request or changing the record.
    EXPECT_EQ(topScreenName(), "WJMineViewController");
    EXPECT_TRUE(requestsTo("home/info/change/userInfo").empty());
    EXPECT_EQ(stored().dump(), before);

    // Without a target the text goes nowhere and the screen still closes.
    auto alone = pushTextInput(nullptr);
    driver.type(*alone->search, "名字");
    tapAndFinish("保存");
    EXPECT_EQ(topScreenName(), "WJMineViewController");
}

}  // namespace
}  // namespace profile_testing
