#pragma once

// The one JSON value type of the program: key order is kept as received.
// Include this only in .cpp files; headers use JsonFwd.h.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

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
// malformed too, refused before anything is set aside for it.
Json parseCbor(std::string_view bytes, std::size_t maxDepth = kMaxJsonDepth);

// One member of a stored or received object, read as the type the program
// keeps it in: `fallback` when `object` is no object, lacks `key` or holds it
// as another type (for an int, also a number that is no integer or that an
// int cannot hold). The library's value() throws there instead.
std::string textMember(const Json& object, const char* key, const std::string& fallback = {});
bool boolMember(const Json& object, const char* key, bool fallback);
int intMember(const Json& object, const char* key, int fallback);

}  // namespace platform
