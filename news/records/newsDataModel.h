#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "news/records/Pomaruser.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// One piece of content: a news article, an interview, a slow-life article,
// a subject, or an impression converted into this form. Lists hand the very
// record to the detail pages, which write new like and comment counts back
// into it, so the list shows them when it next draws the row.
class newsDataModel {
public:
    std::string star;          // like count, decimal text (a number on the wire becomes its text)
    std::string img;           // list picture; also the share picture
    std::string introduction;  // summary
    std::string ID;            // JSON "id"
    std::string replyTimes;    // comment count, decimal text
    std::string title;
    int64_t type = 0;          // the item's kind
    int64_t click = 0;         // view count
    PomaruserPtr poMarUser;    // the author; null when the item has none
    std::string url;           // the item's web page
    std::string indexImg;      // large cover picture

    static const platform::ModelSchema<newsDataModel>& schema();
    // One item from its dictionary; null when it is not a dictionary.
    static std::shared_ptr<newsDataModel> fromJson(const platform::Json& dictionary);
};

using newsDataModelPtr = std::shared_ptr<newsDataModel>;
