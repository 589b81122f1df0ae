// Test and runner support: the headless driver (see Driver.h).

#include "platform/ui/Driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <typeinfo>

#include "platform/core/RunLoop.h"
#include "platform/graphics/DirectionMarks.h"
#include "platform/ui/AlertPlacement.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Formats with %g, so at most six significant digits, and prints anything within 1e-9 of zero as
// 0. For example, 1e-12 and -0 both print "0", and 12.5 prints "12.5".
std::string num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::abs(v) < 1e-9 ? 0.0 : v);
    return buf;
}

// Prints a rect as (x,y wxh), for example (0,20 320x44).
std::string frameText(const Rect& r)
{
    return "(" + num(r.x()) + "," + num(r.y()) + " " + num(r.width()) + "x" + num(r.height()) + ")";
}

// The dynamic type's name, and whether it belongs to the toolkit itself.
std::pair<std::string, bool> dynamicName(const std::type_info& type)
{
    // Demangles the compiler's type name and falls back to the raw name when that fails. The
    // demangled buffer is heap-allocated, hence std::free, which also accepts null.
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string full = status == 0 && raw ? raw : type.name();
    std::free(raw);
    // A type counts as toolkit only when its full name starts with the ui namespace. The short
    // name is the part after the last "::", so "ui::Label" gives {"Label", true}.
    bool toolkit = full.rfind("ui::", 0) == 0;
    auto pos = full.rfind("::");
    return {pos == std::string::npos ? full : full.substr(pos + 2), toolkit};
}

// A view's class for dumps: a subclass outside the toolkit shows its own
// name with the toolkit class it reports, as in "ForumCell(TableViewCell)".
std::string viewClassLabel(const View& view)
{
    std::string reported = view.className();
    auto [name, toolkit] = dynamicName(typeid(view));
    // A toolkit class, or an outside class whose name equals the one it reports, is shown by the
    // reported name alone.
    if (toolkit || name == reported) {
        return reported;
    }
    return name + "(" + reported + ")";
}

std::string placeholderOf(const View& view)
{
    if (auto* field = dynamic_cast<const TextField*>(&view)) {
        return field->placeholder();
    }
    return {};
}

// A text as it is seen: without the direction and isolate marks, which take
// no place on the screen.
std::string asSeen(const std::string& text)
{
    return platform::withoutDirectionMarks(text);
}

Control* enclosingControl(const View* view)
{
    // The search starts at the superview, so a control is never its own enclosing control. The
    // answer is the nearest control ancestor, or null.
    for (View* v = view ? view->superview() : nullptr; v; v = v->superview()) {
        if (auto* c = dynamic_cast<Control*>(v)) {
            return c;
        }
    }
    return nullptr;
}

// A label (or picture) inside a control that shows the same text is found as the control.
bool shadowedByControl(const View& view)
{
    if (dynamic_cast<const Control*>(&view)) {
        return false;
    }
    Control* c = enclosingControl(&view);
    // Requires a non-empty control text, so textless views inside a textless control are not
    // shadowed and stay findable.
    return c && !Driver::textOf(*c).empty() && Driver::textOf(*c) == Driver::textOf(view);
}

// The part of the view's bounds that shows on its window (window coordinates).
Rect visibleRectInWindow(const View& view)
{
    // Starts from the whole bounds in window coordinates. It is then cut by each clipping ancestor
    // and by the root, which bounds the view even when nothing clips. The result may be empty.
    Rect r = view.convertRectToView(view.bounds(), nullptr);
    for (View* a = view.superview(); a; a = a->superview()) {
        if (a->clipsToBounds() || !a->superview()) {
            r = r.intersection(a->convertRectToView(a->bounds(), nullptr));
        }
    }
    return r;
}

