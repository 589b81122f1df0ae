/*
 * Moves the screen holding the first responder up when the keyboard's will-show notification
 * arrives and puts it back on will-hide. It can also show a previous/next/done toolbar in its own
 * window just above the keyboard, and a window-wide tap that ends editing. keyboardWillShow is the
 * hub: it first undoes any earlier move, then uses the per-screen-class switches and the alert
 * check to decide whether the toolbar and the shift apply. The moved view is held weakly together
 * with its old frame, so restore() only writes back while that view still lives. Previous/next
 * order comes from inputsAround, which gathers the screen's focusable, visible text inputs and
 * sorts them by position. observe(), reached through setEnabled(true), must run before any
 * notification gets here.
 */
#include "platform/ui/KeyboardAvoider.h"

#include <algorithm>

#include "platform/core/Json.h"
#include "platform/ui/AlertPlacement.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Control.h"
#include "platform/ui/Driver.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// One level below the status bar's window level.
constexpr double kToolbarWindowLevel = WindowLevelStatusBar - 1;

// The class names of the screens around a view: its nearest screen and the
// screens containing that one.
std::vector<std::string> screenClassesOf(const View& view)
{
    // Walks from the nearest controller through its parents, so names[0] is the input's own
    // screen; the list is empty when the view has no enclosing controller.
    std::vector<std::string> names;
    for (ViewController* vc = view.enclosingViewController(); vc; vc = vc->parentViewController()) {
        names.push_back(Driver::screenName(*vc));
    }
    return names;
}

bool isTextInput(const View& view)
{
    return dynamic_cast<const TextField*>(&view) || dynamic_cast<const TextView*>(&view);
}

bool canFocus(const View& view)
{
    // A field counts when enabled and a text view when editable; any other view never takes focus
    // here.
    if (auto* field = dynamic_cast<const TextField*>(&view)) {
        return field->isEnabled();
    }
    if (auto* text = dynamic_cast<const TextView*>(&view)) {
        return text->isEditable();
    }
    return false;
}

bool shownOnScreen(const View& view)
{
    // A hidden view or an alpha under 0.01 anywhere up the superview chain rules the view out, and
    // it must also be in a window.
    for (const View* v = &view; v; v = v->superview()) {
        if (v->isHidden() || v->alpha() < 0.01) {
            return false;
        }
    }
    return view.window() != nullptr;
}

void collectInputs(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out)
{
    // Hidden branches are skipped whole, and a text input is taken without searching its subviews.
    // Results come in depth-first subview order and are sorted later.
    if (view->isHidden()) {
        return;
    }
    if (isTextInput(*view)) {
        out.push_back(view);
        return;
    }
    for (const auto& sub : view->subviews()) {
        collectInputs(sub, out);
    }
}

// Touches on controls, text inputs and bars keep editing going.
class OutsideTapFilter : public GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch& touch) override
    {
        // Returning false keeps the outside tap from seeing touches on or inside controls, text
        // views, navigation bars and toolbars. If the touched view is already gone, the loop never
        // runs and the tap does receive the touch.
        auto view = touch.view.lock();
        for (View* v = view.get(); v; v = v->superview()) {
            if (dynamic_cast<Control*>(v) || dynamic_cast<TextView*>(v) || dynamic_cast<NavigationBar*>(v) ||
                dynamic_cast<Toolbar*>(v)) {
                return false;
            }
        }
        return true;
    }
};

}  // namespace

KeyboardAvoider& KeyboardAvoider::shared()
{
    // Never freed: what goes at exit may still reach it.
    static auto* avoider = new KeyboardAvoider;
    return *avoider;
}

void KeyboardAvoider::observe()
{
    // Observers are registered only once; a non-empty token list marks that this has happened.
    if (!tokens_.empty()) {
        return;
    }
    auto& center = platform::NotificationCenter::defaultCenter();
    // The end frame is where the keyboard will come to rest; a missing or malformed frame reads as
    // zero.
    tokens_.push_back(center.observe(this, kKeyboardWillShowNotification, [this](const platform::Notification& n) {
        keyboardWillShow(keyboardFrameFromInfo(n.info(), kKeyboardFrameEndUserInfoKey));
    }));
    tokens_.push_back(center.observe(this, kKeyboardWillHideNotification,
                                     [this](const platform::Notification&) { keyboardWillHide(); }));
}

