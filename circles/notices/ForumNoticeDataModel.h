#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// One forum notice: somebody replied to one of the user's topics (a new
// floor in it, `msgType` 1) or to one of the user's comments (a sub-reply in
// a floor, any other `msgType`).
class ForumNoticeDataModel {
public:
    std::string childMsg;  // the reply's text, emoji as bracketed codes
    int64_t createTime = 0;  // milliseconds since 1970
    int64_t fmpId = 0;       // the notice's id, sent to mark it read
    int64_t forumType = 0;   // the topic's section
    std::string fromUserImg;
    std::string fromUserName;
    std::string fromPomar;
    int64_t msgType = 0;
    int64_t parentId = 0;  // with `msgType` other than 1: the floor the reply was made in
    int64_t childId = 0;   // with `msgType` 1: the floor the reply created
    std::string parentMsg;  // the text that was replied to
    int64_t readed = 0;
    int64_t status = 0;
    std::string toPomar;

    bool isTopicReply() const { return msgType == 1; }
    // The floor every request about this notice refers to.
    int64_t floorId() const { return isTopicReply() ? childId : parentId; }

    static const platform::ModelSchema<ForumNoticeDataModel>& schema();
    static std::shared_ptr<ForumNoticeDataModel> fromJson(const platform::Json& dictionary);
};

using ForumNoticeDataModelPtr = std::shared_ptr<ForumNoticeDataModel>;
