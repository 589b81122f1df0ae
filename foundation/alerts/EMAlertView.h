#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"

// An alert view whose taps go to a block: (button index, the alert); the
// cancel button given at creation is index 0.
class EMAlertView : public ui::AlertView {
public:
    using CompletionBlock = std::function<void(int buttonIndex, EMAlertView& alert)>;

    EMAlertView(const std::string& title, const std::string& message, CompletionBlock block,
                const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherTitles);
    static std::shared_ptr<EMAlertView> create(const std::string& title, const std::string& message,
                                               CompletionBlock block,
                                               const std::optional<std::string>& cancelButtonTitle,
                                               const std::vector<std::string>& otherTitles);
    // Shows nothing and answers null when there is neither a cancel title nor another title.
    static std::shared_ptr<EMAlertView> showAlertWithTitle(const std::string& title, const std::string& message,
                                                           CompletionBlock block,
                                                           const std::optional<std::string>& cancelButtonTitle,
                                                           const std::vector<std::string>& otherTitles);
    std::string className() const override { return "EMAlertView"; }

private:
    CompletionBlock block_;
};
