#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/FloorDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of a page of floors; "data" holds the floors in the
// service's order.
class ForumFloorModel {
public:
    int64_t code = 0;
    bool success = false;
    std::string message;
    std::vector<FloorDataModelPtr> data;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<ForumFloorModel>& schema();
    // The envelope of a whole decoded reply; null when the reply is not a dictionary.
    static std::shared_ptr<ForumFloorModel> fromJson(const platform::Json& reply);
};

using ForumFloorModelPtr = std::shared_ptr<ForumFloorModel>;
