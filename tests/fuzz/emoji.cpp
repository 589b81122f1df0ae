// Emoji code conversion both ways on any text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "platform/core/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Each direction's output is fed to the other direction below, and the same text is also
    // converted after being wrapped as a Json value.
    const std::string common = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(text);
    const std::string faces = ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(text);
    (void)ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(common);
    (void)ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(faces);
    (void)ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(platform::Json(text));
    // Only with four bytes or more can the first four be copied into the char32_t; it takes host
    // byte order and may hold any 32-bit value.
    if (size >= 4) {
        char32_t code;
        std::memcpy(&code, data, sizeof code);
        (void)Emoji::emojiWithCode(code);
    }
    return 0;
}
