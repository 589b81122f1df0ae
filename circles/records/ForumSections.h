#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The forum's numbered sections. The service knows fifteen; 0 is no section
// and stands for all sections where a list can be filtered. Sections 1..9 are
// the older sections, 10..15 the current ones. Every screen takes the subset
// it offers from here.
class ForumSections {
public:
    static constexpr int64_t kAllSections = 0;
    static constexpr int64_t kFirstOlder = 1;
    static constexpr int64_t kLastOlder = 9;
    static constexpr int64_t kFirstCurrent = 10;
    static constexpr int64_t kLastSection = 15;
    // The section a topic published from the forum tab starts in.
    static constexpr int64_t kComposerDefaultSection = 10;

    // The fixed name of a section 1..15; nothing for any other number.
    static std::optional<std::string> name(int64_t forumType);

    // The five current sections offered for choosing (10..14; 15 is never offered).
    static std::vector<int64_t> currentSections();
    // Their names in section order: the composer's section list.
    static std::vector<std::string> currentSectionNames();
    // The nine older sections 1..9.
    static std::vector<int64_t> olderSections();

    // The list cell's section tag: the name followed by two spaces, 1..15 only.
    static std::optional<std::string> listCellTag(int64_t forumType);
    // The all-topics filter: the current sections' numbers joined by commas ("10,11,12,13,14").
    static std::string currentSectionsFilter();
    // The notices' section label: the name for 1..15, "我的社区" for any other value.
    static std::string noticeLabel(int64_t forumType);
    // The composer's picker: rows 0..5 stand for sections 10..15.
    static int64_t sectionOfPickerRow(int64_t row);
};
