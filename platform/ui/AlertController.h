#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertPlacement.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace ui {

enum class AlertControllerStyle { ActionSheet = 0, Alert = 1 };
enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

class AlertAction : public std::enable_shared_from_this<AlertAction> {
public:
    using Handler = std::function<void(AlertAction&)>;

    AlertAction(const std::string& title, AlertActionStyle style, Handler handler)
        : title_(title), style_(style), handler_(std::move(handler))
    {
    }
    static std::shared_ptr<AlertAction> create(const std::string& title, AlertActionStyle style, Handler handler = {});

    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    const Handler& handler() const { return handler_; }

private:
    std::string title_;
    AlertActionStyle style_;
    Handler handler_;
    bool enabled_ = true;
};

using AlertActionPtr = std::shared_ptr<AlertAction>;

// An alert or action sheet shown by presenting it from a screen. A tap on an
// action dismisses the controller, then runs the action's handler. An alert's
// box, and a sheet with its cancel button, stand above the keyboard while that
// is up (see AlertPlacement).
class AlertController : public ViewController {
public:
    AlertController(const std::string& title, const std::string& message, AlertControllerStyle style);
    static std::shared_ptr<AlertController> create(const std::string& title, const std::string& message,
                                                   AlertControllerStyle style);

    std::string className() const override { return "AlertController"; }
    // It goes with the screen it was presented for; an action tapped once
    // that screen went runs nothing.
    bool floatsOverPresenter() const override { return true; }

    const std::string& message() const { return message_; }
    void setMessage(const std::string& message) { message_ = message; }
    AlertControllerStyle preferredStyle() const { return style_; }

    void addAction(AlertActionPtr action);
    const std::vector<AlertActionPtr>& actions() const { return actions_; }
    const AlertActionPtr& preferredAction() const { return preferred_; }
    void setPreferredAction(AlertActionPtr action) { preferred_ = std::move(action); }
    // Alerts only (ignored for sheets, as on the platform).
    void addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configure);
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }

    // Taps the action at `index` (in the order added) as a user does.
    void tapAction(size_t index);
    // The button on screen for an action (null before the view loads).
    std::shared_ptr<Button> buttonForAction(size_t index) const;

    void loadView() override;

private:
    void layoutBox();

    std::string message_;
    AlertControllerStyle style_;
    std::vector<AlertActionPtr> actions_;
    AlertActionPtr preferred_;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<View> box_;
    // The box stands above the keyboard and follows it.
    AlertPlacement placement_;
    bool tapped_ = false;
};

using AlertControllerPtr = std::shared_ptr<AlertController>;

}  // namespace ui
