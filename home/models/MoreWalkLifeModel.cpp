/*
 * Declares how the "newsmoreimg/newsmoreimg" reply maps onto MoreWalkLifeModel, each key onto the
 * member of the same name, with data as one picture record.
 */
#include "home/models/MoreWalkLifeModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<MoreWalkLifeModel>& MoreWalkLifeModel::schema()
{
    using M = MoreWalkLifeModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("message", &M::message)
                              .property("data", &M::data)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

std::shared_ptr<MoreWalkLifeModel> MoreWalkLifeModel::fromJson(const platform::Json& reply)
{
    // The mapper's result is returned directly; a missing data key leaves data as a null pointer,
    // which callers must check.
    return platform::modelFromJson<MoreWalkLifeModel>(reply);
}
