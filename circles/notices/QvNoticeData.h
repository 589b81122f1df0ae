#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/notices/FloorfrList.h"
#include "circles/records/FloorImgsModel.h"
#include "platform/core/ModelFwd.h"

// The topic that holds the floor a notice resolves to, with that floor first in `frList`.
class QvNoticeData {
public:
    int64_t click = 0;
    std::string title;
    int64_t anonymous = 0;  // not 0: an anonymous topic
    int64_t top = 0;
    std::string img;
    int64_t nice = 0;
    int64_t topTime = 0;
    std::string headImg;
    std::string pomar;  // the topic author's member number
    int64_t forumType = 0;
    std::string replyTimes;
    std::vector<FloorImgsModelPtr> imgs;
    int64_t ID = 0;  // JSON "id": the topic
    std::vector<FloorfrListPtr> frList;
    int64_t readOnly = 0;
    std::string phone;
    int64_t recommend = 0;
    int64_t createTime = 0;
    std::string userName;
    std::string content;
    int64_t userId = 0;

    static const platform::ModelSchema<QvNoticeData>& schema();
};

using QvNoticeDataPtr = std::shared_ptr<QvNoticeData>;
