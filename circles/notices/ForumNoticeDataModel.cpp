/*
 * Maps a notice's JSON onto ForumNoticeDataModel, reading each of its 14 fields under its own
 * name, and reads one notice from a decoded dictionary.
 */
#include "circles/notices/ForumNoticeDataModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<ForumNoticeDataModel>& ForumNoticeDataModel::schema()
{
    using M = ForumNoticeDataModel;
    // There is no key table, because every JSON key matches its member's name. Built once, on the
    // first call.
    static const auto s = platform::ModelSchema<M>()
                              .property("childMsg", &M::childMsg)
                              .property("createTime", &M::createTime)
                              .property("fmpId", &M::fmpId)
                              .property("forumType", &M::forumType)
                              .property("fromUserImg", &M::fromUserImg)
                              .property("fromUserName", &M::fromUserName)
                              .property("fromPomar", &M::fromPomar)
                              .property("msgType", &M::msgType)
                              .property("parentId", &M::parentId)
                              .property("childId", &M::childId)
                              .property("parentMsg", &M::parentMsg)
                              .property("readed", &M::readed)
                              .property("status", &M::status)
                              .property("toPomar", &M::toPomar);
    return s;
}

std::shared_ptr<ForumNoticeDataModel> ForumNoticeDataModel::fromJson(const platform::Json& dictionary)
{
    // A notice whose msgType stays at its default of 0 counts as a comment reply, so floorId then
    // gives parentId.
    return platform::modelFromJson<ForumNoticeDataModel>(dictionary);
}
