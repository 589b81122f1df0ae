#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/notices/ForumNoticeDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of the notice list ("forumMsgPush/pushOut").
class ForumNoticeModel {
public:
    int64_t code = 0;
    bool success = false;
    std::string message;
    std::vector<ForumNoticeDataModelPtr> data;
    double replyViewHeight = 0;  // not sent, not used

    static const platform::ModelSchema<ForumNoticeModel>& schema();
    // The envelope of a whole decoded reply; null when the reply is not a dictionary.
    static std::shared_ptr<ForumNoticeModel> fromJson(const platform::Json& reply);
};

using ForumNoticeModelPtr = std::shared_ptr<ForumNoticeModel>;
