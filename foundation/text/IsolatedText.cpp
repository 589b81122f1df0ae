/*
 * Wraps text a member wrote in isolate marks after balancing its own isolates. JoinedText appends
 * pieces and records the UTF-16 span of each. isolatedText copies the text byte by byte and counts
 * the isolates the text opens, so it can close them before each paragraph end and at the end.
 */
#include "foundation/text/IsolatedText.h"

#include "platform/graphics/DirectionMarks.h"
#include "platform/ui/TextUtil.h"

namespace {

// The length of the paragraph end at `i` ("\r\n", "\n", "\r", U+2029), or 0.
size_t paragraphEnd(std::string_view text, size_t i)
{
    if (text[i] == '\r') {
        return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    }
    if (text[i] == '\n') {
        return 1;
    }
    // U+2029 is three bytes in UTF-8.
    if (text.substr(i, 3) == "\u2029") {
        return 3;
    }
    return 0;
}

}  // namespace

std::string isolatedText(std::string_view text)
{
    if (text.empty()) {
        return {};
    }
    std::string out = kFirstStrongIsolate;
    out.reserve(text.size() + 6);
    size_t open = 0;
    // `open` counts only isolates the text itself opened. Each mark is copied as three bytes.
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t mark = platform::directionMarkAt(text, i);
        mark = platform::isIsolateMark(mark) ? mark : 0;
        if (mark == 0x2069) {
            if (open == 0) {
                i += 2;  // a pop with nothing of the text's own open
                continue;
            }
            --open;
        } else if (mark != 0) {
            ++open;
        }
        if (mark != 0) {
            out.append(text.substr(i, 3));
            i += 2;
            continue;
        }
        // A paragraph end ends every isolate: the text after it is isolated anew.
        if (const size_t end = paragraphEnd(text, i)) {
            // Closes the text's own isolates, then the one opened here, copies the paragraph end
            // and reopens: "a\nb" gives FSI a PDI \n FSI b PDI.
            for (; open > 0; --open) {
                out += kPopDirectionalIsolate;
            }
            out += kPopDirectionalIsolate;
            out.append(text.substr(i, end));
            out += kFirstStrongIsolate;
            i += end - 1;
            continue;
        }
        out.push_back(text[i]);
    }
    for (; open > 0; --open) {
        out += kPopDirectionalIsolate;
    }
    out += kPopDirectionalIsolate;
    return out;
}

platform::Utf16Span JoinedText::append(std::string_view piece)
{
    const std::string added(piece);
    const platform::Utf16Span span{length_, ui::utf16Length(added)};
    text_ += added;
    length_ += span.length;
    return span;
}

platform::Utf16Span JoinedText::appendIsolated(std::string_view piece)
{
    const std::string isolated = isolatedText(piece);
    if (isolated.empty()) {
        return {length_, 0};
    }
    // The isolated text's outer marks are cut off and appended on their own, so the returned span
    // covers only the text. FSI is one UTF-16 unit, so "ab" appended at length 5 spans 2 units
    // from 6.
    const size_t mark = std::string_view(kFirstStrongIsolate).size();
    append(kFirstStrongIsolate);
    const platform::Utf16Span span = append(std::string_view(isolated).substr(mark, isolated.size() - 2 * mark));
    append(kPopDirectionalIsolate);
    return span;
}