void KeyboardAvoider::setEnabled(bool enabled)
{
    // Turning on while the keyboard is already up applies avoidance at once with its current
    // frame, because no will-show will come. Turning off undoes the move, the toolbar and the tap,
    // but the observers stay registered and keyboardWillShow returns early while disabled.
    enabled_ = enabled;
    if (enabled) {
        observe();
        if (Keyboard::shared().isVisible()) {
            keyboardWillShow(Keyboard::shared().frame());
        }
    } else {
        keyboardWillHide();
    }
}

void KeyboardAvoider::setShouldResignOnTouchOutside(bool on)
{
    resignOnTouchOutside_ = on;
    // Turning off removes a tap already attached; turning on only attaches one at the next
    // keyboard show.
    if (!on) {
        detachTouchOutside();
    }
}

void KeyboardAvoider::setAutoToolbarEnabled(bool on)
{
    autoToolbar_ = on;
    if (!on) {
        // Turning off hides a toolbar already up; turning on shows it only from the next keyboard
        // show.
        hideToolbar();
    }
}

std::shared_ptr<Toolbar> KeyboardAvoider::toolbar() const
{
    // Null while the window is unbuilt or hidden, even though toolbar_ itself is kept for reuse.
    return toolbarWindow_ && toolbarWindow_->isVisible() ? toolbar_ : nullptr;
}

double KeyboardAvoider::coveredFrom() const
{
    if (!Keyboard::shared().isVisible()) {
        return Screen::bounds().height();
    }
    // While the toolbar window shows, its top is the smaller Y and wins: with the keyboard at 500,
    // the toolbar's top at 456 is returned.
    double top = Keyboard::shared().frame().minY();
    if (auto bar = toolbar(); bar && bar->window()) {
        top = std::min(top, bar->window()->frame().minY());
    }
    return top;
}

double KeyboardAvoider::currentShift() const
{
    // Reads 0 once the moved view has been destroyed, even though shift_ still holds the old
    // value.
    return moved_.lock() ? shift_ : 0;
}

void KeyboardAvoider::keyboardWillShow(const Rect& keyboardFrame)
{
    if (!enabled_) {
        return;
    }
    auto first = Responder::currentFirstResponderShared();
    auto input = std::dynamic_pointer_cast<View>(first);
    // Undoing first makes each show measure from the unmoved layout, so moving to another input,
    // which re-announces the show, computes a fresh shift.
    restore();
    // No view is first responder, or it is not in a window: nothing moves and the toolbar goes.
    if (!input || !input->window()) {
        hideToolbar();
        return;
    }
    auto classes = screenClassesOf(*input);
    // True when any screen in the chain, not just the nearest one, is switched off.
    auto listed = [&classes](const std::set<std::string>& set) {
        return std::any_of(classes.begin(), classes.end(), [&set](const std::string& c) { return set.count(c) > 0; });
    };
    // An input with an accessory view of its own gets no toolbar over it.
    bool toolbarOn = autoToolbar_ && !listed(noToolbar_) && !Keyboard::shared().accessoryView();
    // An alert stands above the keyboard by itself: its inputs move nothing.
    bool distanceOn = !listed(noDistance_) && !isInsideAlert(*input);

    if (toolbarOn) {
        showToolbar(keyboardFrame);
    } else {
        hideToolbar();
    }
    if (resignOnTouchOutside_) {
        attachTouchOutside(*input);
    }
    if (!distanceOn) {
        return;
    }
    // The view right under the window holds the screen (with its bars).
    View* root = input.get();
    // Climbs to the window's direct child; the loop also stops at a view with no superview at all.
    while (root->superview() && !dynamic_cast<Window*>(root->superview())) {
        root = root->superview();
    }
    Window* window = input->window();
    // Nothing moves when the chain never reached a window, or when the input itself is the
    // window's direct child.
    if (!root->superview() || root == input.get()) {
        return;
    }
    // Converting to nullptr gives window coordinates; adding the window's Y turns them into screen
    // coordinates, comparable with the keyboard frame.
    Rect inWindow = input->convertRectToView(input->bounds(), nullptr);
    double windowTop = window->frame().y();
    double inputTop = inWindow.minY() + windowTop;
    double inputBottom = inWindow.maxY() + windowTop;
    // Example: keyboard top 500, toolbar on (44), distance 10 gives a limit of 446; an input
    // bottom of 480 gives a shift of 34. The status-bar cap can shrink it, and a zero or negative
    // shift means the input is already clear.
    double limit = keyboardFrame.minY() - (toolbarOn ? kToolbarHeight : 0) - distance_;
    double shift = inputBottom - limit;
    // The input's top stays below the status bar.
    shift = std::min(shift, inputTop - Screen::statusBarHeight);
    if (shift <= 0) {
        return;
    }
    // Held weakly so a destroyed screen is not kept alive; only the Y of the saved frame is
    // written back later.
    auto rootShared = root->sharedView();
    moved_ = rootShared;
    movedFrom_ = root->frame();
    shift_ = shift;
    root->setY(movedFrom_.y() - shift);
}

