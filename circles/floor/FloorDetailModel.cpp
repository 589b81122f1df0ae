/*
 * Maps one sub-reply's JSON dictionary onto FloorDetailModel through a schema built once and
 * shared by every later call.
 */
#include "circles/floor/FloorDetailModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<FloorDetailModel>& FloorDetailModel::schema()
{
    using M = FloorDetailModel;
    // Each property is read from the JSON key of its own name, except ID, which the key table
    // reads from "id".
    static const auto s = platform::ModelSchema<M>()
                              .property("userId", &M::userId)
                              .property("content", &M::content)
                              .property("fromPomar", &M::fromPomar)
                              .property("toPomar", &M::toPomar)
                              .property("userName", &M::userName)
                              .property("toUserName", &M::toUserName)
                              .property("forumReplyId", &M::forumReplyId)
                              .property("ID", &M::ID)
                              .property("status", &M::status)
                              .property("createTime", &M::createTime)
                              .keyTable({{"ID", "id"}});
    return s;
}

std::shared_ptr<FloorDetailModel> FloorDetailModel::fromJson(const platform::Json& dictionary)
{
    // The decoding, and what it yields on bad input, rests on modelFromJson and this schema.
    return platform::modelFromJson<FloorDetailModel>(dictionary);
}
