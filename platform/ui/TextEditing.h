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
// `selection_` and `marked_` and supply their own `applyChange` (asks the delegate, writes the
// text) and `notifyChanged` (tells the listeners); they name this struct a friend.
struct TextEditing {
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

    // `range` cut down to fit a text of `text`'s UTF-16 length.
    static TextRange clamped(TextRange range, const std::string& text)
    {
        size_t len = utf16Length(text);
        range.location = std::min(range.location, len);
        range.length = std::min(range.length, len - range.location);
        return range;
    }

    template <class Input>
    static std::string markedText(const Input& input)
    {
        return input.marked_ ? utf16Substring(input.text_, *input.marked_) : std::string();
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
        const std::string& text = input.text_;
        TextRange range = input.selection_;
        if (range.length == 0) {
            size_t caret = utf8OffsetOfUtf16Index(text, range.location);
            if (caret == 0) {
                atStart();
                return false;
            }
            // One whole character goes: an emoji with its skin tone, a flag, a joined family, a
            // letter with its combining marks.
            size_t end = utf16Length(text.substr(0, caret));
            size_t start = platform::composedCharacterStartBefore(text, end);
            range = {start, end - start};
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
        input.text_ = replaceUtf16Range(input.text_, range, "");
        input.marked_.reset();
        input.selection_ = {range.location, 0};
        bool ok = input.applyChange({range.location, 0}, finalText, true);
        input.notifyChanged();
        return ok;
    }
};

}  // namespace ui
