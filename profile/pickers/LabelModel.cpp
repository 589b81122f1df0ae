/*
 * Maps the label-list reply envelope: the static schema ties the JSON keys code, success, data and
 * message to LabelModel's fields, and fromJson passes the reply to the shared model mapper.
 */
#include "profile/pickers/LabelModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<LabelModel>& LabelModel::schema()
{
    using M = LabelModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("data", &M::data)
                              .property("message", &M::message);
    return s;
}

std::shared_ptr<LabelModel> LabelModel::fromJson(const platform::Json& reply)
{
    return platform::modelFromJson<LabelModel>(reply);
}
