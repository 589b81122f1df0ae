/*
 * Checks isPlainText against named texts that must pass and texts that must be refused. Valid
 * UTF-8 of every sequence length passes, along with tab, line feed and carriage return. Any other
 * C0 control, DEL, C1 controls, and malformed sequences are refused wherever they appear.
 * Malformed means overlong, surrogate, beyond U+10FFFF, bad lead or continuation bytes, or cut
 * short.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/PlainText.h"

namespace {

// What a person may send: valid UTF-8 of every length, tabs and line breaks
// as the text views send them; what no one may: broken UTF-8 and every other
// control character, at the start, inside or at the end.
TEST(PlainText, TakesValidUtf8WithTabsAndLineBreaksAndRefusesBrokenSequencesAndControls)
{
    // The boundary entries sit at the lowest valid value for each length and on either side of the
    // surrogate range.
    const std::pair<const char*, std::string> taken[] = {
        {"nothing", ""},
        {"ASCII", "Hello, world ~"},
        {"Chinese", "好看"},
        {"line breaks and a tab", "一\n二\r\n三\r\t末"},
        {"two bytes, the lowest", "\xC2\xA0"},
        {"three bytes, the lowest", "\xE0\xA0\x80"},
        {"just below the surrogates", "\xED\x9F\xBF"},
        {"just above the surrogates", "\xEE\x80\x80"},
        {"an emoji with its skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF"},
        {"a face code", "[:D]"},
    };
    for (const auto& [name, text] : taken) {
        // Streaming the name tells which entry failed.
        EXPECT_TRUE(platform::isPlainText(text)) << name;
    }
    // The NUL texts are built with an explicit length, since a C string would stop at the NUL.
    const std::pair<const char*, std::string> refused[] = {
        {"NUL", std::string("好\0看", 7)},
        {"NUL at the end", std::string("好\0", 4)},
        {"an escape", "好\x1B[31m看"},
        {"an escape first", "\x1B"},
        {"a vertical tab", "好\v看"},
        {"a form feed", "\f"},
        {"a backspace", "a\bb"},
        {"US, the last C0 control", "\x1F"},
        {"DEL", "好\x7F看"},
        {"U+0080, the first C1 control", "\xC2\x80"},
        {"U+0085, the next line", "好\xC2\x85看"},
        {"U+009F, the last C1 control", "\xC2\x9F"},
        {"a stray continuation byte", "好\x80看"},
        {"an overlong two-byte form", "\xC0\xAF"},
        {"an overlong two-byte form of C1", "\xC1\xBF"},
        {"an overlong three-byte form", "\xE0\x80\xAF"},
        {"an overlong four-byte form", "\xF0\x8F\xBF\xBF"},
        {"a surrogate as UTF-8", "\xED\xA0\x80"},
        {"the last surrogate", "\xED\xBF\xBF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"a lead byte no UTF-8 has", "\xF5\x80\x80\x80"},
        {"0xFF", "\xFF"},
        {"a sequence cut at the end", "好看\xE5\xA5"},
        {"a sequence cut inside", "好\xE5\xA5看"},
        {"a four-byte sequence cut", "\xF0\x9F\x91"},
    };
    for (const auto& [name, text] : refused) {
        EXPECT_FALSE(platform::isPlainText(text)) << name;
    }
}

}  // namespace
