#pragma once

#include <cstddef>
#include <cstdint>

// Constant tables of the pinyin conversion (generated: ChineseToPinyinTables.cpp).
namespace pinyin_tables {

struct CodeOfCharacter {
    uint32_t character;  // Unicode code point
    uint16_t code;       // GB2312 row * 100 + cell
};

// The Chinese characters of GB2312 (rows 16 to 87), sorted by code point.
extern const CodeOfCharacter kGb2312Characters[];
extern const size_t kGb2312CharacterCount;

extern const char* const kSyllables[];
extern const size_t kSyllableCount;
// Syllable index of each code from 5601 to 8794 (0: none).
extern const uint16_t kLevel2[3194];
// First letters of U+4E00..U+9FA5, lower case ('#' where there is no reading).
extern const char kFirstLetters[];

}  // namespace pinyin_tables
