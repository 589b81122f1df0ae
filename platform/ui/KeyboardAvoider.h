#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"

namespace ui {

class Window;
class Toolbar;
class BarButtonItem;
class TapGestureRecognizer;
class GestureRecognizerDelegate;

// Keeps the text being edited above the keyboard. While enabled, when the
// keyboard comes up the screen holding the first responder (the view right
// under its window) moves up so that the input sits `keyboardDistance` points
// above the keyboard (and above the automatic toolbar when that shows), and
// moves back when the keyboard goes down; an input inside an alert moves
// nothing, as the alert stands above the keyboard by itself. Optionally a
// touch outside any control ends editing, and a toolbar with previous, next
// and done sits on the keyboard. Screens are switched off by their class name
// (the screen's className(), or its C++ class name): for distance handling,
// for the toolbar.
class KeyboardAvoider {
public:
    static KeyboardAvoider& shared();

    static constexpr double kToolbarHeight = 44;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    bool shouldResignOnTouchOutside() const { return resignOnTouchOutside_; }
    void setShouldResignOnTouchOutside(bool on);

    bool isAutoToolbarEnabled() const { return autoToolbar_; }
    void setAutoToolbarEnabled(bool on);

    double keyboardDistance() const { return distance_; }
    void setKeyboardDistance(double points) { distance_ = points; }

    // Per screen class switches.
    void disableDistanceHandling(const std::string& screenClass) { noDistance_.insert(screenClass); }
    void enableDistanceHandling(const std::string& screenClass) { noDistance_.erase(screenClass); }
    bool isDistanceHandlingDisabled(const std::string& screenClass) const { return noDistance_.count(screenClass) > 0; }
    void disableToolbar(const std::string& screenClass) { noToolbar_.insert(screenClass); }
    void enableToolbar(const std::string& screenClass) { noToolbar_.erase(screenClass); }
    bool isToolbarDisabled(const std::string& screenClass) const { return noToolbar_.count(screenClass) > 0; }

    // The toolbar shown on the keyboard now (null when none shows), and its
    // items' titles: the done item is the toolbar's "Done".
    std::shared_ptr<Toolbar> toolbar() const;
    // The top on screen of what covers the screen's foot now: the keyboard,
    // or the toolbar on it; the screen's height while the keyboard is down.
    double coveredFrom() const;
    // How far the moved view is up now (0 when nothing is moved).
    double currentShift() const;

    // Moves focus to the text input before / after the current one on its
    // screen (top to bottom, then left to right); done ends editing.
    bool goPrevious();
    bool goNext();
    void done();

    // Back to the first start: off, no switches, nothing moved (tests).
    void reset();

private:
    KeyboardAvoider() = default;

    void keyboardWillShow(const Rect& keyboardFrame);
    void keyboardWillHide();
    void restore();
    void showToolbar(const Rect& keyboardFrame);
    void hideToolbar();
    void updateToolbarItems();
    void attachTouchOutside(View& input);
    void detachTouchOutside();
    void observe();
    std::vector<std::shared_ptr<View>> inputsAround(View& input) const;
    bool focusOffset(int step);

    bool enabled_ = false;
    bool resignOnTouchOutside_ = false;
    bool autoToolbar_ = false;
    double distance_ = 10;
    std::set<std::string> noDistance_;
    std::set<std::string> noToolbar_;

    std::vector<platform::ObserverToken> tokens_;
    // The view moved up and where it was.
    std::weak_ptr<View> moved_;
    Rect movedFrom_;
    double shift_ = 0;
    // The toolbar's window while it shows.
    std::shared_ptr<Window> toolbarWindow_;
    std::shared_ptr<Toolbar> toolbar_;
    std::shared_ptr<BarButtonItem> previousItem_;
    std::shared_ptr<BarButtonItem> nextItem_;
    // The touch-outside gesture and the window holding it.
    std::shared_ptr<TapGestureRecognizer> outsideTap_;
    std::shared_ptr<GestureRecognizerDelegate> outsideTapDelegate_;
    std::weak_ptr<View> outsideTapHost_;
};

}  // namespace ui
