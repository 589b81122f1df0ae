#pragma once

// The one JSON value type of the program: key order is kept as received.
// Include this only in .cpp files; headers use JsonFwd.h.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/JsonFwd.h"

namespace platform {

// The deepest nesting of arrays and objects a parsed value may have. No reply
// of the service and no file of ours comes near it; a value nested deeper
// would overflow the stack when it is copied, compared or written out.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Every JSON text the program reads (replies, stores, user defaults, pushes,
// message extensions) is parsed here. Returns a discarded value
// (is_discarded()) when the text is not JSON or nests arrays and objects
// deeper than `maxDepth`; the refused value is never built. Never throws,
// whatever the bytes.
Json parseJson(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// The same for CBOR bytes (archives on disk). An array, map, text or byte
// string whose header announces more than the bytes left can hold is
// malformed too: it is refused, and nothing is set aside for the size it
// announces.
Json parseCbor(std::string_view bytes, std::size_t maxDepth = kMaxJsonDepth);

// One member of a stored or received object, read as the type the program
// keeps it in: `fallback` when `object` is no object, lacks `key` or holds it
// as another type (for a number, also one that is no integer or that the
// type cannot hold). The library's value() throws there instead.
std::string textMember(const Json& object, const char* key, const std::string& fallback = {});
bool boolMember(const Json& object, const char* key, bool fallback = false);
int intMember(const Json& object, const char* key, int fallback = 0);
int64_t int64Member(const Json& object, const char* key, int64_t fallback = 0);
// The texts of a list member (elements of other types left out).
std::vector<std::string> textsMember(const Json& object, const char* key);

}  // namespace platform
