#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "platform/graphics/ComposedCharacters.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PointDistance.h"
#include "platform/ui/TextUtil.h"
#include "platform/ui/View.h"

namespace ui {

// Editing steps shared by the one-line and the multi-line text inputs. Both keep `text_`,
// `selection_`, `marked_` and a `cursor_` (a mutable Utf16Cursor over the text) and supply their
// own `applyChange` (asks the delegate, writes the text through replaceText), `textReplaced`
// (hears every change of the text's bytes) and `notifyChanged` (tells the listeners); they name
// this struct a friend. Every step costs what it changes near the caret, not the length of the
// text, so a keystroke in a long text costs what it does in a short one.
struct TextEditing {
    // Bytes looked at before the caret for the character a backwards delete takes.
    static constexpr size_t kDeleteLookBehind = 128;

    // Whether the finger that went down on `input` at `down` (window
    // coordinates) and lifted with `lift` tapped it: it lifted inside the
    // input, or where it went down. The input may have moved under a
    // resting finger: a tap that closes a panel under a bar's input moves
    // the input down with the bar before the lift reaches it.
    static bool tapped(const View& input, const std::optional<Point>& down, const Touch& lift)
    {
        return input.bounds().contains(lift.locationInView(&input)) ||
               (down && distance(*down, lift.locationInWindow) <= TapGestureRecognizer::allowableMovement);
    }

    template <class Input>
    static size_t length(const Input& input)
    {
        return input.cursor_.length(input.text_);
    }

    // `range` cut down to fit a text of `length` UTF-16 units.
    static TextRange clamped(TextRange range, size_t length)
    {
        range.location = std::min(range.location, length);
        range.length = std::min(range.length, length - range.location);
        return range;
    }

    // Writes `replacement` over `range` (UTF-16, clamped; never half of a character).
    template <class Input>
    static void replaceText(Input& input, TextRange range, const std::string& replacement)
    {
        Utf16Cursor& cursor = input.cursor_;
        const Utf16Cursor::Position from = cursor.locate(input.text_, range.location);
        Utf16Cursor::Position to = cursor.locate(input.text_, range.location + range.length);
        if (to.byte < from.byte) {
            to = from;
        }
        input.text_.replace(from.byte, to.byte - from.byte, replacement);
        cursor.replaced(input.text_, from, to, replacement);
        input.textReplaced(from.byte, to.byte - from.byte, replacement.size());
    }

    template <class Input>
    static std::string markedText(const Input& input)
    {
        if (!input.marked_) {
            return std::string();
        }
        const Utf16Cursor::Position from = input.cursor_.locate(input.text_, input.marked_->location);
        const Utf16Cursor::Position to = input.cursor_.locate(input.text_, input.marked_->end());
        return input.text_.substr(from.byte, std::max(from.byte, to.byte) - from.byte);
    }

    template <class Input>
    static bool replace(Input& input, TextRange range, const std::string& replacement)
    {
        if (!input.applyChange(range, replacement, true)) {
            return false;
        }
        input.notifyChanged();
        return true;
    }

    // Deletes the selection, or the whole character before the caret. `atStart` runs when there is
    // nothing before the caret to delete.
    template <class Input, class AtStart>
    static bool deleteBackward(Input& input, AtStart atStart)
    {
        if (input.marked_) {
            input.unmarkText();
        }
        TextRange range = input.selection_;
        if (range.length == 0) {
            const Utf16Cursor::Position caret = input.cursor_.locate(input.text_, range.location);
            if (caret.byte == 0) {
                atStart();
                return false;
            }
            // One whole character goes: an emoji with its skin tone, a flag, a joined family, a
            // letter with its combining marks.
            size_t start = wholeCharacterStartBefore(input.text_, caret, input.cursor_.wellFormed(input.text_));
            range = {start, caret.unit - start};
        }
        return input.replace(range, "");
    }

    // The marked text replaces the previous marked text (or the selection).
    template <class Input>
    static void setMarkedText(Input& input, const std::string& text)
    {
        TextRange range = input.marked_ ? *input.marked_ : input.selection_;
        input.applyChange(range, text, false);
        input.marked_ = TextRange{range.location, utf16Length(text)};
        if (text.empty()) {
            input.marked_.reset();
        }
        input.notifyChanged();
    }

    template <class Input>
    static bool commitMarkedText(Input& input, const std::string& finalText)
    {
        if (!input.marked_) {
            return input.insertText(finalText);
        }
        TextRange range = *input.marked_;
        // The delegate sees the committed text replace what was there before marking.
        replaceText(input, clamped(range, length(input)), "");
        input.marked_.reset();
        input.selection_ = {range.location, 0};
        bool ok = input.applyChange({range.location, 0}, finalText, true);
        input.notifyChanged();
        return ok;
    }

    // The UTF-16 index where the whole character before `caret` starts. The
    // character is looked for in the last bytes before the caret; one that
    // reaches back past them, or a flag (whose halves pair up from the start
    // of their run), is looked for in the whole text.
    static size_t wholeCharacterStartBefore(const std::string& text, Utf16Cursor::Position caret, bool wellFormed)
    {
        if (wellFormed && caret.byte > kDeleteLookBehind) {
            size_t from = caret.byte - kDeleteLookBehind;
            while (from < caret.byte && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) {
                ++from;
            }
            const std::string tail = text.substr(from, caret.byte - from);
            const size_t tailUnits = utf16Length(tail);
            const size_t start = platform::composedCharacterStartBefore(tail, tailUnits);
            // A regional indicator (U+1F1E6 to U+1F1FF) is F0 9F 87 A6..BF.
            const bool flagHalf =
                tail.size() >= 4 && tail.compare(tail.size() - 4, 3, "\xF0\x9F\x87") == 0;
            if (start > 0 && !flagHalf) {
                return caret.unit - (tailUnits - start);
            }
        }
        return platform::composedCharacterStartBefore(text, caret.unit);
    }
};

}  // namespace ui
