#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/JsonFwd.h"

// Reading the service's reply envelope the way the screens do: a missing key,
// a JSON null or a reply that is not a dictionary reads as 0 or nothing.
namespace TvReply {

// The integer value of an entry (numbers, booleans, texts holding a number).
int64_t intValue(const platform::Json& reply, const std::string& key);
// "success" is 1.
bool isSuccess(const platform::Json& reply);
// The text of an entry (numbers in decimal form); nothing when absent or null.
std::optional<std::string> text(const platform::Json& reply, const std::string& key);

// Lists are looked at this many levels into a reply (a page's "data" list,
// the list inside a "data" dictionary, a record's own lists).
inline constexpr int kListCutDepth = 4;
// The reply with every list (within kListCutDepth levels) of more than
// `limit` entries cut to its first `limit`: nothing when no list is longer.
// `longest` (when given) learns the longest list's length. What is kept is
// copied; what is cut is never looked at.
std::optional<platform::Json> withListsCut(const platform::Json& reply, size_t limit, size_t* longest = nullptr);

}  // namespace TvReply
