#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "home/models/HolidayDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of "festival/next"; `data` is null when the service
// names no festival.
class HolidayModel {
public:
    int64_t code = 0;
    bool success = false;
    HolidayDataModelPtr data;
    std::string message;
    int64_t width = 0;
    int64_t height = 0;

    static const platform::ModelSchema<HolidayModel>& schema();
    // Null when the reply is not a dictionary.
    static std::shared_ptr<HolidayModel> fromJson(const platform::Json& reply);
};

using HolidayModelPtr = std::shared_ptr<HolidayModel>;
