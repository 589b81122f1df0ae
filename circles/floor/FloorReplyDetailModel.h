#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/floor/FloorDetailModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of one floor's sub-replies ("forumReply/floorShow").
// Setting `data` (as the mapping does) works out `replyViewHeight`, the
// height the floor page gives the sub-reply lines, for the main screen's
// width at that moment.
class FloorReplyDetailModel {
public:
    // The lines are measured in this font size within the screen width minus this inset.
    static constexpr double kMeasureFontSize = 17;
    static constexpr double kMeasureInset = 90;
    // A line higher than this gets this much more room; every line gets the gap.
    static constexpr double kOneLineLimit = 20;
    static constexpr double kTallLineExtra = 10;
    static constexpr double kLineGap = 5;

    int64_t code = 0;
    bool success = false;
    std::string message;
    std::vector<FloorDetailModelPtr> data;  // every sub-reply, in the service's order
    int64_t height = 0;
    int64_t width = 0;
    double replyViewHeight = 0;

    // Stores the sub-replies (entries that are not records dropped) and measures them.
    void setData(std::vector<FloorDetailModelPtr> replies);

    // The text a sub-reply is measured by: "<name>回复<addressee>：<content>".
    static std::string measuredText(const FloorDetailModel& reply);
    // The room one line of `measured` points takes, its gap not included.
    static double lineShare(double measured);

    static const platform::ModelSchema<FloorReplyDetailModel>& schema();
    // The envelope of a whole decoded reply; null when the reply is not a dictionary.
    static std::shared_ptr<FloorReplyDetailModel> fromJson(const platform::Json& reply);
};

using FloorReplyDetailModelPtr = std::shared_ptr<FloorReplyDetailModel>;
