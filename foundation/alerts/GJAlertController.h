#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

class GJAlertAction : public std::enable_shared_from_this<GJAlertAction> {
public:
    using Handler = std::function<void(GJAlertAction&)>;
    static std::shared_ptr<GJAlertAction> actionWithTitle(const std::string& title, int style, Handler handler);

    std::string title;
    int style = 0;  // 0 default, 1 cancel, 2 destructive; stored only
    Handler handler;
};

// The alert-controller stand-in for systems without one: one shared
// controller prepares one alert at a time and drives the older alert view
// (style 1) or action sheet (style 0). Buttons appear in the order the
// actions were added and run their action's handler.
class GJAlertController : public ui::AlertViewDelegate, public ui::ActionSheetDelegate {
public:
    static std::shared_ptr<GJAlertController> shared();
    static void setupDefaultController();
    static std::shared_ptr<GJAlertController> alertControllerWithTitle(const std::string& title,
                                                                       const std::string& message, int style);

    void addAction(std::shared_ptr<GJAlertAction> action);
    void addTextFieldWithConfigurationHandler(const std::function<void(ui::TextField&)>& configure);
    // Style 1 shows the alert; style 0 shows the sheet in the view when there is one.
    void gj_showInView(ui::View* view);

    const std::vector<std::shared_ptr<GJAlertAction>>& actions() const { return actions_; }
    std::shared_ptr<GJAlertAction> preferredAction() const { return nullptr; }
    void setPreferredAction(std::shared_ptr<GJAlertAction>) {}
    std::vector<std::shared_ptr<ui::TextField>> textFields() const;
    std::string title() const;
    void setTitle(const std::string& title);
    std::string message() const;
    void setMessage(const std::string& message);
    int preferredStyle() const { return style_; }

    const std::shared_ptr<ui::AlertView>& alertView() const { return alertView_; }
    const std::shared_ptr<ui::ActionSheet>& actionSheet() const { return actionSheet_; }

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;

    // Copies the look and content of one field onto another.
    static void setValueFrom(const ui::TextField& from, ui::TextField& to);

private:
    void runAction(int index);

    std::shared_ptr<ui::AlertView> alertView_;
    std::shared_ptr<ui::ActionSheet> actionSheet_;
    std::vector<std::shared_ptr<GJAlertAction>> actions_;
    std::vector<std::shared_ptr<ui::TextField>> configuredFields_;
    int style_ = 0;
};

// Presenting through this hook shows a stand-in alert inside the presenting
// screen's view; anything else is presented by the platform.
void gjPresentViewController(ui::ViewController& presenter, std::shared_ptr<ui::ViewController> controller,
                             bool animated, std::function<void()> completion = {});
void gjPresentAlert(ui::ViewController& presenter, GJAlertController& alert, bool animated,
                    std::function<void()> completion = {});

// Whether the stand-in must take the platform's names: only where the
// platform has no alert controller (ours has one, so nothing is registered).
bool gjAlertControllerRegistrationNeeded();
