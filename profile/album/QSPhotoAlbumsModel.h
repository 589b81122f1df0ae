#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"
#include "profile/album/PhotoAlbumInfoModel.h"

// A fuller envelope of the album reply ("data" holds PhotoAlbumInfoModel);
// kept with its table, read by no screen.
class QSPhotoAlbumsModel {
public:
    int64_t code = 0;
    bool success = false;
    std::string message;
    std::vector<PhotoAlbumInfoModelPtr> data;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<QSPhotoAlbumsModel>& schema();
    static std::shared_ptr<QSPhotoAlbumsModel> fromJson(const platform::Json& reply);
};

using QSPhotoAlbumsModelPtr = std::shared_ptr<QSPhotoAlbumsModel>;
