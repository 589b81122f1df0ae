#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class ViewController;
class GestureRecognizer;

constexpr double WindowLevelNormal = 0;
constexpr double WindowLevelStatusBar = 1000;
constexpr double WindowLevelAlert = 2000;

// The screen the program draws for (points).
struct Screen {
    static Rect bounds();
    static void setBounds(const Rect& bounds);
    static double width() { return bounds().width(); }
    static double height() { return bounds().height(); }
    static double scale() { return 2; }
    // Height of the status bar area when shown.
    static constexpr double statusBarHeight = 20;
};

// A top-level view: the root of a view tree shown on the screen. Windows
// stack by level; the key window receives typing. Touches go through
// sendEvent (the driver calls it).
class Window : public View {
public:
    explicit Window(Rect frame = Screen::bounds());
    ~Window() override;

    std::string className() const override { return "Window"; }

    ViewController* rootViewController() const { return root_.get(); }
    const std::shared_ptr<ViewController>& rootViewControllerPtr() const { return root_; }
    // Replaces the root screen: the old one disappears, the new one's view
    // fills the window and appears (when the window is visible).
    void setRootViewController(std::shared_ptr<ViewController> controller);

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // Shows or hides the window (a window starts hidden).
    void setVisible(bool visible);
    bool isVisible() const { return !isHidden(); }
    double windowLevel() const { return level_; }
    void setWindowLevel(double level) { level_ = level; }

    // The key window, or null.
    static Window* keyWindow();
    static std::shared_ptr<Window> keyWindowShared();
    // Every live window, lowest level first (ties: oldest first).
    static std::vector<Window*> windows();
    // Visible windows, lowest level first.
    static std::vector<Window*> visibleWindows();
    // The visible window with the highest level that takes the point.
    static Window* windowAt(Point screenPoint);
    // Runs the layout pass of every window.
    static void layoutAllWindows();

    // Delivers touches (window coordinates) to the hit view and to the
    // gestures on the way up. Ignored while user interaction is suspended
    // (screen transitions).
    void sendEvent(const Event& event);
    // Suspends and resumes touch delivery process-wide (nested counts).
    static void beginIgnoringInteractionEvents();
    static void endIgnoringInteractionEvents();
    // Touches are ignored while any token returned here is alive (screen
    // transitions hold one until they finish).
    static std::shared_ptr<void> ignoreInteractionDuringTransition();
    static bool isIgnoringInteractionEvents();

    // The view that received the current touch sequence.
    View* touchedView() const { return touched_.lock().get(); }

    Responder* nextResponder() const override;

private:
    void collectGestures(View* hit);
    bool gesturesClaimTouches() const;

    std::shared_ptr<ViewController> root_;
    double level_ = WindowLevelNormal;
    uint64_t order_ = 0;

    // The touch sequence in progress.
    std::weak_ptr<View> touched_;
    std::vector<std::shared_ptr<GestureRecognizer>> active_;
    bool cancelledToView_ = false;
    bool tracking_ = false;
    Point lastTapPoint_;
    platform::TimeInterval lastTapTime_ = -1;
    int lastTapCount_ = 0;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace ui
