/*
 * Maps the reply envelope for one user's full record through a schema built once, on the first
 * call.
 */
#include "profile/member/UserModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<UserModel>& UserModel::schema()
{
    using M = UserModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("message", &M::message)
                              .property("data", &M::data);
    return s;
}

std::shared_ptr<UserModel> UserModel::fromJson(const platform::Json& reply)
{
    return platform::modelFromJson<UserModel>(reply);
}
