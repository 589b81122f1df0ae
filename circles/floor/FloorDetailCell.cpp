/*
 * The floor page's cell, drawn on top of FloorCell. The constructor adds a coloured delete-or-chat
 * button and a comment button. setFloorModel sets both from the floor and turns the sub-replies
 * into reply-line inputs. layoutSubviews pins both buttons to the right edge and hands the width
 * left of them to placeFloor. Every tap, on a button, the floor text or a reply line, goes to the
 * weakly held delegate and is dropped once the page is gone. isOwnFloor decides both the button's
 * title and what the delegate is told the tap means.
 */
#include "circles/floor/FloorDetailCell.h"

#include "circles/AnonymousAuthor.h"
#include "circles/ForumLook.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"

FloorDetailCell::FloorDetailCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : FloorCell(style, reuseIdentifier)
{
    for (const auto& thumbnail : imageArray) {
        thumbnail->setBackgroundColor(platform::Color::rgb(0, 0, 255));
    }

    chatBtn = ui::Button::create(ui::ButtonType::Custom);
    chatBtn->setBackgroundColor(kChatBlue);
    chatBtn->titleLabel()->setFont(platform::Font::systemFont(12));
    chatBtn->setTitleColor(platform::Color::white());
    chatBtn->setTitleColor(platform::Color::gray(), ui::ControlStateHighlighted);
    chatBtn->setTitle("聊天");
    chatBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { detailChatBtnClick(); });
    contentView()->addSubview(chatBtn);

    commentBtn = ui::Button::create(ui::ButtonType::Custom);
    commentBtn->setImage(platform::Image::named("home_comment"));
    commentBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { commentBtnClicked(); });
    contentView()->addSubview(commentBtn);
}

bool FloorDetailCell::isOwnFloor(const FloorDataModel& floor)
{
    // A missing or empty member number makes no floor the viewer's own, so a floor whose pomar is
    // empty never counts as own.
    const auto mine = TvReply::text(TvuserInfoTool::GetUserInfo(), "pomar");
    return mine && !mine->empty() && *mine == floor.pomar;
}

void FloorDetailCell::setFloorModel(const FloorDataModelPtr& floor)
{
    // The floor is drawn before the null check, so a null floor still reaches showFloor, and the
    // buttons and lines then keep what they last showed.
    showFloor(floor);
    if (!floor) {
        return;
    }
    chatBtn->setTitle(isOwnFloor(*floor) ? "删除" : "聊天");
    // An anonymous author has no chat to open.
    chatBtn->setHidden(!isOwnFloor(*floor) && anonymous_author::isAnonymous(floor->pomar));
    segmentLabel->setHidden(false);
    std::vector<ReplyLineInput> replies;
    if (replyModel) {
        for (const auto& reply : replyModel->data) {
            if (reply) {
                // The fields go in ReplyLineInput's order: replier, addressee, their member
                // numbers, then the content.
                replies.push_back({reply->userName, reply->toUserName, reply->fromPomar, reply->toPomar, reply->content});
            }
        }
    }
    showReplyLines(replies, replies.size());
    setNeedsLayout();
}

void FloorDetailCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // The chat button is 40 wide and ends kRightMargin from the right edge. It must be placed
    // first, because the comment button's frame is worked out from its left.
    chatBtn->setFrame(ui::Rect(width - kRightMargin - 40, 20, 40, 20));
    // The comment button sits 8 points left of the chat button, and its left edge bounds the floor
    // content, so the text never runs under the buttons.
    commentBtn->setFrame(ui::Rect(chatBtn->left() - 8 - 30, 15, 30, 30));
    placeFloor(width, commentBtn->left());
}

void FloorDetailCell::detailChatBtnClick()
{
    if (!floorModel) {
        return;
    }
    if (auto owner = delegate()) {
        // The own-floor test runs again at the tap, the same test that chose the title, so the
        // delegate hears "delete" exactly when the button read "删除".
        owner->clickDeleteOrContactbtnWithSelf(isOwnFloor(*floorModel));
    }
}

void FloorDetailCell::commentBtnClicked()
{
    // The comment button acts as a tap on the floor text: the delegate gets the floor's id.
    clickContentLabel();
}

void FloorDetailCell::clickContentLabel()
{
    if (auto owner = delegate(); owner && floorModel) {
        owner->clickContentLableWithforumReplyId(floorModel->ID);
    }
}

void FloorDetailCell::clickReplyAreaWithReplyIndex(int64_t index)
{
    if (auto owner = delegate()) {
        owner->clickReplyLabelWithReplyIndex(index);
    }
}
