#pragma once
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"

namespace ui {
class IndexedCollation;
}

// The alphabetical sections of the member lists: each member goes to the
// collation's section of the first letter of the pinyin of its name ("123"
// for a name without pinyin); within a section members are ordered by that
// first letter only, those with the same letter keeping their order.
namespace pinyin_sections {

// The text a member is sectioned and sorted by.
std::string sortKey(const FriendData& user);

// One list per section title of `collation`, plus one more that stays empty.
std::vector<std::vector<FriendDataPtr>> sections(const std::vector<FriendDataPtr>& users,
                                                 const ui::IndexedCollation& collation);

}  // namespace pinyin_sections
