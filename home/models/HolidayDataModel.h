#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/ModelFwd.h"

// The next festival as "festival/next" sends it.
class HolidayDataModel {
public:
    int64_t festivalId = 0;
    std::string img;           // the festival's picture
    int64_t festivalTime = 0;  // milliseconds since 1970 (a value not above 1.4e11 counts as seconds)
    std::string name;          // may end in a suffix in parentheses, e.g. a date

    static const platform::ModelSchema<HolidayDataModel>& schema();
};

using HolidayDataModelPtr = std::shared_ptr<HolidayDataModel>;
