#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"
#include "profile/records/DataModel.h"

// The reply envelope of the label list ("data" holds DataModel). The label
// picker reads the raw reply; this envelope is kept with its table.
class LabelModel {
public:
    int64_t code = 0;
    std::string success;
    std::vector<DataModelPtr> data;
    std::string message;

    static const platform::ModelSchema<LabelModel>& schema();
    static std::shared_ptr<LabelModel> fromJson(const platform::Json& reply);
};
