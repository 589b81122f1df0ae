#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/ModelFwd.h"

// The picture record of the slow-life row's "more" tile.
class MoreWalkLifeData {
public:
    int64_t status = 0;
    int64_t createTime = 0;     // milliseconds since 1970
    int64_t topThreadTime = 0;
    std::string img;  // the picture address (empty when the reply has none)
    int64_t id = 0;

    static const platform::ModelSchema<MoreWalkLifeData>& schema();
};

using MoreWalkLifeDataPtr = std::shared_ptr<MoreWalkLifeData>;
