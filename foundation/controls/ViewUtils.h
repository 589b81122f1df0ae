#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// Frame helpers, tree searches and touch blocks shared by every screen.
// ui::View already answers left/top/right/bottom, x/y, centerX/centerY,
// width/height, origin/size and their setters for x, y, width, height,
// origin, size and the centre; the edge setters follow here.
namespace view_utils {

void setLeft(ui::View& view, double left);
void setTop(ui::View& view, double top);
// Moves the view so that its right (bottom) edge lies at the value; size kept.
void setRight(ui::View& view, double right);
void setBottom(ui::View& view, double bottom);

// Sum of the frame x (y) of the view and of every ancestor.
double screenX(const ui::View* view);
double screenY(const ui::View* view);
// The same, minus the content offset of every scroll view on the way (the view included).
double screenViewX(const ui::View* view);
double screenViewY(const ui::View* view);
ui::Rect screenFrame(const ui::View& view);
// The width (height) as the status bar's orientation sees it; portrait here.
double orientationWidth(const ui::View& view);
double orientationHeight(const ui::View& view);
// Sum of the frame origins up to (not including) `other`; (0, 0) for the view itself.
ui::Point offsetFromView(const ui::View& view, const ui::View* other);

// The view when it is a T, else the first T found depth first below it.
template <class T>
std::shared_ptr<T> descendantOrSelfWithClass(const std::shared_ptr<ui::View>& view)
{
    if (!view) {
        return nullptr;
    }
    if (auto match = std::dynamic_pointer_cast<T>(view)) {
        return match;
    }
    for (const auto& child : view->subviews()) {
        if (auto match = descendantOrSelfWithClass<T>(child)) {
            return match;
        }
    }
    return nullptr;
}

// The view when it is a T, else the nearest ancestor that is.
template <class T>
T* ancestorOrSelfWithClass(ui::View* view)
{
    for (ui::View* v = view; v; v = v->superview()) {
        if (auto* match = dynamic_cast<T*>(v)) {
            return match;
        }
    }
    return nullptr;
}

// Removes the last subview, again and again, until none is left.
void removeAllSubviews(ui::View& view);
// Whether a navigation bar shows inside `view` (the view itself included).
bool holdsNavigationBar(const ui::View& view);

// A tap on the view runs the block (the latest one given); one recogniser per view.
void setTapActionWithBlock(ui::View& view, std::function<void()> block);
// A long press on the view runs the block when the press begins.
void setLongPressActionWithBlock(ui::View& view, std::function<void()> block);

// The screen that owns the view: the first screen up the responder chain,
// starting above the view itself; null when the chain ends first.
ui::ViewController* ViewController(const ui::View& view);

}  // namespace view_utils
