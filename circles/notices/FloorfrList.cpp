/*
 * Declares how a FloorfrList is read from JSON. Each of its 14 fields is read from the key of the
 * same name, except ID, which is read from "id". frmList and imgs hold nested records.
 */
#include "circles/notices/FloorfrList.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<FloorfrList>& FloorfrList::schema()
{
    using M = FloorfrList;
    // Built once, on the first call, and then reused. Since C++11, initializing a function-local
    // static is thread-safe.
    static const auto s = platform::ModelSchema<M>()
                              .property("forumId", &M::forumId)
                              .property("pomar", &M::pomar)
                              .property("ID", &M::ID)
                              .property("floorReplyTimes", &M::floorReplyTimes)
                              .property("phone", &M::phone)
                              .property("content", &M::content)
                              .property("host", &M::host)
                              .property("userId", &M::userId)
                              .property("createTime", &M::createTime)
                              .property("frmList", &M::frmList)
                              .property("userName", &M::userName)
                              .property("floor", &M::floor)
                              .property("imgs", &M::imgs)
                              .property("headImg", &M::headImg)
                              .keyTable({{"ID", "id"}});
    return s;
}
