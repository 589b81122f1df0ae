/*
 * Maps the JSON of a fuller album post onto PhotoAlbumInfoModel, with one key per field. fromJson
 * hands a dictionary to the platform mapper together with the schema that schema() builds once.
 */
#include "profile/album/PhotoAlbumInfoModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<PhotoAlbumInfoModel>& PhotoAlbumInfoModel::schema()
{
    using M = PhotoAlbumInfoModel;
    // Built on the first call and returned by reference on each later one.
    static const auto s = platform::ModelSchema<M>()
                              .property("star", &M::star)
                              .property("hasStar", &M::hasStar)
                              .property("content", &M::content)
                              .property("ID", &M::ID)
                              .property("owner", &M::owner)
                              .property("starUsers", &M::starUsers)
                              .property("imgs", &M::imgs)
                              .property("comment", &M::comment)
                              .property("createTime", &M::createTime);
    return s;
}

std::shared_ptr<PhotoAlbumInfoModel> PhotoAlbumInfoModel::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<PhotoAlbumInfoModel>(dictionary);
}
