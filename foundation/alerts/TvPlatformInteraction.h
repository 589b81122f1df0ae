#pragma once

#include "foundation/alerts/TvInteraction.h"

// The helpers' interface on the platform's alerts and sheets: one-button
// alerts and the message prompt as alert views, the report sheet as an
// action-sheet alert controller presented on the key window's root screen.
// The progress indicator is the root screen's HUD; hints are the screens'
// text-only hints on the application window.
class TvPlatformInteraction : public TvInteraction {
public:
    void showHud(const std::string& hint) override;
    void hideHud() override;
    void showHint(const std::string& text) override;
    void showAlert(const std::string& title, const std::string& message, const std::string& button) override;
    void showTextPrompt(const std::string& title, const std::string& message, const std::string& cancel,
                        const std::string& other, PromptAnswer answer) override;
    void showActionSheet(const std::string& title, const std::string& message,
                         const std::vector<std::string>& actions, const std::string& cancel,
                         SheetAnswer answer) override;
};
