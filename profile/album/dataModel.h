#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/TvLazyHeight.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"
#include "profile/album/commentDataModel.h"

// One album post. Setting its pictures works out the height of its picture
// grid in the post cell; setting its text or its comments (as the mapping and
// the album page do) takes the width they are measured at, for the screen
// size at that moment, and their heights are measured the first time a row
// asks for them: mapping a page measures nothing, the page measures the rows
// it shows, and each once.
class dataModel {
public:
    // The grid holds three rows of three pictures; a post with more addresses
    // shows none of them.
    static constexpr size_t kMaxPictures = 9;

    int64_t Id = 0;  // JSON "id"
    std::string content;
    std::vector<std::string> imgs;
    std::vector<commentDataModelPtr> comment;
    int64_t star = 0;
    bool hasStar = false;
    double photoViewHeight = 0;
    int64_t createTime = 0;  // milliseconds since 1970

    void setContent(std::string text);
    void setImgs(std::vector<std::string> addresses);
    void setComment(std::vector<commentDataModelPtr> comments);

    // The height of the post's text, and of its comments' block (each
    // comment's line block plus 7), measured when first asked for.
    double contentViewHeight() const;
    double commentViewHeight() const;
    // Whether both have been measured (the row has been asked for its height).
    bool heightsMeasured() const { return contentHeight_.isMeasured() && commentHeight_.isMeasured(); }

    // The measures of the cell's 720 × 1280 design on the current screen.
    static double screenWidth();
    static double screenHeight();
    // Side margin, 30/720 of the width.
    static double margin();
    // Width of the post's text and of the comments' background: the width less 60/720.
    static double textWidth();
    // Side of one picture of the three-column grid.
    static double tile();
    // Gap between the grid's columns, 15/720 of the width.
    static double tileGap();
    // A height of the design in points on the current screen (`designHeight` of 1280).
    static double designY(double designHeight);
    // The height of one comment's line block for the comment width.
    static double commentTextHeight(const std::string& text);

    static const platform::ModelSchema<dataModel>& schema();
    static std::shared_ptr<dataModel> fromJson(const platform::Json& dictionary);

private:
    TvLazyHeight contentHeight_;
    TvLazyHeight commentHeight_;
};

using dataModelPtr = std::shared_ptr<dataModel>;
