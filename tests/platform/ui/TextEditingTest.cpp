/*
 * Random edits check two kinds of incremental text bookkeeping against recomputing from the start.
 * Utf16Cursor finds UTF-16 indexes in a UTF-8 string and is told of each replacement, and it must
 * match utf8OffsetOfUtf16Index and utf16Length on both valid and invalid UTF-8. A TextView and an
 * ExpandingTextView get the same keystrokes as a string model edited with replaceUtf16Range. At
 * intervals their text, caret and heights are compared with values measured from the model, and
 * the expanding view is compared with a fresh one given the whole text. Fixed seeds make every
 * failing run repeat exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/ComposedCharacters.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/ExpandingTextView.h"
#include "platform/ui/TextUtil.h"
#include "platform/ui/TextView.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

// Characters of one to four bytes (an emoji is two UTF-16 units).
const std::vector<std::string> kCharacters = {"a", " ", "é", "中", "文", "😀", "\n", "，"};

// Moves `at` forward past UTF-8 continuation bytes (top two bits 10) to the next character start,
// or to the end; in "aé" an offset of 2 lands inside é and becomes 3.
size_t utf8Boundary(const std::string& text, size_t at)
{
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        ++at;
    }
    return at;
}

}  // namespace

TEST(Utf16CursorTest, FindsWhatCountingFromTheStartFindsThroughEdits)
{
    std::mt19937 random(7);
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "with bytes that are no UTF-8" : "UTF-8");
        Utf16Cursor cursor;
        // The broken text starts non-empty, so locating and editing run across its invalid bytes
        // from the first step.
        std::string text = broken ? "ab\xE4\x41 c\xFF" : "";
        cursor.reset(text);
        for (int step = 0; step < 2000; ++step) {
            const size_t length = utf16Length(text);
            ASSERT_EQ(cursor.length(text), length);
            // Indexes near the last one found, and anywhere.
            const size_t index = random() % 2 ? random() % (length + 3) : length - std::min<size_t>(length, random() % 4);
            // Indexes up to two past the end are asked for too; the assertions only need the byte
            // to equal what counting from the start gives and the unit to describe that byte, so
            // at.unit need not equal index.
            const Utf16Cursor::Position at = cursor.locate(text, index);
            ASSERT_EQ(at.byte, utf8OffsetOfUtf16Index(text, index)) << "index " << index;
            ASSERT_EQ(at.unit, utf16Length(text.substr(0, at.byte)));
            if (random() % 2) {
                // A keystroke at the position, or a deletion after it.
                Utf16Cursor::Position to = at;
                std::string replacement = kCharacters[random() % kCharacters.size()];
                // One time in three the edit deletes one to three units starting at `at` instead
                // of typing.
                if (random() % 3 == 0) {
                    to = cursor.locate(text, index + 1 + random() % 3);
                    replacement.clear();
                }
                // The string changes first; replaced() then gets the edited text together with the
                // positions located before the edit.
                text.replace(at.byte, to.byte - at.byte, replacement);
                cursor.replaced(text, at, to, replacement);
            }
        }
        // A text changed behind its back is counted again.
        text += "多";
        EXPECT_EQ(cursor.length(text), utf16Length(text));
    }
}

class TextEditingTest : public ui_test::UiTest {};

TEST_F(TextEditingTest, KeystrokesAnywhereInALongTextKeepItsTextAndTheSizeOfTheWholeText)
{
    auto view = std::make_shared<TextView>(Rect(0, 0, 240, 80));
    view->setFont(platform::Font::systemFont(16));
    auto expanding = std::make_shared<ExpandingTextView>(Rect(0, 0, 240, 36));
    expanding->setMaxNumberOfLines(100000);
    // What the keystrokes make, worked out from the start of the text each time.
    std::string model;
    // Caret counted in UTF-16 units, the unit selectedRange uses.
    size_t caret = 0;
    auto check = [&] {
        ASSERT_EQ(view->text(), model);
        ASSERT_EQ(expanding->text(), model);
        ASSERT_EQ(view->selectedRange(), (TextRange{caret, 0}));
        const double lineWidth = 240 - 10;
        // An empty model is measured as one space, so it still has one line's height, and a text
        // ending in a newline is expected to be one lineHeight taller; lines wrap at 240 - 10.
        const double textHeight =
            platform::measureText(model.empty() ? " " : model, view->font(), {lineWidth, 0}).height +
            (!model.empty() && model.back() == '\n' ? view->font().lineHeight() : 0);
        // The fitting height is the text height plus 16, rounded up: a text height of 19.2 gives
        // ceil(35.2) = 36.
        ASSERT_DOUBLE_EQ(view->sizeThatFits({240, 0}).height, std::ceil(textHeight + 16));
        // The same lines as a view given the whole text at once.
        ExpandingTextView whole(Rect(0, 0, 240, 36));
        whole.setMaxNumberOfLines(100000);
        whole.setText(model);
        ASSERT_DOUBLE_EQ(expanding->fittingHeight(), whole.fittingHeight());
    };
    std::mt19937 random(11);
    for (int step = 0; step < 1200; ++step) {
        // Twelve outcomes: 0 moves the caret, 1 deletes backward, the other ten type, so the text
        // mostly grows.
        const int what = static_cast<int>(random() % 12);
        // The emptiness guard keeps random() % model.size() from dividing by zero.
        if (what == 0 && !model.empty()) {
            // The caret moves: the next keystrokes go into the middle.
            caret = utf16Length(model.substr(0, utf8Boundary(model, random() % model.size())));
            view->setSelectedRange({caret, 0});
            expanding->internalTextView()->setSelectedRange({caret, 0});
        } else if (what == 1 && caret > 0) {
            // The model removes the whole composed character before the caret, which
            // deleteBackward must match.
            const size_t start = platform::composedCharacterStartBefore(model, caret);
            model = replaceUtf16Range(model, {start, caret - start}, "");
            caret = start;
            view->deleteBackward();
            expanding->internalTextView()->deleteBackward();
        } else {
            const std::string& ch = kCharacters[random() % kCharacters.size()];
            model = replaceUtf16Range(model, {caret, 0}, ch);
            caret += utf16Length(ch);
            view->insertText(ch);
            // Keystrokes go to the inner text view, and the outer view's fitting height must
            // follow them.
            expanding->internalTextView()->insertText(ch);
        }
        // Checking every 61 steps and once at the end limits the cost of building and measuring a
        // whole view while still covering texts of many lengths.
        if (step % 61 == 0) {
            check();
        }
    }
    check();
}
