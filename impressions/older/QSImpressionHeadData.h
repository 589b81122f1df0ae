#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "impressions/older/ImpressionHeadInfoModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of impression heads: "data" holds ImpressionHeadInfoModel
// records in the reply's order.
class QSImpressionHeadData {
public:
    int64_t code = 0;
    bool success = false;
    std::vector<ImpressionHeadInfoModelPtr> data;
    std::string message;
    int64_t width = 0;
    int64_t height = 0;

    static const platform::ModelSchema<QSImpressionHeadData>& schema();
    // The envelope of a whole reply; null when the reply is not a dictionary.
    static std::shared_ptr<QSImpressionHeadData> fromJson(const platform::Json& reply);
};

using QSImpressionHeadDataPtr = std::shared_ptr<QSImpressionHeadData>;
