#pragma once

#include <functional>
#include <memory>

namespace ui {

class View;
class ViewController;
class Window;

// What floats over a screen for it (a dropdown menu, a picker panel, an
// action sheet or alert, a picker presented over it, the edit menu of one of
// its views) belongs to it: the piece holds a tie to the view it was opened
// for (as a rule that screen's view), and the tie lets it go when that view
// no longer shows in the window it showed in (its screen popped, replaced,
// covered by another screen, or moved to another window). A choice made on
// the piece after that runs nothing: the piece asks holds() first.
//
// A screen hidden only under a piece presented for it (a picker, an alert
// controller: ViewController::floatsOverPresenter) still shows.
//
// The tie is looked at after every change of the view tree, once the change
// is done (on the main loop's next turn), so a view that leaves and comes
// back within one step never lets its pieces go; holds() looks at once.
class FloatingTie : public std::enable_shared_from_this<FloatingTie> {
public:
    using Leave = std::function<void()>;

    // A tie to `anchor`: `leave` runs once, on the main loop, when the anchor
    // no longer shows where it showed now. The piece keeps the tie; a tie
    // let go of (or cut) never runs `leave`.
    static std::shared_ptr<FloatingTie> toView(const std::shared_ptr<View>& anchor, Leave leave);
    // A tie to `screen`'s view (the screen kept weakly: the tie goes with it).
    static std::shared_ptr<FloatingTie> toScreen(ViewController& screen, Leave leave);
    // A tie to the screen that shows `view` (screenShowing).
    static std::shared_ptr<FloatingTie> toScreenShowing(const View& view, Leave leave);
    // A tie to the screen in front (frontScreen); a tie that holds forever
    // when no screen is in front.
    static std::shared_ptr<FloatingTie> toFrontScreen(Leave leave);

    FloatingTie(const FloatingTie&) = delete;
    FloatingTie& operator=(const FloatingTie&) = delete;
    ~FloatingTie();

    // The anchor still shows where it showed when tied (and was not let go).
    bool holds() const;
    // The piece went by itself: `leave` never runs.
    void cut();
    // The screen tied to (null for a view's tie or once the screen ended).
    std::shared_ptr<ViewController> screen() const { return screen_.lock(); }

    // The view tree changed: the ties are looked at on the next turn.
    static void treeChanged();
    // Looks at every tie now (tests and the runner's settle reach them on the loop).
    static void lookNow();
    // Ties alive (tests).
    static size_t liveTies();

private:
    struct Passkey {};

public:
    explicit FloatingTie(Passkey) {}

private:
    static std::shared_ptr<FloatingTie> make(const std::shared_ptr<View>& anchor, std::weak_ptr<ViewController> screen,
                                             Leave leave, bool holdsForever);
    bool anchorShows() const;

    std::weak_ptr<View> anchor_;
    std::weak_ptr<ViewController> screen_;
    bool hadScreen_ = false;
    std::weak_ptr<View> window_;  // where the anchor showed; none when it showed nowhere
    bool holdsForever_ = false;
    bool left_ = false;
    Leave leave_;
};

// The window `view` shows in: the window it is in, or, for a view of a
// screen hidden under a piece presented for it, the window of that piece.
// Null when it shows nowhere.
Window* shownWindow(const View& view);

// The screen that shows `view`: the nearest screen up the view tree; a
// navigation or tab bar container answers the screen it shows in front
// (a bar button belongs to the screen whose bar it is on).
ViewController* screenShowing(const View& view);

// The screen in front of the key window: its root, past what is presented
// over it (but for presented pieces) and down the containers to the screen
// they show.
ViewController* frontScreen();
// The screen `container` shows in front (itself when it is no container).
ViewController* frontScreenOf(ViewController& container);

}  // namespace ui
