/*
 * Maps the news list envelope to and from JSON through one key schema, which fromJson applies to a
 * whole decoded reply.
 */
#include "news/records/CommunityModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<CommunityModel>& CommunityModel::schema()
{
    using M = CommunityModel;
    // Built once on the first call and kept for the rest of the program; each key matches its
    // property's name.
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("data", &M::data)
                              .property("message", &M::message)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

std::shared_ptr<CommunityModel> CommunityModel::fromJson(const platform::Json& reply)
{
    return platform::modelFromJson<CommunityModel>(reply);
}
