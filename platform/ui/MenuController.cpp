#include "platform/ui/MenuController.h"

#include "platform/ui/View.h"

namespace ui {

MenuController& MenuController::sharedMenuController()
{
    static MenuController controller;
    return controller;
}

void MenuController::setTargetRect(platform::Rect rect, const std::shared_ptr<View>& view)
{
    targetRect_ = rect;
    targetView_ = view;
}

void MenuController::setMenuVisible(bool visible, bool)
{
    visible_ = visible && !items_.empty() && !targetView_.expired();
}

bool MenuController::chooseItem(const std::string& title)
{
    if (!visible_) {
        return false;
    }
    for (const auto& item : items_) {
        if (item.title == title) {
            auto action = item.action;
            visible_ = false;
            if (action) {
                action();
            }
            return true;
        }
    }
    return false;
}

void MenuController::reset()
{
    items_.clear();
    targetRect_ = platform::Rect();
    targetView_.reset();
    visible_ = false;
}

}  // namespace ui
