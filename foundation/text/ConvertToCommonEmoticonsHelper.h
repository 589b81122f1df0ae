#pragma once

#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"

// The 35 faces that travel as bracketed text codes ("[:D]") instead of emoji
// characters, in table order (the order of the face panel's grid), and the
// conversions both ways. The table is shared with every other client of the
// service, so it must stay exactly as it is.
class ConvertToCommonEmoticonsHelper {
public:
    struct Face {
        char32_t codePoint;
        const char* code;
    };
    static const std::vector<Face>& faceTable();

    // Every face of the table replaced by its code; other text unchanged.
    static std::string convertToCommonEmoticons(const std::string& text);
    // Every code of the table replaced by its face; an empty text gives "".
    static std::string convertToSystemEmoticons(const std::string& text);
    // The same for any value: anything but a non-empty string gives "".
    static std::string convertToSystemEmoticons(const platform::Json& value);
};

// The face list of the panel.
class Emoji {
public:
    // The 35 faces in table order (a new list each time).
    static std::vector<std::string> allEmoji();
    // The UTF-8 form of a code point of the supplementary planes (U+10000 to U+3FFFF).
    static std::string emojiWithCode(char32_t code);
};
