#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "impressions/records/QSFriendInfoModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of the impression lists; "data" holds the impressions
// in the service's order.
class QSImpressionFriendModel {
public:
    int64_t code = 0;
    bool success = false;
    std::string message;
    std::vector<QSFriendInfoModelPtr> data;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<QSImpressionFriendModel>& schema();
    // The envelope of a whole decoded reply; null when the reply is not a dictionary.
    static std::shared_ptr<QSImpressionFriendModel> fromJson(const platform::Json& reply);
};

using QSImpressionFriendModelPtr = std::shared_ptr<QSImpressionFriendModel>;
