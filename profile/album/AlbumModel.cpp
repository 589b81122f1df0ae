/*
 * Maps an album reply onto AlbumModel by a schema that binds six JSON keys, each to the member of
 * the same name.
 */
#include "profile/album/AlbumModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<AlbumModel>& AlbumModel::schema()
{
    using M = AlbumModel;
    // A function-local static, built once on the first call and reused afterwards.
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("data", &M::data)
                              .property("message", &M::message)
                              .property("width", &M::width)
                              .property("height", &M::height);
    return s;
}

std::shared_ptr<AlbumModel> AlbumModel::fromJson(const platform::Json& reply)
{
    return platform::modelFromJson<AlbumModel>(reply);
}
