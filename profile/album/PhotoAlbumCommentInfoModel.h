#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// A fuller form of an album comment; kept with its table, read by no screen.
class PhotoAlbumCommentInfoModel {
public:
    int64_t gender = 0;
    int64_t raking = 0;
    std::string userName;
    std::string hxKey;
    std::string signature;
    std::string message;
    std::string userImg;
    std::string occupation;
    int64_t ranking = 0;
    std::string pomar;

    static const platform::ModelSchema<PhotoAlbumCommentInfoModel>& schema();
    static std::shared_ptr<PhotoAlbumCommentInfoModel> fromJson(const platform::Json& dictionary);
};

using PhotoAlbumCommentInfoModelPtr = std::shared_ptr<PhotoAlbumCommentInfoModel>;
