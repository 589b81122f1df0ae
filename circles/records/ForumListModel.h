#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of every topic list; "data" holds the page's topics in
// the service's order.
class ForumListModel {
public:
    int64_t code = 0;
    bool success = false;
    std::string message;
    std::vector<ForumListDataModelPtr> data;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<ForumListModel>& schema();
    // The envelope of a whole decoded reply; null when the reply is not a dictionary.
    static std::shared_ptr<ForumListModel> fromJson(const platform::Json& reply);
};

using ForumListModelPtr = std::shared_ptr<ForumListModel>;
