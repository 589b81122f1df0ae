#pragma once

#include <functional>
#include <memory>

namespace ui {

class View;
class ViewController;
class Window;

// Whom a floating piece belongs to, taken when the piece is opened: a
// screen, the screen that shows a view, the screen in front, a view of its
// own (the edit menu's target), or no screen at all (the application's own
// notices, which stay until read). It notes where its anchor shows at that
// moment; the tie made from it later holds while the anchor still shows
// there. There is no owner by default: every door a piece floats through
// asks for one.
class FloatOwner {
public:
    // `screen`, or the screen it shows in front when it is a container.
    static FloatOwner screen(ViewController& screen);
    // The screen that shows `view` (screenShowing), else the view itself.
    static FloatOwner screenShowing(const View& view);
    // The screen in front (frontScreen); with no screen in front the piece
    // holds for ever.
    static FloatOwner frontScreen();
    // The view itself (not its screen).
    static FloatOwner view(const std::shared_ptr<View>& anchor);
    // The piece belongs to no screen: nothing ties it.
    static FloatOwner noScreen();

    bool belongsToNoScreen() const { return noScreen_; }

private:
    friend class FloatingTie;
    FloatOwner() = default;
    static FloatOwner of(const std::shared_ptr<View>& anchor, std::weak_ptr<ViewController> screen);

    std::weak_ptr<View> anchor_;
    std::weak_ptr<ViewController> screen_;
    bool hadScreen_ = false;
    std::weak_ptr<View> window_;  // where the anchor showed; none when it showed nowhere
    bool hadWindow_ = false;
    bool holdsForever_ = false;
    bool noScreen_ = false;
};

// What floats over a screen for it (a dropdown menu, a picker panel, an
// action sheet or alert, a share panel, a picker presented over it, the
// edit menu of one of its views) belongs to it: the piece holds a tie to
// the view it was opened for (as a rule that screen's view), and the tie
// lets it go when that view no longer shows in the window it showed in (its
// screen popped, replaced, covered by another screen, moved to another
// window, or that window gone). A choice made on the piece after that runs
// nothing: the piece asks holds() first.
//
// The tie is made at the door the piece floats through (floatOver, the
// alert overlay's OverlayPanel::enterOverlay, presentViewController for a
// presented piece), never by the piece itself.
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

    // A tie to `owner`: `leave` runs once, on the main loop, when the owner's
    // anchor no longer shows where it showed when the owner was taken. The
    // piece keeps the tie; a tie let go of (or cut) never runs `leave`. Null
    // for a piece of no screen.
    static std::shared_ptr<FloatingTie> to(const FloatOwner& owner, Leave leave);
    // Shorthands of to() for an owner taken now.
    static std::shared_ptr<FloatingTie> toView(const std::shared_ptr<View>& anchor, Leave leave);
    static std::shared_ptr<FloatingTie> toScreen(ViewController& screen, Leave leave);
    static std::shared_ptr<FloatingTie> toScreenShowing(const View& view, Leave leave);
    static std::shared_ptr<FloatingTie> toFrontScreen(Leave leave);

    FloatingTie(const FloatingTie&) = delete;
    FloatingTie& operator=(const FloatingTie&) = delete;
    ~FloatingTie();

    // The anchor still shows where it showed when tied (and was not let go).
    bool holds() const;
    // The piece went by itself: `leave` never runs.
    void cut();
    // The screen tied to (null for a view's tie or once the screen ended).
    std::shared_ptr<ViewController> screen() const { return owner_.screen_.lock(); }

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
    bool anchorShows() const;

    FloatOwner owner_;
    bool left_ = false;
    Leave leave_;
};

// The door of a piece that floats over a window: `piece` goes into `layer`
// (a window, or the view of the screen at a window's root), tied to `owner`
// before it covers anything; `leave` runs when the owner's screen leaves.
// The piece keeps the tie returned (null for a piece of no screen). Its
// other parts may follow it into the layer.
std::shared_ptr<FloatingTie> floatOver(View& layer, const std::shared_ptr<View>& piece, const FloatOwner& owner,
                                       FloatingTie::Leave leave);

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
