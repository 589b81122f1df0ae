#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "circles/detail/FloorCell.h"
#include "circles/floor/FloorReplyDetailModel.h"
#include "circles/records/FloorDataModel.h"
#include "platform/ui/Button.h"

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

// The one cell of the floor page: the floor as FloorCell draws it, with
// every sub-reply as a reply line below an always shown separator. Its
// coloured button reads "删除" on the viewer's own floor and "聊天" on anyone
// else's; beside it sits a comment button. The text, the lines and the two
// buttons go to the delegate. The owner, the anonymity and the sub-replies
// must be set before the floor.
class FloorDetailCell : public FloorCell {
public:
    FloorDetailCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "FloorDetailCell"; }

    std::shared_ptr<ui::Button> chatBtn;
    std::shared_ptr<ui::Button> commentBtn;
    FloorReplyDetailModelPtr replyModel;

    // Not retained: the page.
    void setDelegate(std::weak_ptr<detailCellDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<detailCellDelegate> delegate() const { return delegate_.lock(); }
    void setReplyModel(const FloorReplyDetailModelPtr& value) { replyModel = value; }
    void setFloorModel(const FloorDataModelPtr& floor);

    // Whether the floor is the logged-in member's own (compared as text).
    static bool isOwnFloor(const FloorDataModel& floor);

    // Actions.
    void detailChatBtnClick();
    void commentBtnClicked();
    void clickContentLabel();
    void clickReplyAreaWithReplyIndex(int64_t index);

    void layoutSubviews() override;

protected:
    void contentTapped() override { clickContentLabel(); }
    void replyLineTapped(int64_t index) override { clickReplyAreaWithReplyIndex(index); }

private:
    std::weak_ptr<detailCellDelegate> delegate_;
};
