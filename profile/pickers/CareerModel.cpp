/*
 * Turns the occupation list reply into a CareerModel: a code, a success flag, a message, the data
 * and two sizes. Each is read from the JSON key of the same name through a schema built on first
 * use.
 */
#include "profile/pickers/CareerModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<CareerModel>& CareerModel::schema()
{
    using M = CareerModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("message", &M::message)
                              .property("data", &M::data)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

std::shared_ptr<CareerModel> CareerModel::fromJson(const platform::Json& reply)
{
    return platform::modelFromJson<CareerModel>(reply);
}
