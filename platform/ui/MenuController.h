#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace ui {

class View;

// One entry of the edit menu: its title and what choosing it does.
struct MenuItem {
    std::string title;
    std::function<void()> action;
};

// The process's edit menu: the items it offers, the rectangle (in a view) it
// points at and whether it shows. Choosing an item runs its action and hides
// the menu.
class MenuController {
public:
    static MenuController& sharedMenuController();

    const std::vector<MenuItem>& menuItems() const { return items_; }
    void setMenuItems(std::vector<MenuItem> items) { items_ = std::move(items); }
    void setTargetRect(platform::Rect rect, const std::shared_ptr<View>& view);
    platform::Rect targetRect() const { return targetRect_; }
    std::shared_ptr<View> targetView() const { return targetView_.lock(); }
    bool isMenuVisible() const { return visible_; }
    // Shows only with items and a target view.
    void setMenuVisible(bool visible, bool animated = false);
    // Runs the item with this title (and hides the menu); false when none has it.
    bool chooseItem(const std::string& title);
    void reset();

private:
    std::vector<MenuItem> items_;
    platform::Rect targetRect_;
    std::weak_ptr<View> targetView_;
    bool visible_ = false;
};

}  // namespace ui
