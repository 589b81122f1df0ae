#include "friends/search/SearchResultCell.h"

#include "foundation/account/TvTools.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

SearchResultCell::SearchResultCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    const double width = ui::Screen::bounds().width();
    headImageView = std::make_shared<ui::ImageView>(ui::Rect(15, 15, 50, 50));
    headImageView->setContentMode(platform::ContentMode::AspectFill);
    contentView()->addSubview(headImageView);
    nickNameLabel = std::make_shared<ui::Label>(ui::Rect(headImageView->right() + 12, 17, width - 170, 22));
    nickNameLabel->setFont(platform::Font::systemFont(16));
    contentView()->addSubview(nickNameLabel);
    intrlLabel = std::make_shared<ui::Label>(ui::Rect(nickNameLabel->left(), 43, width - 100, 20));
    intrlLabel->setFont(platform::Font::systemFont(13));
    contentView()->addSubview(intrlLabel);
    addLabel = std::make_shared<ui::Label>(ui::Rect(width - 85, 17, 70, 22));
    addLabel->setFont(platform::Font::systemFont(14));
    addLabel->setTextAlignment(platform::TextAlignment::Right);
    addLabel->setText(kAddText);
    contentView()->addSubview(addLabel);
}

std::shared_ptr<SearchResultCell> SearchResultCell::loadFromNib()
{
    auto cell = std::make_shared<SearchResultCell>();
    cell->awakeFromNib();
    return cell;
}

void SearchResultCell::awakeFromNib()
{
    addLabel->setTextColor(platform::Color::rgb(245, 165, 35));
    addLabel->setUserInteractionEnabled(true);
    std::weak_ptr<SearchResultCell> weak = std::static_pointer_cast<SearchResultCell>(sharedView());
    view_utils::setTapActionWithBlock(*addLabel, [weak] {
        if (auto cell = weak.lock()) {
            cell->addFriend();
        }
    });
    intrlLabel->setTextColor(platform::Color::rgb(101, 101, 101));
    nickNameLabel->setTextColor(platform::Color::rgb(74, 74, 74));
    headImageView->setCornerRadius(headImageView->height() / 2);
    headImageView->setClipsToBounds(true);
    headImageView->setImage(platform::Image::named("114"));
}

void SearchResultCell::addFriend()
{
    if (!model) {
        return;
    }
    TvTools::shareTvTools().addFriendsWithIdentifier(model->hxKey.value_or(""), model->userName.value_or(""));
}

void SearchResultCell::addFriendsBtnClick(ui::Control*)
{
    addFriend();
}
