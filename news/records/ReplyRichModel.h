#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "news/records/replyInnerModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of the comment lists of news and offline-event reviews;
// "data" holds the page's comments in display order (empty when it is
// missing, null or not a list).
class ReplyRichModel {
public:
    int64_t code = 0;
    bool success = false;
    std::vector<replyInnerModelPtr> data;
    std::string message;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<ReplyRichModel>& schema();
    // The envelope of a whole decoded reply; null when the reply is not a dictionary.
    static std::shared_ptr<ReplyRichModel> fromJson(const platform::Json& reply);
};

using ReplyRichModelPtr = std::shared_ptr<ReplyRichModel>;
