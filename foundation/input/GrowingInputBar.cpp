/*
 * Gives the growing input bar its behaviour. Each keyboard frame change is replayed inside an
 * animation with the keyboard's own duration and curve. As the input's delegate, the bar turns
 * text changes into strip heights and Return into sendText. willShowInputTextViewToHeight raises
 * the top edge by the text's change, and willShowBottomHeight passes the strip plus the space
 * below to the subclass's resizeForBottom. previousTextHeight_ holds the last clamped text height
 * between calls, and bottomView_ the panel shown below the strip.
 */
#include "foundation/input/GrowingInputBar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Json.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

GrowingInputBar::GrowingInputBar(ui::Rect frame, double minTextHeight) : View(frame), minTextHeight_(minTextHeight)
{
    keyboardToken_ = platform::NotificationCenter::defaultCenter().observe(
        this, ui::kKeyboardWillChangeFrameNotification,
        [this](const platform::Notification& note) { keyboardWillChangeFrame(note); });
}

GrowingInputBar::~GrowingInputBar()
{
    // Keyboard notes stop and the input drops its delegate before the members their handlers use
    // go away.
    keyboardToken_.reset();
    if (input_) {
        input_->setDelegate(std::weak_ptr<ui::TextViewDelegate>());
    }
}

void GrowingInputBar::setMaxTextInputViewHeight(double height)
{
    maxTextHeight_ = std::min(height, kMaxTextHeight);
}

double GrowingInputBar::getTextViewContentH(const ui::TextView& textView) const
{
    // The very tall bound lets only the width limit the text; ceil gives whole points, so 33.2
    // becomes 34.
    double h = textView.sizeThatFits({textView.width(), 1e6}).height;
    return std::ceil(h);
}

void GrowingInputBar::setHeightKeepingBottom(double height)
{
    ui::Rect f = frame();
    // Shifting y by the height change keeps the bottom edge: a 44-point bar at y 500 growing to
    // 260 moves to y 284.
    setFrame(ui::Rect(f.x(), f.y() + (f.height() - height), f.width(), height));
}

void GrowingInputBar::willShowInputTextViewToHeight(double height)
{
    // With a least height of 34 and the greatest of 200, an asked 20 gives 34 and 250 gives 200.
    const double h = std::min(std::max(height, minTextHeight_), maxTextHeight_);
    if (h == previousTextHeight_) {
        return;
    }
    const double d = h - previousTextHeight_;
    ui::Rect f = frame();
    // The top rises by d and the height grows by d, so the bottom stays; the strip grows by the
    // same d.
    setFrame(ui::Rect(f.x(), f.y() - d, f.width(), f.height() + d));
    ui::Rect t = bar_->frame();
    bar_->setFrame(ui::Rect(t.x(), t.y(), t.width(), t.height() + d));
    previousTextHeight_ = h;
    textHeightDidChange();
}

void GrowingInputBar::willShowBottomHeight(double height)
{
    const double s = bar_->height();
    if (height == 0 && this->height() == s) {
        return;
    }
    isShowButtomView_ = height != 0;
    resizeForBottom(s + height);
}

void GrowingInputBar::willShowBottomView(const std::shared_ptr<ui::View>& view)
{
    if (view == bottomView_) {
        return;
    }
    if (view) {
        willShowBottomHeight(view->height());
        view->setY(bar_->bottom());
        addSubview(view);
    } else {
        willShowBottomHeight(0);
    }
    if (bottomView_) {
        bottomView_->removeFromSuperview();
    }
    bottomView_ = view;
}

void GrowingInputBar::willShowKeyboardFromFrame(ui::Rect begin, ui::Rect end)
{
    const double screenHeight = ui::Screen::bounds().height();
    // A keyboard starting at the screen's bottom edge is coming in, so it takes the bottom view's
    // place and the view is dropped.
    if (begin.y() == screenHeight) {
        willShowBottomHeight(end.height());
        if (bottomView_) {
            bottomView_->removeFromSuperview();
            bottomView_ = nullptr;
        }
    } else if (end.y() == screenHeight) {
        willShowBottomHeight(0);
    } else {
        willShowBottomHeight(end.height());
    }
}

void GrowingInputBar::keyboardWillChangeFrame(const platform::Notification& note)
{
    if (!note.userInfo || !followsKeyboard()) {
        return;
    }
    const platform::Json& info = *note.userInfo;
    ui::Rect begin = ui::keyboardFrameFromInfo(info, ui::kKeyboardFrameBeginUserInfoKey);
    ui::Rect end = ui::keyboardFrameFromInfo(info, ui::kKeyboardFrameEndUserInfoKey);
    double duration = 0.25;
    int curve = 7;
    if (auto it = info.find(ui::kKeyboardAnimationDurationUserInfoKey); it != info.end() && it->is_number()) {
        duration = it->get<double>();
    }
    if (auto it = info.find(ui::kKeyboardAnimationCurveUserInfoKey); it != info.end() && it->is_number()) {
        curve = it->get<int>();
    }
    // Keep the bar alive through the animation's block.
    auto keep = weak_from_this().lock();
    // The curve goes into the option bits times 65536, a shift of 16, so the bar moves with the
    // keyboard; 0.25 and 7 apply when the note lacks them.
    ui::animate(duration, 0, unsigned(curve) * 65536u + ui::AnimationOptionBeginFromCurrentState,
                [this, begin, end] { willShowKeyboardFromFrame(begin, end); });
}

void GrowingInputBar::textViewDidBeginEditing(ui::TextView& view)
{
    if (!view.isFirstResponder()) {
        view.becomeFirstResponder();
    }
    didBeginEditing();
}

void GrowingInputBar::textViewDidEndEditing(ui::TextView& view)
{
    if (view.isFirstResponder()) {
        view.resignFirstResponder();
    }
}

bool GrowingInputBar::shouldChangeTextInRange(ui::TextView&, ui::TextRange, const std::string& replacement)
{
    // Only a lone newline sends; pasted text that holds a newline among other characters is
    // inserted as usual.
    if (replacement == "\n") {
        sendText();
        return false;
    }
    return true;
}

void GrowingInputBar::textViewDidChange(ui::TextView& view)
{
    willShowInputTextViewToHeight(getTextViewContentH(view));
}
