/*
 * Reads entries of a reply with fallbacks instead of failures, and cuts long lists in two passes.
 * hasLongList first finds whether any list within the depth exceeds the limit, and only then does
 * cutCopy build the shortened copy. Both passes report the longest list they meet, and
 * withListsCut combines the two into its result.
 */
#include "foundation/requests/TvReply.h"

#include <algorithm>

#include "platform/core/Json.h"
#include "platform/core/ModelMapper.h"

namespace TvReply {

// A reply that is not an object, a missing key, or a value that convert cannot read all give 0.
int64_t intValue(const platform::Json& reply, const std::string& key)
{
    if (!reply.is_object()) {
        return 0;
    }
    auto it = reply.find(key);
    if (it == reply.end()) {
        return 0;
    }
    int64_t value = 0;
    if (!platform::mapping::convert(*it, value)) {
        return 0;
    }
    return value;
}

bool isSuccess(const platform::Json& reply)
{
    return intValue(reply, "success") == 1;
}

std::optional<std::string> text(const platform::Json& reply, const std::string& key)
{
    if (!reply.is_object()) {
        return std::nullopt;
    }
    auto it = reply.find(key);
    if (it == reply.end()) {
        return std::nullopt;
    }
    std::string value;
    if (!platform::mapping::convert(*it, value)) {
        return std::nullopt;
    }
    return value;
}

namespace {

// Whether a list within `depth` more levels is longer than `limit` (the
// longest found so far in `longest`).
bool hasLongList(const platform::Json& value, size_t limit, int depth, size_t& longest)
{
    // A list over the limit is not descended into. The recursive call comes before || so that
    // every child is visited and longest keeps the maximum.
    if (depth < 0 || !value.is_structured()) {
        return false;
    }
    if (value.is_array() && value.size() > limit) {
        longest = std::max(longest, value.size());
        return true;
    }
    bool found = false;
    for (const auto& item : value) {
        found = hasLongList(item, limit, depth - 1, longest) || found;
    }
    return found;
}

platform::Json cutCopy(const platform::Json& value, size_t limit, int depth, size_t& longest)
{
    if (depth < 0 || !value.is_structured()) {
        return value;
    }
    if (value.is_object()) {
        platform::Json out = platform::Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            out[it.key()] = cutCopy(it.value(), limit, depth - 1, longest);
        }
        return out;
    }
    // Depth drops by one per level, and values beyond it are copied whole. With limit 2, [a, b, c]
    // becomes [a, b] and longest becomes 3.
    longest = std::max(longest, value.size());
    platform::Json out = platform::Json::array();
    const size_t kept = std::min(limit, value.size());
    for (size_t i = 0; i < kept; ++i) {
        out.push_back(cutCopy(value[i], limit, depth - 1, longest));
    }
    return out;
}

}  // namespace

std::optional<platform::Json> withListsCut(const platform::Json& reply, size_t limit, size_t* longest)
{
    // Without a long list, no copy is made.
    size_t found = 0;
    if (!hasLongList(reply, limit, kListCutDepth, found)) {
        return std::nullopt;
    }
    size_t seen = 0;
    platform::Json cut = cutCopy(reply, limit, kListCutDepth, seen);
    if (longest) {
        *longest = std::max(found, seen);
    }
    return cut;
}

}  // namespace TvReply
