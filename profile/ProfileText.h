#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace profile_text {

// The integer value of a record's text, read as the profile screens read it:
// leading spaces, an optional sign and the digits that follow ("2" → 2,
// " 12岁" → 12); no text or no digits give 0.
int64_t integerValue(const std::optional<std::string>& text);

}  // namespace profile_text
