#pragma once

#include <functional>
#include <memory>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

// Keeps a scrolling form usable with the keyboard up. While a text input
// inside the form is edited, the form ends where the keyboard (or the bar on
// it) begins, so that nothing of it shows through the bar, and it scrolls so
// that what the member needs next (the button that sends the form, or the
// one that asks for a code) sits whole above the bar, as far as the input
// being typed in stays in view at the form's top: a one-line input whole, a
// text of several lines by the line typed in (its text's last line, within
// its box), so that the form follows that line as the text grows. Meanwhile
// the member can scroll the whole form above the bar, down to its foot (its
// last row, or a button laid on it below its rows). When the keyboard goes
// the form is whole again. The screen's class is taken from the shared
// keyboard avoider, which would otherwise move the whole screen, bars
// included.
class KeyboardFit {
public:
    // What to keep whole above the bar while `input` is edited; null keeps
    // the input alone in view.
    using Target = std::function<ui::View*(ui::View& input)>;

    KeyboardFit() = default;
    KeyboardFit(const KeyboardFit&) = delete;
    KeyboardFit& operator=(const KeyboardFit&) = delete;

    // Starts following the keyboard for `form`, a scroll view on `screen`.
    void attach(ui::ViewController& screen, const std::shared_ptr<ui::ScrollView>& form, Target target);

    // Space kept between what is kept in view and the bar.
    static constexpr double kAboveTheBar = 10;

private:
    // Fits the form to the keyboard (and its bar) now: as the keyboard comes,
    // once it is up, and as a text grows line by line.
    void fit();
    void gone();
    // Gives the form back its height and its content's inset; the offset stays.
    void restore();

    std::weak_ptr<ui::ScrollView> form_;
    Target target_;
    platform::ObserverToken showingObserver_;
    platform::ObserverToken shownObserver_;
    platform::ObserverToken goneObserver_;
    platform::ObserverToken typedObserver_;
    // Lives as long as this: a fit posted to the run loop runs only while it does.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    double cut_ = 0;    // taken off the form's height
    double inset_ = 0;  // added below its content
};
