#include "foundation/controls/BaseTableViewCell.h"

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
    const double left = picture->right() + 10;
    label->setFrame(ui::Rect(left, f.y(), f.width(), f.height()));
    const ui::Rect content = contentView()->bounds();
    bottomLineView_->setFrame(ui::Rect(10, content.height() - 1, content.width(), 0.5));
}
