#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"
#include "profile/album/PhotoAlbumCommentInfoModel.h"

// A fuller form of an album post (its owner and who liked it); it measures
// nothing. Kept with its table, read by no screen.
class PhotoAlbumInfoModel {
public:
    int64_t star = 0;
    bool hasStar = false;
    std::string content;
    int64_t ID = 0;
    std::string owner;
    std::string starUsers;
    std::vector<std::string> imgs;
    std::vector<PhotoAlbumCommentInfoModelPtr> comment;
    int64_t createTime = 0;

    static const platform::ModelSchema<PhotoAlbumInfoModel>& schema();
    static std::shared_ptr<PhotoAlbumInfoModel> fromJson(const platform::Json& dictionary);
};

using PhotoAlbumInfoModelPtr = std::shared_ptr<PhotoAlbumInfoModel>;
