/*
 * Builds a search bar restyled once at creation: its backdrop subview is removed and its text
 * field becomes a borderless white rounded field, whose frame every layout pass then resets to fit
 * beside the cancel button.
 */
#include "foundation/search/EMSearchBar.h"

#include "platform/ui/Window.h"

EMSearchBar::EMSearchBar(ui::Rect frame) : SearchBar(frame) {}

std::shared_ptr<EMSearchBar> EMSearchBar::create(ui::Rect frame)
{
    auto bar = std::make_shared<EMSearchBar>(frame);
    bar->setShowsCancelButton(false);  // puts the parts in place
    bar->restyle();
    return bar;
}

void EMSearchBar::restyle()
{
    auto subs = subviews();
    // Loops over a copy of the subviews, so removing the backdrop does not disturb the loop.
    for (const auto& sub : subs) {
        if (sub->className() == "SearchBarBackground") {
            sub->removeFromSuperview();
        } else if (auto field = std::dynamic_pointer_cast<ui::SearchBarTextField>(sub)) {
            field->setBorderStyle(ui::TextBorderStyle::None);
            field->setBackground(nullptr);
            field->setCornerRadius(6);
            field->setClipsToBounds(true);
            field->setBackgroundColor(platform::Color::white());
        }
    }
    layoutSubviews();
}

void EMSearchBar::layoutSubviews()
{
    SearchBar::layoutSubviews();
    const auto& field = textField();
    if (field && field->superview() == this) {
        double right = ui::Screen::bounds().width() - 16;
        if (showsCancelButton() && cancelButton()) {
            right = std::min(right, cancelButton()->x() - 16);
        }
        // The third value is the width: on a 375-point screen it is 359, and with a cancel button
        // at x 300 it becomes 284; a 44-point bar gives a 28-point field.
        field->setFrame(ui::Rect(8, 8, right, std::max(0.0, height() - 16)));
    }
}

void EMSearchBar::setCancelButtonTitle(const std::string& title)
{
    for (const auto& sub : subviews()) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) {
            button->setTitle(title, ui::ControlStateNormal);
            return;
        }
    }
}
