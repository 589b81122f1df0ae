/*
 * Makes the back bar item of the group screens: a custom button that runs the given action, where
 * an empty action does nothing on tap.
 */
#include "friends/groups/GroupBackItem.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

ui::BarButtonItemPtr groupBackItem(std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, 44, 44));
    button->setImage(platform::Image::named("back.png"));
    button->addAction(ui::ControlEventTouchUpInside, [action = std::move(action)](ui::Control&) {
        if (action) {
            action();
        }
    });
    return ui::BarButtonItem::withCustomView(button);
}
