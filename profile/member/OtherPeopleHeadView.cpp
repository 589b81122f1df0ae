/*
 * Builds a member's profile header at a fixed screen-wide size, fills it from a FriendData record
 * and turns its taps into navigation. The constructor lays out the views, setUp styles them and
 * wires each tap to a member method, and setData then writes the name, avatar, gender picture and
 * follow count and re-centres the name with the gender picture. Most actions look up the owning
 * view controller through view_utils::ViewController and do nothing when none is found. The follow
 * list is the exception: it still opens and is pushed with a null navigation controller.
 * Blacklisting runs in order: the sheet, the confirmation alert, the TvClaimTools call, then the
 * overlay, and each callback holds the header weakly.
 */
#include "profile/member/OtherPeopleHeadView.h"

#include <algorithm>

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/account/TvClaimTools.h"
#include "foundation/controls/TvShowImageView.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/core/Json.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/WJMineHeaderView.h"

OtherPeopleHeadView::OtherPeopleHeadView(ui::Rect) : ui::View(ui::Rect(0, 0, ui::Screen::bounds().width(), kHeight))
{
    // W matches width(), which placeNameAndGender reads later, because the frame is built from the
    // same screen width.
    const double W = ui::Screen::bounds().width();

    backImageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, W, kHeight));
    backImageView->setImageNamed("profile_bg");
    addSubview(backImageView);

    backBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(6, 26, 44, 44));
    backBtn->setImage(platform::Image::named("community_back"));
    backBtn->setImage(platform::Image::named("community_back_pressed"), ui::ControlStateHighlighted);
    addSubview(backBtn);

    // The report pill is 54 wide and 66 from the right edge, which leaves a 12-point margin.
    backClaimView = std::make_shared<ui::View>(ui::Rect(W - 66, 36, 54, 25));
    addSubview(backClaimView);
    claimBtn = ui::Button::create(ui::ButtonType::Custom, backClaimView->bounds());
    claimBtn->setTitle("举报");
    claimBtn->setTitleColor(platform::Color::white());
    claimBtn->titleLabel()->setFont(platform::Font::systemFont(13));
    backClaimView->addSubview(claimBtn);

    // The 84-point avatar is centred at x = W/2 - 42, so on a 375-point screen x is 145.5.
    userImageView = std::make_shared<ui::ImageView>(ui::Rect(W / 2 - 42, 50, 84, 84));
    userImageView->setImageNamed("AvatarPlaceHolder");
    addSubview(userImageView);

    // The name row hangs 8 points below the avatar's bottom (50 + 84 = 134), and the follow row
    // hangs 40 points below it.
    const double avatarBottom = userImageView->bottom();
    nameLabel = std::make_shared<ui::Label>(ui::Rect(0, avatarBottom + 8, W, 18));
    nameLabel->setFont(platform::Font::boldSystemFont(16));
    nameLabel->setTextColor(platform::Color::black());
    nameLabel->setTextAlignment(platform::TextAlignment::Center);
    addSubview(nameLabel);

    // The gender picture starts at W/2, and placeNameAndGender moves it beside the name once a
    // name is set.
    genderImageView = std::make_shared<ui::ImageView>(ui::Rect(W / 2, avatarBottom + 8, 18, 18));
    addSubview(genderImageView);

    // Although attentionBtn is a label, taps reach it only through the recogniser that setUp adds.
    attentionBtn = std::make_shared<ui::Label>(ui::Rect(W / 2 - 40, avatarBottom + 40, 40, 20));
    attentionBtn->setText("关注");
    attentionBtn->setFont(platform::Font::systemFont(14));
    attentionBtn->setTextColor(platform::Color::black());
    attentionBtn->setTextAlignment(platform::TextAlignment::Right);
    addSubview(attentionBtn);

    attentionLabel = std::make_shared<ui::Label>(ui::Rect(W / 2 + 6, avatarBottom + 40, 80, 20));
    attentionLabel->setFont(platform::Font::boldSystemFont(16));
    attentionLabel->setTextColor(platform::Color::black());
    addSubview(attentionLabel);

    // setUp styles and wires the views created above, so it must run after all of them exist.
    setUp();
}

