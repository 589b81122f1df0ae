// Generates foundation/text/ChineseToPinyinTables.cpp: the GB2312 Chinese characters
// with their row-cell codes, the syllables of the level-2 characters and the
// first letters of U+4E00..U+9FA5, read from ICU's Han-Latin transliteration.
//
// Build and run with tools/pinyin_tables/generate.sh (needs libicu-dev).
#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Rows that keep a reading different from ICU's (level-2 codes).
const std::map<int, std::string> kLevel2Overrides = {
    {5601, "CHU"}, {5603, "WU"},  {5604, "GAI"}, {5605, "NIAN"}, {5706, "ER"}, {6246, "GA"},  {6328, "M"},
    {6437, "N"},   {6439, "DIA"}, {6515, "CEN"}, {7308, "COU"},  {8181, "NOU"}, {8793, "HAN"}, {8794, "ZHA"},
};

// First letters that differ from ICU's most common reading.
const std::map<char32_t, char> kFirstLetterOverrides = {
    {0x4E00, 'y'}, {0x4E01, 'd'}, {0x4E02, 'k'}, {0x4E03, 'q'}, {0x4E2D, 'z'},
    {0x54E6, 'e'}, {0x56FD, 'g'}, {0x5F20, 'z'}, {0x7684, 'd'}, {0x9FA5, 'y'},
};

std::unique_ptr<icu::Transliterator> makeTransliterator()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
        "Han-Latin; Latin-ASCII; Upper", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "cannot create the transliterator: %s\n", u_errorName(status));
        std::exit(1);
    }
    return t;
}

// The upper-case ASCII syllable of one character; empty when ICU has no reading.
std::string syllableOf(icu::Transliterator& t, char32_t c)
{
    icu::UnicodeString text(static_cast<UChar32>(c));
    t.transliterate(text);
    std::string out;
    text.toUTF8String(out);
    std::string letters;
    for (char ch : out) {
        if (ch >= 'A' && ch <= 'Z') {
            letters.push_back(ch);
        } else if (ch != ' ') {
            return {};  // still Chinese, or anything else: no reading
        }
    }
    return letters;
}

// The Unicode character of a GB2312 row and cell; 0 when the cell is empty.
char32_t characterOf(UConverter* gb, int row, int cell)
{
    char bytes[2] = {static_cast<char>(row + 0xA0), static_cast<char>(cell + 0xA0)};
    UChar out[4];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(gb, out, 4, bytes, 2, &status);
    if (U_FAILURE(status) || length != 1 || out[0] == 0xFFFD || out[0] == 0x1A) {
        return 0;
    }
    return out[0];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* gb = ucnv_open("GB2312", &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "no GB2312 converter\n");
        return 1;
    }
    ucnv_setToUCallBack(gb, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    auto t = makeTransliterator();

    // Characters of rows 16 to 87 with their codes, sorted by code point.
    std::map<char32_t, int> codes;
    for (int row = 16; row <= 87; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            char32_t c = characterOf(gb, row, cell);
            if (c >= 0x4E00 && c <= 0x9FFF) {
                codes.emplace(c, row * 100 + cell);
            }
        }
    }

    // Level-2 syllables by code.
    std::vector<std::string> syllables{""};
    std::map<std::string, int> syllableIndex{{"", 0}};
    std::vector<int> level2(8794 - 5601 + 1, 0);
    int filled = 0;
    for (int code = 5601; code <= 8794; ++code) {
        int row = code / 100;
        int cell = code % 100;
        if (cell < 1 || cell > 94) {
            continue;
        }
        std::string syllable;
        auto o = kLevel2Overrides.find(code);
        if (o != kLevel2Overrides.end()) {
            syllable = o->second;
        } else if (char32_t c = characterOf(gb, row, cell)) {
            syllable = syllableOf(*t, c);
        }
        if (syllable.empty()) {
            continue;
        }
        ++filled;
        auto [it, added] = syllableIndex.emplace(syllable, static_cast<int>(syllables.size()));
        if (added) {
            syllables.push_back(syllable);
        }
        level2[code - 5601] = it->second;
    }

    // First letters of U+4E00..U+9FA5; '#' where ICU has no reading.
    std::string letters;
    int unknown = 0;
    for (char32_t c = 0x4E00; c <= 0x9FA5; ++c) {
        char letter = '#';
        auto o = kFirstLetterOverrides.find(c);
        if (o != kFirstLetterOverrides.end()) {
            letter = o->second;
        } else {
            std::string s = syllableOf(*t, c);
            if (!s.empty()) {
                letter = static_cast<char>(s[0] - 'A' + 'a');
            }
        }
        if (letter == '#') {
            ++unknown;
        }
        letters.push_back(letter);
    }

    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Generated by tools/pinyin_tables/GeneratePinyinTables.cpp from ICU's Han-Latin\n"
                 "// transliteration. Do not edit; run tools/pinyin_tables/generate.sh instead.\n"
                 "#include \"foundation/text/ChineseToPinyinTables.h\"\n\n"
                 "namespace pinyin_tables {\n\n");
    std::fprintf(out, "const CodeOfCharacter kGb2312Characters[] = {\n");
    int column = 0;
    for (const auto& [c, code] : codes) {
        std::fprintf(out, "%s{0x%04X, %d},", column == 0 ? "    " : " ", static_cast<unsigned>(c), code);
        if (++column == 6) {
            std::fprintf(out, "\n");
            column = 0;
        }
    }
    std::fprintf(out, "%s};\nconst size_t kGb2312CharacterCount = %zu;\n\n", column ? "\n" : "", codes.size());

    std::fprintf(out, "const char* const kSyllables[] = {\n");
    for (size_t i = 0; i < syllables.size(); ++i) {
        std::fprintf(out, "    \"%s\",\n", syllables[i].c_str());
    }
    std::fprintf(out, "};\nconst size_t kSyllableCount = %zu;\n\n", syllables.size());

    std::fprintf(out, "// Index into kSyllables for the codes 5601..8794 (0: no syllable).\n");
    std::fprintf(out, "const uint16_t kLevel2[%zu] = {\n", level2.size());
    for (size_t i = 0; i < level2.size(); ++i) {
        std::fprintf(out, "%s%d,", i % 20 == 0 ? "    " : " ", level2[i]);
        if (i % 20 == 19) {
            std::fprintf(out, "\n");
        }
    }
    std::fprintf(out, "\n};\n\n");

    std::fprintf(out, "// First letters of U+4E00..U+9FA5 ('#': no reading).\nconst char kFirstLetters[] =\n");
    for (size_t i = 0; i < letters.size(); i += 100) {
        std::fprintf(out, "    \"%s\"\n", letters.substr(i, 100).c_str());
    }
    std::fprintf(out, "    ;\n\n}  // namespace pinyin_tables\n");
    std::fclose(out);
    ucnv_close(gb);
    std::fprintf(stderr, "%zu characters, %d level-2 syllables, %zu distinct, %d letters unknown\n", codes.size(),
                 filled, syllables.size() - 1, unknown);
    return 0;
}
