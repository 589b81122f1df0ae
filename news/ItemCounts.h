#pragma once

#include <cstdint>
#include <string>

// The counts and ids of news items travel as decimal texts; the pages read
// them as the leading integer of the text (0 when there is none, as for "")
// and write them back as plain decimal text.
class ItemCounts {
public:
    // The leading integer of the text (white space skipped, optional sign); 0 for none.
    static int64_t integerValue(const std::string& text);
    // The decimal text of integerValue(text) + 1.
    static std::string incremented(const std::string& text);
    // The decimal text of integerValue(text) - 1, never below 0.
    static std::string decremented(const std::string& text);
};
