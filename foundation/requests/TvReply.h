#pragma once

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

}  // namespace TvReply
