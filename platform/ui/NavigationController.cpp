/*
 * Keeps an ordered stack of child screens and shows only the top one's view in a container view,
 * below a single bar. Push, pop, pop-to and replacing the whole list all go through transition().
 * transition() detaches removed children, refreshes the bar's items, and then either finishes at
 * once when the container is off screen, or runs appearance callbacks and leaves the cleanup to a
 * timer that completeTransition() can run early. An edge pan, gated by a delegate, drives
 * handleNavigationTransition(), which slides the top view and on release either pops it or puts it
 * back. The container view's layoutSubviews sends all framing through layoutContainer().
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The bar sits just below the status bar, so a screen under an opaque, visible bar starts at
// statusBarHeight + NavigationBar::kHeight.
constexpr double kBarTop = Screen::statusBarHeight;
// A swipe back must start within this many points of the left edge.
constexpr double kEdgeWidth = 20;

// The container view lays out the bar and the screens through its owner.
class NavigationContainerView : public View {
public:
    using View::View;
    std::string className() const override { return "NavigationContainerView"; }
    void layoutSubviews() override
    {
        // Only an owning navigation controller set as the view's delegate lays the container out;
        // any other delegate leaves it untouched.
        if (auto* nav = dynamic_cast<NavigationController*>(viewDelegate())) {
            nav->layoutContainer();
        }
    }
};

// The platform's own swipe-back: from the left edge, rightwards, one screen to pop.
class EdgePanDelegate : public GestureRecognizerDelegate {
public:
    explicit EdgePanDelegate(NavigationController* nav) : nav_(nav) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override
    {
        auto* pan = dynamic_cast<PanGestureRecognizer*>(&recognizer);
        // Refuses anything but a pan, a stack with only the root, a transition already running, or
        // a controller that is gone.
        if (!nav_ || !pan || nav_->viewControllers().size() < 2 || nav_->isTransitioning()) {
            return false;
        }
        View* view = nav_->viewIfLoaded();
        Point location = pan->locationInView(view);
        Point translation = pan->translationInView(view);
        // Location minus translation is where the finger first touched. A finger now at x 50 after
        // moving 40 started at 10, which is within 20 and moving right, so the gesture begins. One
        // that started at 30 is refused.
        return location.x - translation.x <= kEdgeWidth && translation.x > 0;
    }
    // Raw back pointer. The controller's destructor nulls it, so a delegate that outlives the
    // controller refuses to begin.
    NavigationController* nav_;
};

}  // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
    : bar_(std::make_shared<NavigationBar>())
{
    // The root is adopted and told it has moved in straight away, since there is no transition to
    // wait for.
    if (root) {
        addChildViewController(root);
        stack_.push_back(root);
        root->didMoveToParentViewController(this);
    }
}

NavigationController::~NavigationController()
{
    if (auto* d = dynamic_cast<EdgePanDelegate*>(edgePanDelegate_.get())) {
        d->nav_ = nullptr;
    }
}

ViewController* NavigationController::visibleViewController() const
{
    ViewController* top = topViewController();
    if (top && top->presentedViewController()) {
        ViewController* v = top->presentedViewController();
        while (v->presentedViewController()) {
            v = v->presentedViewController();
        }
        return v;
    }
    if (presentedViewController()) {
        return presentedViewController();
    }
    return top;
}

void NavigationController::loadView()
{
    setView(std::make_shared<NavigationContainerView>(Screen::bounds()));
    view()->setBackgroundColor(Color::white());
    // The back action holds the controller weakly, so the bar it owns does not keep it alive.
    std::weak_ptr<ViewController> weak = sharedController();
    bar_->setBackAction([weak] {
        if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock())) {
            nav->popViewController(true);
        }
    });
    view()->addSubview(bar_);
    // The top view goes in before the items are set and the layout is done, so layoutContainer
    // frames it and raises the bar above it.
    installTopView();
    updateBarItems();
    layoutContainer();
}

void NavigationController::viewDidLoad()
{
    // Called for its side effect: it creates the recogniser if needed and attaches it to the newly
    // loaded view.
    interactivePopGestureRecognizer();
}

const std::shared_ptr<PanGestureRecognizer>& NavigationController::interactivePopGestureRecognizer()
{
    // Built only once. Later calls only reattach it when the view was loaded or replaced since.
    if (!edgePan_) {
        edgePan_ = std::make_shared<PanGestureRecognizer>();
        edgePanDelegate_ = std::make_shared<EdgePanDelegate>(this);
        edgePan_->setDelegate(edgePanDelegate_);
        std::weak_ptr<ViewController> weak = sharedController();
        edgePan_->addTarget([weak](GestureRecognizer& g) {
            if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock())) {
                nav->handleNavigationTransition(static_cast<PanGestureRecognizer&>(g));
            }
        });
    }
    // The recogniser is attached only when it is not already on this view, so repeated calls do
    // not add it twice.
    if (isViewLoaded() && edgePan_->view() != viewIfLoaded()) {
        viewIfLoaded()->addGestureRecognizer(edgePan_);
    }
    return edgePan_;
}

const std::shared_ptr<NavigationBar>& NavigationController::navigationBar()
{
    return bar_;
}

void NavigationController::setNavigationBar(std::shared_ptr<NavigationBar> bar)
{
    // Null, or the bar already in use, changes nothing.
    if (!bar || bar == bar_) {
        return;
    }
    auto old = bar_;
    bar_ = std::move(bar);
    // The new bar is given the hidden state and the back action here, because it does not take
    // them over from the old bar.
    bar_->setHidden(barHidden_);
    std::weak_ptr<ViewController> weak = sharedController();
    bar_->setBackAction([weak] {
        if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock())) {
            nav->popViewController(true);
        }
    });
    if (isViewLoaded()) {
        View* container = viewIfLoaded();
        // Inserting above the old bar before removing it keeps the new bar at the same depth. A
        // bar that was not in the container goes on top instead.
        if (old && old->superview() == container) {
            container->insertSubviewAbove(bar_, old.get());
            old->removeFromSuperview();
        } else {
            container->addSubview(bar_);
        }
    }
    updateBarItems();
    layoutContainer();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    // The layout that follows moves the screen views up under the bar or back down below it.
    barHidden_ = hidden;
    bar_->setHidden(hidden);
    layoutContainer();
}

Rect NavigationController::contentFrameFor(const ViewController& controller) const
{
    Rect b = viewIfLoaded() ? viewIfLoaded()->bounds() : Screen::bounds();
    double top = 0, bottom = 0;
    // The top inset applies only while the bar is shown, unless the bar is translucent and the
    // screen extends under its top edge. For a 600-high container with an opaque, visible bar and
    // no tab bar, the frame is y = statusBarHeight + 44 and height = 600 − y.
    if (!barHidden_ && !(bar_->isTranslucent() && (controller.edgesForExtendedLayout() & RectEdgeTop))) {
        top = kBarTop + NavigationBar::kHeight;
    }
    if (auto* tabs = tabBarController()) {
        // The bottom inset applies only for a loaded tab container whose bar is visible, and not
        // when that bar is translucent and the screen extends under the bottom edge.
        if (tabs->isViewLoaded() && !tabs->tabBar()->isHidden() &&
            !(tabs->tabBar()->isTranslucent() && (controller.edgesForExtendedLayout() & RectEdgeBottom))) {
            bottom = tabs->tabBar()->height();
        }
    }
    // The max(0, …) keeps the height from going negative in a very short container.
    return Rect(0, top, b.width(), std::max(0.0, b.height() - top - bottom));
}

void NavigationController::layoutContainer()
{
    View* container = viewIfLoaded();
    // Does nothing before the container view exists. Once it does, the bar is framed even while
    // hidden.
    if (!container) {
        return;
    }
    bar_->setFrame(Rect(0, kBarTop, container->bounds().width(), NavigationBar::kHeight));
    for (auto& child : stack_) {
        View* v = child->viewIfLoaded();
        // Only screen views that are currently inside the container get framed.
        if (v && v->superview() == container) {
            Rect f = contentFrameFor(*child);
            // During an interactive pop the sliding screen keeps its current x, so a relayout
            // mid-gesture does not snap it back.
            if (interactive_ && child == interactiveFrom_) {
                f.origin.x = v->frame().x();
            }
            v->setFrame(f);
        }
    }
    // The bar is raised on every layout, so screen views inserted later never cover it.
    if (bar_->superview() == container) {
        container->bringSubviewToFront(bar_.get());
    }
}

void NavigationController::installTopView()
{
    View* container = viewIfLoaded();
    if (!container) {
        return;
    }
    auto top = topViewControllerPtr();
    // Takes every screen view except the top one out of the container. The top view is framed and
    // inserted below the bar only if it is not already there.
    for (auto& child : stack_) {
        if (child != top && child->viewIfLoaded() && child->viewIfLoaded()->superview() == container) {
            child->viewIfLoaded()->removeFromSuperview();
        }
    }
    if (top) {
        const auto& v = top->view();
        if (v->superview() != container) {
            v->setFrame(contentFrameFor(*top));
            container->insertSubviewBelow(v, bar_.get());
        }
    }
}

void NavigationController::updateBarItems()
{
    // Rebuilds the bar's items bottom first, so the bar's back item is always the item of the
    // screen under the top one.
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& child : stack_) {
        items.push_back(child->navigationItemPtr());
    }
    bar_->setItems(std::move(items));
}

void NavigationController::updateTabBar()
{
    if (auto* tabs = tabBarController()) {
        // Lets an enclosing tab container recompute whether its tab bar shows for the new top
        // screen.
        tabs->updateTabBarVisibility();
    }
}

bool NavigationController::isShown() const
{
    View* v = viewIfLoaded();
    // When this is false, changes skip the delegate, appearance calls and animation.
    return v && v->window() && (appearanceState() == Appearance::Appeared || appearanceState() == Appearance::Appearing);
}

std::shared_ptr<TabBarItem> NavigationController::tabBarItemPtr() const
{
    auto own = ViewController::tabBarItemPtr();
    // With neither a title nor an image of its own, the tab shows the root screen's item.
    if (own->title().empty() && !own->image() && !stack_.empty()) {
        return stack_.front()->tabBarItemPtr();
    }
    return own;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const
{
    if (stack_.empty()) {
        return {};
    }
    // Only the top screen receives the appearance calls the container passes on.
    return {stack_.back()};
}

void NavigationController::completeTransition()
{
    if (!pendingFinish_) {
        return;
    }
    // The finish is moved out and cleared before it runs, so a change started from inside it, such
    // as a delegate pushing, finds nothing pending.
    auto finish = std::move(pendingFinish_);
    pendingFinish_ = nullptr;
    // The timer is cancelled so that firing later does nothing more.
    if (auto timer = std::move(transitionTimer_)) {
        transitionTimer_.reset();
        timer->invalidate();
    }
    finish();
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    if (!controller) {
        return;
    }
    // Refuses a screen that is already on this stack, already has a parent, or is the controller
    // itself.
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end() || controller->parentViewController() ||
        controller.get() == this) {
        platform::debugLog("Pushing %s, which is already in a container, is not supported",
                           controller->className().c_str());
        return;
    }
    // No push while an interactive pop is running.
    if (interactive_) {
        return;
    }
    // Any running animated change finishes first, so the stack and the views are settled before
    // the current top is read as `from`.
    completeTransition();
    auto from = topViewControllerPtr();
    addChildViewController(controller);
    stack_.push_back(controller);
    // The first push onto an empty stack is never animated, because there is no previous screen.
    transition({}, from, controller, animated && bool(from), true);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    if (interactive_) {
        return nullptr;
    }
    completeTransition();
    // The root is never popped; null is returned.
    if (stack_.size() < 2) {
        return nullptr;
    }
    auto from = stack_.back();
    stack_.pop_back();
    // The popped screen is both the one removed and the one the transition starts from.
    transition({from}, from, stack_.back(), animated, false);
    return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    if (stack_.empty()) {
        return {};
    }
    return popToViewController(stack_.front().get(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* target,
                                                                                       bool animated)
{
    if (interactive_) {
        return {};
    }
    completeTransition();
    auto it = std::find_if(stack_.begin(), stack_.end(), [target](const auto& c) { return c.get() == target; });
    // An unknown target, or a target already on top, pops nothing and returns empty.
    if (it == stack_.end() || it + 1 == stack_.end()) {
        return {};
    }
    // Copied before erasing, so the caller gets the popped screens from bottom to top.
    std::vector<std::shared_ptr<ViewController>> removed(it + 1, stack_.end());
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    transition(removed, from, stack_.back(), animated, false);
    return removed;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    if (interactive_) {
        return;
    }
    completeTransition();
    // Nulls are dropped so every entry below can be dereferenced.
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
    auto from = topViewControllerPtr();
    std::vector<std::shared_ptr<ViewController>> removed;
    // Old screens missing from the new list are the ones removed.
    for (auto& old : stack_) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
            removed.push_back(old);
        }
    }
    // New screens are adopted; screens that are already children are left as they are.
    for (auto& c : controllers) {
        if (c->parentViewController() != this) {
            addChildViewController(c);
        }
    }
    // The change counts as a push when the new top was not on the old stack. [A,B]→[A,B,C] is a
    // push; [A,B,C]→[A,B] is not.
    bool pushed = !controllers.empty() && std::find(stack_.begin(), stack_.end(), controllers.back()) == stack_.end();
    stack_ = controllers;
    // Every screen below the new top is told it moved in now. The top is told by transition(), and
    // only on a push.
    for (auto& c : stack_) {
        if (c != stack_.back() && std::find(removed.begin(), removed.end(), c) == removed.end()) {
            c->didMoveToParentViewController(this);
        }
    }
    auto to = topViewControllerPtr();
    // An empty list detaches every old screen and clears the bar, without a transition.
    if (!to) {
        for (auto& r : removed) {
            if (r->viewIfLoaded()) {
                r->viewIfLoaded()->removeFromSuperview();
            }
            r->willMoveToParentViewController(nullptr);
            r->removeFromParentViewController();
        }
        updateBarItems();
        return;
    }
    // With the same top, the visible screen does not change, so the removed screens are detached
    // at once, with no appearance calls.
    if (to == from) {
        for (auto& r : removed) {
            if (r->viewIfLoaded()) {
                r->viewIfLoaded()->removeFromSuperview();
            }
            r->willMoveToParentViewController(nullptr);
            r->removeFromParentViewController();
        }
        // The empty posted closure holds the removed screens until the run loop runs it, so none
        // of them is destroyed inside this call.
        platform::RunLoop::main().post([keep = removed] {});
        updateBarItems();
        updateTabBar();
        return;
    }
    transition(removed, from, to, animated && bool(from), pushed);
}

void NavigationController::transition(std::vector<std::shared_ptr<ViewController>> removed,
                                      std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                                      bool animated, bool isPush)
{
    // Holds the controller for the whole call, even if a callback drops its last other reference.
    auto self = sharedController();
    for (auto& r : removed) {
        r->willMoveToParentViewController(nullptr);
    }
    updateBarItems();
    // Off screen, no callbacks or animation run: removed views are detached, the top view is
    // installed, and the change is done.
    if (!isShown()) {
        for (auto& r : removed) {
            if (r->viewIfLoaded() && r->viewIfLoaded()->superview() == viewIfLoaded()) {
                r->viewIfLoaded()->removeFromSuperview();
            }
            r->removeFromParentViewController();
        }
        installTopView();
        if (isPush) {
            to->didMoveToParentViewController(this);
        }
        updateTabBar();
        layoutContainer();
        // Screens taken off stay alive until this turn of the loop ends.
        platform::RunLoop::main().post([keep = std::move(removed)] {});
        return;
    }

    if (auto d = delegate()) {
        d->willShowViewController(*this, *to, animated);
    }
    if (from) {
        from->beginAppearanceTransition(false, animated);
    }
    to->beginAppearanceTransition(true, animated);
    View* container = viewIfLoaded();
    const auto& toView = to->view();
    toView->setFrame(contentFrameFor(*to));
    // On a push, or when the old view is not in the container, the new view goes just below the
    // bar. On a pop it goes below the old view, which covers it until finish removes it.
    if (isPush || !from || !from->viewIfLoaded() || from->viewIfLoaded()->superview() != container) {
        container->insertSubviewBelow(toView, bar_.get());
    } else {
        container->insertSubviewBelow(toView, from->viewIfLoaded());
    }
    updateTabBar();
    layoutContainer();

    std::weak_ptr<ViewController> weakSelf = self;
    // finish holds the screens strongly and the controller weakly. If the controller is gone, it
    // still ends the appearance transitions and detaches the children, but it skips the delegate
    // and the flag.
    auto finish = [weakSelf, removed, from, to, animated, isPush]() {
        auto nav = std::static_pointer_cast<NavigationController>(weakSelf.lock());
        View* container = nav ? nav->viewIfLoaded() : nullptr;
        // The old view stays when it is also the destination.
        if (from && from != to && from->viewIfLoaded() && from->viewIfLoaded()->superview() == container) {
            from->viewIfLoaded()->removeFromSuperview();
        }
        for (auto& r : removed) {
            if (r->viewIfLoaded() && container && r->viewIfLoaded()->superview() == container) {
                r->viewIfLoaded()->removeFromSuperview();
            }
        }
        if (from) {
            from->endAppearanceTransition();
        }
        to->endAppearanceTransition();
        for (auto& r : removed) {
            r->removeFromParentViewController();
        }
        if (nav) {
            nav->transitioning_ = false;
            if (isPush) {
                to->didMoveToParentViewController(nav.get());
            }
            if (auto d = nav->delegate()) {
                d->didShowViewController(*nav, *to, animated);
            }
        }
        platform::RunLoop::main().post([keep = removed] {});
    };
    // The change is stored instead of run. The timer runs it after kScreenTransitionDuration,
    // unless a later change or an explicit completeTransition() runs it sooner.
    if (animated) {
        transitioning_ = true;
        pendingFinish_ = std::move(finish);
        // The timer's closure owns the touch guard and the in-flight mark, so
        // both end with the transition (or with a reset of the loop).
        auto guard = Window::ignoreInteractionDuringTransition();
        auto inFlight = beginInFlight(platform::RunLoop::main().now() + kScreenTransitionDuration);
        transitionTimer_ = platform::RunLoop::main().postDelayed(kScreenTransitionDuration, [weakSelf, guard, inFlight] {
            if (auto nav = std::static_pointer_cast<NavigationController>(weakSelf.lock())) {
                // The timer is cleared first, so completeTransition() does not cancel the timer
                // that is firing right now.
                nav->transitionTimer_.reset();
                nav->completeTransition();
            }
        });
    } else {
        finish();
    }
}

void NavigationController::handleNavigationTransition(PanGestureRecognizer& pan)
{
    auto self = sharedController();
    View* container = viewIfLoaded();
    if (!container) {
        return;
    }
    switch (pan.state()) {
    case GestureState::Began: {
        // A begin is ignored with only the root, during another transition, or off screen. Later
        // changes and the end then return early, because interactive_ stays false.
        if (stack_.size() < 2 || transitioning_ || !isShown()) {
            return;
        }
        interactive_ = true;
        transitioning_ = true;
        // The stack itself is not touched until the finger lifts.
        interactiveFrom_ = stack_.back();
        interactiveTo_ = stack_[stack_.size() - 2];
        interactiveFrom_->beginAppearanceTransition(false, true);
        interactiveTo_->beginAppearanceTransition(true, true);
        const auto& toView = interactiveTo_->view();
        toView->setFrame(contentFrameFor(*interactiveTo_));
        // The destination view goes just below the sliding view, so moving the top screen right
        // reveals it.
        if (View* fromView = interactiveFrom_->viewIfLoaded(); fromView && fromView->superview() == container) {
            container->insertSubviewBelow(toView, fromView);
        } else {
            container->insertSubviewBelow(toView, bar_.get());
        }
        break;
    }
    case GestureState::Changed: {
        if (!interactive_) {
            return;
        }
        // Leftward movement is clamped to 0, so the screen never slides past where it rests.
        double dx = std::max(0.0, pan.translationInView(container).x);
        if (View* fromView = interactiveFrom_->viewIfLoaded()) {
            fromView->setX(dx);
        }
        break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled:
    case GestureState::Failed: {
        if (!interactive_) {
            return;
        }
        auto from = interactiveFrom_;
        auto to = interactiveTo_;
        // A width of at least 1 keeps the division safe in a zero-width container.
        double width = std::max(1.0, container->bounds().width());
        double dx = std::max(0.0, pan.translationInView(container).x);
        double velocity = pan.velocityInView(container).x;
        // Only Ended can complete. On a 320-wide view, dx 170 completes, dx 40 at velocity 500
        // completes, and dx 100 at velocity 100 cancels. Cancelled and Failed always restore.
        bool complete = pan.state() == GestureState::Ended && (dx / width > 0.5 || (velocity > 300 && dx > 0));
        // The flags are cleared before any callback, so a delegate can start a new change from
        // didShow.
        interactive_ = false;
        transitioning_ = false;
        interactiveFrom_.reset();
        interactiveTo_.reset();
        if (complete) {
            // The pop is done here rather than through transition(), so there is no timer or
            // second animation.
            stack_.pop_back();
            from->willMoveToParentViewController(nullptr);
            if (from->viewIfLoaded()) {
                from->viewIfLoaded()->removeFromSuperview();
            }
            updateBarItems();
            updateTabBar();
            layoutContainer();
            from->endAppearanceTransition();
            to->endAppearanceTransition();
            from->removeFromParentViewController();
            if (auto d = delegate()) {
                d->didShowViewController(*this, *to, true);
            }
            platform::RunLoop::main().post([keep = from] {});
        } else {
            // Beginning the opposite transitions before ending them leaves `from` appeared and
            // `to` disappeared. layoutContainer then puts the top view back at x 0, because
            // interactive_ is now false.
            from->beginAppearanceTransition(true, true);
            to->beginAppearanceTransition(false, true);
            if (to->viewIfLoaded()) {
                to->viewIfLoaded()->removeFromSuperview();
            }
            layoutContainer();
            from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
        break;
    }
    case GestureState::Possible:
        break;
    }
}

}  // namespace ui
