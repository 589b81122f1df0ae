#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// One reply under an impression comment, as the service sends it; the
// screens show it converted into a `newsReplyMutualList`.
class QSImpressionReplyDataModel {
public:
    std::string status;
    std::string content;
    std::string impressReplyId;    // the reply id
    std::string toPomar;
    std::string userName;
    std::string toUserName;
    std::string userImg;
    std::string toUserImg;
    std::string impressCommentId;  // the comment it belongs to
    int64_t createTime = 0;
    std::string pomar;             // the replier's member number

    static const platform::ModelSchema<QSImpressionReplyDataModel>& schema();
    static std::shared_ptr<QSImpressionReplyDataModel> fromJson(const platform::Json& dictionary);
};

using QSImpressionReplyDataModelPtr = std::shared_ptr<QSImpressionReplyDataModel>;
