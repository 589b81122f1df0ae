#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

class NavigationController;

// Optional calls around every screen change of a navigation container.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController& nav, ViewController& controller, bool animated) {}
    virtual void didShowViewController(NavigationController& nav, ViewController& controller, bool animated) {}
};

// A stack of screens under one navigation bar. Animated changes take
// kScreenTransitionDuration on the run loop's clock; during them
// isTransitioning() holds and touches are ignored. A change asked for while
// one runs first completes the running one.
class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    std::string className() const override { return "NavigationController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    std::shared_ptr<ViewController> topViewControllerPtr() const { return stack_.empty() ? nullptr : stack_.back(); }
    // The top screen, or what it presents.
    ViewController* visibleViewController() const;

    virtual void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Answers the popped screen (null when only the root is left).
    virtual std::shared_ptr<ViewController> popViewController(bool animated);
    virtual std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    // Answers the popped screens; empty when `controller` is not on the stack.
    virtual std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller,
                                                                             bool animated);
    virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

    const std::shared_ptr<NavigationBar>& navigationBar();
    // Puts another bar (a subclass) in place of the current one.
    void setNavigationBar(std::shared_ptr<NavigationBar> bar);
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

    // A push or pop animation (or an interactive pop) is running.
    bool isTransitioning() const { return transitioning_; }
    // Finishes a running animated change at once.
    void completeTransition();

    // The edge-swipe pop recogniser (begins within 20 points of the left edge).
    const std::shared_ptr<PanGestureRecognizer>& interactivePopGestureRecognizer();
    // Drives the interactive pop from a pan (any pan may be pointed here):
    // begin starts the pop, changes move the top screen, the end completes it
    // when it went past half the width or was flung right, else cancels it.
    void handleNavigationTransition(PanGestureRecognizer& pan);
    bool isInteractivelyPopping() const { return interactive_; }

    // Its own item once given a title or picture, else its root screen's.
    std::shared_ptr<TabBarItem> tabBarItemPtr() const override;
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
    void loadView() override;
    void viewDidLoad() override;

    // Frame of the screens' views inside the container view.
    Rect contentFrameFor(const ViewController& controller) const;
    void layoutContainer();

private:
    bool isShown() const;
    void transition(std::vector<std::shared_ptr<ViewController>> removed, std::shared_ptr<ViewController> from,
                    std::shared_ptr<ViewController> to, bool animated, bool isPush);
    void updateBarItems();
    void updateTabBar();
    void installTopView();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    bool transitioning_ = false;
    std::function<void()> pendingFinish_;
    platform::TimerPtr transitionTimer_;
    std::shared_ptr<PanGestureRecognizer> edgePan_;
    std::shared_ptr<GestureRecognizerDelegate> edgePanDelegate_;
    bool interactive_ = false;
    std::shared_ptr<ViewController> interactiveFrom_;
    std::shared_ptr<ViewController> interactiveTo_;
};

using NavigationControllerPtr = std::shared_ptr<NavigationController>;

}  // namespace ui
