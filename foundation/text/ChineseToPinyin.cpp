/*
 * Turns UTF-8 text into upper-case pinyin through GB2312 row-cell codes. Each code point is
 * decoded by nextCodePoint and looked up in the sorted GB2312 table by codeOfCharacter.
 * pinyinSyllableForCode then maps the code to a syllable. Level-1 codes (rows 16 to 55) check a
 * short exception list, then binary-search the first code of each syllable run. Level-2 codes
 * (rows 56 to 87) index a per-code table into the shared syllable list. All syllable strings live
 * in function-local statics, so returned references last for the program's life. sortSectionTitle
 * bypasses GB2312 and reads a first-letter table indexed by code point.
 */
#include "foundation/text/ChineseToPinyin.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "foundation/text/ChineseToPinyinTables.h"

namespace {

// One run of level 1: `first` is the lowest code read as `syllable`, and the run ends just before
// the next entry's `first`. kLevel1 must therefore stay sorted by `first` for the binary search in
// level1Syllable.
struct Range {
    const char* syllable;
    int first;
};

// Level 1 of GB2312 (codes 1601 to 5589) is ordered by pinyin: each syllable
// with the first code it covers.
constexpr Range kLevel1[] = {
    {"A", 1601}, {"AI", 1603}, {"AN", 1616}, {"ANG", 1625}, {"AO", 1628}, {"BA", 1637}, {"BAI", 1655},
    {"BAN", 1663}, {"BANG", 1678}, {"BAO", 1690}, {"BEI", 1713}, {"BEN", 1728}, {"BENG", 1732}, {"BI", 1739},
    {"BIAN", 1762}, {"BIAO", 1774}, {"BIE", 1778}, {"BIN", 1782}, {"BING", 1788}, {"BO", 1803}, {"BU", 1822},
    {"CA", 1833}, {"CAI", 1834}, {"CAN", 1845}, {"CANG", 1852}, {"CAO", 1857}, {"CE", 1862}, {"CENG", 1867},
    {"CHA", 1869}, {"CHAI", 1880}, {"CHAN", 1883}, {"CHANG", 1893}, {"CHAO", 1912}, {"CHE", 1921},
    {"CHEN", 1927}, {"CHENG", 1937}, {"CHI", 1952}, {"CHONG", 1968}, {"CHOU", 1973}, {"CHU", 1985},
    {"CHUAI", 2007}, {"CHUAN", 2008}, {"CHUANG", 2015}, {"CHUI", 2021}, {"CHUN", 2026}, {"CHUO", 2033},
    {"CI", 2035}, {"CONG", 2047}, {"CU", 2054}, {"CUAN", 2058}, {"CUI", 2061}, {"CUN", 2069}, {"CUO", 2072},
    {"DA", 2078}, {"DAI", 2084}, {"DAN", 2102}, {"DANG", 2117}, {"DAO", 2122}, {"DE", 2134}, {"DENG", 2137},
    {"DI", 2144}, {"DIAN", 2163}, {"DIAO", 2179}, {"DIE", 2188}, {"DING", 2201}, {"DIU", 2210}, {"DONG", 2211},
    {"DOU", 2221}, {"DU", 2228}, {"DUAN", 2243}, {"DUI", 2249}, {"DUN", 2253}, {"DUO", 2262}, {"E", 2274},
    {"EN", 2287}, {"FA", 2302}, {"FAN", 2310}, {"FANG", 2327}, {"FEI", 2338}, {"FEN", 2350}, {"FENG", 2365},
    {"FO", 2380}, {"FOU", 2381}, {"FU", 2382}, {"GAI", 2435}, {"GAN", 2441}, {"GANG", 2452}, {"GAO", 2461},
    {"GE", 2471}, {"GEI", 2488}, {"GEN", 2489}, {"GENG", 2491}, {"GONG", 2504}, {"GOU", 2519}, {"GU", 2528},
    {"GUA", 2546}, {"GUAI", 2552}, {"GUAN", 2555}, {"GUANG", 2566}, {"GUI", 2569}, {"GUN", 2585},
    {"GUO", 2588}, {"HA", 2594}, {"HAI", 2601}, {"HAN", 2608}, {"HANG", 2627}, {"HAO", 2630}, {"HE", 2639},
    {"HEI", 2657}, {"HEN", 2659}, {"HENG", 2663}, {"HONG", 2668}, {"HOU", 2677}, {"HU", 2684}, {"HUA", 2708},
    {"HUAI", 2717}, {"HUAN", 2722}, {"HUANG", 2736}, {"HUI", 2750}, {"HUN", 2771}, {"HUO", 2777}, {"JI", 2787},
    {"JIA", 2846}, {"JIAN", 2863}, {"JIANG", 2909}, {"JIAO", 2922}, {"JIE", 2950}, {"JIN", 2977},
    {"JING", 3003}, {"JIONG", 3028}, {"JIU", 3030}, {"JU", 3047}, {"JUAN", 3072}, {"JUE", 3079}, {"JUN", 3089},
    {"KA", 3106}, {"KAI", 3110}, {"KAN", 3115}, {"KANG", 3121}, {"KAO", 3128}, {"KE", 3132}, {"KEN", 3147},
    {"KENG", 3151}, {"KONG", 3153}, {"KOU", 3157}, {"KU", 3161}, {"KUA", 3168}, {"KUAI", 3173}, {"KUAN", 3177},
    {"KUANG", 3179}, {"KUI", 3187}, {"KUN", 3204}, {"KUO", 3208}, {"LA", 3212}, {"LAI", 3219}, {"LAN", 3222},
    {"LANG", 3237}, {"LAO", 3244}, {"LE", 3253}, {"LEI", 3255}, {"LENG", 3266}, {"LI", 3269}, {"LIA", 3309},
    {"LIAN", 3310}, {"LIANG", 3324}, {"LIAO", 3335}, {"LIE", 3348}, {"LIN", 3353}, {"LING", 3364},
    {"LIU", 3379}, {"LONG", 3390}, {"LOU", 3405}, {"LU", 3411}, {"LUAN", 3445}, {"LUE", 3451}, {"LUN", 3453},
    {"LUO", 3460}, {"MA", 3472}, {"MAI", 3481}, {"MAN", 3487}, {"MANG", 3502}, {"MAO", 3508}, {"ME", 3520},
    {"MEI", 3521}, {"MEN", 3537}, {"MENG", 3540}, {"MI", 3548}, {"MIAN", 3562}, {"MIAO", 3571}, {"MIE", 3579},
    {"MIN", 3581}, {"MING", 3587}, {"MIU", 3593}, {"MO", 3594}, {"MOU", 3617}, {"MU", 3620}, {"NA", 3635},
    {"NAI", 3642}, {"NAN", 3647}, {"NANG", 3650}, {"NAO", 3651}, {"NE", 3656}, {"NEI", 3657}, {"NEN", 3659},
    {"NENG", 3660}, {"NI", 3661}, {"NIAN", 3672}, {"NIANG", 3679}, {"NIAO", 3681}, {"NIE", 3683}, {"NIN", 3690},
    {"NING", 3691}, {"NIU", 3703}, {"NONG", 3707}, {"NU", 3711}, {"NUAN", 3715}, {"NUE", 3716}, {"NUO", 3718},
    {"O", 3722}, {"OU", 3723}, {"PA", 3730}, {"PAI", 3736}, {"PAN", 3742}, {"PANG", 3750}, {"PAO", 3755},
    {"PEI", 3762}, {"PEN", 3771}, {"PENG", 3773}, {"PI", 3787}, {"PIAN", 3810}, {"PIAO", 3814}, {"PIE", 3818},
    {"PIN", 3820}, {"PING", 3825}, {"PO", 3834}, {"POU", 3842}, {"PU", 3843}, {"QI", 3858}, {"QIA", 3894},
    {"QIAN", 3903}, {"QIANG", 3925}, {"QIAO", 3933}, {"QIE", 3948}, {"QIN", 3953}, {"QING", 3964},
    {"QIONG", 3977}, {"QIU", 3979}, {"QU", 3987}, {"QUAN", 4006}, {"QUE", 4017}, {"QUN", 4025}, {"RAN", 4027},
    {"RANG", 4031}, {"RAO", 4036}, {"RE", 4039}, {"REN", 4041}, {"RENG", 4051}, {"RI", 4053}, {"RONG", 4054},
    {"ROU", 4064}, {"RU", 4067}, {"RUAN", 4077}, {"RUI", 4079}, {"RUN", 4082}, {"RUO", 4084}, {"SA", 4086},
    {"SAI", 4089}, {"SAN", 4093}, {"SANG", 4103}, {"SAO", 4106}, {"SE", 4110}, {"SEN", 4113}, {"SENG", 4114},
    {"SHA", 4115}, {"SHAI", 4124}, {"SHAN", 4126}, {"SHANG", 4142}, {"SHAO", 4150}, {"SHE", 4161},
    {"SHEN", 4173}, {"SHENG", 4189}, {"SHI", 4206}, {"SHOU", 4253}, {"SHU", 4263}, {"SHUA", 4302},
    {"SHUAI", 4304}, {"SHUAN", 4308}, {"SHUANG", 4310}, {"SHUI", 4313}, {"SHUN", 4317}, {"SHUO", 4321},
    {"SI", 4325}, {"SONG", 4341}, {"SOU", 4349}, {"SU", 4353}, {"SUAN", 4365}, {"SUI", 4368}, {"SUN", 4379},
    {"SUO", 4382}, {"TA", 4390}, {"TAI", 4405}, {"TAN", 4414}, {"TANG", 4432}, {"TAO", 4445}, {"TE", 4456},
    {"TENG", 4457}, {"TI", 4461}, {"TIAN", 4476}, {"TIAO", 4484}, {"TIE", 4489}, {"TING", 4492}, {"TONG", 4508},
    {"TOU", 4521}, {"TU", 4525}, {"TUAN", 4536}, {"TUI", 4538}, {"TUN", 4544}, {"TUO", 4547}, {"WA", 4558},
    {"WAI", 4565}, {"WAN", 4567}, {"WANG", 4584}, {"WEI", 4594}, {"WEN", 4633}, {"WENG", 4643}, {"WO", 4646},
    {"WU", 4655}, {"XI", 4684}, {"XIA", 4725}, {"XIAN", 4738}, {"XIANG", 4764}, {"XIAO", 4784}, {"XIE", 4809},
    {"XIN", 4829}, {"XING", 4839}, {"XIONG", 4854}, {"XIU", 4861}, {"XU", 4870}, {"XUAN", 4889}, {"XUE", 4905},
    {"XUN", 4911}, {"YA", 4925}, {"YAN", 4941}, {"YANG", 4974}, {"YAO", 4991}, {"YE", 5012}, {"YI", 5027},
    {"YIN", 5080}, {"YING", 5102}, {"YO", 5120}, {"YONG", 5121}, {"YOU", 5136}, {"YU", 5156}, {"YUAN", 5207},
    {"YUE", 5227}, {"YUN", 5237}, {"ZA", 5249}, {"ZAI", 5252}, {"ZAN", 5259}, {"ZANG", 5263}, {"ZAO", 5266},
    {"ZE", 5280}, {"ZEI", 5284}, {"ZEN", 5285}, {"ZENG", 5286}, {"ZHA", 5290}, {"ZHAI", 5310}, {"ZHAN", 5316},
    {"ZHANG", 5333}, {"ZHAO", 5348}, {"ZHE", 5358}, {"ZHEN", 5368}, {"ZHENG", 5384}, {"ZHI", 5405},
    {"ZHONG", 5448}, {"ZHOU", 5459}, {"ZHU", 5473}, {"ZHUA", 5505}, {"ZHUAI", 5507}, {"ZHUAN", 5508},
    {"ZHUANG", 5514}, {"ZHUI", 5521}, {"ZHUN", 5527}, {"ZHUO", 5529}, {"ZI", 5540}, {"ZONG", 5555},
    {"ZOU", 5562}, {"ZU", 5566}, {"ZUAN", 5574}, {"ZUI", 5576}, {"ZUN", 5580}, {"ZUO", 5582},
};

// Level-1 characters that stand outside the pinyin order of their neighbours.
constexpr Range kLevel1Readings[] = {
    {"BI", 1738},   // 逼
    {"COU", 2053},  // 凑
    {"DAI", 2101},  // 怠
    {"ER", 2288},   // 而
    {"ER", 2289},   // 儿
    {"ER", 2290},   // 耳
    {"ER", 2291},   // 尔
    {"ER", 2292},   // 饵
    {"ER", 2293},   // 洱
    {"ER", 2294},   // 二
    {"ER", 2301},   // 贰
    {"GA", 2433},   // 噶
    {"GA", 2434},   // 嘎
    {"XIE", 4808},  // 楔
};

// The texts of the level-1 syllables, parallel to kLevel1 and kLevel1Readings.
template <size_t N>
std::vector<std::string> textsOf(const Range (&ranges)[N])
{
    // Index k of the result belongs to entry k of the ranges, so level1Syllable can return a
    // reference into this list instead of building a new string.
    std::vector<std::string> texts;
    texts.reserve(N);
    for (const auto& r : ranges) {
        texts.emplace_back(r.syllable);
    }
    return texts;
}

const std::vector<std::string>& level2Syllables()
{
    // Built on the first call and kept; the syllables are copied in order, so a value of
    // pinyin_tables::kLevel2 indexes this list directly.
    static const auto syllables = [] {
        std::vector<std::string> list;
        list.reserve(pinyin_tables::kSyllableCount);
        for (size_t i = 0; i < pinyin_tables::kSyllableCount; ++i) {
            list.emplace_back(pinyin_tables::kSyllables[i]);
        }
        return list;
    }();
    return syllables;
}

const std::string& level1Syllable(int code)
{
    static const std::string empty;
    static const std::vector<std::string> readings = textsOf(kLevel1Readings);
    static const std::vector<std::string> ranges = textsOf(kLevel1);
    // The exceptions are scanned first, one by one, because their codes lie inside another
    // syllable's run. Without this scan, 2053 would land in the run of CONG (2047 to 2053) instead
    // of giving COU.
    for (size_t k = 0; k < std::size(kLevel1Readings); ++k) {
        if (kLevel1Readings[k].first == code) {
            return readings[k];
        }
    }
    // upper_bound finds the first run that starts after `code`, and the run before it holds the
    // code. For 1605, the first run starting later is AN at 1616, so the result is AI (1603).
    auto after = std::upper_bound(std::begin(kLevel1), std::end(kLevel1), code,
                                  [](int c, const Range& r) { return c < r.first; });
    // Only codes below 1601 reach this, and pinyinSyllableForCode never passes one.
    if (after == std::begin(kLevel1)) {
        return empty;
    }
    return ranges[static_cast<size_t>(after - 1 - std::begin(kLevel1))];
}

// The GB2312 code of a Chinese character; 0 when it is not in GB2312.
int codeOfCharacter(uint32_t c)
{
    const auto* begin = pinyin_tables::kGb2312Characters;
    const auto* end = begin + pinyin_tables::kGb2312CharacterCount;
    // Binary search, which needs the table sorted by code point. A code point not in the table
    // gives 0, which the callers read as no Chinese character.
    auto it = std::lower_bound(begin, end, c,
                               [](const pinyin_tables::CodeOfCharacter& e, uint32_t v) { return e.character < v; });
    return it != end && it->character == c ? it->code : 0;
}

// Decodes one UTF-8 sequence at `i`; returns the code point and moves `i` past
// it (a malformed byte counts as one unknown character).
uint32_t nextCodePoint(const std::string& text, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    // The lead byte sets the length: below 0x80 gives one byte, 110xxxxx two, 1110xxxx three,
    // 11110xxx four. A continuation byte or any other lead gives 0.
    int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // A bad lead, or a sequence cut off by the end of the text, consumes one byte and yields
    // U+FFFD, so the callers' loops always advance.
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits (0x1F, 0x0F or 0x07), and each continuation byte
    // adds six more. E4 B8 AD gives 0x4, then 0x138, then 0x4E2D.
    uint32_t c = length == 1 ? b : b & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) {
        unsigned char next = byte(i + k);
        // A byte that is not 10xxxxxx ends the sequence after the lead byte alone, so the
        // following bytes are read again by the next call.
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    i += length;
    return c;
}

}  // namespace

