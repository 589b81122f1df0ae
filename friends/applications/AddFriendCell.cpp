/*
 * Builds the add-friend result row. The constructor adds a rounded 50×30 "add" badge that starts
 * 60 points in from the right edge of the screen. Each layout pass narrows the text label and
 * centres the badge vertically.
 */
#include "friends/applications/AddFriendCell.h"

#include "foundation/text/Localized.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Window.h"

AddFriendCell::AddFriendCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : BaseTableViewCell(style, reuseIdentifier)
{
    addLabel = std::make_shared<ui::Label>(ui::Rect(ui::Screen::bounds().width() - 60, 0, 50, 30));
    addLabel->setBackgroundColor(platform::Color::rgb(10, 82, 104));
    addLabel->setTextAlignment(platform::TextAlignment::Center);
    addLabel->setTextColor(platform::Color::white());
    addLabel->setText(Localized("add"));
    addLabel->setFont(platform::Font::systemFont(14));
    addLabel->setClipsToBounds(true);
    addLabel->setCornerRadius(5);
    contentView()->addSubview(addLabel);
}

void AddFriendCell::layoutSubviews()
{
    BaseTableViewCell::layoutSubviews();
    if (auto label = textLabel()) {
        ui::Rect frame = label->frame();
        // Shortens the label by 70 points so the name does not run under the badge, which covers
        // the last 60 to 10 points of the row.
        frame.size.width -= 70;
        label->setFrame(frame);
    }
    ui::Rect badge = addLabel->frame();
    badge.origin.y = (height() - 30) / 2;
    addLabel->setFrame(badge);
}
