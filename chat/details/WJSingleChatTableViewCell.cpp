/*
 * Builds the first row of the one-to-one chat details and routes its two taps. The constructor
 * lays out the views from fixed frames: the name and the invite label are placed from the avatar's
 * and the invite picture's frames. setData attaches the tap handlers on its first run, then shows
 * the partner. A tap on the avatar pushes the partner's profile onto the owning controller's
 * navigation stack. A tap on the invite picture calls the delegate's addMembers.
 */
#include "chat/details/WJSingleChatTableViewCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/graphics/Image.h"

WJSingleChatTableViewCell::WJSingleChatTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    auto& content = *contentView();
    SinglepersonImage = std::make_shared<ui::ImageView>(ui::Rect(20, 15, 50, 50));
    // Half of the 50-point height gives a radius of 25, which makes the square avatar a circle.
    SinglepersonImage->setCornerRadius(SinglepersonImage->height() / 2);
    SinglepersonImage->setClipsToBounds(true);
    SinglepersonImage->setContentMode(platform::ContentMode::AspectFill);
    SinglepersonImage->setUserInteractionEnabled(true);
    SinglepersonImage->setImage(platform::Image::named("AvatarPlaceHolder"));
    content.addSubview(SinglepersonImage);

    const ui::Rect avatar = SinglepersonImage->frame();
    SinglepersonName = std::make_shared<ui::Label>(ui::Rect(0, 0, 70, 20));
    SinglepersonName->setTextAlignment(platform::TextAlignment::Center);
    SinglepersonName->setFont(platform::Font::systemFont(12));
    SinglepersonName->setTextColor(platform::Color::rgb(33, 33, 33));
    // The avatar spans y 15 to 65, so the name is centred at x 45 and y 78, just below it.
    SinglepersonName->setCenter(ui::Point{avatar.midX(), avatar.maxY() + 13});
    content.addSubview(SinglepersonName);

    // The invite picture starts 20 points right of the avatar's right edge (70 + 20 = 90). The
    // next line moves it down so its centre lines up with the avatar's (y 40).
    SingleInvitationImage = std::make_shared<ui::ImageView>(ui::Rect(avatar.maxX() + 20, 0, 50, 50));
    SingleInvitationImage->setCenter(ui::Point{SingleInvitationImage->frame().midX(), avatar.midY()});
    SingleInvitationImage->setImage(platform::Image::named(kInvitePicture));
    SingleInvitationImage->setClipsToBounds(true);
    SingleInvitationImage->setCornerRadius(0);
    SingleInvitationImage->setUserInteractionEnabled(true);
    content.addSubview(SingleInvitationImage);

    const ui::Rect invite = SingleInvitationImage->frame();
    SingleInvitation = std::make_shared<ui::Label>(ui::Rect(0, 0, invite.width(), 15));
    SingleInvitation->setText(kInviteText);
    SingleInvitation->setTextAlignment(platform::TextAlignment::Center);
    SingleInvitation->setFont(platform::Font::boldSystemFont(12));
    SingleInvitation->setTextColor(platform::Color::rgb(35, 177, 209));
    // The label sits 13 points below the invite picture (65 + 13 = 78), on the same line as the
    // name.
    SingleInvitation->setCenter(ui::Point{invite.midX(), invite.maxY() + 13});
    content.addSubview(SingleInvitation);
}

void WJSingleChatTableViewCell::wireTaps()
{
    // Guards against wiring twice, since setData may run once for every reuse of the cell.
    if (wired_) {
        return;
    }
    wired_ = true;
    // The views hold the cell weakly: a tap after the cell is gone does nothing.
    std::weak_ptr<ui::View> weak = sharedView();
    view_utils::setTapActionWithBlock(*SinglepersonImage, [weak] {
        if (auto cell = std::dynamic_pointer_cast<WJSingleChatTableViewCell>(weak.lock())) {
            cell->openProfile();
        }
    });
    view_utils::setTapActionWithBlock(*SingleInvitationImage, [weak] {
        auto cell = std::dynamic_pointer_cast<WJSingleChatTableViewCell>(weak.lock());
        // Stays silent when either the cell or its weakly held delegate is gone.
        if (auto delegate = cell ? cell->delegate.lock() : nullptr) {
            delegate->addMembers();
        }
    });
}

void WJSingleChatTableViewCell::setData(const FriendDataPtr& data)
{
    // Wiring happens here on the first setData, once the cell is owned.
    wireTaps();
    data_ = data;
    // A null entry or a missing name gives empty text. The image call is always given the
    // placeholder as its fallback.
    SinglepersonName->setText(data ? data->userName.value_or("") : "");
    image_view_remote::TvSetImageWithUrl(SinglepersonImage, data ? data->userImg.value_or("") : "",
                                         platform::Image::named("AvatarPlaceHolder"));
}

void WJSingleChatTableViewCell::openProfile()
{
    auto* owner = view_utils::ViewController(*this);
    auto profile = routes::open<routes::OtherPeopleViewController>();
    // The profile gets the partner's pomar, or an empty one when the cell has no data.
    profile->setPomarId(data_ ? data_->pomar.value_or("") : "");
    // The owner is the view controller found from this cell. When none is found, a null navigation
    // controller is passed.
    profile.push(owner ? owner->navigationController() : nullptr, true);
}