void KeyboardAvoider::keyboardWillHide()
{
    restore();
    hideToolbar();
    detachTouchOutside();
}

void KeyboardAvoider::restore()
{
    // Only Y is put back, so any X or size change made to the view since the move stays.
    if (auto moved = moved_.lock()) {
        moved->setY(movedFrom_.y());
    }
    moved_.reset();
    shift_ = 0;
}

void KeyboardAvoider::showToolbar(const Rect& keyboardFrame)
{
    // Spans the keyboard's width at x 0, flush on the keyboard's top, in screen coordinates.
    Rect frame(0, keyboardFrame.minY() - kToolbarHeight, keyboardFrame.width(), kToolbarHeight);
    // Built on the first show and reused afterwards; the item callbacks go through shared()
    // instead of capturing this.
    if (!toolbarWindow_) {
        toolbarWindow_ = std::make_shared<Window>(frame);
        toolbarWindow_->setWindowLevel(kToolbarWindowLevel);
        toolbar_ = std::make_shared<Toolbar>(Rect(0, 0, frame.width(), frame.height()));
        toolbar_->setAutoresizingMask(FlexibleWidth);
        previousItem_ = BarButtonItem::withTitle("<", [](BarButtonItem&) { KeyboardAvoider::shared().goPrevious(); });
        nextItem_ = BarButtonItem::withTitle(">", [](BarButtonItem&) { KeyboardAvoider::shared().goNext(); });
        auto doneItem =
            BarButtonItem::systemItem(BarButtonSystemItem::Done, [](BarButtonItem&) { KeyboardAvoider::shared().done(); });
        toolbar_->setItems({previousItem_, BarButtonItem::fixedSpace(20), nextItem_, BarButtonItem::flexibleSpace(),
                            doneItem});
        toolbarWindow_->addSubview(toolbar_);
    }
    toolbarWindow_->setFrame(frame);
    // Enabled states are recomputed on every show, because the first responder may have changed.
    updateToolbarItems();
    toolbarWindow_->setVisible(true);
    toolbarWindow_->layoutIfNeeded();
}

void KeyboardAvoider::hideToolbar()
{
    if (toolbarWindow_) {
        toolbarWindow_->setVisible(false);
    }
}

void KeyboardAvoider::updateToolbarItems()
{
    auto input = std::dynamic_pointer_cast<View>(Responder::currentFirstResponderShared());
    // Nothing to update before the toolbar has been built, since previousItem_ is still null then.
    if (!input || !previousItem_) {
        return;
    }
    auto inputs = inputsAround(*input);
    auto it = std::find(inputs.begin(), inputs.end(), input);
    auto enable = [this](const std::shared_ptr<BarButtonItem>& item, bool on) {
        item->setEnabled(on);
        // The toolbar's button for the item follows.
        if (auto control = std::dynamic_pointer_cast<Control>(toolbar_->viewForItem(item.get()))) {
            control->setEnabled(on);
        }
    };
    // Example: with three inputs and the current one at index 0, previous is off and next is on.
    // Both are off when the current input is missing from the list.
    enable(previousItem_, it != inputs.end() && it != inputs.begin());
    enable(nextItem_, it != inputs.end() && std::next(it) != inputs.end());
}

