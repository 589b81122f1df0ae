/*
 * Shows the member's own impression application state as a panel: a background picture, an
 * introduction label, an apply button and a hidden view for the finished impression. applyStatus
 * asks the service and showStatus picks one of these looks from the reply. The panel asks again
 * when a submission completes or a login is announced. The button opens the questionnaire screen,
 * and the finished-impression view opens the own impression page at the URL kept from the last
 * reply. The getters build each subview on first call, so that first call fixes its frame.
 */
#include "impressions/list/QvApplyImpressView.h"

#include "foundation/account/TvuserInfoTool.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "impressions/ImpressionApplyStatus.h"
#include "impressions/QSResumeImpressionViewController.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kApplyYellow = platform::Color::rgb(248, 215, 28);

struct StateRow {
    const char* text;
    double top;
    const char* title;  // null: the button is hidden
};

// The look of the states 0 to 2 (3 shows the finished impression instead).
const StateRow kStates[] = {
    {"建立最独特的个人简历,让更多的人了解你", 40, "我要申请"},
    {"小编正在加速审核中，请耐心等待哦", 75, nullptr},
    {"Oops,申请失败，要认真回答问题哦", 40, "重新申请"},
};

// Returns the navigation controller of the controller that holds the view, or null when no
// controller holds it or that controller has no navigation controller.
ui::NavigationController* owningNavigation(const ui::View& view)
{
    ui::ViewController* owner = view_utils::ViewController(view);
    return owner ? owner->navigationController() : nullptr;
}

}  // namespace

// Only the background is made here; initWithFrame then calls initView for the other subviews.
QvApplyImpressView::QvApplyImpressView(ui::Rect frame) : ui::View(frame)
{
    // The layout resource: the background picture over the whole panel.
    bgImageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, frame.width(), frame.height()));
    bgImageView->setImageNamed("impression_apply_bg");
    addSubview(bgImageView);
}

std::shared_ptr<QvApplyImpressView> QvApplyImpressView::initWithFrame(ui::Rect)
{
    // Every panel is screen-wide and kPanelHeight (170) tall, whatever frame was passed. initView
    // runs before the first request, so the subviews are attached before a reply can change them.
    auto panel = std::make_shared<QvApplyImpressView>(ui::Rect(0, 0, ui::Screen::width(), kPanelHeight));
    panel->initView();
    panel->applyStatus();
    // The observers capture the panel weakly, so a notification that arrives after the panel is
    // freed does nothing. Their tokens are kept in the panel's members.
    std::weak_ptr<QvApplyImpressView> weak = panel;
    auto& center = platform::NotificationCenter::defaultCenter();
    panel->submitted_ =
        center.observe(panel.get(), app_notifications::kApplySubmitComplete, [weak](const platform::Notification&) {
            if (auto view = weak.lock()) {
                view->applySucceed();
            }
        });
    panel->loginState_ =
        center.observe(panel.get(), app_notifications::kLoginStateChange, [weak](const platform::Notification& n) {
            if (auto view = weak.lock()) {
                view->loginStateChanged(n);
            }
        });
    return panel;
}

void QvApplyImpressView::initView()
{
    // Building the button also builds the label, because the button's top comes from the label's
    // bottom. The succeed view is added last, so it lies above both.
    addSubview(btnApply());
    addSubview(lblIntroduce());
    addSubview(viewSucceed());
    bgImageView->setContentMode(platform::ContentMode::AspectFill);
    bgImageView->setClipsToBounds(true);
}

const std::shared_ptr<ui::Label>& QvApplyImpressView::lblIntroduce()
{
    if (!lblIntroduce_) {
        lblIntroduce_ = std::make_shared<ui::Label>(ui::Rect(20, 40, ui::Screen::width() - 40, 30));
        lblIntroduce_->setTextAlignment(platform::TextAlignment::Center);
        lblIntroduce_->setFont(platform::Font::systemFont(16));
        lblIntroduce_->setTextColor(platform::Color::white());
        lblIntroduce_->setText("申请Pomar印象，让更多优质的异性朋友认识你");
    }
    return lblIntroduce_;
}

const std::shared_ptr<ui::Button>& QvApplyImpressView::btnApply()
{
    if (!btnApply_) {
        // Example: the label at y 40 and 30 tall gives a button top of 90. Screen width / 2 - 55
        // puts the 100-wide button 5 points left of centre.
        const double top = lblIntroduce()->bottom() + 20;
        btnApply_ = ui::Button::create(ui::ButtonType::Custom, ui::Rect(ui::Screen::width() / 2 - 55, top, 100, 40));
        btnApply_->setTitleColor(kApplyYellow);
        btnApply_->titleLabel()->setFont(platform::Font::systemFont(13));
        btnApply_->setCornerRadius(5);
        btnApply_->setClipsToBounds(true);
        btnApply_->setBorder(1, kApplyYellow);
        btnApply_->setTitle("我要申请");
        ui::View* raw = this;
        // The button lives inside the panel: while it is tapped the panel is there.
        btnApply_->addTarget([raw](ui::Control&) { static_cast<QvApplyImpressView*>(raw)->btnApplyPressed(); },
                             ui::ControlEventTouchUpInside);
    }
    return btnApply_;
}

