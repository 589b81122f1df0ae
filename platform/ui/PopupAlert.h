#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AlertView.h"

namespace ui {

// An alert in the popup overlay: a title, a text, a confirm button with the
// overlay's default confirm text (or its own) and an optional cancel button.
// The handler hears kConfirmIndex or kCancelIndex (a touch outside counts as
// cancel when the overlay closes on one).
class PopupAlert : public AlertView {
public:
    static constexpr int kConfirmIndex = 0;
    static constexpr int kCancelIndex = -1;
    using Handler = std::function<void(PopupAlert& alert, int index)>;

    PopupAlert(const std::string& title, const std::string& text, const std::optional<std::string>& confirmText,
               const std::optional<std::string>& cancelText, Handler handler);
    static std::shared_ptr<PopupAlert> create(const std::string& title, const std::string& text,
                                              Handler handler = {},
                                              const std::optional<std::string>& confirmText = std::nullopt,
                                              const std::optional<std::string>& cancelText = std::nullopt);

    std::string className() const override { return "PopupAlert"; }
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

private:
    Handler handler_;
};

using PopupAlertPtr = std::shared_ptr<PopupAlert>;

}  // namespace ui
