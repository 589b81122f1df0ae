/*
 * A one-line text input: it holds the text, the selection and any marked range, and hands each
 * edit to TextEditing, which calls back into applyChange and notifyChanged. A keystroke goes
 * insertText → replace → applyChange (delegate check, byte replace, caret after the insert) →
 * notifyChanged (notification, then EditingChanged actions). A tap seen in touchesEnded calls
 * becomeFirstResponder, which shows the keyboard; resigning ends in didResignFirstResponder, which
 * hides it. The left and right views are added or removed by their modes, and textRect fits the
 * text between them for drawing. Delegate-calling paths hold sharedView() while the delegate runs.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <utility>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/ViewHelpers.h"

namespace ui {

namespace {

// Repeats the three-byte mask character `count` times, so a count of 3 gives 9 bytes; callers pass
// the UTF-16 length, so each unit shows one mark.
std::string bullets(size_t count)
{
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        s += "\xE2\x80\xA2";
    }
    return s;
}

}  // namespace

TextField::TextField(Rect frame) : Control(frame)
{
    setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

TextField::~TextField()
{
    // An input freed while editing takes the keyboard down with it.
    if (isFirstResponder()) {
        Keyboard::shared().hide();
    }
}

// The delegate is not asked and no change is announced. The cursor is rebuilt because the whole
// text changed, and the caret goes to the end: "abc" gives the selection {3,0}.
void TextField::setText(const std::string& text)
{
    text_ = text;
    marked_.reset();
    cursor_.reset(text_);
    selection_ = {cursor_.length(text_), 0};
}

void TextField::setLeftView(std::shared_ptr<View> view)
{
    // Layout runs at once, so the view is added or removed before this returns.
    replaceSlotView(*this, leftView_, std::move(view));
    setNeedsLayout();
    layoutSubviews();
}

void TextField::setLeftViewMode(TextFieldViewMode mode)
{
    leftMode_ = mode;
    setNeedsLayout();
    layoutSubviews();
}

void TextField::setRightView(std::shared_ptr<View> view)
{
    replaceSlotView(*this, rightView_, std::move(view));
    setNeedsLayout();
    layoutSubviews();
}

void TextField::setRightViewMode(TextFieldViewMode mode)
{
    rightMode_ = mode;
    setNeedsLayout();
    layoutSubviews();
}

void TextField::setSelectedRange(TextRange range)
{
    // Clamped to the text: {5,10} on a 7-unit text becomes {5,2}.
    range = TextEditing::clamped(range, TextEditing::length(*this));
    selection_ = range;
}

std::string TextField::markedText() const
{
    return TextEditing::markedText(*this);
}

std::string TextField::textInputModePrimaryLanguage() const
{
    return Keyboard::shared().inputLanguage();
}

bool TextField::applyChange(TextRange range, const std::string& replacement, bool askDelegate)
{
    // The delegate sees the clamped range. When askDelegate is false (the marked-text path), the
    // delegate is skipped. A refusal returns false and leaves the text untouched; otherwise the
    // caret lands after the new text, so "xy" over {2,3} gives {4,0}.
    range = TextEditing::clamped(range, TextEditing::length(*this));
    auto self = sharedView();
    if (askDelegate) {
        if (auto d = delegate()) {
            if (!d->shouldChangeCharactersInRange(*this, range, replacement)) {
                return false;
            }
        }
    }
    TextEditing::replaceText(*this, range, replacement);
    selection_ = {range.location + utf16Length(replacement), 0};
    return true;
}

void TextField::notifyChanged()
{
    auto self = sharedView();
    // The notification is posted before the EditingChanged actions are sent.
    platform::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, static_cast<View*>(this));
    sendActionsForControlEvents(ControlEventEditingChanged);
}

bool TextField::replace(TextRange range, const std::string& replacement)
{
    return TextEditing::replace(*this, range, replacement);
}

bool TextField::insertText(const std::string& text)
{
    // A newline is never inserted; it acts as the return key. With marked text, the typed text
    // joins the marked text and is committed as one change.
    if (text == "\n") {
        return pressReturn();
    }
    if (marked_) {
        return commitMarkedText(markedText() + text);
    }
    return replace(selection_, text);
}

bool TextField::deleteBackward()
{
    // At the start of the text nothing happens, and the call returns false.
    return TextEditing::deleteBackward(*this, [] {});
}

void TextField::setMarkedText(const std::string& text)
{
    TextEditing::setMarkedText(*this, text);
}

bool TextField::commitMarkedText(const std::string& finalText)
{
    return TextEditing::commitMarkedText(*this, finalText);
}

void TextField::unmarkText()
{
    // The marked characters stay in the text; only their range is forgotten.
    marked_.reset();
}

bool TextField::pressReturn()
{
    auto self = sharedView();
    // With no delegate, return is allowed. The field does not resign by itself here.
    bool allowed = true;
    if (auto d = delegate()) {
        allowed = d->textFieldShouldReturn(*this);
    }
    if (allowed) {
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    }
    return allowed;
}

bool TextField::pressClear()
{
    auto self = sharedView();
    // The clear is not offered to shouldChangeCharactersInRange, only to textFieldShouldClear.
    if (auto d = delegate()) {
        if (!d->textFieldShouldClear(*this)) {
            return false;
        }
    }
    text_.clear();
    marked_.reset();
    selection_ = {};
    notifyChanged();
    return true;
}

bool TextField::canBecomeFirstResponder() const
{
    return isEnabled();
}

bool TextField::becomeFirstResponder()
{
    // If the field is already editing, it returns true without asking the delegate again.
    if (isFirstResponder()) {
        return true;
    }
    if (!canBecomeFirstResponder()) {
        return false;
    }
    auto self = sharedView();
    if (auto d = delegate()) {
        if (!d->textFieldShouldBeginEditing(*this)) {
            return false;
        }
    }
    // The responder change is bracketed by hand-over calls on the keyboard; the keyboard is
    // configured and shown only after it succeeds.
    Keyboard::shared().beginHandOver();
    bool ok = Control::becomeFirstResponder();
    Keyboard::shared().endHandOver();
    if (!ok) {
        return false;
    }
    if (clearsOnBegin_) {
        text_.clear();
        selection_ = {};
    }
    Keyboard::shared().setAccessoryView(accessoryView_);
    // Any of the three numeric types selects the number pad.
    Keyboard::shared().setNumberPad(keyboardType_ == KeyboardType::NumberPad ||
                                    keyboardType_ == KeyboardType::PhonePad ||
                                    keyboardType_ == KeyboardType::DecimalPad);
    Keyboard::shared().show();
    if (auto d = delegate()) {
        d->textFieldDidBeginEditing(*this);
    }
    platform::NotificationCenter::defaultCenter().post(kTextFieldTextDidBeginEditingNotification,
                                                       static_cast<View*>(this));
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    setNeedsLayout();
    return true;
}

bool TextField::resignFirstResponder()
{
    // A field that is not editing resigns trivially. The delegate may refuse; the cleanup lives in
    // didResignFirstResponder.
    if (!isFirstResponder()) {
        return true;
    }
    auto self = sharedView();
    if (auto d = delegate()) {
        if (!d->textFieldShouldEndEditing(*this)) {
            return false;
        }
    }
    return Control::resignFirstResponder();
}

void TextField::didResignFirstResponder()
{
    auto self = sharedView();
    // Any composition still in progress is dropped; its characters stay in the text.
    marked_.reset();
    Keyboard::shared().hide();
    if (auto d = delegate()) {
        d->textFieldDidEndEditing(*this);
    }
    platform::NotificationCenter::defaultCenter().post(kTextFieldTextDidEndEditingNotification,
                                                       static_cast<View*>(this));
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    setNeedsLayout();
}

void TextField::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    // The start point is cleared first, so a begin with no touches leaves none recorded.
    touchDown_.reset();
    if (!touches.empty()) {
        touchDown_ = touches.front().locationInWindow;
    }
    Control::touchesBegan(touches, event);
}

void TextField::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    auto self = sharedView();
    // Tracking is read before the base class handles the end. The start point is taken and
    // cleared, so the next touch starts fresh.
    bool wasTracking = isTracking();
    const std::optional<Point> down = std::exchange(touchDown_, std::nullopt);
    Control::touchesEnded(touches, event);
    if (wasTracking && isEnabled() && !touches.empty() && TextEditing::tapped(*this, down, touches.front())) {
        becomeFirstResponder();
    }
}

bool TextField::viewShown(TextFieldViewMode mode) const
{
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::Always:
        return true;
    case TextFieldViewMode::WhileEditing:
        return isEditing();
    case TextFieldViewMode::UnlessEditing:
        return !isEditing();
    }
    // Values outside the listed modes show no view.
    return false;
}

Rect TextField::textRect() const
{
    Rect r = bounds();
    double left = 0, right = 0;
    if (leftView_ && viewShown(leftMode_)) {
        left = leftView_->width();
    }
    if (rightView_ && viewShown(rightMode_)) {
        right = rightView_->width();
    }
    // Each side loses 7 points unless there is no border. For example, width 200 with a 20-point
    // left view and a border gives x = 27 and width 200 − 20 − 14 = 166, never below 0.
    double pad = border_ == TextBorderStyle::None ? 0 : 7;
    return Rect(r.x() + left + pad, r.y(), std::max(0.0, r.width() - left - right - 2 * pad), r.height());
}

void TextField::layoutSubviews()
{
    // Layout is skipped while no shared owner exists.
    if (!sharedView()) {
        return;
    }
    if (leftView_) {
        if (viewShown(leftMode_)) {
            // The view is centred vertically at the left edge and added only if it is not already
            // a subview, so repeated layouts do not re-add it.
            leftView_->setFrame(Rect(0, (height() - leftView_->height()) / 2, leftView_->width(), leftView_->height()));
            if (leftView_->superview() != this) {
                addSubview(leftView_);
            }
        } else if (leftView_->superview() == this) {
            leftView_->removeFromSuperview();
        }
    }
    if (rightView_) {
        if (viewShown(rightMode_)) {
            rightView_->setFrame(Rect(width() - rightView_->width(), (height() - rightView_->height()) / 2,
                                      rightView_->width(), rightView_->height()));
            if (rightView_->superview() != this) {
                addSubview(rightView_);
            }
        } else if (rightView_->superview() == this) {
            rightView_->removeFromSuperview();
        }
    }
}

Size TextField::sizeThatFits(Size size) const
{
    // The offered size is ignored. The height is one line plus 12 (rounded) or 4; the width is the
    // measured text (or placeholder when empty) plus 14, matching textRect's two 7-point pads.
    double h = font_.lineHeight() + (border_ == TextBorderStyle::RoundedRect ? 12 : 4);
    Size t = platform::measureText(text_.empty() ? placeholder_ : text_, font_, {0, 0});
    return {t.width + (border_ == TextBorderStyle::None ? 0 : 14), h};
}

std::string TextField::accessibilityText() const
{
    if (!accessibilityLabel().empty()) {
        return accessibilityLabel();
    }
    // A secure field exposes one mark per UTF-16 unit, never its text.
    return secure_ ? bullets(utf16Length(text_)) : text_;
}

std::string TextField::dumpDetails() const
{
    std::string d = Control::dumpDetails();
    // Details are joined by single spaces after the base class's own.
    auto add = [&d](const std::string& s) { d += d.empty() ? s : " " + s; };
    if (!placeholder_.empty()) {
        add("placeholder=\"" + placeholder_ + "\"");
    }
    if (secure_) {
        add("secure");
    }
    if (isFirstResponder()) {
        add("editing");
    }
    if (marked_) {
        add("marked=\"" + markedText() + "\"");
    }
    return d;
}

void TextField::draw(platform::Canvas& canvas)
{
    Rect b = bounds();
    // A background image replaces any border drawing.
    if (backgroundImage_) {
        canvas.drawImage(*backgroundImage_, b, platform::ContentMode::ScaleToFill, std::nullopt);
    } else if (border_ == TextBorderStyle::RoundedRect) {
        canvas.fillRoundedRect(b, 5, Color::white());
        canvas.strokeRoundedRect(b, 5, 0.5, Color::rgb(204, 204, 204));
    } else if (border_ == TextBorderStyle::Line || border_ == TextBorderStyle::Bezel) {
        canvas.strokeRoundedRect(b, 0, 1, Color::darkGray());
    }
    Rect r = textRect();
    double lh = font_.lineHeight();
    // One line, centred vertically in the text area.
    Rect line(r.x(), r.y() + (r.height() - lh) / 2, r.width(), lh);
    if (text_.empty()) {
        canvas.drawText(placeholder_, line, placeholderFont(), placeholderColor_, alignment_, platform::LineBreakMode::TruncateTail, 1);
    } else {
        // Text truncates at the head so its end stays visible, while the placeholder truncates at
        // the tail.
        canvas.drawText(secure_ ? bullets(utf16Length(text_)) : text_, line, font_, textColor_, alignment_,
                        platform::LineBreakMode::TruncateHead, 1);
    }
}

}  // namespace ui
