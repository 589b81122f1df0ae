#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertPlacement.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {

class AlertView;
class FloatOwner;
class FloatingTie;
class Window;

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// Optional reports of an alert view.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alert, int index) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView& alert, int index) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView& alert, int index) {}
    virtual void willPresentAlertView(AlertView& alert) {}
    virtual void didPresentAlertView(AlertView& alert) {}
    virtual bool alertViewShouldEnableFirstOtherButton(AlertView& alert) { return true; }
};

// The window above all others where alerts and sheets are shown; it is
// visible while it holds any.
std::shared_ptr<Window> alertOverlayWindow();
void hideAlertOverlayIfEmpty();

class AlertView;
// Alerts shown while another is on screen wait their turn: each shows once
// the one before it went, in the order they were shown. The alerts still
// waiting, first to show first.
std::vector<std::shared_ptr<AlertView>> waitingAlerts();
// Forgets the waiting alerts without showing them (a fresh start).
void dropWaitingAlerts();

// What alerts and action sheets share: buttons reported by index (one of them may be the cancel
// button), their stay in the alert overlay window, and the order of the reports when a button is
// tapped: clicked, will dismiss, (gone from the screen), did dismiss.
class OverlayPanel : public View {
public:
    explicit OverlayPanel(Rect frame) : View(frame) {}

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int index) { cancelIndex_ = index; }

    bool isVisible() const { return visible_; }
    // Taps the button at `index` as a user does.
    void tapButton(int index);
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The button on screen for an index (null before show or out of range).
    std::shared_ptr<Button> buttonAtIndex(int index) const;

    // The screen the panel was shown for still shows (true for a panel of
    // no screen). When that screen leaves its window the panel goes,
    // reporting nothing, and a button tapped after that runs nothing.
    bool screenStays() const;

protected:
    // Builds the subviews anew from the titles.
    virtual void rebuild() = 0;
    // The reports of the concrete panel to its delegate (and click handler).
    virtual void reportClicked(int index) = 0;
    virtual void reportWillDismiss(int index) = 0;
    virtual void reportDidDismiss(int index) = 0;
    // A dismissal of a panel that is not on screen (one that waits for its turn).
    virtual void dismissedBeforeShown() {}
    // The one door of a panel into the alert overlay: from here on it
    // belongs to `owner` (its tie is made here, so a panel opened for a
    // screen goes with it; FloatOwner::noScreen() for a notice of the
    // application's own), then it arrives.
    void enterOverlay(const FloatOwner& owner);
    // What the panel does once it belongs to its owner: it goes on screen
    // (an alert may wait for its turn first).
    virtual void arrive() { putOnScreen(); }
    // Puts this panel into the alert overlay window, built for the window's size.
    void putOnScreen();
    // Its screen went: it leaves the overlay (or its turn) and reports nothing.
    void withdraw();
    virtual void withdrawn() {}

    // A button with the title of `index` that taps it.
    std::shared_ptr<Button> makeButton(int index, const platform::Font& font);

    std::vector<std::string> buttonTitles_;
    int cancelIndex_ = -1;
    std::vector<std::shared_ptr<Button>> buttons_;
    bool visible_ = false;
    bool dismissing_ = false;
    std::shared_ptr<FloatingTie> tie_;
};

// The older alert: a title, a message, buttons reported by index (the cancel
// button given at creation is index 0, the other titles follow), optional
// text inputs. Shown in the alert overlay window, above the keyboard while
// that is up (see AlertPlacement); a tap on a button tells the delegate (and
// the click handler), then the alert goes away.
class AlertView : public OverlayPanel {
public:
    using ClickHandler = std::function<void(AlertView&, int)>;

    AlertView(const std::string& title, const std::string& message, std::weak_ptr<AlertViewDelegate> delegate,
              const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles);
    static std::shared_ptr<AlertView> create(const std::string& title, const std::string& message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             const std::optional<std::string>& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles = {});

    std::string className() const override { return "AlertView"; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message);
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    // Runs after the delegate's clicked call (a closure in place of a delegate).
    void setClickHandler(ClickHandler handler) { clickHandler_ = std::move(handler); }

    int firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The text inputs of the style (null when out of range).
    std::shared_ptr<TextField> textFieldAtIndex(int index) const;

    // Shows the alert now, or once the alerts before it went (see waitingAlerts()).
    void show();
    // Whether the alert waits for its turn.
    bool isWaiting() const;

    void layoutSubviews() override;
    std::string dumpDetails() const override;

private:
    // Waits for its turn, or shows now.
    void arrive() override;
    // Puts the alert on screen.
    void present(const std::shared_ptr<View>& self);
    // Puts the first waiting alert on screen, when no alert shows.
    static void showNextWaiting();
    void dismissedBeforeShown() override;
    void withdrawn() override;
    void rebuild() override;
    void reportClicked(int index) override;
    void reportWillDismiss(int index) override;
    void reportDidDismiss(int index) override;

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    ClickHandler clickHandler_;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::shared_ptr<View> box_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    AlertPlacement placement_;
};

using AlertViewPtr = std::shared_ptr<AlertView>;

}  // namespace ui
