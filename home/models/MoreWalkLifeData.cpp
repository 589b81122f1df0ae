/*
 * Maps the five keys of the slow-life picture record onto the MoreWalkLifeData members of the same
 * names; createTime is stored exactly as the reply sends it.
 */
#include "home/models/MoreWalkLifeData.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<MoreWalkLifeData>& MoreWalkLifeData::schema()
{
    using M = MoreWalkLifeData;
    static const auto s = platform::ModelSchema<M>()
                              .property("status", &M::status)
                              .property("createTime", &M::createTime)
                              .property("topThreadTime", &M::topThreadTime)
                              .property("img", &M::img)
                              .property("id", &M::id);
    return s;
}
