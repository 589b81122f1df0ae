/*
 * Builds an alert whose buttons report to one completion block with the tapped index and the alert
 * itself. The base is created without buttons. The constructor then adds the cancel title first
 * and the other titles after it, and installs a click handler that forwards each tap to the stored
 * block. showAlertWithTitle creates and shows the alert in one step and hands the shared pointer
 * to the caller.
 */
#include "foundation/alerts/EMAlertView.h"

EMAlertView::EMAlertView(const std::string& title, const std::string& message, CompletionBlock block,
                         const std::optional<std::string>& cancelButtonTitle,
                         const std::vector<std::string>& otherTitles)
    : AlertView(title, message, {}, std::nullopt, {}), block_(std::move(block))
{
    // Added before the other titles so that it takes the first index the base hands out.
    if (cancelButtonTitle) {
        setCancelButtonIndex(addButtonWithTitle(*cancelButtonTitle));
    }
    for (const auto& t : otherTitles) {
        addButtonWithTitle(t);
    }
    setClickHandler([](ui::AlertView& alert, int index) {
        auto& self = static_cast<EMAlertView&>(alert);
        if (self.block_) {
            // The block is copied before it runs, so it stays alive even if the call replaces or
            // clears block_.
            auto block = self.block_;
            block(index, self);
        }
    });
}

std::shared_ptr<EMAlertView> EMAlertView::create(const std::string& title, const std::string& message,
                                                 CompletionBlock block,
                                                 const std::optional<std::string>& cancelButtonTitle,
                                                 const std::vector<std::string>& otherTitles)
{
    return std::make_shared<EMAlertView>(title, message, std::move(block), cancelButtonTitle, otherTitles);
}

std::shared_ptr<EMAlertView> EMAlertView::showAlertWithTitle(const std::string& title, const std::string& message,
                                                             CompletionBlock block,
                                                             const std::optional<std::string>& cancelButtonTitle,
                                                             const std::vector<std::string>& otherTitles)
{
    // An alert with no button at all could not be closed, so none is created.
    if (!cancelButtonTitle && otherTitles.empty()) {
        return nullptr;
    }
    auto alert = create(title, message, std::move(block), cancelButtonTitle, otherTitles);
    alert->show();
    return alert;
}
