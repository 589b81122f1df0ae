#include "foundation/controls/BaseTableViewCell.h"

#include <algorithm>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

BaseTableViewCell::BaseTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    bottomLineView_ = std::make_shared<ui::View>();
    bottomLineView_->setBackgroundColor(platform::Color::rgb(207, 210, 213, 0.7));
    contentView()->addSubview(bottomLineView_);
    textLabel()->setBackgroundColor(platform::Color::clear());
    textLabel()->setFont(platform::Font::systemFont(16));
    imageView()->setContentMode(platform::ContentMode::AspectFill);
    imageView()->setClipsToBounds(true);
}

void BaseTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    auto* picture = imageView();
    picture->setFrame(ui::Rect(10, 6, 44, 44));
    picture->setCornerRadius(picture->height() / 2);
    auto* label = textLabel();
    const ui::Rect f = label->frame();
    const ui::Rect content = contentView()->bounds();
    // The standard layout placed the label after the picture at the picture's
    // own size (a member's photo can be wider than the row, leaving the label
    // no width); the row shows the picture at 44 points, so the label takes
    // the room after that, up to the row's margin.
    const double left = picture->right() + 10;
    const double room = std::max(0.0, content.width() - ui::TableViewCell::kMargin - left);
    const bool fullWidth = style() == ui::TableViewCellStyle::Default || style() == ui::TableViewCellStyle::Subtitle;
    label->setFrame(ui::Rect(left, f.y(), fullWidth ? room : std::min(f.width(), room), f.height()));
    bottomLineView_->setFrame(ui::Rect(10, content.height() - 1, content.width(), 0.5));
}