std::shared_ptr<OtherPeopleHeadView> OtherPeopleHeadView::create(ui::Rect frame)
{
    return std::make_shared<OtherPeopleHeadView>(frame);
}

void OtherPeopleHeadView::setUp()
{
    backClaimView->setBackgroundColor(platform::Color::rgb(164, 197, 215));
    // 12.5 is half of the pill's 25-point height, which rounds its ends.
    backClaimView->setCornerRadius(12.5);
    backClaimView->setClipsToBounds(true);

    backImageView->setContentMode(ui::ContentMode::AspectFill);
    backImageView->setClipsToBounds(true);

    // 42 is half of the 84-point side, which makes the avatar a circle.
    userImageView->setCornerRadius(42);
    userImageView->setClipsToBounds(true);
    userImageView->setContentMode(ui::ContentMode::AspectFill);
    // Touches are enabled here so that the tap recogniser attached in this method can fire.
    userImageView->setUserInteractionEnabled(true);

    attentionLabel->setUserInteractionEnabled(true);
    attentionBtn->setUserInteractionEnabled(true);

    // The header owns these views and their recognisers, so their actions
    // never outlive it.
    backBtn->addTarget([this](ui::Control& c) { backToPresent(static_cast<ui::Button&>(c)); },
                       ui::ControlEventTouchUpInside);
    claimBtn->addTarget([this](ui::Control& c) { claimBtnClick(static_cast<ui::Button&>(c)); },
                        ui::ControlEventTouchUpInside);
    // The image is read at tap time, so the viewer shows whatever picture is loaded then: the
    // remote avatar or the placeholder.
    view_utils::setTapActionWithBlock(*userImageView, [this] { showBigImageWithImage(userImageView->image()); });
    view_utils::setTapActionWithBlock(*attentionLabel, [this] { checkAttentionList(); });
    view_utils::setTapActionWithBlock(*attentionBtn, [this] { checkAttentionList(); });
}

void OtherPeopleHeadView::setData(const FriendDataPtr& record)
{
    // Pointer identity decides: passing the held record again redraws nothing, even if its fields
    // have changed.
    if (record == data) {
        return;
    }
    data = record;
    // A null record is still stored, but the views keep whatever they showed before.
    if (!record) {
        return;
    }
    nameLabel->setText(record->userName.value_or(""));
    // This call must follow setText, because the layout measures the new name.
    placeNameAndGender();
    image_view_remote::TvSetImageWithUrl(userImageView, record->userImg.value_or(""),
                                         platform::Image::named("AvatarPlaceHolder"));
    genderImageView->setImageNamed(WJMineHeaderView::genderPictureName(record->gender));
    attentionLabel->setText(record->attentionCount.value_or(""));
    // The header counts as the own profile only when both ids exist and match. A record without
    // pomar is treated as someone else's, so the report controls stay visible.
    const bool own = record->pomar && TvReply::text(TvuserInfoTool::GetUserInfo(), "pomar") == *record->pomar;
    claimBtn->setHidden(own);
    backClaimView->setHidden(own);
}

void OtherPeopleHeadView::placeNameAndGender()
{
    // The name and the gender picture, centred together under the avatar.
    const double W = width();
    // The name width is capped at W - 60. For example, with W = 375 and a name needing 100: left =
    // (375 - 100 - 6 - 18) / 2 = 125.5, and the gender picture goes to 125.5 + 106 = 231.5.
    const double nameWidth = std::min(nameLabel->sizeThatFits(ui::Size{W, 18}).width, W - 60);
    const double left = (W - nameWidth - 6 - 18) / 2;
    nameLabel->setFrame(ui::Rect(left, nameLabel->frame().y(), nameWidth, 18));
    genderImageView->setFrame(ui::Rect(left + nameWidth + 6, nameLabel->frame().y(), 18, 18));
}

