#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "news/records/QSImpressionDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of the impression comment list; "data" holds the
// page's comments in display order (empty when it is missing, null or not a list).
class QSImpressionReplyModel {
public:
    int64_t code = 0;
    bool success = false;
    std::string message;
    std::vector<QSImpressionDataModelPtr> data;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<QSImpressionReplyModel>& schema();
    // The envelope of a whole decoded reply; null when the reply is not a dictionary.
    static std::shared_ptr<QSImpressionReplyModel> fromJson(const platform::Json& reply);
};

using QSImpressionReplyModelPtr = std::shared_ptr<QSImpressionReplyModel>;
