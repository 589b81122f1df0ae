#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/ModelFwd.h"

// One sub-reply of the floor a notice resolves to (kept as sent; the notice
// screen reads none of them).
class frmFloorInnerData {
public:
    std::string content;
    std::string toPomar;
    std::string userName;
    int64_t forumReplyId = 0;
    int64_t ID = 0;  // JSON "id"
    std::string userImg;
    std::string toUserImg;
    std::string fromPomar;
    int64_t createTime = 0;
    std::string toUserName;

    static const platform::ModelSchema<frmFloorInnerData>& schema();
};

using frmFloorInnerDataPtr = std::shared_ptr<frmFloorInnerData>;