std::string line(const View& view, int depth)
{
    // Two spaces of indent per level of tree depth.
    std::string s(size_t(depth) * 2, ' ');
    s += viewClassLabel(view) + " " + frameText(view.frame());
    std::string text = Driver::textOf(view);
    if (!text.empty()) {
        // One line per view: line breaks inside a text show as \n.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
            // After the replace, the newline has become two characters, which is why the next
            // search starts at at+2.
            text.replace(at, 1, "\\n");
        }
        s += " \"" + text + "\"";
    }
    std::string details = view.dumpDetails();
    if (!details.empty()) {
        s += " " + details;
    }
    if (view.isHidden()) {
        s += " hidden";
    }
    if (view.alpha() < 1) {
        s += " alpha=" + num(view.alpha());
    }
    if (view.tag() != 0) {
        s += " tag=" + std::to_string(view.tag());
    }
    if (!view.isUserInteractionEnabled() && !dynamic_cast<const Label*>(&view) &&
        view.className() != "ImageView") {
        s += " no-touch";
    }
    if (!view.gestureRecognizers().empty()) {
        s += " gestures=";
        for (size_t i = 0; i < view.gestureRecognizers().size(); ++i) {
            std::string n = view.gestureRecognizers()[i]->className();
            // Recognizer class names are cut at "GestureRecognizer", so TapGestureRecognizer shows
            // as Tap.
            auto pos = n.find("GestureRecognizer");
            s += (i ? "," : "") + (pos == std::string::npos ? n : n.substr(0, pos));
        }
    }
    if (view.isFirstResponder()) {
        s += " first-responder";
    }
    // A view whose delegate is a view controller is tagged with that screen's name.
    if (auto* vc = view.viewDelegate()) {
        s += " <" + Driver::screenName(*vc) + ">";
    }
    return s;
}

void dumpTree(const View& view, int depth, std::string& out)
{
    out += line(view, depth) + "\n";
    // A hidden view still gets its own line, but its subtree is left out.
    if (view.isHidden()) {
        return;
    }
    for (const auto& sub : view.subviews()) {
        dumpTree(*sub, depth + 1, out);
    }
}

void collectVisible(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out, const Driver& d)
{
    // Hidden or nearly transparent views are dropped together with their whole subtree. A view
    // with no visible area is left out itself, but its subviews are still visited, because they
    // are only clipped by clipping ancestors.
    if (view->isHidden() || view->alpha() < 0.01) {
        return;
    }
    if (!visibleRectInWindow(*view).isEmpty()) {
        out.push_back(view);
    }
    const auto subs = view->subviews();
    // Each view is listed before its subviews, and later siblings, which are drawn in front,
    // before earlier ones.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        collectVisible(*it, out, d);
    }
}

std::string describe(const View& view)
{
    return line(view, 0);
}

}  // namespace

std::string Driver::textOf(const View& view)
{
    // Matching, dumps and shadowing all take a view's accessibility text as its text.
    return view.accessibilityText();
}

std::string Driver::screenName(const ViewController& screen)
{
    std::string reported = screen.className();
    auto [name, toolkit] = dynamicName(typeid(screen));
    // A screen class that keeps the toolkit's name is shown by its own.
    if (!toolkit && reported == "ViewController") {
        return name;
    }
    return reported;
}

std::vector<std::shared_ptr<View>> Driver::visibleViews() const
{
    std::vector<std::shared_ptr<View>> out;
    auto windows = Window::visibleWindows();
    // Windows are walked in the reverse of the order visibleWindows gives them.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto w = (*it)->sharedView()) {
            collectVisible(w, out, *this);
        }
    }
    return out;
}

std::string Driver::whyNotVisible(const View& view) const
{
    // Walks from the view up to the root and reports the view itself or the nearest ancestor that
    // hides it or fades it below 0.01, the same floor collectVisible uses.
    for (const View* v = &view; v; v = v->superview()) {
        if (v->isHidden()) {
            return v == &view ? "it is hidden" : "its ancestor is hidden: " + describe(*v);
        }
        if (v->alpha() < 0.01) {
            return v == &view ? "its alpha is " + num(v->alpha())
                              : "its ancestor is transparent: " + describe(*v);
        }
    }
    Window* w = view.window();
    if (!w) {
        return "it is not in a window";
    }
    // Checked last, so a hidden ancestor or a missing window gets the more specific reason.
    if (visibleRectInWindow(view).isEmpty()) {
        return "it lies outside its window or a clipping ancestor, or has no size";
    }
    // An empty reason means visible; isVisible relies on this.
    return {};
}

bool Driver::isVisible(const View& view) const
{
    return whyNotVisible(view).empty();
}

std::vector<std::shared_ptr<View>> Driver::findAll(const std::string& text) const
{
    // Texts match as they are seen, so that a step names what the screen shows.
    const std::string seen = asSeen(text);
    std::vector<std::shared_ptr<View>> out;
    for (auto& v : visibleViews()) {
        // The placeholder check needs a non-empty search, so find("") does not match inputs merely
        // because their placeholder is empty. A view whose own text is empty still matches "".
        if ((asSeen(textOf(*v)) == seen || (!seen.empty() && asSeen(placeholderOf(*v)) == seen)) &&
            !shadowedByControl(*v)) {
            out.push_back(v);
        }
    }
    return out;
}

