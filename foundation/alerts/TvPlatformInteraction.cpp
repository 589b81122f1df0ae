/*
 * Draws the interaction pieces with the platform widgets, looking up the key window's root view
 * controller each time one is needed. The HUD calls go to the per-screen HUD helpers with the root
 * screen. Alerts and the text prompt are alert views shown on their own, and the action sheet is
 * an alert controller presented on the root screen. Answers reach the caller only through the
 * handlers set on the alerts and actions.
 */
#include "foundation/alerts/TvPlatformInteraction.h"

#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// Null when there is no key window or it has no root view controller.
ui::ViewController* rootScreen()
{
    ui::Window* window = ui::Window::keyWindow();
    return window ? window->rootViewController() : nullptr;
}

}  // namespace

void TvPlatformInteraction::showHud(const std::string& hint)
{
    ui::ViewController* root = rootScreen();
    if (!root) {
        platform::debugLog("hud without a root screen: %s", hint.c_str());
        return;
    }
    // Kept as the root's overlay; it goes over the page in front, below its bar.
    ::showHudInView(*root, *root->view(), hint);
}

void TvPlatformInteraction::hideHud()
{
    // With no root screen nothing is hidden and nothing is logged.
    if (ui::ViewController* root = rootScreen()) {
        ::hideHud(*root);
    }
}

void TvPlatformInteraction::showHint(const std::string& text)
{
    ::showHint(text);
}

void TvPlatformInteraction::showAlert(const std::string& title, const std::string& message,
                                      const std::string& button)
{
    auto alert = ui::AlertView::create(title, message, {}, button);
    alert->show();
}

void TvPlatformInteraction::showTextPrompt(const std::string& title, const std::string& message,
                                           const std::string& cancel, const std::string& other, PromptAnswer answer)
{
    auto alert = ui::AlertView::create(title, message, {}, cancel, {other});
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    alert->setClickHandler([answer = std::move(answer)](ui::AlertView& view, int index) {
        std::string text;
        // The text is read when a button is tapped; if there is no field at index 0 the answer
        // gets an empty string.
        if (auto field = view.textFieldAtIndex(0)) {
            text = field->text();
        }
        if (answer) {
            answer(index, text);
        }
    });
    alert->show();
}

void TvPlatformInteraction::showActionSheet(const std::string& title, const std::string& message,
                                            const std::vector<std::string>& actions, const std::string& cancel,
                                            SheetAnswer answer)
{
    ui::Window* window = ui::Window::keyWindow();
    ui::ViewController* root = window ? window->rootViewController() : nullptr;
    // Unlike the alerts, the sheet needs a screen to be presented on; without one it is only
    // logged and the answer is never called.
    if (!root) {
        platform::debugLog("TvPlatformInteraction: no root screen for the sheet \"%s\"", title.c_str());
        return;
    }
    auto sheet = ui::AlertController::create(title, message, ui::AlertControllerStyle::ActionSheet);
    // Each default action captures its own position i, so the answer gets the action's index in
    // the given vector; the cancel action added last answers -1.
    for (size_t i = 0; i < actions.size(); ++i) {
        sheet->addAction(ui::AlertAction::create(actions[i], ui::AlertActionStyle::Default,
                                                 [answer, i](ui::AlertAction&) {
                                                     if (answer) {
                                                         answer(static_cast<int>(i));
                                                     }
                                                 }));
    }
    sheet->addAction(ui::AlertAction::create(cancel, ui::AlertActionStyle::Cancel, [answer](ui::AlertAction&) {
        if (answer) {
            answer(-1);
        }
    }));
    root->presentViewController(sheet, true);
}
