#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {

class AlertView;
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

// The older alert: a title, a message, buttons reported by index (the cancel
// button given at creation is index 0, the other titles follow), optional
// text inputs. Shown in the alert overlay window; a tap on a button tells the
// delegate (and the click handler), then the alert goes away.
class AlertView : public View {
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

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int index) { cancelIndex_ = index; }
    int firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The text inputs of the style (null when out of range).
    std::shared_ptr<TextField> textFieldAtIndex(int index) const;

    bool isVisible() const { return visible_; }
    void show();
    // Taps the button at `index` as a user does.
    void tapButton(int index);
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The button on screen for an index (null before show or out of range).
    std::shared_ptr<Button> buttonAtIndex(int index) const;

    void layoutSubviews() override;
    std::string dumpDetails() const override;

private:
    void rebuild();

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    ClickHandler clickHandler_;
    std::vector<std::string> buttonTitles_;
    int cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<View> box_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    bool visible_ = false;
    bool dismissing_ = false;
};

using AlertViewPtr = std::shared_ptr<AlertView>;

}  // namespace ui
