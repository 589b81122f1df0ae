/*
 * Declares how the "festival/next" reply maps onto HolidayModel, with data holding the single
 * festival record rather than a list.
 */
#include "home/models/HolidayModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<HolidayModel>& HolidayModel::schema()
{
    using M = HolidayModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("data", &M::data)
                              .property("message", &M::message)
                              .property("width", &M::width)
                              .property("height", &M::height);
    return s;
}

std::shared_ptr<HolidayModel> HolidayModel::fromJson(const platform::Json& reply)
{
    // Maps the reply by the schema above and returns the mapper's result directly, with no
    // fallback object.
    return platform::modelFromJson<HolidayModel>(reply);
}
