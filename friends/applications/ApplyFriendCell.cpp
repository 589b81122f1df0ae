/*
 * Lays out one inbox row and forwards its actions. Accept and refuse report the row's stored index
 * path to the weak delegate, and tapping the avatar opens the applicant's profile once the member
 * number is known. Row height is computed statically from the message text, so the table can size
 * a row without a cell.
 */
#include "friends/applications/ApplyFriendCell.h"

#include "foundation/text/Localized.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/graphics/Font.h"

ApplyFriendCell::ApplyFriendCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    headerImageView = std::make_shared<ui::ImageView>(ui::Rect(10, 10, 44, 44));
    headerImageView->setBackgroundColor(platform::Color::clear());
    headerImageView->setClipsToBounds(true);
    headerImageView->setCornerRadius(22);
    headerImageView->setUserInteractionEnabled(true);
    // The avatar is made tappable so it can open the applicant's profile.
    view_utils::setTapActionWithBlock(*headerImageView, [this] { checkDetailInfo(); });
    contentView()->addSubview(headerImageView);

    titleLabel = std::make_shared<ui::Label>();
    titleLabel->setBackgroundColor(platform::Color::clear());
    titleLabel->setTextColor(platform::Color::black());
    titleLabel->setFont(platform::Font::boldSystemFont(15));
    contentView()->addSubview(titleLabel);

    contentLabel = std::make_shared<ui::Label>();
    contentLabel->setNumberOfLines(0);
    contentLabel->setBackgroundColor(platform::Color::clear());
    contentLabel->setTextColor(platform::Color::gray());
    contentLabel->setFont(platform::Font::systemFont(14));
    contentView()->addSubview(contentLabel);

    addButton = ui::Button::create(ui::ButtonType::Custom);
    addButton->setBackgroundColor(platform::Color::rgb(55, 198, 229));
    addButton->setOpaque(true);
    addButton->setTitle(Localized("accept"));
    addButton->setTitleColor(platform::Color::white());
    addButton->titleLabel()->setFont(platform::Font::systemFont(14));
    addButton->setClipsToBounds(true);
    addButton->setCornerRadius(5);
    addButton->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { addFriend(); });
    contentView()->addSubview(addButton);

    bottomLineView = std::make_shared<ui::View>();
    bottomLineView->setBackgroundColor(platform::Color::rgb(207, 210, 213, 0.7));
    contentView()->addSubview(bottomLineView);
}

double ApplyFriendCell::heightWithContent(const std::string& content)
{
    if (content.empty()) {
        return kPlainHeight;
    }
    // Measures the message in the 14-point system font within 140 points. For example, a message
    // measuring 34 gives 74, while one measuring 18 keeps the plain 64.
    const double height = TvCaculateWidthOrHeight::getHeight(content, platform::Font::systemFont(14), 140);
    return height > 20 ? height + 40 : kPlainHeight;
}

void ApplyFriendCell::addFriend()
{
    auto keep = sharedView();  // the answer may remove this very row
    // Nothing happens when the delegate is gone or the cell was never given an index path.
    auto target = delegate.lock();
    if (target && indexPath) {
        target->applyCellAddFriendAtIndexPath(*indexPath);
    }
}

void ApplyFriendCell::refuseFriend()
{
    auto keep = sharedView();
    auto target = delegate.lock();
    if (target && indexPath) {
        target->applyCellRefuseFriendAtIndexPath(*indexPath);
    }
}

void ApplyFriendCell::checkDetailInfo()
{
    // The member number is set only after the applicant's profile arrives; until then a tap does
    // nothing.
    if (pomarId.empty()) {
        return;
    }
    // The owning screen is found from the view hierarchy; without one there is no navigation stack
    // to push onto.
    ui::ViewController* owner = view_utils::ViewController(*this);
    if (!owner) {
        return;
    }
    auto profile = routes::open<routes::OtherPeopleViewController>();
    profile->setPomarId(pomarId);
    profile.push(owner->navigationController(), true);
}

void ApplyFriendCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->width();
    const double height = contentView()->height();
    // The 50×30 button sits 15 points from the right edge and is centred vertically. The labels
    // start at 64, past the 44-point avatar, and end 120 before the edge to clear the button.
    addButton->setFrame(ui::Rect(width - 65, (height - 30) / 2, 50, 30));
    bottomLineView->setFrame(ui::Rect(0, height - 1, width, 1));
    // With a message, the title takes the top 20 points and the message fills the rest less 10 at
    // the bottom. Without one, the title fills the row and the message label collapses to zero
    // size.
    if (!contentLabel->text().empty()) {
        titleLabel->setFrame(ui::Rect(64, 10, width - 184, 20));
        contentLabel->setFrame(ui::Rect(64, 30, width - 184, height - 40));
    } else {
        titleLabel->setFrame(ui::Rect(64, 10, width - 184, height - 20));
        contentLabel->setFrame(ui::Rect());
    }
}
