/*
 * Helpers for frame edges, on-screen positions, subtree searches and touch blocks. The position
 * helpers walk the superview chain and add up frame origins; the view variants also subtract each
 * scroll view's content offset. The touch helpers give a view at most one block recogniser of each
 * kind. A later call finds that recogniser again by its type and swaps in the new block, so blocks
 * are replaced rather than added. The owning screen is found by walking the responder chain
 * instead of the view tree.
 */
#include "foundation/controls/ViewUtils.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"

namespace view_utils {

namespace {

// Recognisers that carry the block they run, so a view keeps one of each kind.
class BlockTapRecognizer : public ui::TapGestureRecognizer {
public:
    // Fires when the tap ends. The block is copied before it runs, so a block that calls
    // setTapActionWithBlock on the same view and replaces itself still finishes on its own copy.
    BlockTapRecognizer()
    {
        addTarget([this](ui::GestureRecognizer& recognizer) {
            if (recognizer.state() == ui::GestureState::Ended && block) {
                auto run = block;
                run();
            }
        });
    }
    std::function<void()> block;
};

class BlockLongPressRecognizer : public ui::LongPressGestureRecognizer {
public:
    // Fires once, when the press is recognised (Began), not on later changes or on release.
    BlockLongPressRecognizer()
    {
        addTarget([this](ui::GestureRecognizer& recognizer) {
            if (recognizer.state() == ui::GestureState::Began && block) {
                auto run = block;
                run();
            }
        });
    }
    std::function<void()> block;
};

// Answers the first recogniser of type R (or a subclass) on the view. The pointer stays owned by
// the view's recogniser list.
template <class R>
R* findRecognizer(ui::View& view)
{
    for (const auto& g : view.gestureRecognizers()) {
        if (auto* r = dynamic_cast<R*>(g.get())) {
            return r;
        }
    }
    return nullptr;
}

}  // namespace

void setLeft(ui::View& view, double left)
{
    view.setX(left);
}

void setTop(ui::View& view, double top)
{
    view.setY(top);
}

// Example: width 50, right 200 gives x 150.
void setRight(ui::View& view, double right)
{
    view.setX(right - view.width());
}

void setBottom(ui::View& view, double bottom)
{
    view.setY(bottom - view.height());
}

double screenX(const ui::View* view)
{
    double x = 0;
    for (const ui::View* v = view; v; v = v->superview()) {
        x += v->left();
    }
    return x;
}

double screenY(const ui::View* view)
{
    double y = 0;
    for (const ui::View* v = view; v; v = v->superview()) {
        y += v->top();
    }
    return y;
}

// Example: a button at left 10 inside a scroll view at left 0 whose content offset x is 100 gives
// 10 + 0 - 100 = -90.
double screenViewX(const ui::View* view)
{
    double x = 0;
    for (const ui::View* v = view; v; v = v->superview()) {
        x += v->left();
        if (auto* scroll = dynamic_cast<const ui::ScrollView*>(v)) {
            x -= scroll->contentOffset().x;
        }
    }
    return x;
}

double screenViewY(const ui::View* view)
{
    double y = 0;
    for (const ui::View* v = view; v; v = v->superview()) {
        y += v->top();
        if (auto* scroll = dynamic_cast<const ui::ScrollView*>(v)) {
            y -= scroll->contentOffset().y;
        }
    }
    return y;
}

// Uses the scroll-adjusted origin, so the rect is where the view appears on screen.
ui::Rect screenFrame(const ui::View& view)
{
    return ui::Rect(screenViewX(&view), screenViewY(&view), view.width(), view.height());
}

double orientationWidth(const ui::View& view)
{
    return view.width();
}

double orientationHeight(const ui::View& view)
{
    return view.height();
}

// When `other` is null or not an ancestor, the loop runs to the root, which gives the same result
// as screenX/screenY.
ui::Point offsetFromView(const ui::View& view, const ui::View* other)
{
    ui::Point p;
    for (const ui::View* v = &view; v && v != other; v = v->superview()) {
        p.x += v->left();
        p.y += v->top();
    }
    return p;
}

// The subview list is read again on every pass because removeFromSuperview changes it.
void removeAllSubviews(ui::View& view)
{
    while (!view.subviews().empty()) {
        auto last = view.subviews().back();
        last->removeFromSuperview();
    }
}

// The created recogniser is handed to the view, which owns it; only a raw pointer is kept here to
// set the block.
void setTapActionWithBlock(ui::View& view, std::function<void()> block)
{
    auto* recognizer = findRecognizer<BlockTapRecognizer>(view);
    if (!recognizer) {
        auto created = std::make_shared<BlockTapRecognizer>();
        recognizer = created.get();
        view.addGestureRecognizer(created);
    }
    recognizer->block = std::move(block);
}

void setLongPressActionWithBlock(ui::View& view, std::function<void()> block)
{
    auto* recognizer = findRecognizer<BlockLongPressRecognizer>(view);
    if (!recognizer) {
        auto created = std::make_shared<BlockLongPressRecognizer>();
        recognizer = created.get();
        view.addGestureRecognizer(created);
    }
    recognizer->block = std::move(block);
}

ui::ViewController* ViewController(const ui::View& view)
{
    for (ui::Responder* r = view.nextResponder(); r; r = r->nextResponder()) {
        if (auto* screen = dynamic_cast<ui::ViewController*>(r)) {
            return screen;
        }
    }
    return nullptr;
}

// A hidden view stops the search for its whole subtree. Ancestors above `view` are not checked for
// hidden.
bool holdsNavigationBar(const ui::View& view)
{
    if (view.isHidden()) {
        return false;
    }
    if (dynamic_cast<const ui::NavigationBar*>(&view)) {
        return true;
    }
    for (const auto& sub : view.subviews()) {
        if (holdsNavigationBar(*sub)) {
            return true;
        }
    }
    return false;
}

}  // namespace view_utils
