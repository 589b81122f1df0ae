/*
 * Runs one shared controller that wraps either an action sheet (style 0) or an alert view (style
 * 1) and maps their button taps back to the actions that were added. alertControllerWithTitle
 * clears the shared instance's actions and fields, drops whichever widget it held, and creates a
 * new widget for the requested style with the controller as its delegate. Any other style leaves
 * both widgets empty, so later calls only record actions. addAction adds a button and appends the
 * action in the same step, so tapping button i runs actions_[i]. Because every call uses the same
 * instance, starting a new alert discards the previous one's actions.
 */
#include "foundation/alerts/GJAlertController.h"

#include "platform/core/DispatchQueue.h"

std::shared_ptr<GJAlertAction> GJAlertAction::actionWithTitle(const std::string& title, int style, Handler handler)
{
    auto action = std::make_shared<GJAlertAction>();
    action->title = title;
    action->style = style;
    action->handler = std::move(handler);
    return action;
}

std::shared_ptr<GJAlertController> GJAlertController::shared()
{
    // The function-local static is built once, on the first call, and every caller gets that same
    // controller, so state from the previous alert lingers until setupDefaultController clears it.
    static std::shared_ptr<GJAlertController> instance = std::make_shared<GJAlertController>();
    return instance;
}

void GJAlertController::setupDefaultController()
{
    auto c = shared();
    // Clearing the old actions keeps stale handlers from running when the new alert's buttons are
    // tapped at the same indices.
    c->actions_.clear();
    c->configuredFields_.clear();
}

std::shared_ptr<GJAlertController> GJAlertController::alertControllerWithTitle(const std::string& title,
                                                                               const std::string& message, int style)
{
    setupDefaultController();
    auto c = shared();
    c->style_ = style;
    // Both widgets are reset before one is created, so at most one is ever live, and it matches
    // style_.
    c->alertView_.reset();
    c->actionSheet_.reset();
    if (style == 0) {
        // The sheet starts with no buttons; each addAction supplies them in order.
        c->actionSheet_ = ui::ActionSheet::create(title, c, std::nullopt, std::nullopt);
    } else if (style == 1) {
        c->alertView_ = ui::AlertView::create(title, message, c, std::nullopt);
    }
    return c;
}

void GJAlertController::addAction(std::shared_ptr<GJAlertAction> action)
{
    // The button is appended in the same call that appends the action, so positions line up. For
    // example, the second addAction makes button 1, which runs actions_[1]. With no widget, the
    // action is still stored.
    if (style_ == 0 && actionSheet_) {
        actionSheet_->addButtonWithTitle(action->title);
    } else if (style_ == 1 && alertView_) {
        alertView_->addButtonWithTitle(action->title);
    }
    actions_.push_back(std::move(action));
}

void GJAlertController::setValueFrom(const ui::TextField& from, ui::TextField& to)
{
    to.setText(from.text());
    to.setTextColor(from.textColor());
    to.setFont(from.font());
    to.setTextAlignment(from.textAlignment());
    to.setPlaceholder(from.placeholder());
    to.setClearsOnBeginEditing(from.clearsOnBeginEditing());
    to.setDelegate(from.delegate());
    to.setBackground(from.background());
    to.setClearButtonMode(from.clearButtonMode());
    to.setLeftView(from.leftView());
    to.setLeftViewMode(from.leftViewMode());
    to.setRightView(from.rightView());
    to.setRightViewMode(from.rightViewMode());
    to.setInputView(from.inputView());
    to.setInputAccessoryView(from.inputAccessoryView());
    to.setSecureTextEntry(from.isSecureTextEntry());
    to.setTag(from.tag());
}

