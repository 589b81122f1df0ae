#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"
#include "profile/album/dataModel.h"

// The reply envelope of an album page: "data" holds the page's posts in the
// service's order.
class AlbumModel {
public:
    int64_t code = 0;
    bool success = false;
    std::vector<dataModelPtr> data;
    std::string message;
    int64_t width = 0;
    int64_t height = 0;

    static const platform::ModelSchema<AlbumModel>& schema();
    // Null when the reply is not a dictionary.
    static std::shared_ptr<AlbumModel> fromJson(const platform::Json& reply);
};

using AlbumModelPtr = std::shared_ptr<AlbumModel>;
