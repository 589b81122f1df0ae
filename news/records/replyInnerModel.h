#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "news/records/newsReplyMutualList.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

class QSImpressionDataModel;

// One comment on an item, the record every comment list and cell shows.
// News and impression comments use `ID`, `img`, `name` and `time`;
// offline-event reviews use `oecmtId`, `userImg`, `userName` and
// `createTime`. The comment screens share the very object: the detail
// screen appends and removes replies in place.
class replyInnerModel {
public:
    int64_t star = 0;
    std::string img;
    std::string content;  // emoji as bracketed codes
    std::vector<newsReplyMutualListPtr> newsReplyMutualList;  // service order
    std::string hxKey;
    int64_t ID = 0;       // JSON "id"
    int64_t time = 0;     // milliseconds since 1970
    std::string headImg;
    std::string name;
    std::string pomar;    // the author's member number
    int64_t compereScore = 0;
    int64_t eventScore = 0;
    int64_t oecmtId = 0;
    std::string userImg;
    int64_t createTime = 0;
    std::string oeyId;
    std::string userName;

    static const platform::ModelSchema<replyInnerModel>& schema();
    // One comment from its dictionary; null when it is not a dictionary.
    static std::shared_ptr<replyInnerModel> fromJson(const platform::Json& dictionary);
    // An impression comment in the common form, its replies converted in
    // order (an empty list when it has none).
    static std::shared_ptr<replyInnerModel> fromImpressionComment(const QSImpressionDataModel& comment);
};

using replyInnerModelPtr = std::shared_ptr<replyInnerModel>;
