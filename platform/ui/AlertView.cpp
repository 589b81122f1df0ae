/*
 * Runs the alert views and the overlay panel that alerts and sheets share. Panels show in one
 * process-wide window at alert level, hidden again once it holds no panel. An alert shown while
 * another alert is on screen, or while others wait, joins a first-in first-out queue, and each
 * dismissal or withdrawal presents the next. enterOverlay ties a panel to a screen so that panel
 * withdraws when the screen goes, without a dismissal report; a button tap goes from tapButton to
 * reportClicked and then dismissWithClickedButtonIndex, which reports will-dismiss, removes the
 * panel and reports did-dismiss, in that order.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>
#include <deque>

#include "platform/core/RunLoop.h"
#include "platform/ui/AlertMetrics.h"
#include "platform/ui/AlertPlacement.h"
#include "platform/ui/FloatingTie.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
// The height of an alert's button rows.
constexpr double kButtonHeight = 44;
}  // namespace

std::shared_ptr<Window> alertOverlayWindow()
{
    // Never freed: what goes at exit may still reach it.
    static auto* held = new std::shared_ptr<Window>;
    auto& window = *held;
    // Made on first use: transparent, at alert level.
    if (!window) {
        window = std::make_shared<Window>(Screen::bounds());
        window->setWindowLevel(WindowLevelAlert);
        window->setBackgroundColor(Color::clear());
    }
    // Refitted whenever the screen's size differs from the window's.
    if (!(window->bounds().size == Screen::bounds().size)) {
        window->setFrame(Screen::bounds());
    }
    return window;
}

void hideAlertOverlayIfEmpty()
{
    auto window = alertOverlayWindow();
    // Hidden when no panel remains in the window.
    if (window->subviews().empty()) {
        window->setVisible(false);
    }
}

// --- Shared by alerts and sheets ---------------------------------------------------------

int OverlayPanel::addButtonWithTitle(const std::string& title)
{
    // Returns the new button's index; with a cancel and one other button the next one added gets
    // 2. A panel on screen rebuilds to show it at once.
    buttonTitles_.push_back(title);
    if (visible_) {
        rebuild();
    }
    return int(buttonTitles_.size()) - 1;
}

std::string OverlayPanel::buttonTitleAtIndex(int index) const
{
    // An empty string for an index out of range.
    return index >= 0 && size_t(index) < buttonTitles_.size() ? buttonTitles_[size_t(index)] : std::string();
}

std::shared_ptr<Button> OverlayPanel::buttonAtIndex(int index) const
{
    return index >= 0 && size_t(index) < buttons_.size() ? buttons_[size_t(index)] : nullptr;
}

std::shared_ptr<Button> OverlayPanel::makeButton(int index, const platform::Font& font)
{
    std::weak_ptr<View> weak = sharedView();
    auto button = Button::create(ButtonType::System);
    button->setTitle(buttonTitles_[size_t(index)]);
    button->titleLabel()->setFont(font);
    // Captures the panel weakly with the index; a tap reaches tapButton while the panel lives.
    button->addAction(ControlEventTouchUpInside, [weak, index](Control&) {
        if (auto panel = std::static_pointer_cast<OverlayPanel>(weak.lock())) {
            panel->tapButton(index);
        }
    });
    return button;
}

void OverlayPanel::enterOverlay(const FloatOwner& owner)
{
    std::weak_ptr<View> weak = sharedView();
    // Nothing happens when the panel has no shared owner.
    if (weak.expired()) {
        return;
    }
    // When the owner goes, the tie withdraws the panel.
    tie_ = FloatingTie::to(owner, [weak] {
        if (auto panel = std::static_pointer_cast<OverlayPanel>(weak.lock())) {
            panel->withdraw();
        }
    });
    // The subclass decides whether the panel shows now or waits.
    arrive();
}

void OverlayPanel::putOnScreen()
{
    auto self = sharedView();
    auto window = alertOverlayWindow();
    // Fills the overlay window and builds its content before it is added.
    setFrame(window->bounds());
    rebuild();
    window->addSubview(self);
    window->setVisible(true);
    visible_ = true;
}

bool OverlayPanel::screenStays() const
{
    // A panel with no tie has no owner to lose.
    return !tie_ || tie_->holds();
}

void OverlayPanel::withdraw()
{
    auto self = sharedView();
    // Never shown: the subclass only drops it from waiting.
    if (!visible_) {
        dismissedBeforeShown();
        return;
    }
    endEditing(true);
    removeFromSuperview();
    visible_ = false;
    // Clears dismissing_ too, so a withdrawal during a dismissal leaves the panel ready to show
    // again.
    dismissing_ = false;
    hideAlertOverlayIfEmpty();
    // No dismissal report to the delegate; the subclass hook runs instead.
    withdrawn();
}

void OverlayPanel::tapButton(int index)
{
    // Taps on a hidden or dismissing panel, or with an index out of range, do nothing.
    if (!visible_ || dismissing_ || index < 0 || index >= numberOfButtons()) {
        return;
    }
    // The owner screen went: the panel leaves without reporting the click.
    if (!screenStays()) {
        withdraw();
        return;
    }
    // Keeps the panel alive through delegate calls that may release it.
    auto self = sharedView();
    // The click is reported before the will and did dismiss reports.
    reportClicked(index);
    dismissWithClickedButtonIndex(index, true);
}

void OverlayPanel::dismissWithClickedButtonIndex(int index, bool animated)
{
    if (!visible_) {
        // A queued alert leaves the queue with no delegate call.
        dismissedBeforeShown();
        return;
    }
    if (dismissing_) {
        // A dismissal asked for again from inside a delegate report is ignored.
        return;
    }
    auto self = sharedView();
    dismissing_ = true;
    reportWillDismiss(index);
    removeFromSuperview();
    visible_ = false;
    hideAlertOverlayIfEmpty();
    reportDidDismiss(index);
    dismissing_ = false;
}

// --- Alert view ---------------------------------------------------------------------------

namespace {

// One queue for all alerts, in the order they were shown.
std::deque<std::shared_ptr<AlertView>>& alertQueue()
{
    // Never freed: what goes at exit may still reach it.
    static auto* queue = new std::deque<std::shared_ptr<AlertView>>;
    return *queue;
}

// Whether an alert is on screen in the overlay (a sheet does not count).
bool anAlertShows()
{
    // Only AlertView subviews that are visible count; sheets fail the cast.
    auto window = alertOverlayWindow();
    for (const auto& view : window->subviews()) {
        auto alert = std::dynamic_pointer_cast<AlertView>(view);
        if (alert && alert->isVisible()) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::shared_ptr<AlertView>> waitingAlerts()
{
    const auto& queue = alertQueue();
    // A copy, so callers may change the queue while walking it.
    return {queue.begin(), queue.end()};
}

void dropWaitingAlerts()
{
    // Drops the queue's references; those alerts show again only through another show().
    alertQueue().clear();
}

AlertView::AlertView(const std::string& title, const std::string& message, std::weak_ptr<AlertViewDelegate> delegate,
                     const std::optional<std::string>& cancelButtonTitle,
                     const std::vector<std::string>& otherButtonTitles)
    : OverlayPanel(Screen::bounds()), title_(title), message_(message), delegate_(std::move(delegate))
{
    // A given cancel title is button 0 and the others follow from 1; without one the others start
    // at 0.
    if (cancelButtonTitle) {
        buttonTitles_.push_back(*cancelButtonTitle);
        cancelIndex_ = 0;
    }
    for (const auto& t : otherButtonTitles) {
        buttonTitles_.push_back(t);
    }
    setBackgroundColor(Color::black().withAlpha(0.4));
}

std::shared_ptr<AlertView> AlertView::create(const std::string& title, const std::string& message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             const std::optional<std::string>& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles)
{
    return std::make_shared<AlertView>(title, message, std::move(delegate), cancelButtonTitle, otherButtonTitles);
}

void AlertView::setTitle(const std::string& title)
{
    title_ = title;
    // The labels exist only after rebuild, which reads the stored text itself.
    if (titleLabel_) {
        titleLabel_->setText(title);
    }
}

void AlertView::setMessage(const std::string& message)
{
    message_ = message;
    if (messageLabel_) {
        messageLabel_->setText(message);
    }
}

int AlertView::firstOtherButtonIndex() const
{
    // 1 when a cancel and other buttons exist, 0 without a cancel, -1 when there is no other
    // button.
    for (int i = 0; i < int(buttonTitles_.size()); ++i) {
        if (i != cancelIndex_) {
            return i;
        }
    }
    return -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style)
{
    style_ = style;
    // The old fields, and any text typed in them, are replaced.
    fields_.clear();
    // Default gives no field, login and password two, either other style one.
    int count = style == AlertViewStyle::Default ? 0 : style == AlertViewStyle::LoginAndPasswordInput ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        auto field = std::make_shared<TextField>(Rect(0, 0, kAlertWidth - 30, 25));
        field->setBorderStyle(TextBorderStyle::Line);
        field->setFont(platform::Font::systemFont(13));
        // Secure for the secure style, and for the second (password) field of a login pair.
        bool secure =
            style == AlertViewStyle::SecureTextInput || (style == AlertViewStyle::LoginAndPasswordInput && i == 1);
        field->setSecureTextEntry(secure);
        if (style == AlertViewStyle::LoginAndPasswordInput) {
            field->setPlaceholder(i == 0 ? "Login" : "Password");
        }
        fields_.push_back(field);
    }
    // An alert on screen rebuilds to show the new fields.
    if (visible_) {
        rebuild();
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const
{
    return index >= 0 && size_t(index) < fields_.size() ? fields_[size_t(index)] : nullptr;
}

void AlertView::rebuild()
{
    // Every rebuild makes new box, labels and buttons; the text fields are reused.
    removeAllSubviews();
    box_ = std::make_shared<View>();
    box_->setBackgroundColor(Color::white().withAlpha(0.97));
    box_->setCornerRadius(13);
    box_->setClipsToBounds(true);
    addSubview(box_);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(platform::Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(title_);
    box_->addSubview(titleLabel_);
    messageLabel_ = std::make_shared<Label>();
    messageLabel_->setFont(platform::Font::systemFont(13));
    messageLabel_->setTextAlignment(TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setText(message_);
    box_->addSubview(messageLabel_);
    for (auto& f : fields_) {
        box_->addSubview(f);
    }
    buttons_.clear();
    for (int i = 0; i < int(buttonTitles_.size()); ++i) {
        auto button =
            makeButton(i, i == cancelIndex_ ? platform::Font::boldSystemFont(17) : platform::Font::systemFont(17));
        buttons_.push_back(button);
        box_->addSubview(button);
    }
    // With fields and a delegate, the delegate decides whether the first other button starts
    // enabled.
    if (auto d = delegate(); d && firstOtherButtonIndex() >= 0 && !fields_.empty()) {
        buttons_[size_t(firstOtherButtonIndex())]->setEnabled(d->alertViewShouldEnableFirstOtherButton(*this));
    }
    setNeedsLayout();
    // Laid out at once so the box has its frame before the panel joins the window.
    layoutSubviews();
}

void AlertView::layoutSubviews()
{
    if (!box_) {
        return;
    }
    double inner = kAlertWidth - 32;
    double y = 19;
    Size t = titleLabel_->sizeThatFits({inner, 0});
    titleLabel_->setFrame(Rect(16, y, inner, t.height));
    // The 4-point gap appears only with a message. E.g. title 20 tall, message 16, no fields, two
    // buttons: 19 + 20 + 4 + 16 + 16 + 44 = 119 tall.
    y += t.height + (message_.empty() ? 0 : 4);
    Size m = messageLabel_->sizeThatFits({inner, 0});
    messageLabel_->setFrame(Rect(16, y, inner, m.height));
    y += m.height + 16;
    for (auto& f : fields_) {
        f->setFrame(Rect(15, y, kAlertWidth - 30, 25));
        // Each field is 25 tall with a 4-point gap after it.
        y += 29;
    }
    // Two buttons side by side (cancel on the left), otherwise one per row.
    if (buttons_.size() == 2) {
        buttons_[0]->setFrame(Rect(0, y, kAlertWidth / 2, kButtonHeight));
        buttons_[1]->setFrame(Rect(kAlertWidth / 2, y, kAlertWidth / 2, kButtonHeight));
        y += kButtonHeight;
    } else {
        // The cancel button comes last when stacked.
        for (size_t i = 0; i < buttons_.size(); ++i) {
            if (int(i) == cancelIndex_) {
                continue;
            }
            buttons_[i]->setFrame(Rect(0, y, kAlertWidth, kButtonHeight));
            y += kButtonHeight;
        }
        // Placed last when it exists.
        if (cancelIndex_ >= 0 && size_t(cancelIndex_) < buttons_.size()) {
            buttons_[size_t(cancelIndex_)]->setFrame(Rect(0, y, kAlertWidth, kButtonHeight));
            y += kButtonHeight;
        }
    }
    // Through AlertPlacement, so the box stands above the keyboard when that is up.
    box_->setFrame(AlertPlacement::boxFrame(*this, {kAlertWidth, y}));
}

void AlertView::show()
{
    // Showing again while on screen or queued does nothing.
    if (visible_ || isWaiting()) {
        return;
    }
    auto self = sharedView();
    // Needs shared ownership for the weak references the panel hands out.
    if (!self) {
        return;
    }
    // An alert shown for a screen goes with it: the screen that listens to
    // it, else the one in front when something listens. A notice nobody
    // listens to belongs to no screen and stays until read.
    auto listener = delegate();
    // A delegate that is a screen ties the alert to that screen.
    if (auto* screen = dynamic_cast<ViewController*>(listener.get())) {
        enterOverlay(FloatOwner::screen(*screen));
    } else if (listener || clickHandler_) {
        enterOverlay(FloatOwner::frontScreen());
    } else {
        enterOverlay(FloatOwner::noScreen());
    }
}

void AlertView::arrive()
{
    auto self = sharedView();
    auto& queue = alertQueue();
    // A new alert queues behind waiting ones even when none shows, keeping the order;
    // showNextWaiting then presents the head if no alert is up.
    if (anAlertShows() || !queue.empty()) {
        queue.push_back(std::static_pointer_cast<AlertView>(self));
        showNextWaiting();
        return;
    }
    present(self);
}

bool AlertView::isWaiting() const
{
    const auto& queue = alertQueue();
    // Matched by address.
    return std::any_of(queue.begin(), queue.end(), [this](const auto& alert) { return alert.get() == this; });
}

void AlertView::showNextWaiting()
{
    auto& queue = alertQueue();
    // Only one alert at a time; the head waits for the one showing.
    if (queue.empty() || anAlertShows()) {
        return;
    }
    auto next = queue.front();
    // Popped before presenting, so isWaiting is false once it shows.
    queue.pop_front();
    next->present(next);
}

void AlertView::dismissedBeforeShown()
{
    auto& queue = alertQueue();
    // No delegate call: the alert never showed.
    auto it = std::find_if(queue.begin(), queue.end(), [this](const auto& alert) { return alert.get() == this; });
    if (it != queue.end()) {
        auto keep = *it;  // the queue may hold the last reference to this alert
        queue.erase(it);
    }
}

void AlertView::withdrawn()
{
    // No dismissal reports, but the keyboard is no longer followed and the next waiting alert gets
    // its turn.
    placement_.stop();
    showNextWaiting();
}

void AlertView::present(const std::shared_ptr<View>& self)
{
    // willPresent comes before the alert is on screen.
    if (auto d = delegate()) {
        d->willPresentAlertView(*this);
    }
    placement_.follow(*this);
    putOnScreen();
    dismissing_ = false;
    if (!fields_.empty()) {
        // The first field takes the keyboard; the keyboard change then lays the box out again
        // above it.
        fields_.front()->becomeFirstResponder();
    }
    std::weak_ptr<View> weak = self;
    // didPresent comes on the loop's next turn, and not at all if the alert is freed by then.
    platform::RunLoop::main().post([weak] {
        if (auto alert = std::static_pointer_cast<AlertView>(weak.lock())) {
            if (auto d = alert->delegate()) {
                d->didPresentAlertView(*alert);
            }
        }
    });
}

void AlertView::reportClicked(int index)
{
    if (auto d = delegate()) {
        // The delegate hears first, then the click handler.
        d->alertViewClickedButtonAtIndex(*this, index);
    }
    // A copy, so the handler runs even if it replaces clickHandler_ meanwhile.
    if (auto handler = clickHandler_) {
        handler(*this, index);
    }
}

void AlertView::reportWillDismiss(int index)
{
    // Editing ends before the delegate hears of the dismissal.
    endEditing(true);
    if (auto d = delegate()) {
        d->alertViewWillDismissWithButtonIndex(*this, index);
    }
}

void AlertView::reportDidDismiss(int index)
{
    // Stops following the keyboard before the delegate's did-dismiss.
    placement_.stop();
    if (auto d = delegate()) {
        d->alertViewDidDismissWithButtonIndex(*this, index);
    }
    // The next alert given gets its turn.
    showNextWaiting();
}

std::string AlertView::dumpDetails() const
{
    // The title always; the message and tag only when set.
    std::string d = "title=\"" + title_ + "\"";
    if (!message_.empty()) {
        d += " message=\"" + message_ + "\"";
    }
    if (tag() != 0) {
        d += " tag=" + std::to_string(tag());
    }
    return d;
}

}  // namespace ui
