#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/floor/FloorReplyDetailModel.h"
#include "circles/records/FloorDataModel.h"
#include "platform/graphics/RichTextContainer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TableViewCell.h"

// What the floor page's cell hands to its page.
class detailCellDelegate {
public:
    virtual ~detailCellDelegate() = default;
    // The floor's text or its comment button was tapped; the floor's id.
    virtual void clickContentLableWithforumReplyId(int64_t forumReplyId) = 0;
    // Sub-reply line `index` (into the sub-reply list) was tapped.
    virtual void clickReplyLabelWithReplyIndex(int64_t index) = 0;
    // The delete-or-chat button was tapped; true on the viewer's own floor.
    virtual void clickDeleteOrContactbtnWithSelf(bool isSelf) = 0;
};

// The one cell of the floor page: the floor drawn as the topic page's floor
// cell draws it (author, floor label, owner mark, time, device, text,
// thumbnails) with every sub-reply as a reply line below an always shown
// separator. Its coloured button reads "删除" on the viewer's own floor and
// "聊天" on anyone else's; beside it sits a comment button. Avatar, name
// links and thumbnails act by themselves; every other tap goes to the
// delegate. The owner, the anonymity and the sub-replies must be set before
// the floor.
class FloorDetailCell : public ui::TableViewCell, public ui::RichTextLabelDelegate {
public:
    static constexpr int kThumbnails = 3;

    FloorDetailCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "FloorDetailCell"; }

    std::vector<std::shared_ptr<platform::RichTextContainer>> textContainers;
    std::shared_ptr<ui::ImageView> replyUserAvatar;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> floorLabel;
    std::shared_ptr<ui::Label> ownerMarkLabel;
    std::shared_ptr<ui::Button> chatBtn;
    std::shared_ptr<ui::Label> timesLabel;
    std::shared_ptr<ui::Label> phoneModelLabel;
    std::shared_ptr<ui::Label> replyContentLabel;
    std::shared_ptr<ui::Button> commentBtn;
    std::shared_ptr<ui::View> photosView;
    std::shared_ptr<ui::Label> segmentLabel;
    std::vector<std::shared_ptr<ui::ImageView>> imageArray;
    std::vector<std::shared_ptr<ui::RichTextLabel>> replyViewArray;
    std::vector<std::string> originalImageUrlArr;
    bool isAnonymous = false;
    FloorDataModelPtr floorModel;
    FloorReplyDetailModelPtr replyModel;
    std::string topicOwnerPomar;

    void setIsAnonymous(bool value) { isAnonymous = value; }
    // Not retained: the page.
    void setDelegate(std::weak_ptr<detailCellDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<detailCellDelegate> delegate() const { return delegate_.lock(); }
    void setTopicOwnerPomar(const std::string& value) { topicOwnerPomar = value; }
    void setReplyModel(const FloorReplyDetailModelPtr& value) { replyModel = value; }
    void setFloorModel(const FloorDataModelPtr& floor);

    // Whether the floor is the logged-in member's own (compared as text).
    static bool isOwnFloor(const FloorDataModel& floor);

    // Actions.
    void tapTheAvatar();
    void detailChatBtnClick();
    void commentBtnClicked();
    void clickContentLabel();
    void clickReplyAreaWithReplyIndex(int64_t index);
    void tapToPhotoBroswerView(ui::GestureRecognizer& tap);
    void richTextLabelDidTapRun(ui::RichTextLabel& label, const platform::RichTextRun& run) override;

    void layoutSubviews() override;

private:
    void initContentView();
    void addReplyView();
    void addTableViewItems();
    void placeViews(double width) const;
    void openProfile(const std::string& pomar);

    std::weak_ptr<detailCellDelegate> delegate_;
    bool hasText_ = false;
    bool hasPictures_ = false;
};
