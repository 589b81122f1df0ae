/*
 * Builds the profile header: a full-width background picture holding the name, its gender picture
 * and the "关注" caption, plus a circular avatar, a follow button and a settings button at the top
 * right. Every position comes from the screen width and fixed offsets below the avatar. Once
 * built, the header fills itself from the stored user record, and setLoginUserData later
 * overwrites the avatar, name, gender and follow title from a given record. Tapping the follow
 * button or the caption pushes the followed-users screen, the settings button pushes settings, and
 * tapping the avatar shows its picture over the whole window.
 */
#include "profile/WJMineHeaderView.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvReply.h"
#include "foundation/controls/TvShowImageView.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/core/Json.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "profile/ProfileText.h"

WJMineHeaderView::WJMineHeaderView(ui::Rect frame) : ui::View(frame)
{
    // All controls exist once the constructor returns, and they already show the stored record.
    setUI();
}

std::shared_ptr<WJMineHeaderView> WJMineHeaderView::create(ui::Rect frame)
{
    return std::make_shared<WJMineHeaderView>(frame);
}

std::string WJMineHeaderView::genderPictureName(const std::optional<std::string>& gender)
{
    // Only a value reading as 1 gives the male picture. "2", a missing gender or text with no
    // digits all give "profile_female".
    return profile_text::integerValue(gender) == 1 ? "profile_male" : "profile_female";
}

void WJMineHeaderView::setUI()
{
    // Layout follows the screen width, not the width of the frame passed in.
    const double W = ui::Screen::bounds().width();

    background_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, W, kHeight));
    background_->setImageNamed("profile_bg");
    background_->setContentMode(ui::ContentMode::AspectFill);
    background_->setClipsToBounds(true);
    background_->setUserInteractionEnabled(true);
    addSubview(background_);

    // A 44-point square whose right edge sits 12 from the screen edge (W - 56 + 44 = W - 12).
    settingBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(W - 56, 50, 44, 44));
    settingBtn->setBackgroundImage(platform::Image::named("me_setting_bg"));
    addSubview(settingBtn);

    // Centred 84-point avatar from y 50 to 134. A corner radius of half its height makes it a
    // circle.
    userImage = std::make_shared<ui::ImageView>(ui::Rect(W / 2 - 42, 50, 84, 84));
    userImage->setCornerRadius(userImage->height() / 2);
    userImage->setClipsToBounds(true);
    userImage->setContentMode(ui::ContentMode::AspectFill);
    // Only a starting picture; fillFromStoredRecord replaces it at the end of setUI.
    userImage->setImageNamed("5.jpg");
    userImage->setUserInteractionEnabled(true);
    addSubview(userImage);

    nameLab = std::make_shared<ui::Label>();
    nameLab->setFont(platform::Font::systemFont(16));
    nameLab->setTextColor(platform::Color::black());
    nameLab->setTextAlignment(platform::TextAlignment::Center);
    nameLab->setShadow(platform::Color{0, 0, 0, 0.4}, 0.8, ui::Size{0, 1}, 2);
    nameLab->setText(kSampleName);
    // Added to the background rather than to the header, so its constraints are made against
    // background_.
    background_->addSubview(nameLab);
    // Taken once as a plain number (134), so the name and gender picture both start at y 140 and
    // do not follow later moves of the avatar.
    const double avatarBottom = userImage->bottom();
    ui::LayoutBuilder::makeConstraints(nameLab, [&](ui::ConstraintMaker& make) {
        make.top().equalTo(avatarBottom + 6);
        make.centerX().equalTo(background_);
        make.height().equalTo(16);
        // Room for the gender picture on its right, the same margin each side: a longer name is cut.
        make.width().lessThanOrEqualTo(W - 2 * (6 + 18 + 16));
    });

    genderImage = std::make_shared<ui::ImageView>();
    genderImage->setImageNamed("profile_male");
    background_->addSubview(genderImage);
    ui::LayoutBuilder::makeConstraints(genderImage, [&](ui::ConstraintMaker& make) {
        make.top().equalTo(avatarBottom + 6);
        // Keeps an 18-point picture 6 points to the right of the name, so it follows the name's
        // width.
        make.left().equalTo(ui::anchors(nameLab).right()).offset(6);
        make.width().height().equalTo(18);
    });

    // The caption sits at y 134 + 42 = 176, is 30 wide and is centred.
    auto caption = std::make_shared<ui::Label>(ui::Rect(0, avatarBottom + 42, 30, 15));
    caption->setCenterX(W / 2);
    caption->setText("关注");
    caption->setFont(platform::Font::systemFont(14));
    caption->setTextColor(platform::Color::black());
    caption->setUserInteractionEnabled(true);
    background_->addSubview(caption);

    // Placed at y 176 + 15 + 12 = 203. Unlike the caption, it is added to the header itself.
    followBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, caption->bottom() + 12, 100, 20));
    followBtn->setCenterX(W / 2);
    followBtn->titleLabel()->setFont(platform::Font::systemFont(16));
    followBtn->setTitleColor(platform::Color::black());
    followBtn->setTitle(kSampleFollowTitle);
    addSubview(followBtn);

    // The header owns its controls, so their actions may refer to it.
    followBtn->addTarget(
        [this](ui::Control& control) { setFollowBtn(static_cast<ui::Button&>(control)); }, ui::ControlEventTouchUpInside);
    settingBtn->addTarget(
        [this](ui::Control& control) { setSettingBtn(static_cast<ui::Button&>(control)); }, ui::ControlEventTouchUpInside);
    // Tapping the caption does the same as tapping the follow button.
    view_utils::setTapActionWithBlock(*caption, [this] {
        if (followBtn) {
            setFollowBtn(*followBtn);
        }
    });
    // Shows whatever picture the avatar holds at the moment of the tap.
    view_utils::setTapActionWithBlock(*userImage, [this] { showBigImage(userImage->image()); });

    // Must come last, because it writes into userImage, nameLab and genderImage.
    fillFromStoredRecord();
}

