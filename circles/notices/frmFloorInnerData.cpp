/*
 * Maps one sub-reply dictionary onto frmFloorInnerData by naming each JSON key and the field it
 * fills. The schema is built once, on first use, and is then shared by every mapping.
 */
#include "circles/notices/frmFloorInnerData.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<frmFloorInnerData>& frmFloorInnerData::schema()
{
    using M = frmFloorInnerData;
    // The key table reads the field "ID" from the reply's "id" key. Every other property is read
    // under its own name.
    static const auto s = platform::ModelSchema<M>()
                              .property("content", &M::content)
                              .property("toPomar", &M::toPomar)
                              .property("userName", &M::userName)
                              .property("forumReplyId", &M::forumReplyId)
                              .property("ID", &M::ID)
                              .property("userImg", &M::userImg)
                              .property("toUserImg", &M::toUserImg)
                              .property("fromPomar", &M::fromPomar)
                              .property("createTime", &M::createTime)
                              .property("toUserName", &M::toUserName)
                              .keyTable({{"ID", "id"}});
    return s;
}
