/*
 * Builds and runs a date-picking popup: the constructor creates the backdrop button, the rounded
 * panel, the date wheel and the two buttons, the builder wires their actions and styles them, and
 * layoutSubviews places everything from the bounds and the margins. A confirm stores the wheel's
 * date as text and gives it to the delegate, then takes the cancel path, which tells the delegate,
 * pulses the pressed button and fades the view out before it leaves its host.
 */
#include "foundation/controls/HZQDatePickerView.h"

#include "foundation/text/NSDate.h"
#include "foundation/text/NSDateFormatter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kPanelHeight = 280;
constexpr double kButtonHeight = 36;

}  // namespace

std::shared_ptr<HZQDatePickerView> HZQDatePickerView::instanceDatePickerView()
{
    auto view = std::make_shared<HZQDatePickerView>();
    // The actions hold the view weakly: the view owns the buttons that hold the actions, so a
    // strong capture would keep it alive forever.
    std::weak_ptr<HZQDatePickerView> weak = view;
    view->blackBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) {
            self->blackBtnClick();
        }
    });
    view->cannelBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) {
            self->removeBtnClick(&sender);
        }
    });
    view->sureBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) {
            self->sureBtnClick(&sender);
        }
    });
    // Runs after the actions are in place; the margins it widens are only read by the next layout.
    view->awakeFromNib();
    return view;
}

HZQDatePickerView::HZQDatePickerView(ui::Rect frame) : View(frame)
{
    blackBtn_ = ui::Button::create(ui::ButtonType::Custom);
    blackBtn_->setBackgroundColor(platform::Color::white(0, 0.3));
    addSubview(blackBtn_);
    backgVIew_ = std::make_shared<ui::View>();
    backgVIew_->setBackgroundColor(platform::Color::white());
    addSubview(backgVIew_);
    datePickerView_ = std::make_shared<ui::DatePicker>();
    datePickerView_->setDatePickerMode(ui::DatePickerMode::Date);
    datePickerView_->setLocale("zh_CN");
    backgVIew_->addSubview(datePickerView_);
    cannelBtn_ = ui::Button::create(ui::ButtonType::Custom);
    cannelBtn_->setTitle("取消", ui::ControlStateNormal);
    cannelBtn_->setTitleColor(platform::Color::rgb(153, 153, 153), ui::ControlStateNormal);
    backgVIew_->addSubview(cannelBtn_);
    sureBtn_ = ui::Button::create(ui::ButtonType::Custom);
    sureBtn_->setTitle("确定", ui::ControlStateNormal);
    backgVIew_->addSubview(sureBtn_);
}

void HZQDatePickerView::awakeFromNib()
{
    backgVIew_->setCornerRadius(5);
    backgVIew_->setBorder(1, platform::Color::clear());
    backgVIew_->setClipsToBounds(true);
    const auto green = platform::Color::fromHex("37C3A9");
    sureBtn_->setCornerRadius(4);
    sureBtn_->setBorder(1, green);
    sureBtn_->setTitleColor(green, ui::ControlStateNormal);
    sureBtn_->setClipsToBounds(true);
    cannelBtn_->setCornerRadius(4);
    cannelBtn_->setBorder(1, platform::Color::fromHex("BAB9B9"));
    cannelBtn_->setClipsToBounds(true);
    const double screenWidth = ui::Screen::bounds().width();
    // Margins grow by 20 for each threshold passed, on every call: a 375-wide screen gives 40 on
    // each side, a 414-wide one 60, and a 320-wide one stays at 20.
    if (screenWidth > 320) {
        leftPadding_ += 20;
        rightPadding_ += 20;
        if (screenWidth > 400) {
            leftPadding_ += 20;
            rightPadding_ += 20;
        }
    }
    setNeedsLayout();
}

void HZQDatePickerView::layoutSubviews()
{
    const ui::Rect b = bounds();
    blackBtn_->setFrame(b);
    // For a 375 by 667 view with margins of 40, the panel is 295 wide at y 193.5, and the buttons
    // are 125 wide at x 15 and 155 with y 232, leaving 15 on each side and between them.
    const double panelWidth = std::max(0.0, b.width() - leftPadding_ - rightPadding_);
    backgVIew_->setFrame(ui::Rect(leftPadding_, (b.height() - kPanelHeight) / 2, panelWidth, kPanelHeight));
    datePickerView_->setFrame(ui::Rect(0, 10, panelWidth, 216));
    const double buttonWidth = (panelWidth - 45) / 2;
    const double y = kPanelHeight - kButtonHeight - 12;
    cannelBtn_->setFrame(ui::Rect(15, y, buttonWidth, kButtonHeight));
    sureBtn_->setFrame(ui::Rect(30 + buttonWidth, y, buttonWidth, kButtonHeight));
}

std::string HZQDatePickerView::timeFormat() const
{
    return NSDateFormatter::dateFormatterWithFormat("yyyy-MM-dd").stringFromDate(NSDate(datePickerView_->date()));
}

void HZQDatePickerView::animationbegin(ui::View* view)
{
    if (!view) {
        return;
    }
    auto pulse = ui::LayerAnimation::basic("transform.scale", 1.0, 0.9, 0.1);
    pulse->autoreverses = true;
    pulse->repeatCount = -1.0;
    view->layer().addAnimation(pulse, "scale-layer");
}

void HZQDatePickerView::blackBtnClick()
{
    // The backdrop only ends editing in the host; it does not close the popup.
    if (auto* parent = superview()) {
        parent->endEditing(true);
    }
}

void HZQDatePickerView::removeBtnClick(ui::View* sender)
{
    // The completion's copy of this pointer keeps the view alive until the fade ends and the view
    // leaves its host.
    auto keep = sharedView();
    if (auto d = delegate()) {
        d->cancelShow();
    }
    animationbegin(sender);
    ui::animate(kFadeDuration, [this] { setAlpha(0); }, [keep](bool) { keep->removeFromSuperview(); });
}

void HZQDatePickerView::sureBtnClick(ui::View* sender)
{
    auto keep = sharedView();
    animationbegin(sender);
    // Stored before the delegate hears of it, so selectDate() already holds the new text during
    // that call.
    selectDate_ = timeFormat();
    if (auto d = delegate()) {
        d->getSelectDate(selectDate_, datePickerView_->date());
    }
    // Closing with no sender skips a second pulse; the delegate hears cancelShow after
    // getSelectDate.
    removeBtnClick(nullptr);
}