void GJAlertController::addTextFieldWithConfigurationHandler(const std::function<void(ui::TextField&)>& configure)
{
    // Only the alert-view style takes text fields; otherwise configure is never called.
    if (style_ != 1 || !alertView_) {
        return;
    }
    // The current style decides the step. Default becomes a one-field style. Plain or secure
    // becomes login-and-password. A third call finds LoginAndPasswordInput, matches neither
    // branch, and does nothing.
    const auto form = alertView_->alertViewStyle();
    auto field = std::make_shared<ui::TextField>();
    if (form == ui::AlertViewStyle::Default) {
        configure(*field);
        configuredFields_.push_back(field);
        // The configured field's secure flag picks the style. For example, a configure that sets
        // secure entry yields SecureTextInput.
        alertView_->setAlertViewStyle(field->isSecureTextEntry() ? ui::AlertViewStyle::SecureTextInput
                                                                 : ui::AlertViewStyle::PlainTextInput);
        setValueFrom(*field, *alertView_->textFieldAtIndex(0));
    } else if (form == ui::AlertViewStyle::SecureTextInput || form == ui::AlertViewStyle::PlainTextInput) {
        configure(*field);
        configuredFields_.push_back(field);
        alertView_->setAlertViewStyle(ui::AlertViewStyle::LoginAndPasswordInput);
        setValueFrom(*field, *alertView_->textFieldAtIndex(1));
        // After switching to login-and-password, the first configured field is copied onto slot 0
        // again, so both slots carry the caller's settings.
        setValueFrom(*configuredFields_.front(), *alertView_->textFieldAtIndex(0));
    }
}

void GJAlertController::gj_showInView(ui::View* view)
{
    // The alert view shows without a view. The sheet needs a non-null view; without one, nothing
    // appears.
    if (style_ == 1 && alertView_) {
        alertView_->show();
    } else if (style_ == 0 && actionSheet_ && view) {
        actionSheet_->showInView(view);
    }
}

std::vector<std::shared_ptr<ui::TextField>> GJAlertController::textFields() const
{
    std::vector<std::shared_ptr<ui::TextField>> out;
    if (style_ != 1 || !alertView_) {
        return out;
    }
    // Two slots are queried and any that returns null is skipped.
    for (int i = 0; i < 2; ++i) {
        if (auto f = alertView_->textFieldAtIndex(i)) {
            out.push_back(f);
        }
    }
    return out;
}

std::string GJAlertController::title() const
{
    if (style_ == 0 && actionSheet_) {
        return actionSheet_->title();
    }
    if (style_ == 1 && alertView_) {
        return alertView_->title();
    }
    return {};
}

void GJAlertController::setTitle(const std::string& title)
{
    if (style_ == 0 && actionSheet_) {
        actionSheet_->setTitle(title);
    } else if (style_ == 1 && alertView_) {
        alertView_->setTitle(title);
    }
}

std::string GJAlertController::message() const
{
    // An action sheet has no message, so an empty string is returned.
    return style_ == 1 && alertView_ ? alertView_->message() : std::string();
}

void GJAlertController::setMessage(const std::string& message)
{
    if (style_ == 1 && alertView_) {
        alertView_->setMessage(message);
    }
}

void GJAlertController::runAction(int index)
{
    // An index with no matching action runs nothing.
    if (index < 0 || size_t(index) >= actions_.size()) {
        return;
    }
    // Copying the pointer keeps the action alive while its handler runs, even if the handler
    // starts a new alert that clears actions_.
    auto action = actions_[size_t(index)];
    if (action->handler) {
        action->handler(*action);
    }
}

void GJAlertController::alertViewClickedButtonAtIndex(ui::AlertView&, int index)
{
    runAction(index);
}

void GJAlertController::actionSheetClickedButtonAtIndex(ui::ActionSheet&, int index)
{
    runAction(index);
}

void gjPresentAlert(ui::ViewController& presenter, GJAlertController& alert, bool, std::function<void()>)
{
    // The animated flag and the completion are ignored; the completion is never called.
    alert.gj_showInView(presenter.view().get());
}

void gjPresentViewController(ui::ViewController& presenter, std::shared_ptr<ui::ViewController> controller,
                             bool animated, std::function<void()> completion)
{
    presenter.presentViewController(std::move(controller), animated, std::move(completion));
}

bool gjAlertControllerRegistrationNeeded()
{
    return false;
}
