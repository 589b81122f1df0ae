#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/detail/FloorCell.h"
#include "circles/records/FloorDataModel.h"
#include "platform/ui/Button.h"

// What a floor cell hands to the screen that shows it.
class ForumCommentDelegate {
public:
    virtual ~ForumCommentDelegate() = default;
    // Reply line `replyIndex` (0 to 4) of the floor at `stamp` was tapped.
    virtual void clickRichTextLabel(int64_t stamp, int64_t replyIndex) = 0;
    // The floor's text was tapped.
    virtual void clickContentLabelWithFloorIndex(int64_t stamp) = 0;
};

// One floor of a topic on the topic page: the floor as FloorCell draws it,
// with up to five of its inline replies and a button for the rest, and a
// comment button. The text, the lines and the two buttons go to the screen.
class ForumDetailCommentCell : public FloorCell {
public:
    static constexpr int kShownReplies = 5;

    ForumDetailCommentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "ForumDetailCommentCell"; }

    std::shared_ptr<ui::Button> chatBtn;
    std::shared_ptr<ui::Button> moreReplyCountBtn;
    std::vector<std::shared_ptr<ui::Button>> moreReplyBtnArr;
    int64_t stamp = 0;
    std::function<void(int64_t stamp)> showReplyCountBlock;

    void setStamp(int64_t value) { stamp = value; }
    void setFloorModel(const FloorDataModelPtr& floor);
    // Not retained: the screen.
    void setDelegate(std::weak_ptr<ForumCommentDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ForumCommentDelegate> delegate() const { return delegate_.lock(); }
    void setShowReplyCountBlock(std::function<void(int64_t stamp)> block) { showReplyCountBlock = std::move(block); }

    // Actions.
    void floorChatClick();
    void moreReplyClick();
    void pushToDetailVc();
    void clickRichTextWithReplyIndex(int64_t index);

    void layoutSubviews() override;
    // The height the floor needs at the given width (the row's height).
    ui::Size sizeThatFits(ui::Size size) const override;

protected:
    void contentTapped() override { pushToDetailVc(); }
    void replyLineTapped(int64_t index) override { clickRichTextWithReplyIndex(index); }

private:
    void addReplyView();
    // Places every view for the width; answers the content's height.
    double placeViews(double width) const;

    std::weak_ptr<ForumCommentDelegate> delegate_;
};
