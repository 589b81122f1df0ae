/*
 * Builds, in its constructor, a prompt that covers the whole screen. It has a white 64-point top
 * bar holding a back button and a centred name label. Below the bar it stacks a picture, two
 * explanatory labels and an unblock button, each placed from the bottom of the element above it.
 * The back button pops the top screen of the owning navigation controller. The unblock button
 * sends the key stored by setUnblockHxkey to TvClaimTools::unBlockSbWithhxKey when tapped, and on
 * success detaches the view.
 */
#include "friends/blacklist/PromptBlackListView.h"

#include <algorithm>

#include "foundation/account/TvClaimTools.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

// Between the bar, the picture and the first text.
constexpr double kGap = 10;

// Builds a grey with the same value for red, green and blue, so a single `level` picks the shade:
// 242 for the page background, 210 for the bar's separator line.
platform::Color grey(int level)
{
    return platform::Color::rgb(level, level, level);
}

}  // namespace

PromptBlackListView::PromptBlackListView(ui::Rect frame) : ui::View(frame)
{
    setBackgroundColor(grey(242));
    // The layout reads the screen's size rather than `frame`'s, so widths and vertical positions
    // come out the same whatever frame is passed in.
    const double W = ui::Screen::bounds().width();
    const double H = ui::Screen::bounds().height();

    auto bar = std::make_shared<ui::View>(ui::Rect(0, 0, W, 64));
    bar->setBackgroundColor(platform::Color::white());
    addSubview(bar);
    // The line is added after the bar, so it draws over the bar's last point row (y 63 of 0–63).
    auto line = std::make_shared<ui::View>(ui::Rect(0, 63, W, 1));
    line->setBackgroundColor(grey(210));
    addSubview(line);

    auto back = ui::Button::create(ui::ButtonType::Custom, ui::Rect(16, 30, 25, 25));
    back->setImage(platform::Image::named("community_back"));
    back->setImage(platform::Image::named("community_back_pressed"), ui::ControlStateHighlighted);
    // The control handed back is the back button itself, so the cast holds; popNav does not use
    // it.
    back->addAction(ui::ControlEventTouchUpInside,
                    [this](ui::Control& control) { popNav(static_cast<ui::Button&>(control)); });
    bar->addSubview(back);

    // The label is inset 50 points on each side, so the centred title stays clear of the 25-point
    // back button at x 16–41.
    nameLabel = std::make_shared<ui::Label>(ui::Rect(50, 30, W - 100, 30));
    nameLabel->setTextAlignment(ui::TextAlignment::Center);
    nameLabel->setTextColor(grey(33));
    nameLabel->setFont(platform::Font::boldSystemFont(16));
    bar->addSubview(nameLabel);

    // The picture above the texts, never under the top bar (at 568 points it would
    // start 16 points under it); the texts follow below the picture at every height.
    const double pictureTop = std::max(64.0 + kGap, H / 2 - 200 - 100 + 64);
    // The picture is 200 points wide and centred by starting at W/2 − 100; on a 320-point-wide
    // screen it spans x 60–260.
    pictureView = std::make_shared<ui::ImageView>(ui::Rect(W / 2 - 100, pictureTop, 200, 200));
    pictureView->setContentMode(platform::ContentMode::ScaleToFill);
    pictureView->setImage(platform::Image::named("addBlackList"));
    addSubview(pictureView);

    // The label is 150 points wide and centred at W/2 − 75, starting kGap below the picture; char
    // wrapping lets the text break between any two characters.
    firstLabel = std::make_shared<ui::Label>(ui::Rect(W / 2 - 75, pictureView->bottom() + kGap, 150, 60));
    firstLabel->setFont(platform::Font::systemFont(15));
    firstLabel->setLineBreakMode(ui::LineBreakMode::CharWrap);
    firstLabel->setNumberOfLines(0);
    firstLabel->setTextAlignment(ui::TextAlignment::Center);
    firstLabel->setText(kFirstText);
    addSubview(firstLabel);

    // The label is placed 10 points under the first label's fixed 60-point frame, not under its
    // text, so the gap does not depend on how much the first text wraps.
    secondLabel = std::make_shared<ui::Label>(ui::Rect(firstLabel->x(), firstLabel->bottom() + 10, 150, 60));
    secondLabel->setFont(platform::Font::systemFont(15));
    secondLabel->setTextAlignment(ui::TextAlignment::Center);
    secondLabel->setNumberOfLines(0);
    secondLabel->setText(kSecondText);
    addSubview(secondLabel);

    // The button is 80×30, centred at W/2 − 40, and sits 15 points below the second label's frame.
    removeBlackListBtn =
        ui::Button::create(ui::ButtonType::Custom, ui::Rect(W / 2 - 40, secondLabel->bottom() + 15, 80, 30));
    removeBlackListBtn->setBackgroundColor(grey(200));
    removeBlackListBtn->setTitle(kButtonTitle);
    removeBlackListBtn->setTitleColor(platform::Color::white());
    removeBlackListBtn->titleLabel()->setFont(platform::Font::systemFont(15));
    removeBlackListBtn->setCornerRadius(5);
    removeBlackListBtn->setClipsToBounds(true);
    // Taps go to setRemoveBlackListBtn, which disables the button while its request runs, so
    // repeated taps send only one request.
    removeBlackListBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control& control) {
        setRemoveBlackListBtn(static_cast<ui::Button&>(control));
    });
    addSubview(removeBlackListBtn);
}

std::shared_ptr<PromptBlackListView> PromptBlackListView::create(ui::Rect frame)
{
    return std::make_shared<PromptBlackListView>(frame);
}

// Kept for userName() and shown as the bar's title; nothing else in the view updates the label.
void PromptBlackListView::setUserName(const std::string& userName)
{
    userName_ = userName;
    nameLabel->setText(userName);
}

void PromptBlackListView::popNav(ui::Button&)
{
    // The local strong reference keeps this view alive until the method returns, even if popping
    // the screen drops its other owners.
    auto keep = sharedView();
    // With no owning controller, or no navigation controller above it, the tap does nothing.
    if (ui::ViewController* owner = view_utils::ViewController(*this)) {
        if (auto* nav = owner->navigationController()) {
            nav->popViewController(true);
        }
    }
}

void PromptBlackListView::setRemoveBlackListBtn(ui::Button& button)
{
    if (!button.isEnabled()) {
        return;  // an unblock is under way
    }
    // The button is disabled before the request and re-enabled in `done` on both outcomes, so a
    // failure leaves it usable for another try.
    button.setEnabled(false);
    // The callbacks hold only a weak reference, so a view gone before the answer arrives is not
    // kept alive, and `done` then returns at once.
    std::weak_ptr<ui::View> weak = sharedView();
    auto done = [weak](bool removed) {
        // The static cast is valid because the weak pointer came from this PromptBlackListView's
        // own sharedView().
        auto self = std::static_pointer_cast<PromptBlackListView>(weak.lock());
        if (!self) {
            return;
        }
        self->removeBlackListBtn->setEnabled(true);
        if (removed) {
            self->dismiss();
        }
    };
    // Both outcomes are reduced to one bool, and the success callback's own bool is ignored. Any
    // success answer therefore dismisses the view, and any failure only re-enables the button.
    TvClaimTools::unBlockSbWithhxKey(
        unblockHxkey_, [done](bool) { done(true); }, [done](const TvClaimFailure&) { done(false); });
}

void PromptBlackListView::dismiss()
{
    // Dismissal only detaches the view; unlike popNav it leaves the navigation stack as it is.
    removeFromSuperview();
}
