/*
 * Maps a certification reply envelope to AuthenticationModel, reading "data" as a list of
 * AuthenticationDataModel records through the shared mapper.
 */
#include "profile/certification/AuthenticationModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<AuthenticationModel>& AuthenticationModel::schema()
{
    using M = AuthenticationModel;
    // Built once on the first call. Here "data" is mapped as a list of records, unlike the
    // screen's own single-record read.
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("message", &M::message)
                              .property("data", &M::data)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

std::shared_ptr<AuthenticationModel> AuthenticationModel::fromJson(const platform::Json& reply)
{
    return platform::modelFromJson<AuthenticationModel>(reply);
}
