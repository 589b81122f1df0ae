#pragma once

// What the demo handlers share: reading a request's numbers and its member,
// the service's reply envelopes, the clock in milliseconds and the escaping of
// text written into the demo web pages.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tools/standin/StandinService.h"

namespace standin {

// A parameter that is a whole number written in digits alone (a minus sign
// before them allowed), or `fallback` when it is missing or anything else: a
// space, a control character or a plus sign before it, trailing text, a
// number past int64_t.
inline int64_t number(const std::string& text, int64_t fallback)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end ? value : fallback;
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

// The member a request comes from: the one its token was given to (the
// world's lookup, DemoWorld::memberOfToken), or "" without one.
inline std::string requester(const ServiceRequest& request)
{
    return request.member;
}

inline int64_t nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The refusal of a member's second like of the same thing.
inline constexpr const char* kDemoAlreadyLiked = "已经赞过了";
// The refusal of a picture address that is not one of the member's own uploads.
inline constexpr const char* kDemoNotOwnUpload = "图片不存在";
// The pictures a post (a topic, a floor, an album post) shows at most, above
// the app's own (six a topic, three a floor, nine an album post), and the
// refusal of more: a page of posts stays far within an answer's bound.
inline constexpr size_t kDemoPostPictures = 12;
inline constexpr const char* kDemoPostPicturesTooMany = "图片不能超过12张";
// The refusal of a member number nobody has (a reply addressed to it, say).
inline constexpr const char* kDemoUnknownMember = "该用户不存在";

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

// Reading a row the demo world kept (fields of the wanted type, or the fallback).
using platform::boolMember;
using platform::int64Member;
using platform::intMember;
using platform::textMember;
using platform::textsMember;

// The items of the part `part` of the world's store, newest first (by
// "createTime", then by id): those kept, the starting ones of `make` written
// first when the part was never filled; without a store that keeps them, the
// starting ones. `toJson` and `fromJson` turn an item into its row and back
// (false for a row that is no such item).
template <class Item, class Make, class ToJson, class FromJson>
std::vector<Item> loadKeptItems(platform::JsonRowStore& store, const char* part, Make make, ToJson toJson,
                                FromJson fromJson)
{
    std::vector<Item> items;
    if (!store.keeps()) {
        items = make();
    } else {
        if (!store.filled(part)) {
            std::vector<platform::JsonRowStore::Row> rows;
            for (const Item& item : make()) {
                rows.emplace_back(std::to_string(item.id), toJson(item));
            }
            store.fill(part, rows);
        }
        for (const auto& [id, kept] : store.rows(part)) {
            Item item;
            if (fromJson(kept, item)) {
                items.push_back(std::move(item));
            }
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.createTime != b.createTime ? a.createTime > b.createTime : a.id > b.id;
    });
    return items;
}

// The ids of one kind of thing the members make (topics, floors, comments,
// album posts): each id is given once, in this run or any later one. The last
// id given is kept in the store's part "counters" under `name`, written by
// take() in the batch of the request that makes the thing, so the counter is
// kept exactly when the thing is; in memory it only grows.
struct DemoIdCounter {
    std::string name;
    int64_t last = 0;  // the last id given (or the highest of those the service made itself)

    // Reads the counter again: above `made` (the highest id of what the
    // service made itself or found kept) and above every id given before.
    void load(const platform::JsonRowStore& store, int64_t made)
    {
        last = std::max(last, made);
        if (auto kept = store.row(kCounterPart, name); kept && kept->is_number_integer()) {
            last = std::max(last, kept->get<int64_t>());
        }
    }
    // A new id, the counter written with it.
    int64_t take(platform::JsonRowStore& store)
    {
        ++last;
        store.put(kCounterPart, name, last);
        return last;
    }

    static constexpr const char* kCounterPart = "counters";
};

// One route of a family of handlers that share `State`: its path, whether
// it acts for a member (StandinService::setMemberHandler), and its handler.
template <class State>
struct DemoRoute {
    const char* path;
    bool forMember;
    void (*answer)(State& state, const ServiceRequest& request, platform::Json& reply);
};

// Installs each route of the table, its handler given the shared state.
template <class State, size_t N>
void installDemoRoutes(StandinService& service, const std::shared_ptr<State>& state,
                       const DemoRoute<State> (&routes)[N])
{
    for (const auto& route : routes) {
        StandinService::Handler handler = [state, answer = route.answer](const ServiceRequest& request,
                                                                         platform::Json& reply) {
            answer(*state, request, reply);
        };
        if (route.forMember) {
            service.setMemberHandler(route.path, std::move(handler));
        } else {
            service.setHandler(route.path, std::move(handler));
        }
    }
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
