#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The few pieces of user interface the foundation's helpers show on the key
// window's root screen: the progress indicator and hints, a one-button alert,
// the message prompt of a friend request, the report sheet and its answer.
// The default presenter draws them with the platform's alerts and sheets;
// tests may install another that records them and answers for the user.
class TvInteraction {
public:
    virtual ~TvInteraction() = default;

    // Progress indicator in the root screen's view, and a text-only hint.
    virtual void showHud(const std::string& hint) = 0;
    virtual void hideHud() = 0;
    virtual void showHint(const std::string& text) = 0;

    // An alert with one button and no handler.
    virtual void showAlert(const std::string& title, const std::string& message, const std::string& button) = 0;

    // An alert with a plain text field, a cancel button (index 0) and one other
    // button (index 1); answers the tapped index and the field's text.
    using PromptAnswer = std::function<void(int buttonIndex, const std::string& text)>;
    virtual void showTextPrompt(const std::string& title, const std::string& message, const std::string& cancel,
                                const std::string& other, PromptAnswer answer) = 0;

    // An action sheet of default actions and one cancel action; answers the
    // index of the chosen action, or -1 for the cancel action.
    using SheetAnswer = std::function<void(int index)>;
    virtual void showActionSheet(const std::string& title, const std::string& message,
                                 const std::vector<std::string>& actions, const std::string& cancel,
                                 SheetAnswer answer) = 0;

    static std::shared_ptr<TvInteraction> current();
    // Replaces the presenter (null restores the default).
    static void install(std::shared_ptr<TvInteraction> interaction);
};
