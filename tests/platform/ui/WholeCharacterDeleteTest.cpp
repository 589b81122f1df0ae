/*
 * Checks that deleteBackward in TextField and TextView removes one whole composed character at a
 * time, for multi-code-point characters, combining marks and CJK text. It runs both at the end of
 * short and long texts and with the caret inside the text.
 */
#include <gtest/gtest.h>

#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

// `count` combining acute accents (U+0301).
std::string marks(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += "\xCC\x81";
    }
    return s;
}

// One backwards delete removes exactly one whole character in both text inputs.
TEST(WholeCharacterDeleteTest, EachDeleteRemovesOneWholeCharacter)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> afterEachDelete;
    };
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    const std::string flag = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3";
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
    const std::string eAcute = "e\xCC\x81";
    // afterEachDelete lists the text after each successive delete; for "caf" plus e and its mark,
    // the first delete takes the e together with its mark, the second the f.
    const Case cases[] = {
        {"skin tone", "好" + thumb, {"好", ""}},
        {"flags", flag + flag, {flag, ""}},
        {"family", "a" + family, {"a", ""}},
        {"combining", "caf" + eAcute, {"caf", "ca"}},
        {"CJK", "中文", {"中", ""}},
        {"three flags", flag + flag + flag, {flag + flag, flag, ""}},
        {"a letter with more marks than a delete looks back over", "x" + marks(70), {""}},
    };
    // Each case alone, and at the end of a long text (where a delete looks
    // at the last characters only).
    const std::string longText(3 * 400, 'a');
    for (const std::string& before : {std::string(), longText}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (before.empty() ? "" : ", after a long text"));
            auto field = std::make_shared<TextField>(Rect(0, 0, 200, 30));
            auto view = std::make_shared<TextView>(Rect(0, 0, 200, 80));
            field->setText(before + c.text);
            view->setText(before + c.text);
            // The caret goes at the end, counted in UTF-16 units like every selection.
            field->setSelectedRange({utf16Length(before + c.text), 0});
            view->setSelectedRange({utf16Length(before + c.text), 0});
            for (const auto& expected : c.afterEachDelete) {
                field->deleteBackward();
                view->deleteBackward();
                EXPECT_EQ(field->text(), before + expected);
                EXPECT_EQ(view->text(), before + expected);
            }
        }
    }
}

TEST(WholeCharacterDeleteTest, CaretInsideTextDeletesTheCharacterBeforeIt)
{
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    auto view = std::make_shared<TextView>(Rect(0, 0, 200, 80));
    view->setText("a" + thumb + "b");
    view->setSelectedRange({5, 0});  // after the thumb
    view->deleteBackward();
    EXPECT_EQ(view->text(), "ab");
    // The caret moves back to where the deleted character began, just after "a".
    EXPECT_EQ(view->selectedRange(), (TextRange{1, 0}));
}

}  // namespace