std::vector<std::shared_ptr<View>> KeyboardAvoider::inputsAround(View& input) const
{
    // The scope is the enclosing controller's loaded view, else the input's superview; with
    // neither, the list is empty.
    std::shared_ptr<View> scope;
    if (ViewController* vc = input.enclosingViewController()) {
        scope = vc->viewIfLoaded() ? vc->viewIfLoaded()->sharedView() : nullptr;
    }
    if (!scope && input.superview()) {
        scope = input.superview()->sharedView();
    }
    std::vector<std::shared_ptr<View>> inputs;
    if (!scope) {
        return inputs;
    }
    collectInputs(scope, inputs);
    // The current input is always kept, even if it cannot focus or show now, so that find() can
    // locate it; every other input must be focusable and on screen.
    inputs.erase(std::remove_if(inputs.begin(), inputs.end(),
                                [&input](const std::shared_ptr<View>& v) {
                                    return v.get() != &input && (!canFocus(*v) || !shownOnScreen(*v));
                                }),
                 inputs.end());
    // Sorts by top edge in window space; tops within 0.5 points count as one row and are ordered
    // by left edge, with stable_sort keeping tree order for exact ties.
    std::stable_sort(inputs.begin(), inputs.end(), [](const std::shared_ptr<View>& a, const std::shared_ptr<View>& b) {
        Rect ra = a->convertRectToView(a->bounds(), nullptr);
        Rect rb = b->convertRectToView(b->bounds(), nullptr);
        if (std::abs(ra.minY() - rb.minY()) > 0.5) {
            return ra.minY() < rb.minY();
        }
        return ra.minX() < rb.minX();
    });
    return inputs;
}

bool KeyboardAvoider::focusOffset(int step)
{
    auto input = std::dynamic_pointer_cast<View>(Responder::currentFirstResponderShared());
    if (!input) {
        return false;
    }
    auto inputs = inputsAround(*input);
    auto it = std::find(inputs.begin(), inputs.end(), input);
    if (it == inputs.end()) {
        return false;
    }
    // No wrap-around: with four inputs and the current one at index 3, step +1 gives index 4 and
    // returns false.
    auto index = (it - inputs.begin()) + step;
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(inputs.size())) {
        return false;
    }
    return inputs[static_cast<size_t>(index)]->becomeFirstResponder();
}

bool KeyboardAvoider::goPrevious()
{
    return focusOffset(-1);
}

bool KeyboardAvoider::goNext()
{
    return focusOffset(1);
}

void KeyboardAvoider::done()
{
    // Resigning ends editing; the keyboard's hide notification then restores the layout through
    // keyboardWillHide.
    if (auto first = Responder::currentFirstResponderShared()) {
        first->resignFirstResponder();
    }
}

void KeyboardAvoider::attachTouchOutside(View& input)
{
    Window* window = input.window();
    if (!window) {
        return;
    }
    auto host = outsideTapHost_.lock();
    // Already attached to this window: keep it. Moving to an input in another window detaches the
    // old tap first.
    if (host.get() == window && outsideTap_) {
        return;
    }
    detachTouchOutside();
    if (!outsideTapDelegate_) {
        // The filter delegate is created once and reused by every later tap.
        outsideTapDelegate_ = std::make_shared<OutsideTapFilter>();
    }
    outsideTap_ = std::make_shared<TapGestureRecognizer>([](GestureRecognizer& g) {
        // Ends editing in the window the recognizer is attached to.
        if (View* v = g.view()) {
            v->endEditing(true);
        }
    });
    // The tapped view still receives its touches as well.
    outsideTap_->setCancelsTouchesInView(false);
    outsideTap_->setDelegate(outsideTapDelegate_);
    window->addGestureRecognizer(outsideTap_);
    outsideTapHost_ = window->sharedView();
}

void KeyboardAvoider::detachTouchOutside()
{
    // Removes the tap from the host only if the host still lives; both pointers are dropped either
    // way.
    if (auto host = outsideTapHost_.lock(); host && outsideTap_) {
        host->removeGestureRecognizer(outsideTap_.get());
    }
    outsideTap_.reset();
    outsideTapHost_.reset();
}

void KeyboardAvoider::reset()
{
    // Tokens stay registered, so notifications still arrive but are ignored until enabled again.
    // The toolbar is rebuilt at its next show.
    restore();
    detachTouchOutside();
    toolbarWindow_.reset();
    toolbar_.reset();
    previousItem_.reset();
    nextItem_.reset();
    enabled_ = false;
    resignOnTouchOutside_ = false;
    autoToolbar_ = false;
    distance_ = 10;
    noDistance_.clear();
    noToolbar_.clear();
}

}  // namespace ui
