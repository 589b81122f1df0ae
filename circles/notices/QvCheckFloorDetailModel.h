#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "circles/notices/QvNoticeData.h"
#include "circles/records/FloorDataModel.h"
#include "circles/records/ForumListDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of "forum/forumAndFloor": the topic and the floor a
// notice refers to.
class QvCheckFloorDetailModel {
public:
    int64_t code = 0;
    bool success = false;
    QvNoticeDataPtr data;
    std::string message;
    int64_t height = 0;
    int64_t width = 0;

    // The floor asked for (the first of the topic's `frList`); null when there is none.
    FloorfrListPtr firstFloor() const;
    // A floor record of that floor built through the record's setters, so its
    // heights are worked out; its sub-replies and status are not copied.
    static FloorDataModelPtr floorRecord(const FloorfrList& floor);
    // A topic record of the topic, built through the record's setters.
    static ForumListDataModelPtr topicRecord(const QvNoticeData& topic);

    static const platform::ModelSchema<QvCheckFloorDetailModel>& schema();
    // The envelope of a whole decoded reply; null when the reply is not a dictionary.
    static std::shared_ptr<QvCheckFloorDetailModel> fromJson(const platform::Json& reply);
};

using QvCheckFloorDetailModelPtr = std::shared_ptr<QvCheckFloorDetailModel>;
