// Pinyin of any text (any bytes, malformed UTF-8 included).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/text/ChineseToPinyin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto pinyin = ChineseToPinyin::pinyinFromChineseString(text);
    // The section title must be '#' or an uppercase ASCII letter for any input, malformed UTF-8
    // included.
    const char title = ChineseToPinyin::sortSectionTitle(text);
    if (!(title == '#' || (title >= 'A' && title <= 'Z'))) {
        std::abort();
    }
    if (pinyin.has_value() == text.empty()) {
        std::abort();  // nothing exactly for the empty text
    }
    // Codes come from the first two bytes, unsigned (0..25755) and sign-extended times 1000
    // (-128000..127255), so negative and out-of-range codes are reached.
    if (size >= 2) {
        (void)pinyinSyllableForCode(static_cast<int>(data[0]) * 100 + data[1]);
        (void)pinyinSyllableForCode(static_cast<int>(static_cast<int8_t>(data[0])) * 1000 + data[1]);
    }
    return 0;
}
