/*
 * Maps the topic part of the forumAndFloor reply onto QvNoticeData: 21 keys read under the
 * members' own names, except ID, which is read from "id". frList holds the floors, and
 * QvCheckFloorDetailModel::firstFloor takes the first of them.
 */
#include "circles/notices/QvNoticeData.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<QvNoticeData>& QvNoticeData::schema()
{
    using M = QvNoticeData;
    // Built once, on the first call. Of these keys, topicRecord does not pass on click, readOnly
    // or frList.
    static const auto s = platform::ModelSchema<M>()
                              .property("click", &M::click)
                              .property("title", &M::title)
                              .property("anonymous", &M::anonymous)
                              .property("top", &M::top)
                              .property("img", &M::img)
                              .property("nice", &M::nice)
                              .property("topTime", &M::topTime)
                              .property("headImg", &M::headImg)
                              .property("pomar", &M::pomar)
                              .property("forumType", &M::forumType)
                              .property("replyTimes", &M::replyTimes)
                              .property("imgs", &M::imgs)
                              .property("ID", &M::ID)
                              .property("frList", &M::frList)
                              .property("readOnly", &M::readOnly)
                              .property("phone", &M::phone)
                              .property("recommend", &M::recommend)
                              .property("createTime", &M::createTime)
                              .property("userName", &M::userName)
                              .property("content", &M::content)
                              .property("userId", &M::userId)
                              .keyTable({{"ID", "id"}});
    return s;
}
