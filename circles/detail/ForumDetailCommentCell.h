#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/FloorDataModel.h"
#include "platform/graphics/RichTextContainer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TableViewCell.h"

// What a floor cell hands to the screen that shows it.
class ForumCommentDelegate {
public:
    virtual ~ForumCommentDelegate() = default;
    // Reply line `replyIndex` (0 to 4) of the floor at `stamp` was tapped.
    virtual void clickRichTextLabel(int64_t stamp, int64_t replyIndex) = 0;
    // The floor's text was tapped.
    virtual void clickContentLabelWithFloorIndex(int64_t stamp) = 0;
};

// One floor of a topic: the author's round avatar and name, the floor label,
// the owner mark, time and device, the text, up to three thumbnails and up
// to five inline replies as rich-text lines, with a button for the rest.
// Avatar and name links open the member's profile; the thumbnails open the
// full-screen viewer; the text, the lines and the two buttons go to the
// screen. The owner and the anonymity must be set before the floor.
class ForumDetailCommentCell : public ui::TableViewCell, public ui::RichTextLabelDelegate {
public:
    static constexpr int kShownReplies = 5;
    static constexpr int kThumbnails = 3;

    ForumDetailCommentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "ForumDetailCommentCell"; }

    std::vector<std::shared_ptr<platform::RichTextContainer>> textContainers;
    std::shared_ptr<ui::ImageView> replyUserAvatar;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> floorLabel;
    std::shared_ptr<ui::Label> ownerMarkLabel;
    std::shared_ptr<ui::Label> timesLabel;
    std::shared_ptr<ui::Label> phoneModelLabel;
    std::shared_ptr<ui::Label> replyContentLabel;
    std::shared_ptr<ui::Button> chatBtn;
    std::shared_ptr<ui::View> photosView;
    std::shared_ptr<ui::Label> segmentLabel;
    std::vector<std::shared_ptr<ui::ImageView>> imageArray;
    std::vector<std::shared_ptr<ui::RichTextLabel>> replyViewArray;
    std::shared_ptr<ui::Button> moreReplyCountBtn;
    std::vector<std::shared_ptr<ui::Button>> moreReplyBtnArr;
    std::vector<std::string> originalImageUrlArr;
    int64_t stamp = 0;
    FloorDataModelPtr floorModel;
    std::string topicOwnerPomar;
    bool isAnonymous = false;
    std::function<void(int64_t stamp)> showReplyCountBlock;

    void setStamp(int64_t value) { stamp = value; }
    void setTopicOwnerPomar(const std::string& value) { topicOwnerPomar = value; }
    void setIsAnonymous(bool value) { isAnonymous = value; }
    void setFloorModel(const FloorDataModelPtr& floor);
    // Not retained: the screen.
    void setDelegate(std::weak_ptr<ForumCommentDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ForumCommentDelegate> delegate() const { return delegate_.lock(); }
    void setShowReplyCountBlock(std::function<void(int64_t stamp)> block) { showReplyCountBlock = std::move(block); }

    // Actions.
    void tapTheAvatar();
    void floorChatClick();
    void moreReplyClick();
    void pushToDetailVc();
    void clickRichTextWithReplyIndex(int64_t index);
    void tapToPhotoBroswerView(ui::GestureRecognizer& tap);
    void richTextLabelDidTapRun(ui::RichTextLabel& label, const platform::RichTextRun& run) override;

    static std::string lastMessageTimeByCreateTime(int64_t createTime);

    void layoutSubviews() override;
    // The height the floor needs at the given width (the row's height).
    ui::Size sizeThatFits(ui::Size size) const override;

private:
    void initContentView();
    void addReplyView();
    void addTableViewItems();
    // Places every view for the width; answers the content's height.
    double placeViews(double width) const;
    void openProfile(const std::string& pomar);

    std::weak_ptr<ForumCommentDelegate> delegate_;
    bool hasText_ = false;
    bool hasPictures_ = false;
};
