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

int64_t int64Member(const Json& object, const char* key, int64_t fallback)
{
    auto it = object.is_object() ? object.find(key) : object.end();
    if (it == object.end()) {
        return fallback;
    }
    if (it->is_number_unsigned()) {
        const auto value = it->get<uint64_t>();
        return value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? static_cast<int64_t>(value)
                                                                                  : fallback;
    }
    return it->is_number_integer() ? it->get<int64_t>() : fallback;
}

std::vector<std::string> textsMember(const Json& object, const char* key)
{
    std::vector<std::string> texts;
    auto it = object.is_object() ? object.find(key) : object.end();
    if (it != object.end() && it->is_array()) {
        for (const auto& element : *it) {
            if (element.is_string()) {
                texts.push_back(element.get<std::string>());
            }
        }
    }
    return texts;
}

}  // namespace platform
