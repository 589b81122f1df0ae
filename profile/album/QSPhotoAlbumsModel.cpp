/*
 * Maps the album reply envelope to QSPhotoAlbumsModel. schema pairs each JSON key with the field
 * of the same name, and fromJson runs the shared mapper with that schema.
 */
#include "profile/album/QSPhotoAlbumsModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<QSPhotoAlbumsModel>& QSPhotoAlbumsModel::schema()
{
    using M = QSPhotoAlbumsModel;
    // The table is built once, on the first call, and then reused for every reply.
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("message", &M::message)
                              .property("data", &M::data)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

std::shared_ptr<QSPhotoAlbumsModel> QSPhotoAlbumsModel::fromJson(const platform::Json& reply)
{
    return platform::modelFromJson<QSPhotoAlbumsModel>(reply);
}
