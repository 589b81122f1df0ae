#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// One short inline reply under a floor: who wrote it, whom it answers (the
// addressee may be empty: then it answers the floor itself) and its text.
class FloorReplyModel {
public:
    int64_t userId = 0;
    std::string content;     // emoji as bracketed text codes
    std::string fromPomar;   // the replier's member number
    std::string toPomar;     // the addressee's member number; may be empty
    std::string userName;    // the replier's nickname
    std::string toUserName;  // the addressee's nickname
    int64_t forumReplyId = 0;  // the floor it belongs to
    int64_t ID = 0;            // JSON "id"; sent as "forumReplyMutualId"
    int64_t status = 0;
    int64_t createTime = 0;  // milliseconds since 1970

    static const platform::ModelSchema<FloorReplyModel>& schema();
    static std::shared_ptr<FloorReplyModel> fromJson(const platform::Json& dictionary);
};

using FloorReplyModelPtr = std::shared_ptr<FloorReplyModel>;
