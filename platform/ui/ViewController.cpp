/*
 * Implements screen controllers: lazy view loading through loadView and a process-wide hook,
 * parent and child containment, modal presentation and dismissal, and appearance callbacks passed
 * down to shown children. Ownership runs downward through shared_ptr (children_, presented_),
 * while parent_ and presenting_ are raw back-pointers that the destructor clears on the other
 * side. Presentation and dismissal follow one pattern: set flags and begin appearance transitions
 * now, then run a finish closure either at once or after kScreenTransitionDuration on the main run
 * loop, holding an interaction guard until then. Methods that call into subclasses first take
 * sharedController(), so a controller that loses its last owner inside a callback lives until the
 * method returns.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/FloatingTie.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Returns the single hook slot; setViewDidLoadHook overwrites it, so a second hook replaces the
// first.
ViewController::ViewLoadHook& viewLoadHook()
{
    // Never freed: what goes at exit may still reach it.
    static auto* hook = new ViewController::ViewLoadHook;
    return *hook;
}

// True for styles after which the presenter's view is taken out of the window and gets disappear
// calls; OverFullScreen, OverCurrentContext and Custom leave the presenter shown.
bool coversPresenter(ModalPresentationStyle style)
{
    return style == ModalPresentationStyle::FullScreen || style == ModalPresentationStyle::PageSheet ||
           style == ModalPresentationStyle::FormSheet || style == ModalPresentationStyle::CurrentContext;
}

}  // namespace

ViewController::ViewController()
    : navigationItem_(std::make_shared<NavigationItem>()), tabBarItem_(std::make_shared<TabBarItem>())
{
}

// Clears back-pointers held by objects that may outlive this controller (its view, its children,
// what it presents), but only where they still point here.
ViewController::~ViewController()
{
    if (view_ && view_->viewController_ == this) {
        view_->viewController_ = nullptr;
    }
    for (auto& child : children_) {
        child->parent_ = nullptr;
    }
    if (presented_ && presented_->presenting_ == this) {
        presented_->presenting_ = nullptr;
    }
}

std::shared_ptr<ViewController> ViewController::sharedController()
{
    // Empty when no shared_ptr owns this controller, so a keep-alive taken this way holds nothing
    // in that case.
    return std::static_pointer_cast<ViewController>(weak_from_this().lock());
}

void ViewController::setViewDidLoadHook(ViewLoadHook hook)
{
    viewLoadHook() = std::move(hook);
}

const std::shared_ptr<View>& ViewController::view()
{
    // loadingView_ stops recursion when loadView code reads view() again; during loading the call
    // returns the current, possibly null, view_.
    if (!view_ && !loadingView_) {
        auto self = sharedController();
        loadingView_ = true;
        loadView();
        // A loadView override that never calls setView still ends up with a screen-sized plain
        // view.
        if (!view_) {
            setView(std::make_shared<View>(Screen::bounds()));
        }
        loadingView_ = false;
        // The hook runs after loadingView_ is cleared, so it may read view() and gets the loaded
        // view.
        if (auto& hook = viewLoadHook()) {
            hook(*this);
        }
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    // Drops the old view's back-pointer only if that view still names this controller.
    if (view_ && view_->viewController_ == this) {
        view_->viewController_ = nullptr;
    }
    view_ = std::move(view);
    if (view_) {
        // A view has one controller: taking a view from another controller leaves that one with no
        // view, so its next view() call loads a new one.
        if (view_->viewController_ && view_->viewController_ != this) {
            view_->viewController_->view_.reset();
        }
        view_->viewController_ = this;
    }
}

void ViewController::loadView()
{
    setView(std::make_shared<View>(Screen::bounds()));
}

void ViewController::setTitle(const std::string& title)
{
    title_ = title;
    navigationItem_->setTitle(title);
    tabBarItem_->setTitle(title);
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item)
{
    // A null argument installs a new empty item, so tabBarItem_ itself is never null.
    tabBarItem_ = item ? std::move(item) : std::make_shared<TabBarItem>();
    if (auto* tabs = tabBarController()) {
        tabs->refreshTabBar();
    }
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child)
{
    // Ignores null, this controller itself and a child already attached here.
    if (!child || child.get() == this || child->parent_ == this) {
        return;
    }
    // A child moving from another parent is detached there first, which sends it
    // didMoveToParentViewController(nullptr) before willMoveToParentViewController(this).
    if (child->parent_) {
        child->removeFromParentViewController();
    }
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController()
{
    ViewController* parent = parent_;
    if (!parent) {
        return;
    }
    // Keeps this controller alive: erasing the parent's entry may drop the last strong reference.
    auto self = sharedController();
    auto& siblings = parent->children_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == this) {
            siblings.erase(it);
            break;
        }
    }
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() const
{
    // Walks parents only; a presented screen does not find the navigation controller of its
    // presenter.
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* nav = dynamic_cast<NavigationController*>(p)) {
            return nav;
        }
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const
{
    // Checks this screen's parent chain, then that of the screen presenting it, and so on up the
    // presenting chain.
    for (const ViewController* v = this; v; v = v->presentingViewController()) {
        for (ViewController* p = v->parent_; p; p = p->parent_) {
            if (auto* tabs = dynamic_cast<TabBarController*>(p)) {
                return tabs;
            }
        }
        // Stops if the presenter lookup returns the screen itself, which would otherwise repeat
        // forever.
        if (v->presentingViewController() == v) {
            break;
        }
    }
    return nullptr;
}

ViewController* ViewController::presentingViewController() const
{
    // Only the controller actually presented has presenting_ set, so a child inside a presented
    // container answers its nearest ancestor's presenter.
    for (const ViewController* v = this; v; v = v->parent_) {
        if (v->presenting_) {
            return v->presenting_;
        }
    }
    return nullptr;
}

// Presentations attach to the root of the parent chain, not to the child that asked.
ViewController* ViewController::presentationContext()
{
    ViewController* v = this;
    while (v->parent_) {
        v = v->parent_;
    }
    return v;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion)
{
    if (!controller) {
        return;
    }
    ViewController* ctx = presentationContext();
    if (ctx->presented_) {
        platform::debugLog("Attempt to present %s on %s which is already presenting %s",
                           controller->className().c_str(), ctx->className().c_str(),
                           ctx->presented_->className().c_str());
        return;
    }
    // Refuses a controller that is already presented, already a child somewhere, or the context
    // itself.
    if (controller->presenting_ || controller->parent_ || controller.get() == ctx) {
        platform::debugLog("Attempt to present %s which is already shown", controller->className().c_str());
        return;
    }
    if (ctx->beingPresented_ || ctx->beingDismissed_) {
        platform::debugLog("Attempt to present %s while a presentation is in progress",
                           controller->className().c_str());
        return;
    }
    // Does not load the context's view: a context whose view is unloaded or not under a window is
    // refused.
    View* ctxView = ctx->viewIfLoaded();
    Window* window = ctxView ? ctxView->window() : nullptr;
    if (!window) {
        platform::debugLog("Attempt to present %s on %s whose view is not in the window hierarchy",
                           controller->className().c_str(), ctx->className().c_str());
        return;
    }
    auto ctxShared = ctx->sharedController();
    if (controller->floatsOverPresenter()) {
        // Tied while the screen it is for shows, before the cover hides it.
        std::weak_ptr<ViewController> piece = controller;
        // The tie is keyed on the caller (this) rather than ctx; its callback captures the piece
        // weakly, so the tie never keeps the piece alive, and on a live piece it calls
        // presenterWent.
        controller->presenterTie_ = FloatingTie::to(FloatOwner::screen(*this), [piece] {
            if (auto shown = piece.lock()) {
                shown->presenterWent();
            }
        });
    }
    // Links are set before the presented view loads, so viewDidLoad already sees
    // presentingViewController.
    ctx->presented_ = controller;
    controller->presenting_ = ctx;
    controller->beingPresented_ = true;
    bool covers = coversPresenter(controller->presentationStyle_);

    const auto& view = controller->view();
    view->setFrame(window->bounds());
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // With a covering style the context gets will-disappear before the presented controller gets
    // will-appear.
    if (covers) {
        ctx->beginAppearanceTransition(false, animated);
    }
    controller->beginAppearanceTransition(true, animated);
    window->addSubview(view);

    // The context is captured weakly so a pending animation does not keep it alive; the presented
    // controller is held strongly until finish runs.
    std::weak_ptr<ViewController> weakCtx = ctxShared;
    auto finish = [weakCtx, controller, covers, completion = std::move(completion)]() mutable {
        controller->beingPresented_ = false;
        controller->transitionToken_.reset();
        auto ctx = weakCtx.lock();
        if (covers && ctx) {
            // The covered screen leaves the window until the dismissal.
            if (ctx->view_ && ctx->presented_ == controller) {
                ctx->view_->removeFromSuperview();
            }
            ctx->endAppearanceTransition();
        }
        controller->endAppearanceTransition();
        if (completion) {
            completion();
        }
        if (controller->dismissWhenPresented_) {
            // Its screen went while it came up.
            controller->dismissWhenPresented_ = false;
            controller->dismissLeftPiece();
        }
    };
    if (animated) {
        // The token and the guard live until finish: the guard is owned by the posted closure, so
        // interaction stays ignored until it has run and been destroyed. A present started at time
        // t finishes at t + 0.35.
        controller->transitionToken_ = beginInFlight(platform::RunLoop::main().now() + kScreenTransitionDuration);
        auto guard = Window::ignoreInteractionDuringTransition();
        platform::RunLoop::main().postDelayed(kScreenTransitionDuration,
                                              [finish = std::move(finish), guard]() mutable { finish(); });
    } else {
        // Without animation everything, including the completion, runs before
        // presentViewController returns.
        finish();
    }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    // If the context presents something, that is dismissed; otherwise, if the context is itself
    // presented, its presenter dismisses it. Either way target is the presenter.
    ViewController* ctx = presentationContext();
    ViewController* target = nullptr;
    if (ctx->presented_) {
        target = ctx;
    } else if (ctx->presenting_) {
        target = ctx->presenting_;
    } else {
        return;
    }
    std::shared_ptr<ViewController> presented = target->presented_;
    // A second dismissal while one runs is ignored.
    if (!presented || presented->beingDismissed_) {
        return;
    }
    // Refused while the presentation is still running; dismissLeftPiece defers instead through
    // dismissWhenPresented_.
    if (presented->beingPresented_) {
        platform::debugLog("Attempt to dismiss %s while its presentation is in progress",
                           presented->className().c_str());
        return;
    }
    auto targetShared = target->sharedController();

    // Everything presented above goes with it.
    std::vector<std::shared_ptr<ViewController>> chain;
    // Collects everything presented from here upward: if A presents B and B presents C, chain is
    // [B, C], and the reversed walk sends C its will-disappear first.
    for (auto p = presented; p; p = p->presented_) {
        chain.push_back(p);
    }
    presented->beingDismissed_ = true;
    bool covers = coversPresenter(presented->presentationStyle_);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->beginAppearanceTransition(false, animated);
    }
    // For a covering style the target's view goes back into the presented view's superview, just
    // below it, if it has no superview yet.
    if (covers && target->view_) {
        View* presentedView = presented->viewIfLoaded();
        View* window = presentedView ? presentedView->superview() : nullptr;
        if (window && !target->view_->superview()) {
            target->view_->setFrame(window->bounds());
            window->insertSubviewBelow(target->view_, presentedView);
        }
        target->beginAppearanceTransition(true, animated);
    }

    std::weak_ptr<ViewController> weakTarget = targetShared;
    // Views leave top-down, then target->presented_ is cleared only if it still names the
    // dismissed controller, so a newer presentation is kept.
    auto finish = [weakTarget, presented, chain, covers, completion = std::move(completion)]() mutable {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if ((*it)->view_) {
                (*it)->view_->removeFromSuperview();
            }
        }
        auto target = weakTarget.lock();
        if (target && target->presented_ == presented) {
            target->presented_.reset();
        }
        presented->presenting_ = nullptr;
        presented->beingDismissed_ = false;
        presented->presenterTie_.reset();
        presented->transitionToken_.reset();
        // Ends appearance in the same top-down order the begin calls used.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            (*it)->endAppearanceTransition();
        }
        if (covers && target) {
            target->endAppearanceTransition();
        }
        if (completion) {
            completion();
        }
    };
    if (animated) {
        presented->transitionToken_ = beginInFlight(platform::RunLoop::main().now() + kScreenTransitionDuration);
        auto guard = Window::ignoreInteractionDuringTransition();
        platform::RunLoop::main().postDelayed(kScreenTransitionDuration,
                                              [finish = std::move(finish), guard]() mutable { finish(); });
    } else {
        finish();
    }
}

void ViewController::presenterWent()
{
    dismissLeftPiece();
}

void ViewController::dismissLeftPiece()
{
    // Nothing to do when not presented or already being dismissed.
    if (!presenting_ || beingDismissed_) {
        return;
    }
    // A piece whose presentation is still running is dismissed by the presentation's finish
    // closure instead.
    if (beingPresented_) {
        dismissWhenPresented_ = true;
        return;
    }
    dismissViewController(true);
}

bool ViewController::presenterStays() const
{
    // A controller with no tie always counts as staying.
    return !presenterTie_ || presenterTie_->holds();
}

Responder* ViewController::nextResponder() const
{
    // Responder order: superview first, then the parent controller, then the presenter.
    if (view_ && view_->superview()) {
        return view_->superview();
    }
    if (parent_) {
        return parent_;
    }
    return presenting_;
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const
{
    std::vector<std::shared_ptr<ViewController>> shown;
    for (const auto& child : children_) {
        View* v = child->viewIfLoaded();
        // Children with unloaded views, or views outside this one, get no appearance calls.
        if (v && view_ && v->isDescendantOf(view_.get())) {
            shown.push_back(child);
        }
    }
    return shown;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    auto self = sharedController();
    if (appearing) {
        // Repeated calls for the same direction return; a begin for the opposite direction is
        // allowed mid-transition and switches it.
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) {
            return;
        }
        appearance_ = Appearance::Appearing;
        appearAnimated_ = animated;
        // Loads the view before viewWillAppear so the callback can use it.
        view();
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) {
            return;
        }
        appearance_ = Appearance::Disappearing;
        appearAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Children are told after this controller, parent before child.
    for (auto& child : childrenForAppearance()) {
        child->beginAppearanceTransition(appearing, animated);
    }
}

void ViewController::endAppearanceTransition()
{
    auto self = sharedController();
    // A call without a matching begin (state Appeared or Disappeared) returns without passing
    // anything to children; the animated flag comes from the begin call.
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearAnimated_);
    } else {
        return;
    }
    for (auto& child : childrenForAppearance()) {
        child->endAppearanceTransition();
    }
}

}  // namespace ui