void OtherPeopleHeadView::backToPresent(ui::Button&)
{
    // Nothing happens when the header sits in no screen or that screen has no navigation
    // controller.
    ui::ViewController* owner = view_utils::ViewController(*this);
    if (ui::NavigationController* nav = owner ? owner->navigationController() : nullptr) {
        nav->popViewController(true);
    }
}

void OtherPeopleHeadView::claimBtnClick(ui::Button&)
{
    ui::ViewController* owner = view_utils::ViewController(*this);
    if (!owner) {
        return;
    }
    // The actions hold the header weakly, so a sheet that outlives the header does nothing when
    // tapped.
    std::weak_ptr<OtherPeopleHeadView> weak = sharedAs<OtherPeopleHeadView>();
    auto sheet = ui::AlertController::create("", "", ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(ui::AlertAction::create(kBlockTitle, ui::AlertActionStyle::Destructive, [weak](ui::AlertAction&) {
        if (auto self = weak.lock()) {
            self->confirmBlock();
        }
    }));
    sheet->addAction(ui::AlertAction::create(kClaimTitle, ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
        auto self = weak.lock();
        if (self && self->data) {
            // A record without pomar is reported with an empty id.
            TvClaimTools::claim(TvClaimTarget::member(self->data->pomar.value_or("")));
        }
    }));
    sheet->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel));
    owner->presentViewController(sheet, true);
}

void OtherPeopleHeadView::confirmBlock()
{
    ui::ViewController* owner = view_utils::ViewController(*this);
    if (!owner) {
        return;
    }
    std::weak_ptr<OtherPeopleHeadView> weak = sharedAs<OtherPeopleHeadView>();
    auto alert = ui::AlertController::create(kBlockAlertTitle, kBlockAlertMessage, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
        auto self = weak.lock();
        if (!self || !self->data) {
            return;
        }
        TvClaimTools::blockSbWithFriendData(
            *self->data,
            [weak](bool done) {
                auto header = weak.lock();
                // The overlay is added only when the blacklist call reports success and the header
                // still exists.
                if (!done || !header) {
                    return;
                }
                ui::ViewController* screen = view_utils::ViewController(*header);
                auto& overlay = header->blockView();
                if (screen && overlay.screen()) {
                    // The overlay is laid over the owning screen's whole view, and a null overlay
                    // screen skips this step.
                    screen->view()->addSubview(overlay.screen());
                }
            },
            {});
    }));
    owner->presentViewController(alert, true);
}

routes::Opening<routes::PromptBlackListView>& OtherPeopleHeadView::blockView()
{
    // The overlay is built once and takes the name and hxKey from the record held at that moment.
    // Later setData calls do not update it.
    if (!blockView_) {
        const ui::Rect screen = ui::Screen::bounds();
        blockView_ = routes::open<routes::PromptBlackListView>(ui::Rect(0, 0, screen.width(), screen.height()));
        blockView_->setUserName(data ? data->userName.value_or("") : "");
        blockView_->setUnblockHxkey(data ? data->hxKey.value_or("") : "");
    }
    return blockView_;
}

void OtherPeopleHeadView::checkAttentionList()
{
    ui::ViewController* owner = view_utils::ViewController(*this);
    // The list opens even without an owner, and push then receives a null navigation controller.
    auto list = routes::open<routes::QvUserAttentionListVC>();
    list->setPomar(data ? data->pomar.value_or("") : "");
    list.push(owner ? owner->navigationController() : nullptr, true);
}

void OtherPeopleHeadView::showBigImageWithImage(const platform::ImagePtr& image)
{
    ui::ViewController* owner = view_utils::ViewController(*this);
    ui::NavigationController* nav = owner ? owner->navigationController() : nullptr;
    ui::Window* window = this->window();
    if (!nav || !window) {
        return;
    }
    // The backdrop goes onto the navigation controller's view, sized to the window's bounds.
    TvShowImageView::showOnBackdrop(*nav->view(), window->bounds(), image);
}
