#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "news/records/newsDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of every news list; "data" holds the items in the
// service's order (empty when it is missing, null or not a list).
class CommunityModel {
public:
    int64_t code = 0;
    bool success = false;
    std::vector<newsDataModelPtr> data;
    std::string message;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<CommunityModel>& schema();
    // The envelope of a whole decoded reply; null when the reply is not a dictionary.
    static std::shared_ptr<CommunityModel> fromJson(const platform::Json& reply);
};

using CommunityModelPtr = std::shared_ptr<CommunityModel>;
