/*
 * Builds a conversation row's labels once. The time label and the badge are placed by constraints,
 * while the avatar, title and divider get frames at each layout. The name and image setters apply
 * at once, but layoutSubviews copies the stored detail, time and count into their labels, so those
 * show only after the next layout. Selection and highlight calls reset the badge to red after the
 * base class call.
 */
#include "chat/list/ChatListCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/Window.h"

using platform::Color;
using platform::Font;

ChatListCell::ChatListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    // Example: on a screen 375 wide, the time label is 375/2 - 10 = 177.5 wide, and the divider
    // runs 375 wide from x 70.
    const double width = ui::Screen::bounds().width();
    auto* content = contentView();
    imageView()->setCornerRadius(5);

    timeLabel = std::make_shared<ui::Label>();
    timeLabel->setFont(Font::systemFont(12));
    timeLabel->setTextAlignment(platform::TextAlignment::Right);
    timeLabel->setTextColor(Color::rgb(155, 155, 155));
    timeLabel->setBackgroundColor(Color::clear());
    content->addSubview(timeLabel);

    unreadLabel = std::make_shared<ui::Label>();
    unreadLabel->setBackgroundColor(Color::rgb(255, 0, 0));
    unreadLabel->setTextColor(Color::white());
    unreadLabel->setTextAlignment(platform::TextAlignment::Center);
    unreadLabel->setFont(Font::systemFont(11));
    unreadLabel->setCornerRadius(10);
    unreadLabel->setClipsToBounds(true);
    content->addSubview(unreadLabel);

    // Sits under the title, which layoutSubviews frames at (70, 14) with the same 175 width.
    detailLabel = std::make_shared<ui::Label>(ui::Rect(70, 36, 175, 20));
    detailLabel->setBackgroundColor(Color::clear());
    detailLabel->setFont(Font::systemFont(15));
    detailLabel->setTextColor(Color::rgb(170, 170, 170));
    content->addSubview(detailLabel);

    // Starts at y 0; layoutSubviews moves it to the content view's last point row.
    lineView = std::make_shared<ui::View>(ui::Rect(70, 0, width, 1));
    lineView->setBackgroundColor(Color::rgb(207, 210, 213, 0.7));
    content->addSubview(lineView);

    std::shared_ptr<ui::View> contentShared = contentViewShared();
    ui::LayoutBuilder::makeConstraints(timeLabel, [&](ui::ConstraintMaker& make) {
        make.right().equalTo(ui::anchors(contentShared).right()).offset(-10);
        make.top().equalTo(ui::anchors(contentShared).top()).offset(9);
        make.width().equalTo(width / 2 - 10);
        make.height().equalTo(16);
    });
    ui::LayoutBuilder::makeConstraints(unreadLabel, [&](ui::ConstraintMaker& make) {
        make.width().equalTo(20);
        make.height().equalTo(20);
        // The badge's left is the time label's right minus 20, and the badge is 20 wide, so their
        // right edges line up 10 from the content edge. Its top is 9 + 16 + 10 = 35.
        make.left().equalTo(ui::anchors(timeLabel).right()).offset(-20);
        make.top().equalTo(ui::anchors(timeLabel).bottom()).offset(10);
    });
}

double ChatListCell::badgeFontSize(int64_t unreadCount)
{
    // A count of 0 or below also gets 13, but layoutSubviews hides the badge then.
    if (unreadCount < 10) {
        return 13;
    }
    if (unreadCount < 99) {
        return 12;
    }
    return 10;
}

void ChatListCell::setImageURL(const std::string& imageURL)
{
    imageURL_ = imageURL;
    // The placeholder is read at this call, so setPlaceholderImage must come before this to take
    // effect.
    image_view_remote::TvSetImageWithUrl(imageViewShared(), imageURL, placeholderImage_);
}

void ChatListCell::setName(const std::string& name)
{
    name_ = name;
    textLabel()->setText(name);
}

void ChatListCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
    keepBadgeRed();
}

void ChatListCell::setHighlighted(bool highlighted, bool animated)
{
    TableViewCell::setHighlighted(highlighted, animated);
    keepBadgeRed();
}

void ChatListCell::keepBadgeRed()
{
    // A hidden badge is left as it is; it gets its colour when shown.
    if (unreadLabel && !unreadLabel->isHidden()) {
        unreadLabel->setBackgroundColor(Color::rgb(255, 0, 0));
    }
}

void ChatListCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    auto* avatar = imageView();
    avatar->setFrame(ui::Rect(10, 9, 50, 50));
    avatar->setClipsToBounds(true);
    // 50 / 2 = 25 turns the square avatar into a circle.
    avatar->setCornerRadius(avatar->frame().height() / 2);
    avatar->setContentMode(platform::ContentMode::AspectFill);

    auto* title = textLabel();
    title->setText(name_);
    title->setFrame(ui::Rect(70, 14, 175, 20));
    title->setBackgroundColor(Color::clear());

    detailLabel->setText(detailMsg_);
    timeLabel->setText(time_);

    // Example: 150 shows "150" at size 10, and 0 hides the badge.
    if (unreadCount_ < 1) {
        unreadLabel->setHidden(true);
    } else {
        unreadLabel->setFont(Font::systemFont(badgeFontSize(unreadCount_)));
        unreadLabel->setHidden(false);
        // detailLabel and lineView were added after the badge, so this keeps them from covering
        // it.
        contentView()->bringSubviewToFront(unreadLabel.get());
        unreadLabel->setText(std::to_string(unreadCount_));
    }

    const ui::Rect line = lineView->frame();
    // Keeps the divider's x, width and height from construction. Example: a 68-high row puts it at
    // y 67.
    lineView->setFrame(ui::Rect(line.x(), contentView()->frame().height() - 1, line.width(), line.height()));
}
