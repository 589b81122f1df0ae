/*
 * Declares how a games-list reply maps onto H5GameModel, each of the six keys onto the member of
 * the same name.
 */
#include "home/models/H5GameModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<H5GameModel>& H5GameModel::schema()
{
    using M = H5GameModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("message", &M::message)
                              .property("data", &M::data)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

std::shared_ptr<H5GameModel> H5GameModel::fromJson(const platform::Json& reply)
{
    // The mapper's result is returned unchanged; unlike QSAudioDataModel, no empty envelope is
    // substituted and data is not filtered.
    return platform::modelFromJson<H5GameModel>(reply);
}
