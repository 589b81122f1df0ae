/*
 * An alert built on AlertView that reports only confirm or cancel to its handler. The constructor
 * adds the confirm button first and an optional cancel button after it, then installs a click
 * handler that maps the tapped index. touchesEnded adds cancelling by a touch outside the alert.
 */
#include "platform/ui/PopupAlert.h"

#include "platform/ui/PopupOverlay.h"

namespace ui {

PopupAlert::PopupAlert(const std::string& title, const std::string& text,
                       const std::optional<std::string>& confirmText, const std::optional<std::string>& cancelText,
                       Handler handler)
    : AlertView(title, text, {}, std::nullopt, {confirmText.value_or(PopupOverlay::defaultConfirmText())}),
      handler_(std::move(handler))
{
    if (cancelText) {
        setCancelButtonIndex(addButtonWithTitle(*cancelText));
    }
    setClickHandler([](AlertView& alert, int index) {
        auto& self = static_cast<PopupAlert&>(alert);
        // Only the button at index 0, the confirm button, counts as confirm; every other index is
        // reported as kCancelIndex.
        int answer = index == kConfirmIndex ? kConfirmIndex : kCancelIndex;
        // Calls a copy, so the handler may replace or clear handler_ while it runs.
        if (auto handler = self.handler_) {
            handler(self, answer);
        }
    });
}

std::shared_ptr<PopupAlert> PopupAlert::create(const std::string& title, const std::string& text, Handler handler,
                                               const std::optional<std::string>& confirmText,
                                               const std::optional<std::string>& cancelText)
{
    return std::make_shared<PopupAlert>(title, text, confirmText, cancelText, std::move(handler));
}

void PopupAlert::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    if (!PopupOverlay::hidesOnTouchOutside() || touches.empty() || subviews().empty()) {
        return;
    }
    // The first subview is the alert's box.
    if (subviews().front()->frame().contains(touches.front().locationInView(this))) {
        return;
    }
    auto self = sharedView();
    if (handler_) {
        auto handler = handler_;
        // The handler hears cancel before the alert is dismissed with its cancel button index.
        handler(*this, kCancelIndex);
    }
    dismissWithClickedButtonIndex(cancelButtonIndex(), true);
}

}  // namespace ui
