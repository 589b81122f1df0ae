/*
 * Implements the view tree. Geometry is kept as center, bounds and transform, and the frame is
 * derived from them; a size change autoresizes the subviews. Subview insertion and removal run
 * will/did callbacks on the moved view, on its subtree when the window changes, and on the
 * parents. Any size change calls setNeedsLayout, which posts at most one Window::layoutAllWindows
 * closure to the main run loop; layoutIfNeeded then lays out the marked views top down. Tree moves
 * tell FloatingTie to recheck. Hit testing and coordinate conversion compose each ancestor's
 * transformToSuperview.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/PropertyObservation.h"
#include "platform/ui/Sublayers.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/FloatingTie.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// One pending layout pass for all windows. The token dies with the posted
// closure, so a run loop reset between tests never leaves it stuck.
std::weak_ptr<int> g_layoutPass;

void scheduleLayoutPass()
{
    // A live token means a pass is already posted, so many setNeedsLayout calls in one turn share
    // a single closure.
    if (g_layoutPass.lock()) {
        return;
    }
    auto token = std::make_shared<int>(0);
    g_layoutPass = token;
    platform::RunLoop::main().post([token] {
        (void)token;
        Window::layoutAllWindows();
    });
}

// Splits `delta` over the flexible parts in proportion to their current sizes.
void distribute(double delta, bool flexA, double& a, bool flexB, double& b, bool flexC, double& c)
{
    // Example: delta 30 with a flexible left margin of 10 and a flexible width of 50 gives a total
    // of 60, so the left margin grows by 5 and the width by 25.
    int flexible = int(flexA) + int(flexB) + int(flexC);
    if (flexible == 0 || delta == 0) {
        return;
    }
    // Negative parts weigh as zero; if every flexible part is zero or less, the delta is split
    // evenly.
    double total = (flexA ? std::max(a, 0.0) : 0) + (flexB ? std::max(b, 0.0) : 0) + (flexC ? std::max(c, 0.0) : 0);
    auto share = [&](bool flex, double value) {
        if (!flex) {
            return 0.0;
        }
        return total > 0 ? delta * std::max(value, 0.0) / total : delta / flexible;
    };
    double da = share(flexA, a), db = share(flexB, b), dc = share(flexC, c);
    a += da;
    b += db;
    c += dc;
}

}  // namespace

// --- Layer ----------------------------------------------------------------------

void Layer::addAnimation(std::shared_ptr<LayerAnimation> animation, const std::string& key)
{
    if (!animation) {
        return;
    }
    // An empty key gets a name from the current count, so the third unnamed animation becomes
    // "animation2"; re-adding an existing key replaces the animation but keeps its place in
    // order_.
    std::string k = key.empty() ? "animation" + std::to_string(order_.size()) : key;
    if (!animations_.count(k)) {
        order_.push_back(k);
    }
    animations_[k] = std::move(animation);
}

std::shared_ptr<LayerAnimation> Layer::animationForKey(const std::string& key) const
{
    auto it = animations_.find(key);
    return it == animations_.end() ? nullptr : it->second;
}

void Layer::removeAnimationForKey(const std::string& key)
{
    animations_.erase(key);
    order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
}

void Layer::removeAllAnimations()
{
    animations_.clear();
    order_.clear();
}

std::vector<std::string> Layer::animationKeys() const
{
    // The keys come back in insertion order, not in the map's sorted order.
    return order_;
}

// --- View -----------------------------------------------------------------------

View::View(Rect frame)
{
    // Going through setFrame derives the center and bounds size from the frame; the bounds origin
    // keeps its default.
    setFrame(frame);
}

View::~View()
{
    // Subviews and recognizers held elsewhere can outlive this view, so their back pointers are
    // cleared here.
    forgetSublayers(this);
    detail::forgetGeometryObservers(this);
    for (auto& sub : subviews_) {
        sub->superview_ = nullptr;
    }
    for (auto& g : gestures_) {
        g->view_ = nullptr;
    }
    if (!subviews_.empty()) {
        // Its views left it (a window that ends takes its screens out of
        // every window): what floats over them looks again.
        FloatingTie::treeChanged();
    }
}

std::shared_ptr<View> View::sharedView()
{
    // This is null when no shared_ptr owns the view, for example while it is being constructed or
    // destroyed.
    return std::static_pointer_cast<View>(weak_from_this().lock());
}

std::shared_ptr<const View> View::sharedView() const
{
    return std::static_pointer_cast<const View>(weak_from_this().lock());
}

Rect View::frame() const
{
    double w = bounds_.width(), h = bounds_.height();
    if (transform_.isIdentity()) {
        return Rect(center_.x - w / 2, center_.y - h / 2, w, h);
    }
    // The corners are rotated about the center without the translation, which is added afterwards.
    // Example: 100x50 under a 90-degree rotation gives a 50x100 frame around the moved center.
    Point corners[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
    AffineTransform t = transform_;
    t.tx = t.ty = 0;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (auto c : corners) {
        Point p = t.apply(c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return Rect(center_.x + transform_.tx + x0, center_.y + transform_.ty + y0, x1 - x0, y1 - y0);
}

void View::setFrame(const Rect& frame)
{
    // Under the identity, the frame sets both the center and the size; negative widths and heights
    // become positive.
    if (transform_.isIdentity()) {
        center_ = {frame.midX(), frame.midY()};
        Size old = bounds_.size;
        bounds_.size = {std::abs(frame.width()), std::abs(frame.height())};
        // Autoresizing and a layout mark happen only when the size really changes.
        if (!(old == bounds_.size)) {
            boundsSizeChanged(old);
        }
    } else {
        // With a transform only the position follows the frame.
        center_ = {frame.midX() - transform_.tx, frame.midY() - transform_.ty};
    }
    detail::viewGeometryDidChange(*this);
}

void View::setBounds(const Rect& bounds)
{
    Size old = bounds_.size;
    Point oldOrigin = bounds_.origin;
    bounds_ = bounds;
    // A new size moves the frame about its center; a new origin only shifts the content
    // coordinates, so it just needs layout.
    if (!(old == bounds_.size)) {
        boundsSizeChanged(old);
        // Only a new size moves the frame (a new origin scrolls the content).
        detail::viewGeometryDidChange(*this);
    } else if (!(oldOrigin == bounds_.origin)) {
        setNeedsLayout();
    }
}

void View::setCenter(Point center)
{
    center_ = center;
    detail::viewGeometryDidChange(*this);
}

void View::setTransform(const AffineTransform& transform)
{
    transform_ = transform;
    detail::viewGeometryDidChange(*this);
}

void View::setX(double x)
{
    // Each frame setter edits the derived frame and writes it back, so under a transform only the
    // position takes effect.
    Rect f = frame();
    f.origin.x = x;
    setFrame(f);
}

void View::setY(double y)
{
    Rect f = frame();
    f.origin.y = y;
    setFrame(f);
}

void View::setWidth(double width)
{
    Rect f = frame();
    f.size.width = width;
    setFrame(f);
}

void View::setHeight(double height)
{
    Rect f = frame();
    f.size.height = height;
    setFrame(f);
}

void View::setSize(Size size)
{
    Rect f = frame();
    f.size = size;
    setFrame(f);
}

void View::setOrigin(Point origin)
{
    Rect f = frame();
    f.origin = origin;
    setFrame(f);
}

void View::boundsSizeChanged(Size oldSize)
{
    // The mark is set even when autoresizing is off, so layoutSubviews can place the subviews
    // itself.
    setNeedsLayout();
    if (!autoresizesSubviews_) {
        return;
    }
    double dw = bounds_.width() - oldSize.width;
    double dh = bounds_.height() - oldSize.height;
    // A snapshot is used because setFrame on a subview can run code that changes subviews_.
    auto snapshot = subviews_;
    for (auto& sub : snapshot) {
        unsigned m = sub->autoresizingMask_;
        if (m == AutoresizingNone) {
            continue;
        }
        Rect f = sub->frame();
        // The right and bottom margins are measured against the old size. Example: a parent grows
        // from 300 to 400 and the subview is at x 20 with width 100. With FlexibleWidth alone, the
        // width becomes 200. With both margins flexible (20 and 180), x becomes 30.
        double left = f.x(), w = f.width(), right = oldSize.width - f.maxX();
        double top = f.y(), h = f.height(), bottom = oldSize.height - f.maxY();
        distribute(dw, m & FlexibleLeftMargin, left, m & FlexibleWidth, w, m & FlexibleRightMargin, right);
        distribute(dh, m & FlexibleTopMargin, top, m & FlexibleHeight, h, m & FlexibleBottomMargin, bottom);
        // The right and bottom margins only absorb their share; the width and height are clamped
        // at 0.
        sub->setFrame(Rect(left, top, std::max(w, 0.0), std::max(h, 0.0)));
    }
}

void View::setAlpha(double alpha)
{
    alpha_ = std::clamp(alpha, 0.0, 1.0);
}

void View::setHidden(bool hidden)
{
    hidden_ = hidden;
}

void View::setBorder(double width, const Color& color)
{
    layer_.borderWidth = width;
    layer_.borderColor = color;
}

void View::setShadow(const Color& color, double opacity, Size offset, double radius)
{
    layer_.shadowColor = color;
    layer_.shadowOpacity = opacity;
    layer_.shadowOffset = offset;
    layer_.shadowRadius = radius;
}

View* View::viewWithTag(int tag)
{
    // Depth first in subview order: this view first, then the first match found in each subtree in
    // turn.
    if (tag_ == tag) {
        return this;
    }
    for (auto& sub : subviews_) {
        if (View* found = sub->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

std::shared_ptr<View> View::viewWithTagShared(int tag)
{
    View* v = viewWithTag(tag);
    return v ? v->sharedView() : nullptr;
}

std::shared_ptr<View> View::superviewShared() const
{
    return superview_ ? superview_->sharedView() : nullptr;
}

Window* View::window() const
{
    const View* v = this;
    while (v->superview_) {
        v = v->superview_;
    }
    // The root of the tree must be a Window, otherwise the result is null.
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

void View::addSubview(std::shared_ptr<View> view)
{
    if (!view) {
        return;
    }
    size_t index = subviews_.size();
    if (view->superview_ == this) {
        // Re-adding a current subview: attach erases it first, so size-1 lands it at the end, i.e.
        // in front.
        index = subviews_.size() - 1;
    }
    attach(std::move(view), index);
}

void View::insertSubview(std::shared_ptr<View> view, size_t index)
{
    if (view) {
        attach(std::move(view), index);
    }
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling)
{
    if (!view || view.get() == sibling) {
        return;
    }
    // A reorder inside this view erases first and then finds the sibling in the shortened list. A
    // missing sibling sends the view to the back here and to the front in insertSubviewAbove. No
    // callbacks, layout mark or FloatingTie check happen.
    if (view->superview_ == this) {
        // Reordering within this view: no move callbacks.
        subviews_.erase(subviews_.begin() + indexOfSubview(view.get()));
        std::ptrdiff_t i = indexOfSubview(sibling);
        subviews_.insert(subviews_.begin() + (i < 0 ? 0 : i), std::move(view));
        return;
    }
    std::ptrdiff_t i = indexOfSubview(sibling);
    attach(std::move(view), i < 0 ? 0 : size_t(i));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling)
{
    if (!view || view.get() == sibling) {
        return;
    }
    if (view->superview_ == this) {
        subviews_.erase(subviews_.begin() + indexOfSubview(view.get()));
        std::ptrdiff_t i = indexOfSubview(sibling);
        subviews_.insert(subviews_.begin() + (i < 0 ? std::ptrdiff_t(subviews_.size()) : i + 1), std::move(view));
        return;
    }
    std::ptrdiff_t i = indexOfSubview(sibling);
    attach(std::move(view), i < 0 ? subviews_.size() : size_t(i) + 1);
}

void View::attach(std::shared_ptr<View> view, size_t index)
{
    // Refuses cycles: a view can be neither its own subview nor a subview of one of its
    // descendants.
    if (view.get() == this || isDescendantOf(view.get())) {
        return;
    }
    if (view->superview_ == this) {
        // Reordering within the same parent: no move callbacks.
        std::ptrdiff_t current = indexOfSubview(view.get());
        subviews_.erase(subviews_.begin() + current);
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), std::move(view));
        return;
    }
    // Both windows are read before the view leaves its old parent. The order is
    // willMoveToSuperview, willMoveToWindow on the subtree, removal from the old parent,
    // insertion, didMoveToWindow, didMoveToSuperview, didAddSubview.
    Window* oldWindow = view->window();
    Window* newWindow = window();
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow) {
        view->notifyWillMoveToWindow(newWindow);
    }
    if (View* old = view->superview_) {
        std::ptrdiff_t i = old->indexOfSubview(view.get());
        if (i >= 0) {
            old->willRemoveSubview(view.get());
            old->subviews_.erase(old->subviews_.begin() + i);
        }
    }
    // An index past the end appends.
    index = std::min(index, subviews_.size());
    view->superview_ = this;
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), view);
    if (oldWindow != newWindow) {
        view->notifyDidMoveToWindow();
    }
    view->didMoveToSuperview();
    didAddSubview(view.get());
    view->setNeedsLayout();
    // What floats over a screen looks whether its screen still shows.
    FloatingTie::treeChanged();
}

void View::detachAt(size_t index)
{
    std::shared_ptr<View> view = subviews_[index];  // keeps it alive through the callbacks
    Window* oldWindow = window();
    willRemoveSubview(view.get());
    view->willMoveToSuperview(nullptr);
    if (oldWindow) {
        view->notifyWillMoveToWindow(nullptr);
    }
    // The index is found again because the callbacks above may have reordered subviews_.
    std::ptrdiff_t i = indexOfSubview(view.get());
    if (i >= 0) {
        subviews_.erase(subviews_.begin() + i);
    }
    view->superview_ = nullptr;
    if (oldWindow) {
        view->notifyDidMoveToWindow();
    }
    view->didMoveToSuperview();
    FloatingTie::treeChanged();
}

void View::removeFromSuperview()
{
    if (!superview_) {
        return;
    }
    // The parent's vector may hold the last reference, so this keeps the view alive until detachAt
    // returns.
    std::shared_ptr<View> self = sharedView();
    // A first responder inside a view leaving the tree gives up the keyboard.
    if (auto* fr = dynamic_cast<View*>(Responder::currentFirstResponder())) {
        if (fr == this || fr->isDescendantOf(this)) {
            fr->resignFirstResponder();
        }
    }
    std::ptrdiff_t i = superview_->indexOfSubview(this);
    if (i >= 0) {
        superview_->detachAt(size_t(i));
    } else {
        // If the superview does not list this view, only the back pointer is cleared, with no
        // callbacks.
        superview_ = nullptr;
    }
}

void View::removeAllSubviews()
{
    // The last subview goes first.
    auto snapshot = subviews_;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        (*it)->removeFromSuperview();
    }
}

void View::bringSubviewToFront(const View* view)
{
    std::ptrdiff_t i = indexOfSubview(view);
    if (i < 0) {
        return;
    }
    // The front is the end of the vector, which hitTest checks first; reordering here runs no
    // callbacks and sets no layout mark.
    auto keep = subviews_[size_t(i)];
    subviews_.erase(subviews_.begin() + i);
    subviews_.push_back(std::move(keep));
}

void View::sendSubviewToBack(const View* view)
{
    std::ptrdiff_t i = indexOfSubview(view);
    if (i < 0) {
        return;
    }
    auto keep = subviews_[size_t(i)];
    subviews_.erase(subviews_.begin() + i);
    subviews_.insert(subviews_.begin(), std::move(keep));
}

void View::exchangeSubviews(size_t a, size_t b)
{
    // Out-of-range indices are ignored.
    if (a < subviews_.size() && b < subviews_.size()) {
        std::swap(subviews_[a], subviews_[b]);
    }
}

bool View::isDescendantOf(const View* view) const
{
    if (!view) {
        return false;
    }
    // The walk starts at this view, so a view counts as a descendant of itself.
    for (const View* v = this; v; v = v->superview_) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

std::ptrdiff_t View::indexOfSubview(const View* view) const
{
    for (size_t i = 0; i < subviews_.size(); ++i) {
        if (subviews_[i].get() == view) {
            return std::ptrdiff_t(i);
        }
    }
    return -1;
}

void View::notifyWillMoveToWindow(Window* window)
{
    willMoveToWindow(window);
    // Snapshots let the callbacks change subviews without breaking the walk.
    auto snapshot = subviews_;
    for (auto& sub : snapshot) {
        sub->notifyWillMoveToWindow(window);
    }
}

void View::notifyDidMoveToWindow()
{
    didMoveToWindow();
    auto snapshot = subviews_;
    for (auto& sub : snapshot) {
        sub->notifyDidMoveToWindow();
    }
}

void View::setNeedsLayout()
{
    needsLayout_ = true;
    scheduleLayoutPass();
}

namespace {
View::LayoutPassHook layoutPassHook = nullptr;
}  // namespace

void View::setLayoutPassHook(LayoutPassHook hook)
{
    layoutPassHook = hook;
}

void View::layoutIfNeeded()
{
    // The callbacks may remove this view, so a strong reference keeps it alive through the pass.
    std::shared_ptr<View> self = sharedView();
    if (needsLayout_) {
        needsLayout_ = false;
        ViewController* vc = viewController_;
        if (vc) {
            vc->viewWillLayoutSubviews();
        }
        layoutSubviews();
        if (layoutPassHook) {
            layoutPassHook(*this);
        }
        // viewDidLayoutSubviews is sent only if the same controller still owns this view.
        if (viewController_ && viewController_ == vc) {
            vc->viewDidLayoutSubviews();
        }
    }
    // Children are laid out after their parent, whose layoutSubviews may have marked them; a child
    // moved away meanwhile is skipped.
    auto snapshot = subviews_;
    for (auto& sub : snapshot) {
        if (sub->superview_ == this) {
            sub->layoutIfNeeded();
        }
    }
}

void View::sizeToFit()
{
    // The origin is kept and only the size changes; under a transform setFrame ignores the size.
    Size s = sizeThatFits(bounds_.size);
    Rect f = frame();
    f.size = s;
    setFrame(f);
}

View* View::hitTest(Point point, const Event* event)
{
    // A view that takes no touches blocks its whole subtree, as does a point outside its bounds.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) {
        return nullptr;
    }
    if (!pointInside(point, event)) {
        return nullptr;
    }
    auto snapshot = subviews_;
    // The topmost subview is tried first; the point is mapped into the subview's coordinates by
    // inverting its transformToSuperview.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        View* sub = it->get();
        Point local = sub->transformToSuperview().inverted().apply(point);
        if (View* hit = sub->hitTest(local, event)) {
            return hit;
        }
    }
    return this;
}

bool View::pointInside(Point point, const Event* event) const
{
    // The bounds origin counts, so a scrolled view tests in its content coordinates.
    return bounds_.contains(point);
}

AffineTransform View::transformToSuperview() const
{
    // The bounds center is moved to 0, the transform is applied, then the result moves to the
    // center. Example: bounds 100x50 at 0,0 and center (200,100) map (0,0) to (150,75), which is
    // the frame origin.
    double bcx = bounds_.x() + bounds_.width() / 2;
    double bcy = bounds_.y() + bounds_.height() / 2;
    return AffineTransform::translation(-bcx, -bcy)
        .concat(transform_)
        .concat(AffineTransform::translation(center_.x, center_.y));
}

AffineTransform View::transformToAncestor(const View* ancestor) const
{
    AffineTransform t;
    // The loop stops at the ancestor or at the root, whose own transform is never applied; each
    // child's step is applied before its parent's.
    for (const View* v = this; v && v != ancestor && v->superview_; v = v->superview_) {
        t = t.concat(v->transformToSuperview());
    }
    return t;
}

Point View::convertPointToView(Point point, const View* view) const
{
    // Both views are related through their root's coordinates: forward from this view, then
    // inverse from the target.
    Point inRoot = transformToAncestor(nullptr).apply(point);
    if (!view) {
        return inRoot;
    }
    return view->transformToAncestor(nullptr).inverted().apply(inRoot);
}

Point View::convertPointFromView(Point point, const View* view) const
{
    Point inRoot = view ? view->transformToAncestor(nullptr).apply(point) : point;
    return transformToAncestor(nullptr).inverted().apply(inRoot);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const
{
    // All four corners are mapped and boxed, so a rotation yields the enclosing rectangle.
    Point a = convertPointToView(rect.origin, view);
    Point b = convertPointToView({rect.maxX(), rect.maxY()}, view);
    Point c = convertPointToView({rect.maxX(), rect.minY()}, view);
    Point d = convertPointToView({rect.minX(), rect.maxY()}, view);
    double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const
{
    Point a = convertPointFromView(rect.origin, view);
    Point b = convertPointFromView({rect.maxX(), rect.maxY()}, view);
    Point c = convertPointFromView({rect.maxX(), rect.minY()}, view);
    Point d = convertPointFromView({rect.minX(), rect.maxY()}, view);
    double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Responder* View::nextResponder() const
{
    // A screen's root view passes events to its controller before its superview.
    if (viewController_) {
        return viewController_;
    }
    return superview_;
}

ViewController* View::enclosingViewController() const
{
    for (const View* v = this; v; v = v->superview_) {
        if (v->viewController_) {
            return v->viewController_;
        }
    }
    return nullptr;
}

bool View::endEditing(bool force)
{
    auto* fr = dynamic_cast<View*>(Responder::currentFirstResponder());
    // When no first responder lies in this subtree there is nothing to resign, which counts as
    // success.
    if (!fr || !(fr == this || fr->isDescendantOf(this))) {
        return true;
    }
    // Resigning can remove the responder from the tree, so a strong reference holds it meanwhile.
    auto keep = fr->sharedView();
    bool resigned = fr->resignFirstResponder();
    if (!resigned && force) {
        // When forced and refused, the resignation is forced and reported as success.
        Responder::forceResign();
        return true;
    }
    return resigned;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer) {
        return;
    }
    // A recognizer on another view is moved here; one already here is not added twice.
    if (recognizer->view_ && recognizer->view_ != this) {
        recognizer->view_->removeGestureRecognizer(recognizer.get());
    }
    if (std::find(gestures_.begin(), gestures_.end(), recognizer) == gestures_.end()) {
        recognizer->view_ = this;
        gestures_.push_back(std::move(recognizer));
    }
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    for (auto it = gestures_.begin(); it != gestures_.end(); ++it) {
        if (it->get() == recognizer) {
            (*it)->view_ = nullptr;
            (*it)->reset();
            gestures_.erase(it);
            return;
        }
    }
}

}  // namespace ui
