#pragma once

// Test and runner support: the headless driver that tests and the runner
// `lunavy` use to act as a user. No screen of the application uses it.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace ui {

class ViewController;
class Window;
class TableView;

// The outcome of a driver step: whether it happened, and why not.
struct DriverResult {
    bool ok = true;
    std::string reason;
    explicit operator bool() const { return ok; }
    static DriverResult success() { return {}; }
    static DriverResult failure(std::string why) { return {false, std::move(why)}; }
};

// Thrown by the driver's plain steps; the message carries the reason and a
// dump of the view tree.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Drives the user interface headless, as a user would: finds what is on
// screen (the visible windows from the top down: alerts and overlays, then
// presented screens, then the rest), taps through hit testing, types through
// the text inputs' delegate path and moves time on the main loop's manual
// clock. Plain steps throw DriverError with a tree dump when they cannot be
// done; the try* forms answer a DriverResult instead.
class Driver {
public:
    // --- Finding (visible views only) ----------------------------------------
    // Views whose text is exactly `text`: label text, button title, text
    // input text or placeholder, alert and sheet buttons, tab titles. A label
    // inside a control that shows the same text yields the control. Texts are
    // compared as seen: direction and isolate marks, which take no place on
    // the screen, are left out on both sides (also by findContaining).
    std::vector<std::shared_ptr<View>> findAll(const std::string& text) const;
    std::shared_ptr<View> find(const std::string& text) const;
    std::shared_ptr<View> findContaining(const std::string& fragment) const;
    std::shared_ptr<View> findByTag(int tag) const;
    // By className() or by the C++ class name (without namespaces).
    std::vector<std::shared_ptr<View>> findAllByClassName(const std::string& className) const;
    std::shared_ptr<View> findByClassName(const std::string& className, size_t index = 0) const;
    template <class T>
    std::vector<std::shared_ptr<T>> findAllOf() const
    {
        std::vector<std::shared_ptr<T>> out;
        for (auto& v : visibleViews()) {
            if (auto t = std::dynamic_pointer_cast<T>(v)) {
                out.push_back(std::move(t));
            }
        }
        return out;
    }
    template <class T>
    std::shared_ptr<T> findOf(size_t index = 0) const
    {
        auto all = findAllOf<T>();
        return index < all.size() ? all[index] : nullptr;
    }
    // Every visible view, front-most window first, each tree depth first.
    std::vector<std::shared_ptr<View>> visibleViews() const;
    bool isVisible(const View& view) const;
    // Why a view is not visible (empty when it is).
    std::string whyNotVisible(const View& view) const;
    // The text the driver matches on for a view.
    static std::string textOf(const View& view);
    // A screen's class name: its className(), or its C++ class name when it
    // does not override className().
    static std::string screenName(const ViewController& screen);

    // --- Acting -----------------------------------------------------------------
    DriverResult tryTap(View& view);
    DriverResult tryTap(const std::string& text);
    void tap(View& view);
    void tap(const std::string& text);
    // Touches at a point of the screen (no checks beyond hit testing).
    DriverResult tapAt(Point screenPoint);
    void doubleTap(View& view);
    // Holds a finger on the view for `seconds` of the clock.
    void longPress(View& view, double seconds = 0.6);
    // A finger that stays down: holdDown puts it on the middle of the view,
    // dragHeld moves it to `offset` from where it went down (one move event),
    // releaseHeld lifts it where it is. Each step runs what is due.
    void holdDown(View& view);
    void dragHeld(Point offset);
    void releaseHeld();
    bool isHolding() const { return held_.window != nullptr; }

    // Focuses the input (by tapping it unless it already edits) and types
    // the text one character at a time through the delegate path.
    DriverResult tryType(View& input, const std::string& text);
    void type(View& input, const std::string& text);
    // The input found by its text or placeholder.
    void type(const std::string& textOrPlaceholder, const std::string& text);
    // Input-method composition: marks `marked` (for example pinyin), then commits `committed`.
    void compose(View& input, const std::string& marked, const std::string& committed);
    // Deletes backwards until the input is empty (or the delegate refuses).
    void clearText(View& input);
    void pressReturn(View& input);

    // A one-finger drag from the view's centre (or a screen point) by `translation`.
    DriverResult tryPan(View& view, Point translation, double seconds = 0.3, int steps = 10);
    void pan(View& view, Point translation, double seconds = 0.3, int steps = 10);
    DriverResult panAt(Point screenStart, Point translation, double seconds = 0.3, int steps = 10);
    void swipe(View& view, SwipeDirection direction);
    // Two fingers around the view's centre, moving apart (scale > 1) or together.
    void pinch(View& view, double scale);

    // The back button (or the leftmost item) of the front-most navigation bar.
    DriverResult tryPressBack();
    void pressBack();
    // A button of the front-most alert, sheet or alert controller.
    DriverResult tryTapAlertButton(const std::string& title);
    void tapAlertButton(const std::string& title);
    bool isAlertShown() const;
    // An item of the visible edit menu, tapped by its title. Implemented next
    // to the menu controller (MenuController.cpp).
    DriverResult tryTapMenuItem(const std::string& title);
    void tapMenuItem(const std::string& title);

    // Table and collection rows. Implemented next to the table views
    // (TableDriver.cpp): selects through the table's delegate path.
    DriverResult trySelectRow(int row, int section = 0, View* table = nullptr);
    void selectRow(int row, int section = 0, View* table = nullptr);

    // --- Reading ----------------------------------------------------------------
    // Texts of the visible labels, in dump order.
    std::vector<std::string> visibleTexts() const;
    bool hasText(const std::string& text) const { return bool(find(text)); }
    // Texts shown inside views of the given class (hint overlays, badges...).
    std::vector<std::string> textsInside(const std::string& className) const;
    // The texts of the hints shown (text-only loading overlays) in every
    // window, hidden ones left out.
    std::vector<std::string> hints() const;
    // The screens on the visible path from the key window's root: the
    // navigation stacks' screens, selected tabs and presented screens.
    std::vector<ViewController*> screenStack() const;
    std::vector<std::string> screenStackNames() const;
    ViewController* topScreen() const;

    // Runs what is due, then moves the clock through running animations and
    // screen transitions (at most `maxSeconds`), laying out every window.
    void settle(double maxSeconds = 5);
    // Moves the manual clock, running what comes due.
    void advance(double seconds);
    // Moves the clock by `seconds` at a time until no hint shows any more
    // (hints given together show one after the other).
    void waitOutHints(double seconds = 3);

    // One line per view: class, frame, text, details and flags.
    std::string dump() const;
    static std::string dump(const View& view);

    // Raises a DriverError for `result` when it failed.
    void check(const DriverResult& result, const std::string& step) const;

private:
    struct Held {
        std::shared_ptr<View> window;
        Point start;
        Point last;
    };
    Held held_;
    DriverResult sendTouchSequence(Point screenPoint, const std::vector<Point>& moves, double seconds);
};

}  // namespace ui
