#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "news/records/newsDataModel.h"
#include "foundation/text/TvLazyHeight.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// One impression: the showcase page the editors wrote about a member. Every
// property is filled from the JSON key of its own name.
class QSFriendInfoModel {
public:
    int64_t source = 0;       // becomes the author's `ranking` in a news item
    int64_t reporter = 0;     // becomes the author's `gender` in a news item
    int64_t click = 0;        // view count
    int64_t impressType = 0;  // 10: interviewed in person; anything else: online
    std::string title;
    std::string url;          // the impression's web page
    int64_t status = 0;
    std::string img;          // card picture
    std::string pomar;        // the interviewed member's number
    std::string replyTimes;   // comment count
    std::string impressEditId;  // the impression's id (likes, comments)
    std::string userImg;
    std::string occupation;
    std::string star;         // like count
    std::string recommend;
    std::string introduction;  // set through setIntroduction
    int64_t createTime = 0;
    std::string userAge;
    std::string remark;       // the line under the member's name on the detail page
    std::string userName;
    std::string content;
    std::string hxKey;
    bool isLike = false;
    // Stores the text and takes the width `introHeight` is measured at: the
    // main screen's at that moment. Handing the record its own stored text
    // (the same object) changes nothing: the height is not measured again.
    void setIntroduction(const std::string& text);
    // The height `introduction` takes in a label (system font 12, screen
    // width − 26 wide); worked out on the device when a row first asks for
    // it, never sent.
    double introHeight() const;
    bool introHeightMeasured() const { return introHeight_.isMeasured(); }
    // The height once measured; until then one line (for a row not yet shown).
    double estimatedIntroHeight() const;

    static const platform::ModelSchema<QSFriendInfoModel>& schema();
    static std::shared_ptr<QSFriendInfoModel> fromJson(const platform::Json& dictionary);

private:
    TvLazyHeight introHeight_;
};

using QSFriendInfoModelPtr = std::shared_ptr<QSFriendInfoModel>;

// An impression as a news item for the item detail page: a new item with a
// new author record on each call; the impression itself is left unchanged.
newsDataModelPtr toNewsDataModelWithFriendInfoModel(const QSFriendInfoModel& model);
