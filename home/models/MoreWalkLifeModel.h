#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "home/models/MoreWalkLifeData.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of "newsmoreimg/newsmoreimg": one picture record under "data".
class MoreWalkLifeModel {
public:
    int64_t code = 0;
    bool success = false;
    std::string message;
    MoreWalkLifeDataPtr data;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<MoreWalkLifeModel>& schema();
    // Null when the reply is not a dictionary.
    static std::shared_ptr<MoreWalkLifeModel> fromJson(const platform::Json& reply);
};

using MoreWalkLifeModelPtr = std::shared_ptr<MoreWalkLifeModel>;