const std::shared_ptr<ui::View>& QvApplyImpressView::viewSucceed()
{
    if (!viewSucceed_) {
        // Reads the panel's height at its first call, so the view fills the panel only if the
        // frame is already set by then.
        viewSucceed_ = std::make_shared<ui::View>(ui::Rect(0, 0, ui::Screen::width(), frame().height()));
        viewSucceed_->setBackgroundColor(platform::Color::clear());
        viewSucceed_->setUserInteractionEnabled(true);
        QvApplyImpressView* raw = this;
        view_utils::setTapActionWithBlock(*viewSucceed_, [raw] { raw->applySucceedTapClick(); });
        viewSucceed_->setHidden(true);
        imgSucceedView = std::make_shared<ui::ImageView>(ui::Rect(15, 30, 40, 40));
        viewSucceed_->addSubview(imgSucceedView);
        lblSucceed = std::make_shared<ui::Label>(ui::Rect(70, 40, ui::Screen::width() - 85, 20));
        lblSucceed->setFont(platform::Font::systemFont(14));
        viewSucceed_->addSubview(lblSucceed);
    }
    return viewSucceed_;
}

void QvApplyImpressView::applyStatus()
{
    // The reply handler holds the panel weakly, so a panel freed before the answer is neither kept
    // alive nor updated. A failed request only shows a hint.
    std::weak_ptr<QvApplyImpressView> weak = std::static_pointer_cast<QvApplyImpressView>(sharedView());
    ImpressionApplyStatus::request(
        [weak](const ImpressionApplyStatus&, const platform::Json& reply) {
            if (auto view = weak.lock()) {
                view->showStatus(reply);
            }
        },
        [](const platform::HttpError&) { showHint("网络错误"); });
}

void QvApplyImpressView::showStatus(const platform::Json& reply)
{
    // A reply that does not parse as a success leaves the panel as it was.
    const ImpressionApplyStatus state = ImpressionApplyStatus::fromReply(reply);
    if (!state.succeeded) {
        return;
    }
    // Every accepted reply first restores the apply look, and the state below then changes it. A
    // status outside 0 to 2 that is not kApproved keeps the apply look, with whatever text and
    // button title were last set.
    viewSucceed()->setHidden(true);
    lblIntroduce()->setHidden(false);
    btnApply()->setHidden(false);

    const int64_t status = state.status;
    if (status >= 0 && status <= 2) {
        if (status == 2) {
            // The questionnaire starts again from its first step, without answers.
            auto& defaults = platform::UserDefaults::standard();
            defaults.setObject(TvuserInfoTool::memberKey("ytanswer"), platform::Json::object());
            defaults.setInteger(TvuserInfoTool::memberKey("ytproblemIndex"), 1);
            defaults.synchronize();
        }
        // Example: status 1 moves the label to y 75, sets the review notice and hides the button.
        // Status 2 sets the retry title and shows the button.
        const StateRow& row = kStates[status];
        lblIntroduce()->setY(row.top);
        lblIntroduce()->setText(row.text);
        if (row.title) {
            btnApply()->setTitle(row.title);
            btnApply()->setHidden(false);
        } else {
            btnApply()->setHidden(true);
        }
    } else if (status == ImpressionApplyStatus::kApproved) {
        viewSucceed()->setHidden(false);
        lblIntroduce()->setHidden(true);
        btnApply()->setHidden(true);
        // The picture loads from the reply's URL and shows the avatar placeholder until it
        // arrives. urlSuccedStr is what applySucceedTapClick later opens.
        image_view_remote::TvSetImageWithUrl(imgSucceedView, state.img, platform::Image::named("AvatarPlaceHolder"));
        lblSucceed->setText(state.title);
        urlSuccedStr = state.url;
    }
}

void QvApplyImpressView::loginStateChanged(const platform::Notification& notification)
{
    // Reads the notification's object as a bool, false when it is absent; only true asks for the
    // state again.
    if (notification.objectAs<bool>(false)) {
        applyStatus();
    }
}

void QvApplyImpressView::btnApplyPressed()
{
    auto questionnaire = routes::open<routes::ResumeViewController>();
    questionnaire.push(owningNavigation(*this), true);
}

void QvApplyImpressView::applySucceedTapClick()
{
    auto page = std::make_shared<QSResumeImpressionViewController>();
    page->setUrl(urlSuccedStr);
    // Without a navigation controller the page is made but never shown.
    if (auto* nav = owningNavigation(*this)) {
        nav->pushViewController(page, true);
    }
}