void WJMineHeaderView::fillFromStoredRecord()
{
    const platform::Json stored = TvuserInfoTool::GetUserInfo();
    // A missing "img" gives an empty URL with the "me" picture as fallback. A missing name gives
    // an empty label.
    image_view_remote::TvSetImageWithUrl(userImage, TvReply::text(stored, "img").value_or(""),
                                         platform::Image::named("me"));
    nameLab->setText(TvReply::text(stored, "userName").value_or(""));
    genderImage->setImageNamed(genderPictureName(TvReply::text(stored, "gender")));
}

void WJMineHeaderView::setLoginUserData(const FriendDataPtr& record)
{
    // The same pointer does nothing, so repeated calls with one record cost no reload.
    if (record == loginUserData) {
        return;
    }
    loginUserData = record;
    // A null record is stored, but the header keeps showing whatever it showed before.
    if (!record) {
        return;
    }
    image_view_remote::TvSetImageWithUrl(userImage, record->img.value_or(""), platform::Image::named("AvatarPlaceHolder"));
    nameLab->setText(record->userName.value_or(""));
    genderImage->setImageNamed(genderPictureName(record->gender));
    // The follow button's title becomes the record's attention count, or empty when the count is
    // missing.
    followBtn->setTitle(record->attentionCount.value_or(""));
}

void WJMineHeaderView::setFollowBtn(ui::Button&)
{
    auto following = routes::open<routes::QvFollowingUserViewController>();
    // Titled as another member's followed users are ("Ta的关注").
    if (following.screen()) {
        following.screen()->setTitle(kFollowingTitle);
    }
    ui::ViewController* owner = view_utils::ViewController(*this);
    // Pushes onto the owning screen's navigation controller, or passes null when no owning screen
    // is found.
    following.push(owner ? owner->navigationController() : nullptr, true);
}

void WJMineHeaderView::setSettingBtn(ui::Button&)
{
    auto settings = routes::open<routes::SettingViewController>();
    if (settings.screen()) {
        settings.screen()->setTitle("设置");
    }
    ui::ViewController* owner = view_utils::ViewController(*this);
    settings.push(owner ? owner->navigationController() : nullptr, true);
}

void WJMineHeaderView::showBigImage(const platform::ImagePtr& image)
{
    ui::ViewController* screen = view_utils::ViewController(*this);
    ui::Window* window = this->window();
    // A header that is not in a window shows nothing.
    if (!window) {
        return;
    }
    // On the tab bar controller's view, so that the tab bar is covered too.
    ui::View* host = window;
    if (ui::TabBarController* tabs = screen ? screen->tabBarController() : nullptr) {
        host = tabs->view().get();
    }
    // The backdrop always takes the window's bounds, even when it is hosted on the tab bar
    // controller's view.
    TvShowImageView::showOnBackdrop(*host, window->bounds(), image);
}
