#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/FloorImgsModel.h"
#include "circles/records/FloorReplyModel.h"
#include "foundation/text/TvLazyHeight.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// One floor of a topic: a reply with its text, its pictures and the short
// inline replies under it. Setting `content` and `imgs` through their setters
// (as the mapping does) works out the heights of the floor page's single
// floor row, for the main screen's width at that moment (the text's height
// measured the first time it is asked for).
class FloorDataModel {
public:
    // The text column starts after the avatar and ends before the right margin.
    static constexpr double kTextColumnInset = 75 + 15;
    // The picture row: three squares with two gaps of 4 between 75 and 65 from the edges.
    static constexpr double kPictureRowInset = 75 + 65 + 8;

    std::string headImg;
    std::string pomar;  // the floor author's member number
    int64_t ID = 0;     // JSON "id"; sent as "forumReplyId"
    int64_t floorReplyTimes = 0;
    std::string content;  // emoji as bracketed text codes
    int64_t status = 0;
    int64_t host = 0;  // non-zero: the floor's author wrote the topic
    int64_t userId = 0;
    int64_t createTime = 0;  // milliseconds since 1970
    // The inline replies in the service's order; the floor page appends new ones.
    std::vector<FloorReplyModelPtr> frmList;
    std::string userName;
    std::string floor;  // the floor's label as the service writes it
    std::vector<FloorImgsModelPtr> imgs;
    int64_t forumId = 0;
    double photoViewHeight = 0;
    std::string phone;  // the posting device

    // Stores the text; its height (14 pt in the text column) is measured when first asked for.
    void setContent(std::string text);
    double contentHeight() const;
    // Stores the pictures (entries that are not pictures dropped) and sizes the picture row.
    void setImgs(std::vector<FloorImgsModelPtr> pictures);
    void setContentHeight(double value) { contentHeight_.set(value); }
    void setPhotoViewHeight(double value) { photoViewHeight = value; }

    static const platform::ModelSchema<FloorDataModel>& schema();
    static std::shared_ptr<FloorDataModel> fromJson(const platform::Json& dictionary);

private:
    TvLazyHeight contentHeight_;
};

using FloorDataModelPtr = std::shared_ptr<FloorDataModel>;
