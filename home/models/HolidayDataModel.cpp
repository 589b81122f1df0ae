/*
 * Maps the four keys of the next-festival record onto the HolidayDataModel members of the same
 * names; festivalTime is stored as sent, without unit conversion.
 */
#include "home/models/HolidayDataModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<HolidayDataModel>& HolidayDataModel::schema()
{
    using M = HolidayDataModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("festivalId", &M::festivalId)
                              .property("img", &M::img)
                              .property("festivalTime", &M::festivalTime)
                              .property("name", &M::name);
    return s;
}