const std::string& pinyinSyllableForCode(int code)
{
    static const std::string empty;
    // Level 2: code 5601 reads entry 0 of pinyin_tables::kLevel2 and 8794 reads its last entry,
    // 3193.
    if (code >= 5601 && code <= 8794) {
        return level2Syllables()[pinyin_tables::kLevel2[code - 5601]];
    }
    if (code >= 1601 && code <= 5589) {
        // Each row holds only cells 1 to 94, so 1695 (cell 95) or 1700 (cell 0) gives the empty
        // syllable without a search.
        int cell = code % 100;
        if (cell < 1 || cell > 94) {
            return empty;
        }
        return level1Syllable(code);
    }
    return empty;
}

std::optional<std::string> ChineseToPinyin::pinyinFromChineseString(const std::string& text)
{
    // An empty text gives no value, while a text that yields nothing gives an empty string.
    if (text.empty()) {
        return std::nullopt;
    }
    std::string result;
    result.reserve(text.size() * 2);
    size_t i = 0;
    while (i < text.size()) {
        uint32_t c = nextCodePoint(text, i);
        // ASCII is kept, and code points from 0x60 to 0x7F move down by 0x20, so 'a' becomes 'A'
        // and '{' becomes '['. Digits, spaces and capitals pass unchanged, so "a1" gives "A1".
        if (c < 0x80) {
            char ch = static_cast<char>(c);
            if (c >= 0x60) {
                ch = static_cast<char>(c - 0x20);
            }
            result.push_back(ch);
            continue;
        }
        // A character found in GB2312 adds its syllable, which may be empty. The U+FFFD from a bad
        // byte goes through the same lookup.
        if (int code = codeOfCharacter(c)) {
            result += pinyinSyllableForCode(code);
        }
        // Anything else (symbols, full-width forms, emoji) is skipped whole.
    }
    return result;
}

