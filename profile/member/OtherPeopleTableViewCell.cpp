/*
 * Builds a member row with a round 70-point avatar on the left, a name line followed by a gender
 * icon, and a grey number line below it. setupView runs once from the constructor and ends with
 * ceshiyong. setUserInfoDic also calls ceshiyong, so every filling path shows the same fixed text
 * and images. Tapping the avatar opens its current image in a full-screen viewer placed on the
 * navigation controller's view.
 */
#include "profile/member/OtherPeopleTableViewCell.h"

#include "foundation/controls/TvShowImageView.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

OtherPeopleTableViewCell::OtherPeopleTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setupView();
}

void OtherPeopleTableViewCell::setupView()
{
    // The screen width is read once, at setup. Both text lines are capped at W − 100, so a
    // 320-point screen allows each line at most 220 points.
    const double W = ui::Screen::bounds().width();
    auto content = contentView();

    personImage = std::make_shared<ui::ImageView>(ui::Rect(14, 15, 70, 70));
    personImage->setBackgroundColor(platform::Color::red());
    personImage->setClipsToBounds(true);
    // The radius is half the 70-point side, so the clipped avatar is a circle.
    personImage->setCornerRadius(35);
    personImage->setContentMode(ui::ContentMode::AspectFill);
    // This lets the tap recogniser attached below receive touches on the image.
    personImage->setUserInteractionEnabled(true);
    content->addSubview(personImage);
    // The cell owns the image view and its recogniser.
    view_utils::setTapActionWithBlock(*personImage, [this] { showBigImage(); });

    identity = std::make_shared<ui::ImageView>();

    personname = std::make_shared<ui::Label>();
    personname->setFont(platform::Font::systemFont(18));
    content->addSubview(personname);
    ui::LayoutBuilder::makeConstraints(personname, [&](ui::ConstraintMaker& make) {
        make.top().equalTo(ui::anchors(content).top()).offset(22);
        make.left().equalTo(ui::anchors(personImage).right()).offset(30);
        make.width().lessThanOrEqualTo(W - 100);
    });

    gender = std::make_shared<ui::ImageView>();
    content->addSubview(gender);
    ui::LayoutBuilder::makeConstraints(gender, [&](ui::ConstraintMaker& make) {
        make.top().equalTo(ui::anchors(content).top()).offset(22);
        // The icon is pinned to the name's right edge, so it moves with the width of the name
        // text.
        make.left().equalTo(ui::anchors(personname).right()).offset(6);
        make.width().height().equalTo(24);
    });

    personPomarNumber = std::make_shared<ui::Label>();
    personPomarNumber->setTextColor(platform::Color{0.44, 0.44, 0.44, 1});
    personPomarNumber->setFont(platform::Font::systemFont(14));
    content->addSubview(personPomarNumber);
    ui::LayoutBuilder::makeConstraints(personPomarNumber, [&](ui::ConstraintMaker& make) {
        // An offset of 60 places this line below the name line, which starts at 22. Both lines
        // share the left edge: the avatar's right edge plus 30.
        make.top().equalTo(ui::anchors(content).top()).offset(60);
        make.left().equalTo(ui::anchors(personImage).right()).offset(30);
        make.width().lessThanOrEqualTo(W - 100);
    });

    ceshiyong();
}

void OtherPeopleTableViewCell::setUserInfoDic(const platform::Json&)
{
    ceshiyong();
}

void OtherPeopleTableViewCell::ceshiyong()
{
    personImage->setImageNamed("huo");
    personname->setText(kSampleName);
    gender->setImageNamed("profile_male");
    personPomarNumber->setText(kSampleNumber);
}

void OtherPeopleTableViewCell::setData(const FriendDataPtr& record)
{
    // The pointer is compared, so passing the same record again does nothing.
    if (record != data) {
        data = record;
    }
}

void OtherPeopleTableViewCell::showBigImage()
{
    ui::ViewController* owner = view_utils::ViewController(*this);
    ui::NavigationController* nav = owner ? owner->navigationController() : nullptr;
    ui::Window* window = this->window();
    // Both the owning screen's navigation controller and a window are required. Without either
    // one, the tap does nothing.
    if (!nav || !window) {
        return;
    }
    // The status bar is hidden, with animation, before the viewer opens over the navigation view
    // at the window's size.
    ui::Application::shared().setStatusBarHidden(true, true);
    TvShowImageView::showOnBackdrop(*nav->view(), window->bounds(), personImage->image());
}
