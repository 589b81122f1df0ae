#include "platform/core/Json.h"

#include <cstdint>
#include <limits>

namespace platform {

std::string textMember(const Json& object, const char* key, const std::string& fallback)
{
    auto it = object.is_object() ? object.find(key) : object.end();
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool boolMember(const Json& object, const char* key, bool fallback)
{
    auto it = object.is_object() ? object.find(key) : object.end();
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

int intMember(const Json& object, const char* key, int fallback)
{
    auto it = object.is_object() ? object.find(key) : object.end();
    if (it == object.end()) {
        return fallback;
    }
    if (it->is_number_unsigned()) {
        const auto value = it->get<uint64_t>();
        return value <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(value) : fallback;
    }
    if (it->is_number_integer()) {
        const auto value = it->get<int64_t>();
        return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()
                   ? static_cast<int>(value)
                   : fallback;
    }
    return fallback;
}

}  // namespace platform
