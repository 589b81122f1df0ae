#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"
#include "profile/pickers/CareerDataModel.h"

// The reply of the occupation menu: the categories in "data".
class CareerModel {
public:
    int64_t code = 0;
    bool success = false;
    std::string message;
    std::vector<CareerDataModelPtr> data;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<CareerModel>& schema();
    // Null when the reply is not a dictionary.
    static std::shared_ptr<CareerModel> fromJson(const platform::Json& reply);
};

using CareerModelPtr = std::shared_ptr<CareerModel>;
