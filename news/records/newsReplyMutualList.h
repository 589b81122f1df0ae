#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

class QSImpressionReplyDataModel;

// One reply under a comment, of every item kind (impression replies are
// converted into it). Reply ids travel as texts: `nrmId` for news and
// impressions, `oecmtrId` for offline-event reviews.
class newsReplyMutualList {
public:
    std::string toUserName;  // the member replied to
    std::string newsReplyId;
    std::string nrmId;
    std::string content;     // emoji as bracketed codes
    std::string toUserImg;
    std::string userName;    // the replier
    int64_t createTime = 0;  // milliseconds since 1970
    std::string toPomar;
    std::string userImg;
    std::string fromPomar;
    std::string status;
    std::string pomar;
    std::string oecmtId;
    std::string oecmtrId;

    static const platform::ModelSchema<newsReplyMutualList>& schema();
    // One reply from its dictionary; null when it is not a dictionary.
    static std::shared_ptr<newsReplyMutualList> fromJson(const platform::Json& dictionary);
    // An impression reply in the common form (the fields it has no source for stay empty).
    static std::shared_ptr<newsReplyMutualList> fromImpressionReply(const QSImpressionReplyDataModel& reply);
};

using newsReplyMutualListPtr = std::shared_ptr<newsReplyMutualList>;
