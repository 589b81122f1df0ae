#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/detail/ForumReplyLine.h"
#include "circles/records/FloorDataModel.h"
#include "platform/graphics/RichTextContainer.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TableViewCell.h"

// What the topic page's floor cell and the floor page's cell draw alike: the
// author's round avatar and name, the floor label, the owner mark, time and
// device, the text, up to three thumbnails, a separator and the inline
// replies as rich-text lines below it. Avatar and name links open the
// member's profile and the thumbnails the full-screen viewer by themselves;
// the text and the lines go to the cell's own handlers. The owner and the
// anonymity must be set before the floor.
class FloorCell : public ui::TableViewCell, public ui::RichTextLabelDelegate {
public:
    static constexpr int kThumbnails = 3;

    FloorCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::vector<std::shared_ptr<platform::RichTextContainer>> textContainers;
    std::shared_ptr<ui::ImageView> replyUserAvatar;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> floorLabel;
    std::shared_ptr<ui::Label> ownerMarkLabel;
    std::shared_ptr<ui::Label> timesLabel;
    std::shared_ptr<ui::Label> phoneModelLabel;
    std::shared_ptr<ui::Label> replyContentLabel;
    std::shared_ptr<ui::View> photosView;
    std::shared_ptr<ui::Label> segmentLabel;
    std::vector<std::shared_ptr<ui::ImageView>> imageArray;
    std::vector<std::shared_ptr<ui::RichTextLabel>> replyViewArray;
    std::vector<std::string> originalImageUrlArr;
    FloorDataModelPtr floorModel;
    std::string topicOwnerPomar;
    bool isAnonymous = false;

    void setTopicOwnerPomar(const std::string& value) { topicOwnerPomar = value; }
    void setIsAnonymous(bool value) { isAnonymous = value; }

    void tapTheAvatar();
    void tapToPhotoBroswerView(ui::GestureRecognizer& tap);
    void richTextLabelDidTapRun(ui::RichTextLabel& label, const platform::RichTextRun& run) override;

    static std::string lastMessageTimeByCreateTime(int64_t createTime);

protected:
    // The floor's text was tapped.
    virtual void contentTapped() = 0;
    // Reply line `index` was tapped.
    virtual void replyLineTapped(int64_t index) = 0;

    // Keeps the floor and shows it in the shared views (not the lines).
    void showFloor(const FloorDataModelPtr& floor);
    // Lays out every reply as a line and shows the first `shown` of them.
    void showReplyLines(const std::vector<ReplyLineInput>& replies, size_t shown);
    // Places the shared views for a row `width` wide, the name row ending at
    // `rowEnd` (the left edge of the buttons on its right); answers the bottom
    // of the separator and the bottom of the last line (the separator's when
    // there is none).
    struct Placed {
        double separatorBottom = 0;
        double linesBottom = 0;
    };
    Placed placeFloor(double width, double rowEnd) const;
    void openProfile(const std::string& pomar);

    static constexpr double kColumnX = 75;
    static constexpr double kRightMargin = 15;
    // Space kept between the name row's marks and the buttons on its right.
    static constexpr double kNameRowGap = 8;

private:
    bool hasText_ = false;
    bool hasPictures_ = false;
};
