#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "platform/core/NotificationCenter.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

class NqNavigationController;
class NqWarpViewController;
class NqWarpNavigationController;

// Names of the two process-wide swipe-back settings' broadcasts.
inline const std::string kNqInteractivePopMaxNote = "nq_interactivePopMaxNote";
inline const std::string kNqClosePopForTemporaryNote = "nq_closePopForTemporaryNote";

// Per-screen values the container keeps beside any screen (not owned by the
// screen; a value of a destroyed screen is never answered).
// The container that shows the screen.
NqNavigationController* nq_navigationController(const ui::ViewController& screen);
std::shared_ptr<NqNavigationController> nq_navigationControllerPtr(const ui::ViewController& screen);
void setNq_navigationController(ui::ViewController& screen, const std::shared_ptr<NqNavigationController>& container);
// The screen's wrapper (set when it is pushed).
NqWarpViewController* nq_warpViewController(const ui::ViewController& screen);
void setNq_warpViewController(ui::ViewController& screen, const std::shared_ptr<NqWarpViewController>& wrapper);
// Copy of the container's swipe-back switch given at push; false when never set.
bool nq_fullScreenPopGestureEnabled(const ui::ViewController& screen);
void setNq_fullScreenPopGestureEnabled(ui::ViewController& screen, bool enabled);

// Values of any navigation controller.
// Farthest start of a swipe-back from the left edge, in points (0 when never set).
double nq_interactivePopMaxAllowedInitialDistanceToLeftEdge(const ui::NavigationController& nav);
// Stores max(distance, 0) and broadcasts the unclamped value to every container.
void setNq_interactivePopMaxAllowedInitialDistanceToLeftEdge(ui::NavigationController& nav, double distance);
// Switches swipe-back off (true) or back on in every container; reads back false.
void setNq_closePopForTemporary(ui::NavigationController& nav, bool close);
inline bool nq_closePopForTemporary(const ui::NavigationController&) { return false; }
// The optional link view at the bottom of a per-screen controller (dormant).
double nq_linkViewHeight(const ui::ViewController& screen);
void setNq_linkViewHeight(ui::ViewController& screen, double height);

// The view the optional link view lives in.
class NqLinkContainerView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "NqLinkContainerView"; }
};

// The bar of every per-screen navigation controller: touches inside the link
// view go to it.
class NqNavigationBar : public ui::NavigationBar {
public:
    using ui::NavigationBar::NavigationBar;
    std::string className() const override { return "NqNavigationBar"; }
    ui::View* hitTest(ui::Point point, const ui::Event* event = nullptr) override;
};

// Begin rule of the container's full-screen swipe-back.
class NqFullscreenPopGestureRecognizerDelegate : public ui::GestureRecognizerDelegate {
public:
    std::weak_ptr<NqNavigationController> navigationController;
    bool closePopForTemporary = false;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
};

// The navigation container of every tab and every flow shown as a whole.
// Each screen it shows is wrapped in an NqWarpViewController holding a
// one-screen NqWarpNavigationController with its own bar; pushes, pops and
// dismissals a screen sends to its own navigation controller reach the
// container. Every container listens to the instant-messaging client and
// keeps the application badge; the one the tab bar asks for it
// (showNoticeButton) shows the notice button on its root screen.
class NqNavigationController : public ui::NavigationController, public platform::ImChatDelegate {
public:
    // The container around `root` (the root is wrapped).
    static std::shared_ptr<NqNavigationController> create(std::shared_ptr<ui::ViewController> root);
private:
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    explicit NqNavigationController(Passkey);
    ~NqNavigationController() override;
    std::string className() const override { return "NqNavigationController"; }

    // The screens shown (the root screen of every wrapper), in stack order.
    std::vector<std::shared_ptr<ui::ViewController>> nq_viewControllers() const;

    // Notice button and badge.
    // Gives the root screen the notice button; a tap runs `onTap` with the root
    // screen (the tab bar opens the messages screen from it).
    void showNoticeButton(std::function<void(ui::ViewController& root)> onTap);
    void registerNotifications();
    void unregisterNotifications();
    void setupUnreadMessageCount();
    void messageClick();
    const ui::BarButtonItemPtr& messageItem() const { return messageItem_; }
    // The root screen showing the notice button, else null.
    const std::shared_ptr<ui::ViewController>& rootViewController() const { return forumRoot_; }

