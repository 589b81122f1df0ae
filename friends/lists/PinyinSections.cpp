#include "friends/lists/PinyinSections.h"

#include <array>
#include <cctype>
#include <optional>

#include "foundation/text/ChineseToPinyin.h"
#include "platform/ui/IndexedCollation.h"

namespace pinyin_sections {

namespace {
// The sort key of a name without pinyin.
constexpr const char* kNoPinyinKey = "123";
}  // namespace

std::string sortKey(const FriendData& user)
{
    std::optional<std::string> pinyin;
    if (user.userName) {
        pinyin = ChineseToPinyin::pinyinFromChineseString(*user.userName);
    }
    return pinyin && !pinyin->empty() ? *pinyin : std::string(kNoPinyinKey);
}

std::vector<std::vector<FriendDataPtr>> sections(const std::vector<FriendDataPtr>& users,
                                                 const ui::IndexedCollation& collation)
{
    const size_t count = collation.sectionTitles().size();
    std::vector<std::vector<FriendDataPtr>> lists(count + 1);
    // The first letter of the sort key, without making the whole key.
    auto firstLetter = [](const FriendData& user) {
        std::optional<char> first;
        if (user.userName) {
            first = ChineseToPinyin::firstPinyinCharacter(*user.userName);
        }
        return char(std::toupper(static_cast<unsigned char>(first.value_or(kNoPinyinKey[0]))));
    };
    // Each user's first letter, worked out once; the collation is asked once
    // per letter. Users then go to their sections letter by letter (a counting
    // sort): within a section, by first letter only, users with the same letter
    // keeping their order.
    std::vector<int> letters(users.size(), -1);  // -1: left out
    std::array<int, 256> sectionOfLetter;
    sectionOfLetter.fill(-2);
    std::array<size_t, 257> letterStart{};
    for (size_t i = 0; i < users.size(); ++i) {
        if (!users[i]) {
            continue;
        }
        const auto letter = static_cast<unsigned char>(firstLetter(*users[i]));
        int& section = sectionOfLetter[letter];
        if (section == -2) {
            section = collation.sectionForObject(std::string(1, char(letter)));
        }
        if (section >= 0 && size_t(section) < count) {
            letters[i] = letter;
            ++letterStart[size_t(letter) + 1];
        }
    }
    for (size_t c = 1; c < letterStart.size(); ++c) {
        letterStart[c] += letterStart[c - 1];
    }
    std::vector<size_t> order(letterStart[256]);
    auto next = letterStart;
    for (size_t i = 0; i < users.size(); ++i) {
        if (letters[i] >= 0) {
            order[next[size_t(letters[i])]++] = i;
        }
    }
    for (size_t c = 0; c < 256; ++c) {
        const size_t n = letterStart[c + 1] - letterStart[c];
        if (n > 0) {
            lists[size_t(sectionOfLetter[c])].reserve(lists[size_t(sectionOfLetter[c])].size() + n);
        }
    }
    for (size_t i : order) {
        lists[size_t(sectionOfLetter[size_t(letters[i])])].push_back(users[i]);
    }
    return lists;
}

}  // namespace pinyin_sections
