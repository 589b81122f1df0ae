#pragma once

#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Responder.h"

namespace platform {
class Canvas;
}

namespace ui {

class View;
class Window;

// Keyboard notifications on the default centre. userInfo carries the begin
// and end frames (objects with "x", "y", "width", "height" in screen
// coordinates), the animation duration (seconds) and curve (an integer).
inline const std::string kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline const std::string kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline const std::string kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline const std::string kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline const std::string kKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline const std::string kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
inline const std::string kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline const std::string kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline const std::string kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline const std::string kKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
inline const std::string kTextInputCurrentInputModeDidChangeNotification =
    "UITextInputCurrentInputModeDidChangeNotification";

// Reads a frame written by the keyboard (zero when missing or malformed).
Rect keyboardFrameFromInfo(const platform::Json& info, const std::string& key);

// The on-screen keyboard stand-in. Text inputs show it when they become
// first responder and hide it when they resign; moving from one input to
// another keeps it up (it announces the show again, as the platform does).
class Keyboard {
public:
    static Keyboard& shared();

    static constexpr double kAnimationDuration = 0.25;
    static constexpr int kAnimationCurve = 7;

    bool isVisible() const { return visible_; }
    // The keyboard's frame on screen (off the bottom edge when hidden).
    Rect frame() const;
    // The keys alone: the frame below the accessory view's band.
    Rect keysFrame() const;
    double height() const;
    void setAccessoryHeight(double height) { accessoryHeight_ = height; }
    // The input's accessory view: shown on top of the keys while the keyboard
    // is up (its height adds to the keyboard's); null for none.
    void setAccessoryView(std::shared_ptr<View> view);
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    // The digit pad (number and phone inputs) instead of letters; same height.
    bool isNumberPad() const { return numberPad_; }
    void setNumberPad(bool numberPad) { numberPad_ = numberPad; }

    // "en-US" by default; "zh-Hans" for Chinese (a taller keyboard).
    const std::string& inputLanguage() const { return language_; }
    void setInputLanguage(const std::string& language);

    void show();
    void hide();
    // While set, hide() does nothing (one input hands the keyboard to the next).
    void beginHandOver() { ++handOver_; }
    void endHandOver() { --handOver_; }

    // Back to hidden, English, no accessory (tests).
    void reset();

    // Draws the keyboard where it stands (screen points): a plain letter
    // keyboard (with a candidate strip for Chinese) or the digit pad, filling
    // its frame below the accessory's band. Nothing while hidden.
    void draw(platform::Canvas& canvas) const;

private:
    void post(const std::string& willName, const std::string& didName, Rect begin, Rect end);
    Rect shownFrame() const;
    Rect hiddenFrame() const;

    bool visible_ = false;
    double accessoryHeight_ = 0;
    bool numberPad_ = false;
    std::string language_ = "en-US";
    int handOver_ = 0;
    std::shared_ptr<void> inFlight_;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<Window> accessoryWindow_;
};

}  // namespace ui
