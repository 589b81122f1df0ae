#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "news/records/newsDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// A news item as it comes back from the news cache after a failed load. It is
// mapped with no key table, so every property reads the key of its own name:
// the cached records hold "id", not "Id", so an offline record has no id, and
// its kind and view count come back as text.
class NewsOffLineModel {
public:
    std::string Id;
    std::string introduction;
    std::string click;
    std::string star;
    std::string url;
    std::string time;
    std::string source;
    std::string title;
    std::string img;
    int64_t createTime = 0;
    std::string replyTimes;
    std::string type;
    std::string reporter;
    std::string content;

    static const platform::ModelSchema<NewsOffLineModel>& schema();
    // One record from a cached JSON object; null when it is not an object.
    static std::shared_ptr<NewsOffLineModel> fromJson(const platform::Json& dictionary);
};

using NewsOffLineModelPtr = std::shared_ptr<NewsOffLineModel>;

// One row of a news list or one banner page: an item from the service, or an
// offline record read back from the cache.
using NewsRow = std::variant<newsDataModelPtr, NewsOffLineModelPtr>;

// What a list cell and the detail page read of a row, by the same field names
// for either record. `type` is the item's kind number; an offline record holds
// its kind as text, which is no kind number, so it has none.
struct NewsItemFields {
    std::string img;
    std::string title;
    std::string introduction;
    std::string url;
    std::string star;
    std::string replyTimes;
    std::optional<int64_t> type;
};

NewsItemFields newsItemFields(const NewsRow& row);
// The record the detail page is given for a row: the row's own item (which
// the page writes its counts into), or, for an offline record, an item made of
// its fields without an id.
newsDataModelPtr newsDetailRecord(const NewsRow& row);
// The row in the service's JSON form as the cache keeps it: an item as its
// dictionary ("id", texts, numbers, the author object), an offline record with
// its own fields under their own names; text and object fields without a value
// are left out.
platform::Json newsCacheJson(const NewsRow& row);
// The same record written straight to its compact JSON text (what the cache stores).
std::string newsCacheText(const NewsRow& row);