    void onImConversationsChanged() override;
    void onImUnreadCountChanged() override;
    void onImOfflineMessagesDone(const std::vector<platform::ImMessagePtr>& messages) override;

    void viewDidLoad() override;

    // Swipe-back.
    void closePopForTemporaryNote(const platform::Notification& note);
    const std::shared_ptr<ui::PanGestureRecognizer>& nq_fullscreenPopGestureRecognizer();
    const std::shared_ptr<NqFullscreenPopGestureRecognizerDelegate>& nq_popGestureRecognizerDelegate();
    bool nq_fullScreenPopGestureEnabled() const { return popEnabled_; }
    void setNq_fullScreenPopGestureEnabled(bool enabled) { popEnabled_ = enabled; }

    const platform::ImagePtr& backButtonImage() const { return backButtonImage_; }
    void setBackButtonImage(platform::ImagePtr image) { backButtonImage_ = std::move(image); }

private:
    std::shared_ptr<NqNavigationController> self();
    void installMessageItem(int total);

    ui::BarButtonItemPtr messageItem_;
    std::shared_ptr<ui::PanGestureRecognizer> popPan_;
    std::shared_ptr<NqFullscreenPopGestureRecognizerDelegate> popDelegate_;
    platform::ImagePtr backButtonImage_;
    bool popEnabled_ = false;
    std::shared_ptr<ui::ViewController> forumRoot_;
    std::function<void(ui::ViewController& root)> noticeAction_;
    platform::ObserverToken closeObserver_;
};

// The wrapper of one screen inside a container: holds the screen's own
// navigation controller and answers the screen's title, tab item and
// bottom-bar setting as its own.
class NqWarpViewController : public ui::ViewController {
public:
    static std::shared_ptr<NqWarpViewController> warpViewController(std::shared_ptr<ui::ViewController> screen);
    std::string className() const override { return "NqWarpViewController"; }
    // The wrapped screen.
    std::shared_ptr<ui::ViewController> rootViewController() const;
    const std::shared_ptr<NqWarpNavigationController>& warpNav() const { return warpNav_; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool nq_fullScreenPopGestureEnabled() const;
    bool hidesBottomBarWhenPushed() const override;
    std::shared_ptr<ui::TabBarItem> tabBarItemPtr() const override;
    ui::StatusBarStyle preferredStatusBarStyle() const override;
    bool prefersStatusBarHidden() const override;

    // The tab bar frame saved by the first wrapper laid out in a tab bar (process-wide).
    static std::optional<ui::Rect> savedTabBarFrame();
    static void resetSavedTabBarFrame();

private:
    std::shared_ptr<NqWarpNavigationController> warpNav_;
};

// The one-screen navigation controller of a wrapped screen: wraps pushed
// screens and forwards push, pop and dismiss to the container.
class NqWarpNavigationController : public ui::NavigationController {
public:
    explicit NqWarpNavigationController(std::shared_ptr<ui::ViewController> root);
    ~NqWarpNavigationController() override;
    std::string className() const override { return "NqWarpNavigationController"; }

    // The container holding this controller's wrapper.
    NqNavigationController* container() const;
    const std::shared_ptr<NqLinkContainerView>& linkView();

    void viewDidLoad() override;
    void setNq_interactivePopMaxAllowedInitialDistanceToLeftEdgeNote(const platform::Notification& note);
    void pushViewController(std::shared_ptr<ui::ViewController> controller, bool animated) override;
    void didTapBackButton();
    // Answer the container's results (wrappers).
    std::shared_ptr<ui::ViewController> popViewController(bool animated) override;
    std::vector<std::shared_ptr<ui::ViewController>> popToRootViewController(bool animated) override;
    // `controller` must be a pushed screen (the root is reached with popToRootViewController).
    std::vector<std::shared_ptr<ui::ViewController>> popToViewController(const ui::ViewController* controller,
                                                                         bool animated) override;
    void dismissViewController(bool animated, std::function<void()> completion = {}) override;

    // Applies the process-wide bar appearance (done once, on first creation).
    static void initializeAppearance();

private:
    std::shared_ptr<NqLinkContainerView> linkView_;
    platform::ObserverToken maxObserver_;
};
