/*
 * Gives section numbers, names, and the lists and labels built from them. All of them come from
 * one fixed name table, indexed by the section number less one.
 */
#include "circles/records/ForumSections.h"

namespace {

// Entry N − 1 holds the name of section N, covering sections 1..15.
const char* const kNames[] = {
    "我的社区", "上班儿", "同城活动", "随手拍", "轻松一刻", "断章", "找对象", "微观生活", "追剧",
    "你的月亮我的心", "恋爱羞羞事", "约会必杀技", "主要看颜值", "恋爱直播间", "单身福利",
};

}  // namespace

std::optional<std::string> ForumSections::name(int64_t forumType)
{
    if (forumType < 1 || forumType > kLastSection) {
        return std::nullopt;
    }
    // The bounds are checked above, so forumType − 1 lies in 0..14.
    return std::string(kNames[forumType - 1]);
}

std::vector<int64_t> ForumSections::currentSections()
{
    return {10, 11, 12, 13, 14};
}

std::vector<std::string> ForumSections::currentSectionNames()
{
    std::vector<std::string> names;
    for (int64_t section : currentSections()) {
        // Dereferencing without a check holds because every current section lies in 1..15.
        names.push_back(*name(section));
    }
    return names;
}

std::vector<int64_t> ForumSections::olderSections()
{
    std::vector<int64_t> sections;
    for (int64_t section = kFirstOlder; section <= kLastOlder; ++section) {
        sections.push_back(section);
    }
    return sections;
}

std::optional<std::string> ForumSections::listCellTag(int64_t forumType)
{
    auto sectionName = name(forumType);
    if (!sectionName) {
        return std::nullopt;
    }
    return *sectionName + "  ";
}

std::string ForumSections::currentSectionsFilter()
{
    std::string filter;
    for (int64_t section : currentSections()) {
        if (!filter.empty()) {
            filter += ",";
        }
        filter += std::to_string(section);
    }
    return filter;
}

std::string ForumSections::noticeLabel(int64_t forumType)
{
    // Any number outside 1..15 falls back to the first entry, which is section 1's name.
    return name(forumType).value_or(kNames[0]);
}

int64_t ForumSections::sectionOfPickerRow(int64_t row)
{
    // Row 0 gives section 10 and row 5 gives section 15.
    return kFirstCurrent + row;
}
