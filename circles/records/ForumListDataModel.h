#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/FloorImgsModel.h"
#include "foundation/text/TvLazyHeight.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// One topic as every topic list delivers it. Filling `content` and `imgs`
// through their setters (as the mapping does) works out the heights the
// lists and the topic page lay the topic out with, for the main screen's
// width at that moment, so that no row needs a cell to be measured; the
// text's height is measured the first time a row asks for it, so mapping a
// long list measures nothing.
class ForumListDataModel {
public:
    // Height of one line of list text that still counts as one line.
    static constexpr double kOneLineLimit = 22;
    // The list text's height when it runs over one line.
    static constexpr double kTwoLineHeight = 32;
    // Gap between the stacked pictures of the topic page.
    static constexpr double kDetailPhotoGap = 12;

    int64_t anonymous = 0;  // non-zero: posted anonymously
    int64_t top = 0;
    int64_t ID = 0;         // JSON "id"
    int64_t topTime = 0;
    std::string content;    // emoji as bracketed text codes
    int64_t recommend = 0;
    std::vector<FloorImgsModelPtr> imgs;
    int64_t forumType = 0;  // section number
    std::string replyTimes;
    std::string img;
    int64_t userId = 0;
    int64_t createTime = 0;  // milliseconds since 1970
    std::string title;
    std::string frList;
    std::string userName;
    std::string headImg;
    std::string pomar;       // the author's member number
    int64_t nice = 0;        // like count
    double photoViewHeight = 0;
    std::string indexImg;
    std::string phone;
    double detailPhotosViewHeight = 0;

    // Posted (with {"id", "replyTimes"}) when the member's own floor was
    // published or deleted on the topic page: every row of that topic shows
    // the count the page now holds.
    static constexpr const char* kRepliesChangedNotification = "ForumTopicRepliesChanged";

    // Counts floors the member added (1) or deleted (-1): `replyTimes` as
    // decimal text, never below 0 (a text without a number counts as 0).
    void addReplies(int64_t delta);

    // Stores the text; its list height (`contentHeight`) is measured when first asked for.
    void setContent(std::string text);
    // The list text's height: one line as measured, more lines as kTwoLineHeight.
    double contentHeight() const;
    bool contentHeightMeasured() const { return contentHeight_.isMeasured(); }
    // The text's height once measured; until then one line (for a row not yet shown).
    double estimatedContentHeight() const { return contentHeight_.valueOr(content.empty() ? 0 : kOneLineLimit); }
    // Stores the pictures, gives each its ratio and works out `photoViewHeight`
    // and `detailPhotosViewHeight`.
    void setImgs(std::vector<FloorImgsModelPtr> pictures);

    // The title and the text as every screen shows them: emoji codes turned into emoji.
    std::string shownTitle() const;
    std::string shownContent() const;

    // A list row's height: the text, the picture row and the card's fixed parts.
    double listRowHeight() const { return contentHeight() + photoViewHeight + 111; }

    static const platform::ModelSchema<ForumListDataModel>& schema();
    static std::shared_ptr<ForumListDataModel> fromJson(const platform::Json& dictionary);

private:
    TvLazyHeight contentHeight_;
};

using ForumListDataModelPtr = std::shared_ptr<ForumListDataModel>;
