#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chat/model/topicModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of "topic/topicRand/not" and "topic/topicRand/has".
class ChatTopicModel {
public:
    int64_t code = 0;
    bool success = false;
    topicModelPtr data;
    std::string message;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<ChatTopicModel>& schema();
    // The envelope of a reply dictionary; null when the reply is not a dictionary.
    static std::shared_ptr<ChatTopicModel> fromReply(const platform::Json& reply);
};
