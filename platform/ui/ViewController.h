#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarItems.h"
#include "platform/ui/View.h"

namespace ui {

class FloatingTie;
class NavigationController;
class TabBarController;

enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, OverFullScreen, OverCurrentContext, Custom };
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };
enum class StatusBarStyle { Default, LightContent };

enum RectEdge : unsigned {
    RectEdgeNone = 0,
    RectEdgeTop = 1 << 0,
    RectEdgeLeft = 1 << 1,
    RectEdgeBottom = 1 << 2,
    RectEdgeRight = 1 << 3,
    RectEdgeAll = 15,
};

// How long animated screen transitions (push, pop, present, dismiss) take.
constexpr double kScreenTransitionDuration = 0.35;

// A screen: owns its view (loaded on first access), its navigation and tab
// items and its child screens. Screens are held by std::shared_ptr
// (create them with std::make_shared) by their container, their presenter
// or their window.
class ViewController : public Responder {
public:
    ViewController();
    ~ViewController() override;

    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    std::shared_ptr<ViewController> sharedController();

    // --- View ---------------------------------------------------------------
    // Loads the view on first access (loadView, then the process-wide hook,
    // then viewDidLoad).
    const std::shared_ptr<View>& view();
    View* viewIfLoaded() const { return view_.get(); }
    bool isViewLoaded() const { return bool(view_); }
    void setView(std::shared_ptr<View> view);
    void loadViewIfNeeded() { view(); }

    // Creates the view; the default is a plain view the size of the screen.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}

    // Runs for every screen right after its view loads, before viewDidLoad
    // (the daily report of the application hangs here). One hook per process.
    using ViewLoadHook = std::function<void(ViewController&)>;
    static void setViewDidLoadHook(ViewLoadHook hook);

    virtual std::string className() const { return "ViewController"; }

    // --- Items --------------------------------------------------------------
    const std::string& title() const { return title_; }
    // Also titles the navigation item and the tab item, as the platform does.
    virtual void setTitle(const std::string& title);
    NavigationItem& navigationItem() { return *navigationItem_; }
    const std::shared_ptr<NavigationItem>& navigationItemPtr() const { return navigationItem_; }
    // The item this screen shows on a tab bar (containers may answer a child's).
    TabBarItem& tabBarItem() { return *tabBarItemPtr(); }
    virtual std::shared_ptr<TabBarItem> tabBarItemPtr() const { return tabBarItem_; }
    void setTabBarItem(std::shared_ptr<TabBarItem> item);
    virtual bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(unsigned edges) { edgesForExtendedLayout_ = edges; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool on) { adjustsScrollInsets_ = on; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    void setNeedsStatusBarAppearanceUpdate() {}

    // --- Containment --------------------------------------------------------
    ViewController* parentViewController() const { return parent_; }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(std::shared_ptr<ViewController> child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) {}
    virtual void didMoveToParentViewController(ViewController* parent) {}
    // The nearest navigation or tab bar container up the parent chain (or of
    // the presenting chain for tab bars, as the platform answers).
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // --- Presentation -------------------------------------------------------
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }

    // Presents `controller` over the screen that owns this one's window
    // context. Ignored (with a log line, the completion not run) when
    // something is already presented there, when this screen is not in a
    // window or while a presentation runs.
    virtual void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                       std::function<void()> completion = {});
    // Dismisses what this screen presents, or this screen when it is presented.
    virtual void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return presented_.get(); }
    const std::shared_ptr<ViewController>& presentedViewControllerPtr() const { return presented_; }
    ViewController* presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    bool isMovingToParentViewController() const { return movingToParent_; }
    // A piece presented for a screen (a picker, an alert or action sheet
    // controller) floats over it: it belongs to the screen it was presented
    // for (the caller of presentViewController, or the screen a container
    // shows in front) and goes when that screen leaves its window
    // (FloatingTie); the screen it covers still shows meanwhile.
    virtual bool floatsOverPresenter() const { return false; }
    // The screen this piece was presented for went: the piece goes (a
    // picker first tells its delegate it was cancelled).
    virtual void presenterWent();
    // A choice on this piece may act: it is no presented piece, or the
    // screen it was presented for still shows.
    bool presenterStays() const;
    bool isMovingFromParentViewController() const { return movingFromParent_; }

    // Whether the view is currently between did-appear and will-disappear.
    bool isVisible() const { return appearance_ == Appearance::Appeared; }

    Responder* nextResponder() const override;

    // --- Appearance bookkeeping used by containers --------------------------
    // Sends will-appear / did-appear / will-disappear / did-disappear to this
    // screen and forwards them to the children that are shown with it. A
    // repeated call for the same state does nothing.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // Children that receive this screen's appearance calls: by default those
    // whose views are shown inside this screen's view; containers answer the
    // shown one.
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;

    // Containers lay out their children inside this frame of the parent view.
    void setMovingToParent(bool on) { movingToParent_ = on; }
    void setMovingFromParent(bool on) { movingFromParent_ = on; }

protected:
    // Dismisses this presented piece, once its presentation ended, unless it goes already.
    void dismissLeftPiece();
    // The tie of a presented piece to the screen it was presented for (null otherwise).
    const std::shared_ptr<FloatingTie>& presenterTie() const { return presenterTie_; }

    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearanceState() const { return appearance_; }

private:
    friend class NavigationController;
    friend class TabBarController;
    friend class Window;

    ViewController* presentationContext();
    void finishPresentation(std::function<void()> completion);
    void finishDismissal(std::shared_ptr<ViewController> presented, std::function<void()> completion);

    std::shared_ptr<View> view_;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    unsigned edgesForExtendedLayout_ = RectEdgeAll;
    bool adjustsScrollInsets_ = true;

    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;

    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearAnimated_ = false;
    bool loadingView_ = false;
    std::shared_ptr<void> transitionToken_;
    // A presented piece's tie to the screen it was presented for.
    std::shared_ptr<FloatingTie> presenterTie_;
    bool dismissWhenPresented_ = false;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

}  // namespace ui
