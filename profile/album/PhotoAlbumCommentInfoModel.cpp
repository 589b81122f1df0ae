/*
 * Maps the JSON of a fuller album comment onto PhotoAlbumCommentInfoModel. schema() pairs each
 * JSON key with the field it fills, and fromJson runs the platform mapper over one dictionary with
 * that schema. The keys match the field names as they stand, "raking" and "ranking" both.
 */
#include "profile/album/PhotoAlbumCommentInfoModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<PhotoAlbumCommentInfoModel>& PhotoAlbumCommentInfoModel::schema()
{
    using M = PhotoAlbumCommentInfoModel;
    // A function-local static, so the schema is built on the first call and every later call
    // returns the same one.
    static const auto s = platform::ModelSchema<M>()
                              .property("gender", &M::gender)
                              .property("raking", &M::raking)
                              .property("userName", &M::userName)
                              .property("hxKey", &M::hxKey)
                              .property("signature", &M::signature)
                              .property("message", &M::message)
                              .property("userImg", &M::userImg)
                              .property("occupation", &M::occupation)
                              .property("ranking", &M::ranking)
                              .property("pomar", &M::pomar);
    return s;
}

std::shared_ptr<PhotoAlbumCommentInfoModel> PhotoAlbumCommentInfoModel::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<PhotoAlbumCommentInfoModel>(dictionary);
}
