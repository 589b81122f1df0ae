#pragma once

// What the demo handlers share: reading a request's numbers and its member,
// the service's reply envelopes, the clock in milliseconds and the escaping of
// text written into the demo web pages.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "tools/standin/StandinService.h"

namespace standin {

// A parameter that is a whole number, or `fallback` when it is missing or
// anything else (trailing text included).
inline int64_t number(const std::string& text, int64_t fallback)
{
    try {
        size_t used = 0;
        const int64_t value = std::stoll(text, &used);
        return used == text.size() ? value : fallback;
    } catch (...) {
        return fallback;
    }
}

// The number a parameter starts with (trailing text ignored), or `fallback`
// when it starts with none.
inline int64_t leadingNumber(const std::string& text, int64_t fallback)
{
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    return end == text.c_str() ? fallback : value;
}

// The number a parameter starts with, or 0 when it starts with none or is out of range.
inline int64_t numberOrZero(const std::string& text)
{
    try {
        return std::stoll(text);
    } catch (...) {
        return 0;
    }
}

// The member a request comes from, read from its demo token ("demo-token-<pomar>"),
// or "" without one.
inline std::string requester(const ServiceRequest& request)
{
    const std::string token = request.header("token");
    const std::string prefix = "demo-token-";
    return token.rfind(prefix, 0) == 0 ? token.substr(prefix.size()) : std::string();
}

inline int64_t nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The refusal of a member's second like of the same thing.
inline constexpr const char* kDemoAlreadyLiked = "已经赞过了";

// The service's answer to a request it turns down.
inline void refuse(platform::Json& reply, const std::string& message)
{
    reply = {{"success", 0}, {"code", 0}, {"message", message}, {"data", nullptr}};
}

// The service's answer to a request it carried out.
inline void succeed(platform::Json& reply, platform::Json data, const std::string& message = "")
{
    reply = {{"success", 1}, {"code", 1}, {"message", message}, {"data", std::move(data)}};
}

// A successful answer carrying `data` (a list, most often) and no message.
inline platform::Json listReply(platform::Json data)
{
    return {{"success", 1}, {"code", 1}, {"message", ""}, {"data", std::move(data)}};
}

// Reading a row the demo world kept: a field of the wanted type, or the
// fallback (a row written by another version may lack a field or hold another type).
inline std::string keptText(const platform::Json& row, const char* key, const std::string& fallback = {})
{
    auto it = row.is_object() ? row.find(key) : row.end();
    return it != row.end() && it->is_string() ? it->get<std::string>() : fallback;
}

inline int64_t keptNumber(const platform::Json& row, const char* key, int64_t fallback = 0)
{
    auto it = row.is_object() ? row.find(key) : row.end();
    return it != row.end() && it->is_number_integer() ? it->get<int64_t>() : fallback;
}

inline bool keptFlag(const platform::Json& row, const char* key)
{
    auto it = row.is_object() ? row.find(key) : row.end();
    return it != row.end() && it->is_boolean() && it->get<bool>();
}

// The texts of a list field (other elements left out).
inline std::vector<std::string> keptTexts(const platform::Json& row, const char* key)
{
    std::vector<std::string> texts;
    auto it = row.is_object() ? row.find(key) : row.end();
    if (it != row.end() && it->is_array()) {
        for (const auto& element : *it) {
            if (element.is_string()) {
                texts.push_back(element.get<std::string>());
            }
        }
    }
    return texts;
}

inline std::string escapeHtml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace standin