std::optional<char> ChineseToPinyin::firstPinyinCharacter(const std::string& text)
{
    // Walks like pinyinFromChineseString but stops at the first character that would add
    // something. The first ASCII character, including a space or a digit, is returned after the
    // same shift. A Chinese character whose syllable is empty is passed over.
    size_t i = 0;
    while (i < text.size()) {
        uint32_t c = nextCodePoint(text, i);
        if (c < 0x80) {
            return static_cast<char>(c >= 0x60 ? c - 0x20 : c);
        }
        if (int code = codeOfCharacter(c)) {
            const std::string& syllable = pinyinSyllableForCode(code);
            if (!syllable.empty()) {
                return syllable.front();
            }
        }
    }
    return std::nullopt;
}

char ChineseToPinyin::sortSectionTitle(const std::string& text)
{
    if (text.empty()) {
        return '#';
    }
    // Only the first code point counts. Anything that is not a Latin letter and not in U+4E00 to
    // U+9FA5 gives '#'.
    size_t i = 0;
    uint32_t u = nextCodePoint(text, i);
    char letter;
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
        letter = static_cast<char>(u);
    } else if (u >= 0x4E00 && u <= 0x9FA5) {
        // Indexed by code point rather than through GB2312, and a '#' entry comes out unchanged
        // through the shift below.
        letter = pinyin_tables::kFirstLetters[u - 0x4E00];
    } else {
        return '#';
    }
    // 96 is one below 'a', so lower-case letters move up to capitals by 32, while capitals and '#'
    // stay as they are.
    if (letter >= 96) {
        letter = static_cast<char>(letter - 32);
    }
    return letter;
}
