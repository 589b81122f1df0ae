/*
 * Maps the JSON keys name, h5gameId and img of one game record onto the members of the same names.
 */
#include "home/models/H5GameData.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<H5GameData>& H5GameData::schema()
{
    using M = H5GameData;
    static const auto s = platform::ModelSchema<M>()
                              .property("name", &M::name)
                              .property("h5gameId", &M::h5gameId)
                              .property("img", &M::img);
    return s;
}
