/*
 * Reads the forumAndFloor reply and turns its topic and first floor into the records used for
 * topics and floors. firstFloor takes the floor out of data's frList. floorRecord and topicRecord
 * copy fields one by one, and route content and images through the records' setters.
 */
#include "circles/notices/QvCheckFloorDetailModel.h"

#include "platform/core/ModelMapper.h"

FloorfrListPtr QvCheckFloorDetailModel::firstFloor() const
{
    // A missing data or an empty frList gives null, so callers must check before passing the floor
    // to floorRecord, which takes a reference.
    if (!data || data->frList.empty()) {
        return nullptr;
    }
    return data->frList.front();
}

FloorDataModelPtr QvCheckFloorDetailModel::floorRecord(const FloorfrList& floor)
{
    auto record = std::make_shared<FloorDataModel>();
    record->headImg = floor.headImg;
    record->pomar = floor.pomar;
    record->ID = floor.ID;
    record->floorReplyTimes = floor.floorReplyTimes;
    // The content and image lists go through setters rather than plain assignment; the remaining
    // fields are copied as they are.
    record->setContent(floor.content);
    record->host = floor.host;
    record->userId = floor.userId;
    record->createTime = floor.createTime;
    record->userName = floor.userName;
    record->floor = floor.floor;
    record->setImgs(floor.imgs);
    record->forumId = floor.forumId;
    record->phone = floor.phone;
    return record;
}

ForumListDataModelPtr QvCheckFloorDetailModel::topicRecord(const QvNoticeData& topic)
{
    // The topic's click, readOnly and frList are not carried over, so those stay at the record's
    // defaults.
    auto record = std::make_shared<ForumListDataModel>();
    record->anonymous = topic.anonymous;
    record->top = topic.top;
    record->ID = topic.ID;
    record->topTime = topic.topTime;
    record->setContent(topic.content);
    record->recommend = topic.recommend;
    record->setImgs(topic.imgs);
    record->forumType = topic.forumType;
    record->replyTimes = topic.replyTimes;
    record->img = topic.img;
    record->userId = topic.userId;
    record->createTime = topic.createTime;
    record->title = topic.title;
    record->userName = topic.userName;
    record->headImg = topic.headImg;
    record->pomar = topic.pomar;
    record->nice = topic.nice;
    record->phone = topic.phone;
    return record;
}

const platform::ModelSchema<QvCheckFloorDetailModel>& QvCheckFloorDetailModel::schema()
{
    using M = QvCheckFloorDetailModel;
    // height and width are read alongside data, but nothing here uses them.
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("data", &M::data)
                              .property("message", &M::message)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

std::shared_ptr<QvCheckFloorDetailModel> QvCheckFloorDetailModel::fromJson(const platform::Json& reply)
{
    // The envelope's data is filled through QvNoticeData's own schema.
    return platform::modelFromJson<QvCheckFloorDetailModel>(reply);
}
