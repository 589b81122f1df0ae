#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/notices/frmFloorInnerData.h"
#include "circles/records/FloorImgsModel.h"
#include "platform/core/ModelFwd.h"

// The floor a notice resolves to, as "forum/forumAndFloor" sends it.
class FloorfrList {
public:
    int64_t forumId = 0;  // the topic
    std::string pomar;    // the floor author's member number
    int64_t ID = 0;       // JSON "id": the floor
    int64_t floorReplyTimes = 0;
    std::string phone;
    std::string content;
    int64_t host = 0;
    int64_t userId = 0;
    int64_t createTime = 0;
    std::vector<frmFloorInnerDataPtr> frmList;
    std::string userName;
    std::string floor;  // the floor's label
    std::vector<FloorImgsModelPtr> imgs;
    std::string headImg;

    static const platform::ModelSchema<FloorfrList>& schema();
};

using FloorfrListPtr = std::shared_ptr<FloorfrList>;