std::shared_ptr<View> Driver::find(const std::string& text) const
{
    auto all = findAll(text);
    // Answers the first match in visibleViews order, or null.
    return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> Driver::findContaining(const std::string& fragment) const
{
    const std::string seen = asSeen(fragment);
    for (auto& v : visibleViews()) {
        std::string t = asSeen(textOf(*v));
        if ((t.find(seen) != std::string::npos || asSeen(placeholderOf(*v)).find(seen) != std::string::npos) &&
            !shadowedByControl(*v) && !(t.empty() && placeholderOf(*v).empty())) {
            return v;
        }
    }
    return nullptr;
}

std::shared_ptr<View> Driver::findByTag(int tag) const
{
    for (auto& v : visibleViews()) {
        if (v->tag() == tag) {
            return v;
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<View>> Driver::findAllByClassName(const std::string& className) const
{
    std::vector<std::shared_ptr<View>> out;
    for (auto& v : visibleViews()) {
        // Matches either the reported class name or the bare dynamic type name, so a subclass
        // outside the toolkit can be found by its own name too.
        if (v->className() == className || dynamicName(typeid(*v)).first == className) {
            out.push_back(v);
        }
    }
    return out;
}

std::shared_ptr<View> Driver::findByClassName(const std::string& className, size_t index) const
{
    auto all = findAllByClassName(className);
    // An index past the matches answers null rather than failing.
    return index < all.size() ? all[index] : nullptr;
}

void Driver::check(const DriverResult& result, const std::string& step) const
{
    if (!result.ok) {
        // The thrown message carries the dump of every visible window as it stands at the failure.
        throw DriverError(step + " failed: " + result.reason + "\n" + dump());
    }
}

DriverResult Driver::sendTouchSequence(Point screenPoint, const std::vector<Point>& moves, double seconds)
{
    // Fails before any event is built while interaction is ignored.
    if (Window::isIgnoringInteractionEvents()) {
        return DriverResult::failure("touches are ignored while a screen transition runs (settle first)");
    }
    Window* target = Window::windowAt(screenPoint);
    if (!target) {
        return DriverResult::failure("no visible window takes a touch at (" + num(screenPoint.x) + "," +
                                     num(screenPoint.y) + ")");
    }
    // Keeps the target window alive across the events, whose handlers may close it.
    auto keep = target->sharedView();
    Point origin = target->frame().origin;
    // Event points are in the target window's coordinates, made by subtracting its origin from the
    // screen point.
    auto local = [origin](Point p) { return Point{p.x - origin.x, p.y - origin.y}; };
    auto& loop = platform::RunLoop::main();
    double start = loop.now();
    Point last = local(screenPoint);
    Event began;
    began.timestamp = start;
    began.touches.push_back({TouchPhase::Began, last, last, 1, start, {}, nullptr});
    target->sendEvent(began);
    for (size_t i = 0; i < moves.size(); ++i) {
        // Moves are spread evenly over the duration. For example, 4 moves over 0.2 s are stamped
        // 0.05, 0.1, 0.15 and 0.2 s after the start, so the last move shares the end event's time.
        double t = start + seconds * double(i + 1) / double(moves.size());
        Point p = local(moves[i]);
        Event moved;
        moved.timestamp = t;
        moved.touches.push_back({TouchPhase::Moved, p, last, 1, t, {}, nullptr});
        target->sendEvent(moved);
        last = p;
    }
    Event ended;
    ended.timestamp = start + seconds;
    ended.touches.push_back({TouchPhase::Ended, last, last, 1, start + seconds, {}, nullptr});
    target->sendEvent(ended);
    // Work queued by the handlers runs before the result is answered.
    loop.runUntilIdle();
    return DriverResult::success();
}

DriverResult Driver::tryTap(View& view)
{
    auto keep = view.sharedView();
    std::string why = whyNotVisible(view);
    if (!why.empty()) {
        return DriverResult::failure("cannot tap " + describe(view) + ": " + why);
    }
    // A disabled control anywhere from the view up through its ancestors blocks the tap, since a
    // disabled control's hitTest takes no touches.
    for (View* a = &view; a; a = a->superview()) {
        if (auto* c = dynamic_cast<Control*>(a); c && !c->isEnabled()) {
            return DriverResult::failure("cannot tap " + describe(view) + ": " +
                                         (a == &view ? std::string("it is disabled")
                                                     : "it is inside a disabled control: " + describe(*a)));
        }
    }
    if (Window::isIgnoringInteractionEvents()) {
        return DriverResult::failure("cannot tap " + describe(view) +
                                     ": touches are ignored while a screen transition runs (settle first)");
    }
    Window* window = view.window();
    Rect r = visibleRectInWindow(view);
    // Aims at the centre of the visible part, not of the frame, so a partly clipped view is hit
    // where it shows.
    Point p{r.midX(), r.midY()};
    Point screen{p.x + window->frame().x(), p.y + window->frame().y()};
    // The keyboard frame is tested in screen coordinates, the same space windowAt uses.
    if (Keyboard::shared().isVisible() && Keyboard::shared().keysFrame().contains(screen)) {
        return DriverResult::failure("cannot tap " + describe(view) + ": covered by the keyboard (end editing first)");
    }
    Window* top = Window::windowAt(screen);
    if (top && top != window) {
        return DriverResult::failure("cannot tap " + describe(view) + ": covered by another window: " +
                                     describe(*top));
    }
    View* hit = window->hitTest(p);
    if (!hit) {
        return DriverResult::failure("cannot tap " + describe(view) + ": its window takes no touches there");
    }
    // The hit counts when it is the view, lies inside it, or is one of its ancestors; the last
    // case is checked again further down.
    bool reaches = hit == &view || hit->isDescendantOf(&view) || view.isDescendantOf(hit);
    if (!reaches && !dynamic_cast<Control*>(&view)) {
        // A text inside a view that takes taps by a gesture (a bubble over its
        // picture) is tapped through that gesture, whichever of its subviews
        // the touch lands on. Controls take their own taps.
        for (View* a = &view; a; a = a->superview()) {
            const auto& gestures = a->gestureRecognizers();
            const bool taps = std::any_of(gestures.begin(), gestures.end(), [](const auto& g) {
                return dynamic_cast<TapGestureRecognizer*>(g.get()) != nullptr;
            });
            if (taps) {
                reaches = hit == a || hit->isDescendantOf(a);
                break;
            }
        }
    }
    if (!reaches) {
        return DriverResult::failure("cannot tap " + describe(view) + ": covered by " + describe(*hit));
    }
    // When the touch lands on an ancestor, a view that handles touches itself (a control, or a
    // view with gestures) would not get them. The tap therefore fails here instead of tapping the
    // ancestor.
    if (hit != &view && view.isDescendantOf(hit) &&
        (dynamic_cast<Control*>(&view) || !view.gestureRecognizers().empty())) {
        return DriverResult::failure("cannot tap " + describe(view) +
                                     ": it takes no touches (user interaction is off on it or an ancestor)");
    }
    // A tap is a touch sequence with no moves, lasting 0.05 seconds.
    return sendTouchSequence(screen, {}, 0.05);
}

DriverResult Driver::tryTap(const std::string& text)
{
    auto view = find(text);
    if (!view) {
        return DriverResult::failure("nothing visible shows \"" + text + "\"");
    }
    return tryTap(*view);
}

void Driver::tap(View& view)
{
    check(tryTap(view), "tap");
}

void Driver::tap(const std::string& text)
{
    check(tryTap(text), "tap \"" + text + "\"");
}

DriverResult Driver::tapAt(Point screenPoint)
{
    return sendTouchSequence(screenPoint, {}, 0.05);
}

void Driver::doubleTap(View& view)
{
    // These are two separate taps. Each drains the loop, and both begin with tap count 1, so no
    // repeat event is produced.
    check(tryTap(view), "double tap (first)");
    check(tryTap(view), "double tap (second)");
}

void Driver::holdDown(View& view)
{
    auto keep = view.sharedView();
    std::string why = whyNotVisible(view);
    check(why.empty() ? DriverResult::success() : DriverResult::failure(why), "hold down");
    // Only one finger can be held at a time. held_ carries its window, start point and last point
    // from holdDown through dragHeld to releaseHeld.
    check(isHolding() ? DriverResult::failure("a finger is already down") : DriverResult::success(), "hold down");
    Window* window = view.window();
    Rect r = visibleRectInWindow(view);
    Point p{r.midX(), r.midY()};
    auto& loop = platform::RunLoop::main();
    // The window is kept by shared pointer in held_, so it stays alive until the release.
    held_ = {window->sharedView(), p, p};
    Event began;
    began.timestamp = loop.now();
    began.touches.push_back({TouchPhase::Began, p, p, 1, loop.now(), {}, nullptr});
    window->sendEvent(began);
    loop.runUntilIdle();
}

void Driver::dragHeld(Point offset)
{
    check(isHolding() ? DriverResult::success() : DriverResult::failure("no finger is down"), "drag held");
    auto* window = static_cast<Window*>(held_.window.get());
    auto& loop = platform::RunLoop::main();
    // The offset is measured from where the finger went down, not from the last move; calling
    // dragHeld({10,0}) twice leaves the finger 10 points right of the start.
    Point p{held_.start.x + offset.x, held_.start.y + offset.y};
    Event moved;
    moved.timestamp = loop.now();
    moved.touches.push_back({TouchPhase::Moved, p, held_.last, 1, loop.now(), {}, nullptr});
    held_.last = p;
    window->sendEvent(moved);
    loop.runUntilIdle();
}

void Driver::releaseHeld()
{
    check(isHolding() ? DriverResult::success() : DriverResult::failure("no finger is down"), "release held");
    auto keep = held_.window;
    auto* window = static_cast<Window*>(keep.get());
    Point p = held_.last;
    // held_ is cleared before the end event is sent, so a handler may start a new hold; keep holds
    // the window until this method returns.
    held_ = {};
    auto& loop = platform::RunLoop::main();
    Event ended;
    ended.timestamp = loop.now();
    ended.touches.push_back({TouchPhase::Ended, p, p, 1, loop.now(), {}, nullptr});
    window->sendEvent(ended);
    loop.runUntilIdle();
}

void Driver::longPress(View& view, double seconds)
{
    auto keep = view.sharedView();
    std::string why = whyNotVisible(view);
    check(why.empty() ? DriverResult::success() : DriverResult::failure(why), "long press");
    Window* window = view.window();
    auto keepWindow = window->sharedView();
    Rect r = visibleRectInWindow(view);
    Point p{r.midX(), r.midY()};
    auto& loop = platform::RunLoop::main();
    Event began;
    began.timestamp = loop.now();
    began.touches.push_back({TouchPhase::Began, p, p, 1, loop.now(), {}, nullptr});
    window->sendEvent(began);
    // Moves the clock between down and up, so timers that fall due while the finger is down run
    // with it still down.
    advance(seconds);
    Event ended;
    ended.timestamp = loop.now();
    ended.touches.push_back({TouchPhase::Ended, p, p, 1, loop.now(), {}, nullptr});
    window->sendEvent(ended);
    loop.runUntilIdle();
}

DriverResult Driver::tryType(View& input, const std::string& text)
{
    auto keep = input.sharedView();
    auto* field = dynamic_cast<TextField*>(&input);
    auto* textView = dynamic_cast<TextView*>(&input);
    if (!field && !textView) {
        return DriverResult::failure("cannot type into " + describe(input) + ": it is no text input");
    }
    // An input that is already editing is not tapped again, but it must still be visible and not
    // under another window.
    if (input.isFirstResponder()) {
        // Already editing: the keys still reach it only while nothing covers it.
        std::string why = whyNotVisible(input);
        if (!why.empty()) {
            return DriverResult::failure("cannot type into " + describe(input) + ": " + why);
        }
        Window* window = input.window();
        Rect r = visibleRectInWindow(input);
        Point screen{r.midX() + window->frame().x(), r.midY() + window->frame().y()};
        Window* top = Window::windowAt(screen);
        if (top && top != window) {
            return DriverResult::failure("cannot type into " + describe(input) + ": covered by another window: " +
                                         describe(*top));
        }
    } else {
        DriverResult tapped = tryTap(input);
        if (!tapped) {
            return tapped;
        }
        // A tap that lands but leaves the input without first-responder status counts as a
        // failure.
        if (!input.isFirstResponder()) {
            return DriverResult::failure("cannot type into " + describe(input) + ": it did not start editing");
        }
    }
    // Inserts one UTF-8 character at a time and drains the loop after each, so the input and its
    // observers get one insertion per character.
    for (size_t i = 0; i < text.size();) {
        size_t n = utf8CharLength(text, i);
        std::string ch = text.substr(i, n);
        i += n;
        if (field) {
            field->insertText(ch);
        } else {
            textView->insertText(ch);
        }
        platform::RunLoop::main().runUntilIdle();
    }
    return DriverResult::success();
}

void Driver::type(View& input, const std::string& text)
{
    check(tryType(input, text), "type \"" + text + "\"");
}

void Driver::type(const std::string& textOrPlaceholder, const std::string& text)
{
    std::shared_ptr<View> input;
    // Takes the first match, by text or placeholder, that is a text input; labels showing the same
    // text are passed over.
    for (auto& v : findAll(textOrPlaceholder)) {
        if (dynamic_cast<TextField*>(v.get()) || dynamic_cast<TextView*>(v.get())) {
            input = v;
            break;
        }
    }
    if (!input) {
        // check throws here, so type is never reached with a null input.
        check(DriverResult::failure("no visible text input shows \"" + textOrPlaceholder + "\""), "type");
    }
    type(*input, text);
}

void Driver::compose(View& input, const std::string& marked, const std::string& committed)
{
    auto keep = input.sharedView();
    if (!input.isFirstResponder()) {
        check(tryTap(input), "compose");
    }
    if (auto* field = dynamic_cast<TextField*>(&input)) {
        std::string partial;
        // The marked text grows one character at a time, each step setting the whole marked
        // string, and then the committed text is passed in. For example, marked "ab" sets "a" and
        // then "ab".
        for (size_t i = 0; i < marked.size();) {
            size_t n = utf8CharLength(marked, i);
            partial += marked.substr(i, n);
            i += n;
            field->setMarkedText(partial);
        }
        field->commitMarkedText(committed);
    } else if (auto* tv = dynamic_cast<TextView*>(&input)) {
        std::string partial;
        for (size_t i = 0; i < marked.size();) {
            size_t n = utf8CharLength(marked, i);
            partial += marked.substr(i, n);
            i += n;
            tv->setMarkedText(partial);
        }
        tv->commitMarkedText(committed);
    } else {
        check(DriverResult::failure(describe(input) + " is no text input"), "compose");
    }
    platform::RunLoop::main().runUntilIdle();
}

void Driver::clearText(View& input)
{
    auto keep = input.sharedView();
    if (!input.isFirstResponder()) {
        check(tryTap(input), "clear text");
    }
    // Deletes backward until the text is empty or a deletion reports failure. The 100000-step
    // bound stops the loop if deletions keep succeeding without emptying the text.
    for (int guard = 0; guard < 100000; ++guard) {
        bool removed = false;
        if (auto* field = dynamic_cast<TextField*>(&input)) {
            removed = !field->text().empty() && field->deleteBackward();
        } else if (auto* tv = dynamic_cast<TextView*>(&input)) {
            removed = !tv->text().empty() && tv->deleteBackward();
        }
        if (!removed) {
            break;
        }
    }
    platform::RunLoop::main().runUntilIdle();
}

void Driver::pressReturn(View& input)
{
    auto keep = input.sharedView();
    if (auto* field = dynamic_cast<TextField*>(&input)) {
        field->pressReturn();
    } else if (auto* tv = dynamic_cast<TextView*>(&input)) {
        // A text view takes return as an inserted newline, while a field gets its own return
        // handling.
        tv->insertText("\n");
    } else {
        check(DriverResult::failure(describe(input) + " is no text input"), "press return");
    }
    platform::RunLoop::main().runUntilIdle();
}

DriverResult Driver::panAt(Point screenStart, Point translation, double seconds, int steps)
{
    std::vector<Point> moves;
    // Uses at least one step. Step i of n goes a fraction i/n of the way, so the last move lands
    // exactly at start plus translation.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        double f = double(i) / steps;
        moves.push_back({screenStart.x + translation.x * f, screenStart.y + translation.y * f});
    }
    return sendTouchSequence(screenStart, moves, seconds);
}

DriverResult Driver::tryPan(View& view, Point translation, double seconds, int steps)
{
    auto keep = view.sharedView();
    std::string why = whyNotVisible(view);
    if (!why.empty()) {
        return DriverResult::failure("cannot pan " + describe(view) + ": " + why);
    }
    Window* window = view.window();
    Rect r = visibleRectInWindow(view);
    // The pan starts at the centre of the visible part, in screen coordinates.
    Point start{r.midX() + window->frame().x(), r.midY() + window->frame().y()};
    return panAt(start, translation, seconds, steps);
}

void Driver::pan(View& view, Point translation, double seconds, int steps)
{
    check(tryPan(view, translation, seconds, steps), "pan");
}

void Driver::swipe(View& view, SwipeDirection direction)
{
    Point t{0, 0};
    switch (direction) {
    case SwipeRight:
        t.x = 120;
        break;
    case SwipeLeft:
        t.x = -120;
        break;
    case SwipeUp:
        t.y = -120;
        break;
    case SwipeDown:
        t.y = 120;
        break;
    }
    // A swipe is a 120-point pan over 0.1 seconds in six steps.
    check(tryPan(view, t, 0.1, 6), "swipe");
}

void Driver::pinch(View& view, double scale)
{
    auto keep = view.sharedView();
    std::string why = whyNotVisible(view);
    check(why.empty() ? DriverResult::success() : DriverResult::failure(why), "pinch");
    Window* window = view.window();
    auto keepWindow = window->sharedView();
    Rect r = visibleRectInWindow(view);
    Point c{r.midX(), r.midY()};
    // Two touches start 40 points either side of the centre on a horizontal line and end 40 times
    // scale from it. For example, scale 2 ends each touch 80 points from the centre, with a move
    // every 0.03 seconds.
    double d0 = 40;
    auto& loop = platform::RunLoop::main();
    double t0 = loop.now();
    auto event = [&](TouchPhase phase, double d, double t) {
        Event e;
        e.timestamp = t;
        e.touches.push_back({phase, {c.x - d, c.y}, {c.x - d, c.y}, 1, t, {}, nullptr});
        e.touches.push_back({phase, {c.x + d, c.y}, {c.x + d, c.y}, 1, t, {}, nullptr});
        window->sendEvent(e);
    };
    event(TouchPhase::Began, d0, t0);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        // Step i of 8 sets the half-distance to d0*(1+(scale-1)*i/8), which reaches d0*scale on
        // the last step.
        event(TouchPhase::Moved, d0 * (1 + (scale - 1) * i / steps), t0 + 0.03 * i);
    }
    event(TouchPhase::Ended, d0 * scale, t0 + 0.03 * (steps + 1));
    loop.runUntilIdle();
}

DriverResult Driver::tryPressBack()
{
    for (auto& bar : findAllOf<NavigationBar>()) {
        // On a bar, a visible back button wins; otherwise the first non-space left item with a
        // visible view is tapped. The first bar found decides, so if it has neither, later bars
        // are not tried.
        if (auto back = bar->backButton(); back && isVisible(*back)) {
            return tryTap(*back);
        }
        NavigationItem* top = bar->topItem();
        if (!top) {
            continue;
        }
        for (const auto& item : top->leftBarButtonItems()) {
            if (item->isSpace()) {
                continue;
            }
            std::shared_ptr<View> v = item->customView() ? item->customView() : bar->viewForItem(item.get());
            if (v && isVisible(*v)) {
                return tryTap(*v);
            }
        }
        return DriverResult::failure("the front navigation bar has no back button or left item: " + describe(*bar));
    }
    return DriverResult::failure("no navigation bar is visible");
}

void Driver::pressBack()
{
    check(tryPressBack(), "press back");
}

DriverResult Driver::tryTapAlertButton(const std::string& title)
{
    bool anyAlert = false;
    for (auto& v : visibleViews()) {
        if (!isInsideAlert(*v)) {
            continue;
        }
        anyAlert = true;
        // Only controls inside an alert whose text equals the title exactly count as its buttons.
        if (dynamic_cast<Control*>(v.get()) && textOf(*v) == title) {
            return tryTap(*v);
        }
    }
    // The reason tells apart having no alert at all from an alert that lacks this button.
    return DriverResult::failure(anyAlert ? "the alert has no button \"" + title + "\"" : "no alert is shown");
}

void Driver::tapAlertButton(const std::string& title)
{
    check(tryTapAlertButton(title), "tap alert button \"" + title + "\"");
}

bool Driver::isAlertShown() const
{
    for (auto& v : visibleViews()) {
        if (isInsideAlert(*v)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> Driver::visibleTexts() const
{
    std::vector<std::string> out;
    std::string d;
    for (auto& v : visibleViews()) {
        // Only labels with text count, in visibleViews order, including labels inside controls.
        if (dynamic_cast<Label*>(v.get()) && !textOf(*v).empty()) {
            out.push_back(textOf(*v));
        }
    }
    return out;
}

std::vector<std::string> Driver::textsInside(const std::string& className) const
{
    std::vector<std::string> out;
    for (auto& v : visibleViews()) {
        // Looks through the view and its ancestors for the nearest one with that class name and
        // stops there; the view's text is kept only if the view is a label.
        for (View* a = v.get(); a; a = a->superview()) {
            if (a->className() == className) {
                if (!textOf(*v).empty() && dynamic_cast<Label*>(v.get())) {
                    out.push_back(textOf(*v));
                }
                break;
            }
        }
    }
    return out;
}

std::vector<std::string> Driver::hints() const
{
    std::vector<std::string> texts;
    // Walks every window, hidden or not, and collects the text of each visible text-mode loading
    // overlay; the subtree of a hidden overlay is still walked.
    std::function<void(const View&)> walk = [&](const View& view) {
        for (const auto& sub : view.subviews()) {
            if (auto overlay = std::dynamic_pointer_cast<LoadingOverlay>(sub)) {
                if (overlay->mode() == LoadingOverlayMode::Text && !overlay->isHidden()) {
                    texts.push_back(overlay->labelText());
                }
            }
            walk(*sub);
        }
    };
    for (Window* window : Window::windows()) {
        walk(*window);
    }
    return texts;
}

namespace {

void visitScreens(ViewController* vc, std::vector<ViewController*>& out)
{
    if (!vc) {
        return;
    }
    if (auto* nav = dynamic_cast<NavigationController*>(vc)) {
        const auto& stack = nav->viewControllers();
        // For a navigation stack, every screen below the top is listed and then the top is
        // visited, so its children and presentations come after it.
        for (size_t i = 0; i + 1 < stack.size(); ++i) {
            out.push_back(stack[i].get());
        }
        if (!stack.empty()) {
            visitScreens(stack.back().get(), out);
        }
    } else if (auto* tabs = dynamic_cast<TabBarController*>(vc)) {
        // Only the selected tab is followed.
        visitScreens(tabs->selectedViewController(), out);
    } else {
        out.push_back(vc);
        for (auto& child : vc->childViewControllers()) {
            // Only child screens whose views are loaded and in a window are followed.
            if (child->isViewLoaded() && child->viewIfLoaded()->window()) {
                visitScreens(child.get(), out);
            }
        }
    }
    // A presented screen comes after everything its presenter contributed.
    if (vc->presentedViewController()) {
        visitScreens(vc->presentedViewController(), out);
    }
}

}  // namespace

std::vector<ViewController*> Driver::screenStack() const
{
    std::vector<ViewController*> out;
    Window* key = Window::keyWindow();
    // Without a key window that has a root screen, the last visible window that has one is used.
    if (!key || !key->rootViewController()) {
        for (Window* w : Window::visibleWindows()) {
            if (w->rootViewController()) {
                key = w;
            }
        }
    }
    if (key) {
        visitScreens(key->rootViewController(), out);
    }
    return out;
}

std::vector<std::string> Driver::screenStackNames() const
{
    std::vector<std::string> names;
    for (auto* vc : screenStack()) {
        names.push_back(screenName(*vc));
    }
    return names;
}

ViewController* Driver::topScreen() const
{
    auto stack = screenStack();
    // Answers the last screen in stack order, or null when there is none.
    return stack.empty() ? nullptr : stack.back();
}

void Driver::settle(double maxSeconds)
{
    auto& loop = platform::RunLoop::main();
    loop.runUntilIdle();
    Window::layoutAllWindows();
    loop.runUntilIdle();
    // Without a manual clock, only pending work and layout run; time is not moved.
    if (!loop.hasManualClock()) {
        return;
    }
    double limit = loop.now() + maxSeconds;
    for (int guard = 0; guard < 1000; ++guard) {
        double end = latestAnimationEnd();
        double now = loop.now();
        // Stops when no animation runs (an end below zero), when the latest end has passed, or
        // when it lies beyond the limit. For example, with now at 10, the limit at 12 and an end
        // at 10.3, the clock moves just past 10.3 and the loop checks again.
        if (end < 0 || end <= now || end > limit) {
            break;
        }
        // Moves a microsecond past the end so the animation counts as finished.
        loop.advance(std::max(0.0, end - now) + 1e-6);
        loop.runUntilIdle();
        Window::layoutAllWindows();
        loop.runUntilIdle();
    }
}

void Driver::advance(double seconds)
{
    auto& loop = platform::RunLoop::main();
    loop.advance(seconds);
    loop.runUntilIdle();
    Window::layoutAllWindows();
}

void Driver::waitOutHints(double seconds)
{
    // Bounded: a hint shown again and again by a repeating timer never ends.
    for (int round = 0; round < 20; ++round) {
        advance(seconds);
        // Each round advances the clock, then settles animations before checking for hints.
        settle();
        if (hints().empty()) {
            return;
        }
    }
}

std::string Driver::dump() const
{
    std::string out;
    for (Window* w : Window::visibleWindows()) {
        // Each visible window gets a heading with its level and key mark, followed by its tree.
        out += "-- window level " + num(w->windowLevel()) + (w->isKeyWindow() ? " (key)" : "") + "\n";
        dumpTree(*w, 0, out);
    }
    return out;
}

std::string Driver::dump(const View& view)
{
    std::string out;
    dumpTree(view, 0, out);
    return out;
}

}  // namespace ui
