/*
 * Builds the screen of an alert or action sheet and routes taps back to its actions. loadView
 * makes a dimmed backdrop over the screen holding a box (a plain view for an alert, a scroll view
 * for a sheet) with the labels, the text fields and one button per action, in the order the
 * actions were added; a sheet's cancel button sits on the backdrop beside the box. layoutBox
 * stacks the box's content from the top and places it through AlertPlacement. The backdrop calls
 * layoutBox again on each of its layouts, and placement_ asks for one after each keyboard change.
 * Button taps and a tap outside a sheet all go through tapAction, which dismisses first and runs
 * the handler afterwards.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/AlertMetrics.h"
#include "platform/ui/AlertPlacement.h"
#include "platform/ui/FloatingTie.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The height of an alert's button rows.
constexpr double kRow = 44;
// The height of a sheet's button rows, taller than an alert's.
constexpr double kSheetRow = 57;

// The dimmed backdrop lays out the box again when its size changes; a tap
// on it cancels a sheet that has a cancel action.
class AlertBackdropView : public View {
public:
    using View::View;
    std::string className() const override { return "AlertControllerView"; }
    void layoutSubviews() override
    {
        // Unset until loadView installs it, so an early layout pass does nothing.
        if (layout) {
            layout();
        }
    }
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override
    {
        // Only the first touch counts, taken in the backdrop's own coordinates.
        if (outsideTap && !touches.empty()) {
            outsideTap(touches.front().locationInView(this));
        }
    }
    std::function<void()> layout;
    std::function<void(Point)> outsideTap;
};

}  // namespace

std::shared_ptr<AlertAction> AlertAction::create(const std::string& title, AlertActionStyle style, Handler handler)
{
    return std::make_shared<AlertAction>(title, style, std::move(handler));
}

AlertController::AlertController(const std::string& title, const std::string& message, AlertControllerStyle style)
    : message_(message), style_(style)
{
    setTitle(title);
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

std::shared_ptr<AlertController> AlertController::create(const std::string& title, const std::string& message,
                                                         AlertControllerStyle style)
{
    return std::make_shared<AlertController>(title, message, style);
}

// A null action is dropped, so an index into actions_ matches the button at the same index that
// loadView builds.
void AlertController::addAction(AlertActionPtr action)
{
    if (action) {
        actions_.push_back(std::move(action));
    }
}

void AlertController::addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configure)
{
    // Sheets get no fields.
    if (style_ != AlertControllerStyle::Alert) {
        return;
    }
    // 240 points wide (270 minus 15 on each side), the frame layoutBox gives it again. Only
    // loadView puts fields in the box, so a field added after the view loads does not show.
    auto field = std::make_shared<TextField>(Rect(0, 0, kAlertWidth - 30, 25));
    field->setBorderStyle(TextBorderStyle::Line);
    field->setFont(platform::Font::systemFont(13));
    // The handler runs before the field is stored, so it can set placeholder, security or font
    // first.
    if (configure) {
        configure(*field);
    }
    fields_.push_back(field);
}

std::shared_ptr<Button> AlertController::buttonForAction(size_t index) const
{
    // Null for an index past the buttons, including any index before loadView built them.
    return index < buttons_.size() ? buttons_[index] : nullptr;
}

void AlertController::tapAction(size_t index)
{
    // Ignored after the first accepted tap (tapped_ is not cleared anywhere here), while the
    // presentation is still running, for an index past the actions, and for a disabled action.
    if (tapped_ || isBeingPresented() || index >= actions_.size() || !actions_[index]->isEnabled()) {
        return;
    }
    tapped_ = true;
    // Keeps the controller alive to the end of this call while dismissal runs.
    auto self = sharedController();
    AlertActionPtr action = actions_[index];
    if (viewIfLoaded()) {
        // Ends any editing so a field's text is settled before the handler reads textFields().
        viewIfLoaded()->endEditing(true);
    }
    // Its screen went meanwhile: nothing runs.
    auto run = [action, stays = presenterStays(), tie = presenterTie()] {
        // The presenter state is captured at tap time; the handler is skipped when it reports the
        // screen gone or the tie no longer holds.
        if (!stays || (tie && !tie->holds())) {
            return;
        }
        if (auto handler = action->handler()) {
            handler(*action);
        }
    };
    // While presented, the handler waits for the dismissal to finish; otherwise it runs at once.
    if (presentingViewController()) {
        dismissViewController(true, run);
    } else {
        run();
    }
}

void AlertController::loadView()
{
    // The backdrop covers the whole screen, 40% black.
    auto backdrop = std::make_shared<AlertBackdropView>(Screen::bounds());
    backdrop->setBackgroundColor(Color::black().withAlpha(0.4));
    setView(backdrop);
    bool alert = style_ == AlertControllerStyle::Alert;
    // A sheet's choices scroll when they do not fit the room above the keyboard.
    box_ = alert ? std::make_shared<View>() : std::make_shared<ScrollView>();
    box_->setClipsToBounds(true);
    box_->setCornerRadius(13);
    backdrop->addSubview(box_);

    // Empty text gets no label at all, so layoutBox leaves no gap for it.
    auto addLabel = [this](const std::string& text, const platform::Font& font, Color color) {
        if (text.empty()) {
            return;
        }
        auto label = std::make_shared<Label>();
        label->setText(text);
        label->setFont(font);
        label->setTextColor(color);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        box_->addSubview(label);
    };
    box_->setBackgroundColor(Color::white().withAlpha(0.97));
    // Alert title bold 17 black; sheet title bold 13 gray.
    addLabel(title(), alert ? platform::Font::boldSystemFont(17) : platform::Font::boldSystemFont(13),
             alert ? Color::black() : Color::gray());
    addLabel(message_, platform::Font::systemFont(13), alert ? Color::black() : Color::gray());
    for (auto& f : fields_) {
        box_->addSubview(f);
    }
    // A weak reference: the buttons and backdrop belong to the controller's view, and a strong
    // capture would keep the controller alive through them.
    std::weak_ptr<ViewController> weak = sharedController();
    // Cleared so a second load does not keep buttons of an earlier view; index i of buttons_ stays
    // the button of action i.
    buttons_.clear();
    for (size_t i = 0; i < actions_.size(); ++i) {
        auto button = Button::create(ButtonType::System);
        button->setTitle(actions_[i]->title());
        button->setEnabled(actions_[i]->isEnabled());
        button->setBackgroundColor(Color::white().withAlpha(0.97));
        bool cancel = actions_[i]->style() == AlertActionStyle::Cancel;
        button->titleLabel()->setFont(cancel ? platform::Font::boldSystemFont(alert ? 17 : 20)
                                             : platform::Font::systemFont(alert ? 17 : 20));
        if (actions_[i]->style() == AlertActionStyle::Destructive) {
            button->setTitleColor(Color::rgb(255, 59, 48));
        }
        // The tap goes to tapAction with this action's index.
        button->addAction(ControlEventTouchUpInside, [weak, i](Control&) {
            if (auto controller = std::static_pointer_cast<AlertController>(weak.lock())) {
                controller->tapAction(i);
            }
        });
        buttons_.push_back(button);
        // A sheet's cancel buttons go on the backdrop; layoutBox finds them as buttons whose
        // superview is not the box.
        if (alert || !cancel) {
            box_->addSubview(button);
        } else {
            backdrop->addSubview(button);
        }
    }
    // A keyboard change marks the backdrop for layout, which reaches layoutBox through the closure
    // below.
    placement_.follow(*backdrop);
    backdrop->layout = [weak] {
        if (auto controller = std::static_pointer_cast<AlertController>(weak.lock())) {
            controller->layoutBox();
        }
    };
    // Outside taps do nothing in an alert; in a sheet they tap the first cancel action, or nothing
    // when there is none.
    backdrop->outsideTap = [weak](Point p) {
        auto controller = std::static_pointer_cast<AlertController>(weak.lock());
        if (!controller || controller->style_ != AlertControllerStyle::ActionSheet) {
            return;
        }
        for (size_t i = 0; i < controller->actions_.size(); ++i) {
            if (controller->actions_[i]->style() == AlertActionStyle::Cancel) {
                controller->tapAction(i);
                return;
            }
        }
    };
    layoutBox();
}

void AlertController::layoutBox()
{
    View* root = viewIfLoaded();
    // Nothing to do before the view loads.
    if (!root || !box_) {
        return;
    }
    Rect b = root->bounds();
    bool alert = style_ == AlertControllerStyle::Alert;
    // An alert is 270 wide; a sheet spans the backdrop less 8 on each side, e.g. 375 wide gives
    // 359; text is inset 16 on each side.
    double width = alert ? kAlertWidth : b.width() - 2 * kSheetMargin;
    double inner = width - 32;
    // A 19-point top margin when the box holds anything.
    double y = box_->subviews().empty() ? 0 : 19;
    // Labels take the height they need wrapped at the inner width plus a 4-point gap; each field
    // takes 33 (8 above, 25 tall); buttons are placed below.
    for (auto& sub : box_->subviews()) {
        if (auto* label = dynamic_cast<Label*>(sub.get())) {
            Size s = label->sizeThatFits({inner, 0});
            label->setFrame(Rect(16, y, inner, s.height));
            y += s.height + 4;
        } else if (dynamic_cast<TextField*>(sub.get())) {
            sub->setFrame(Rect(15, y + 8, width - 30, 25));
            y += 33;
        }
    }
    // A 12-point gap before the buttons.
    y += 12;
    std::vector<size_t> inBox;
    std::shared_ptr<Button> cancelButton;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]->superview() == box_.get()) {
            inBox.push_back(i);
        } else {
            cancelButton = buttons_[i];
        }
    }
    double row = alert ? kRow : kSheetRow;
    // Two alert buttons share one row; a cancel in second place moves left, so actions [OK,
    // Cancel] give Cancel at x 0 and OK at x 135.
    if (alert && inBox.size() == 2) {
        // Side by side; a cancel action goes on the left.
        size_t first = actions_[inBox[1]]->style() == AlertActionStyle::Cancel ? inBox[1] : inBox[0];
        size_t second = first == inBox[0] ? inBox[1] : inBox[0];
        buttons_[first]->setFrame(Rect(0, y, width / 2, row));
        buttons_[second]->setFrame(Rect(width / 2, y, width / 2, row));
        y += row;
    } else {
        // Stacked rows: non-cancel buttons in order, then an alert's cancel buttons at the bottom;
        // a sheet's cancel is not in the box, so the second loop places nothing for it.
        for (size_t i : inBox) {
            if (alert && actions_[i]->style() == AlertActionStyle::Cancel) {
                continue;
            }
            buttons_[i]->setFrame(Rect(0, y, width, row));
            y += row;
        }
        for (size_t i : inBox) {
            if (alert && actions_[i]->style() == AlertActionStyle::Cancel) {
                buttons_[i]->setFrame(Rect(0, y, width, row));
                y += row;
            }
        }
    }
    if (alert) {
        box_->setFrame(AlertPlacement::boxFrame(*root, {width, y}));
    } else {
        // The sheet's cancel row sits on the room's foot less the margin, and the choices stand
        // above it after another margin.
        const SheetRoom room = AlertPlacement::sheetRoom(*root);
        double bottom = room.foot - kSheetMargin;
        if (cancelButton) {
            cancelButton->setFrame(Rect(kSheetMargin, bottom - row, width, row));
            cancelButton->setCornerRadius(13);
            bottom -= row + kSheetMargin;
        }
        // At least one choice shows however small the room.
        const double height = std::min(y, std::max(row, bottom - room.top - kSheetMargin));
        auto& choices = static_cast<ScrollView&>(*box_);
        choices.setContentSize({width, y});
        // When everything fits, the offset goes back to the top, so a scroll left over from a
        // smaller room hides no rows.
        if (height >= y) {
            choices.setContentOffset({0, 0});
        }
        // The box's foot sits on `bottom`; it grows upward.
        box_->setFrame(Rect(kSheetMargin, bottom - height, width, height));
    }
}

}  // namespace ui
