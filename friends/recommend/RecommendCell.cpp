/*
 * Builds a recommendation row in code, sizing every part from the screen width. The avatar sits at
 * the left, the name, signature and intro are stacked beside it, and an orange add label sits at
 * the right edge. loadFromNib makes a cell and then runs awakeFromNib, which sets the text
 * colours, rounds the avatar and ties a tap on the add label to addFriend. addFriend sends a
 * friend request through TvTools with the model's hxKey and name, and does nothing when there is
 * no model.
 */
#include "friends/recommend/RecommendCell.h"

#include "foundation/account/TvTools.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Window.h"

// A cell made only through this constructor has no colours, no rounding and no tap action;
// loadFromNib adds them.
RecommendCell::RecommendCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    const double width = ui::Screen::bounds().width();
    headImageView = std::make_shared<ui::ImageView>(ui::Rect(15, 12, 56, 56));
    headImageView->setContentMode(platform::ContentMode::AspectFill);
    contentView()->addSubview(headImageView);
    // Example: with the 56-point avatar at x 15, the text starts at 83; on a 375-point screen the
    // name is 375 - 83 - 90 = 202 wide, clear of the add label at x 290.
    const double left = headImageView->right() + 12;
    nickNameLabel = std::make_shared<ui::Label>(ui::Rect(left, 10, width - left - 90, 22));
    nickNameLabel->setFont(platform::Font::systemFont(16));
    contentView()->addSubview(nickNameLabel);
    introLabel = std::make_shared<ui::Label>(ui::Rect(left, 33, width - left - 15, 18));
    introLabel->setFont(platform::Font::systemFont(13));
    contentView()->addSubview(introLabel);
    detailLabel = std::make_shared<ui::Label>(ui::Rect(left, 53, width - left - 15, 16));
    detailLabel->setFont(platform::Font::systemFont(12));
    contentView()->addSubview(detailLabel);
    addlabel = std::make_shared<ui::Label>(ui::Rect(width - 85, 10, 70, 22));
    addlabel->setFont(platform::Font::systemFont(14));
    addlabel->setTextAlignment(platform::TextAlignment::Right);
    addlabel->setTextColor(platform::Color::rgb(245, 165, 35));
    addlabel->setText(kAddText);
    contentView()->addSubview(addlabel);
}

std::shared_ptr<RecommendCell> RecommendCell::loadFromNib()
{
    auto cell = std::make_shared<RecommendCell>();
    cell->awakeFromNib();
    return cell;
}

void RecommendCell::awakeFromNib()
{
    nickNameLabel->setTextColor(platform::Color::rgb(74, 74, 74));
    introLabel->setTextColor(platform::Color::rgb(74, 74, 74));
    detailLabel->setTextColor(platform::Color::rgb(153, 153, 153));
    // Half of the 56-point height gives a radius of 28, which makes a full circle once clipping is
    // on.
    headImageView->setCornerRadius(headImageView->height() / 2);
    headImageView->setClipsToBounds(true);
    addlabel->setUserInteractionEnabled(true);
    // The tap block holds the cell weakly, so the cell and its label's action do not keep each
    // other alive.
    std::weak_ptr<RecommendCell> weak = std::static_pointer_cast<RecommendCell>(sharedView());
    view_utils::setTapActionWithBlock(*addlabel, [weak] {
        if (auto cell = weak.lock()) {
            cell->addFriend();
        }
    });
}

void RecommendCell::addFriend()
{
    if (!model) {
        return;
    }
    // A missing hxKey or name is sent as empty text.
    TvTools::shareTvTools().addFriendsWithIdentifier(model->hxKey.value_or(""), model->userName.value_or(""));
}

void RecommendCell::addFriendBtnClicked(ui::Control*)
{
    addFriend();
}
