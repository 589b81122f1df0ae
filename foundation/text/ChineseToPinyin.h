#pragma once

#include <optional>
#include <string>

// Upper-case pinyin of names, for alphabetical index sections of people lists.
class ChineseToPinyin {
public:
    // The pinyin of the text: the syllable of each GB2312 Chinese character and
    // the kept ASCII characters run together (a to z and { | } ~ shifted up to
    // A to Z and [ \ ] ^). Any other character is skipped whole. Nothing for an
    // empty text; possibly an empty text otherwise.
    static std::optional<std::string> pinyinFromChineseString(const std::string& text);
    // The first character of that pinyin, worked out without the rest;
    // nothing when the pinyin is empty or nothing.
    static std::optional<char> firstPinyinCharacter(const std::string& text);
    // The index letter of the text's first character, 'A' to 'Z', or '#'.
    static char sortSectionTitle(const std::string& text);
};

// The syllable of a GB2312 row-cell code (row * 100 + cell); empty when none.
const std::string& pinyinSyllableForCode(int code);
