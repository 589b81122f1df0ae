/*
 * An action sheet that reports either a chosen index or kCancelIndex to one handler. The
 * constructor records each choice with its position and installs a click handler that maps the
 * cancel button to kCancelIndex. choose maps the other way, and touchesEnded lets outside touches
 * through only when the overlay allows it.
 */
#include "platform/ui/PopupSheet.h"

#include "platform/ui/PopupOverlay.h"

namespace ui {

PopupSheet::PopupSheet(const std::string& title, const std::vector<std::string>& choices, Handler handler)
    : ActionSheet(title, {}, PopupOverlay::defaultCancelText(), std::nullopt, choices),
      handler_(std::move(handler))
{
    for (size_t i = 0; i < choices.size(); ++i) {
        choices_.push_back({choices[i], int(i)});
    }
    setClickHandler([](ActionSheet& sheet, int index) {
        auto& self = static_cast<PopupSheet&>(sheet);
        // All other indices pass through unchanged, so they match the positions in choices_.
        int chosen = index == self.cancelButtonIndex() ? kCancelIndex : index;
        if (auto handler = self.handler_) {
            handler(self, chosen);
        }
    });
}

std::shared_ptr<PopupSheet> PopupSheet::create(const std::string& title, const std::vector<std::string>& choices,
                                               Handler handler)
{
    return std::make_shared<PopupSheet>(title, choices, std::move(handler));
}

void PopupSheet::show()
{
    // Prepares the overlay window before showing, since the sheet is not shown in a particular
    // view.
    PopupOverlay::prepare();
    showInView(nullptr);
}

void PopupSheet::choose(int index)
{
    // Takes the same path as a real tap, so both the click handler and handler_ run.
    tapButton(index == kCancelIndex ? cancelButtonIndex() : index);
}

void PopupSheet::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    // A touch on the dimmed area closes the sheet only when the overlay is set to.
    if (PopupOverlay::hidesOnTouchOutside()) {
        ActionSheet::touchesEnded(touches, event);
    }
}

}  // namespace ui
