#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace ui {

class FloatingTie;
class View;
class Window;

// One entry of the edit menu: its title and what choosing it does.
struct MenuItem {
    std::string title;
    std::function<void()> action;
};

// The process's edit menu: the items it offers, the rectangle (in a view) it
// points at and whether it shows. Choosing an item runs its action and hides
// the menu. While visible it is drawn as a dark strip of item buttons in a
// small window of its own above the target rectangle (below it when there is
// no room above), so a tap on an item's title chooses it. It goes, as the
// phone's does, on a touch anywhere else (the touch goes on to what it
// touches), when the view it points at leaves the window it was shown in (a
// screen popped or covered), when that view or a scroll view holding it
// scrolls, and when the application goes to the background. The target is
// held weakly: an item chosen after the target went runs nothing. Its going
// with the target's window is the rule of every floating piece (FloatingTie).
class MenuController {
public:
    static MenuController& sharedMenuController();

    const std::vector<MenuItem>& menuItems() const { return items_; }
    // New items; a visible menu shows them at once, and hides when there are none.
    void setMenuItems(std::vector<MenuItem> items);
    void setTargetRect(platform::Rect rect, const std::shared_ptr<View>& view);
    platform::Rect targetRect() const { return targetRect_; }
    std::shared_ptr<View> targetView() const { return targetView_.lock(); }
    bool isMenuVisible() const { return visible_; }
    // Shows only with items and a target view.
    void setMenuVisible(bool visible, bool animated = false);
    // Runs the item with this title (and hides the menu); false when none
    // has it, or when the target left the window the menu was shown in (the
    // menu hides, nothing runs).
    bool chooseItem(const std::string& title);
    void reset();

    // What the view tree, the windows and the application tell a visible menu.
    // A touch begins in `window`.
    void touchBegan(const Window& window);
    // `scrollView` scrolled.
    void viewScrolled(const View& scrollView);

    // The strip while the menu shows (null otherwise) and its frame on the screen.
    std::shared_ptr<View> menuView() const;
    platform::Rect menuFrame() const;

private:
    void updateWindow();
    // The target's window from now on is the one it shows in.
    void anchor();
    // The target is alive and shows in the window the menu was shown in.
    bool targetStays() const;

    std::vector<MenuItem> items_;
    platform::Rect targetRect_;
    std::weak_ptr<View> targetView_;
    std::shared_ptr<FloatingTie> tie_;  // to the target, in the window it showed in when the menu was shown
    bool visible_ = false;
    std::shared_ptr<Window> window_;
};

}  // namespace ui
