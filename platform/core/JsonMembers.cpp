/*
 * Reads one member of a JSON value as a given type and falls back to the caller's value when the
 * input is not an object, the key is missing or the member has another type, so no call throws on
 * a wrong type. The integer readers share one template that checks the range before narrowing.
 */
#include "platform/core/Json.h"

#include <cstdint>
#include <utility>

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

namespace {

// A whole number the type holds; `fallback` for any other value.
template <class Integer>
Integer integerMember(const Json& object, const char* key, Integer fallback)
{
    auto it = object.is_object() ? object.find(key) : object.end();
    if (it == object.end()) {
        return fallback;
    }
    // Unsigned is tested first because the library also counts unsigned values as integers. For
    // example, 3000000000 fails in_range<int> and gives the fallback, and a float such as 2.0 is
    // neither kind and gives it too.
    if (it->is_number_unsigned()) {
        const auto value = it->get<uint64_t>();
        return std::in_range<Integer>(value) ? static_cast<Integer>(value) : fallback;
    }
    if (it->is_number_integer()) {
        const auto value = it->get<int64_t>();
        return std::in_range<Integer>(value) ? static_cast<Integer>(value) : fallback;
    }
    return fallback;
}

}  // namespace

int intMember(const Json& object, const char* key, int fallback)
{
    return integerMember(object, key, fallback);
}

int64_t int64Member(const Json& object, const char* key, int64_t fallback)
{
    return integerMember(object, key, fallback);
}

std::vector<std::string> textsMember(const Json& object, const char* key)
{
    std::vector<std::string> texts;
    auto it = object.is_object() ? object.find(key) : object.end();
    if (it != object.end() && it->is_array()) {
        for (const auto& element : *it) {
            // Elements that are not strings are skipped rather than failing the list: ["a", 1,
            // "b"] gives {"a", "b"}.
            if (element.is_string()) {
                texts.push_back(element.get<std::string>());
            }
        }
    }
    return texts;
}

}  // namespace platform
