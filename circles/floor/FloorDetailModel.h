#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// One sub-reply of a floor as the floor page lists it: who wrote it, whom it
// addresses and its text.
class FloorDetailModel {
public:
    int64_t userId = 0;
    std::string content;     // emoji as bracketed text codes
    std::string fromPomar;   // the author's member number
    std::string toPomar;     // the addressee's member number
    std::string userName;    // the author's nickname
    std::string toUserName;  // the addressee's nickname
    int64_t forumReplyId = 0;  // the floor it belongs to
    int64_t ID = 0;            // JSON "id"; sent as "forumReplyMutualId" to delete it
    int64_t status = 0;
    int64_t createTime = 0;  // milliseconds since 1970

    static const platform::ModelSchema<FloorDetailModel>& schema();
    static std::shared_ptr<FloorDetailModel> fromJson(const platform::Json& dictionary);
};

using FloorDetailModelPtr = std::shared_ptr<FloorDetailModel>;
