#pragma once

#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// One personal label of a user, as the full user record lists them.
class labelsListModel {
public:
    std::string createTime;
    std::string ID;  // JSON "id"
    std::string labelId;
    std::string labelName;
    std::string status;
    std::string userId;

    static const platform::ModelSchema<labelsListModel>& schema();
    static std::shared_ptr<labelsListModel> fromJson(const platform::Json& dictionary);
};

using labelsListModelPtr = std::shared_ptr<labelsListModel>;
