/*
 * Implements a multi-line text view holding plain or attributed text. Plain text is measured
 * through a kept line cache, and scrolling is a clamped vertical offset. Setting text from code
 * resets the cursor, line cache and marked range and puts the caret at the end, telling no one.
 * Typed edits go through TextEditing helpers with the delegate's consent, and gaining or losing
 * first responder asks the delegate, shows or hides the shared keyboard and posts begin or end
 * notifications.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <utility>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextEditing.h"

namespace ui {

namespace {
// The text container keeps a small padding at both sides of each line.
constexpr double kLinePadding = 5;
}  // namespace

TextView::TextView(Rect frame) : View(frame)
{
    setBackgroundColor(Color::white());
    // Clips so text scrolled past the bounds is not drawn outside the view.
    setClipsToBounds(true);
}

TextView::~TextView()
{
    // An input freed while editing takes the keyboard down with it.
    if (isFirstResponder()) {
        Keyboard::shared().hide();
    }
}

void TextView::setText(const std::string& text)
{
    text_ = text;
    attributed_.reset();
    marked_.reset();
    // Reset must come before cursor_.length so the caret lands at the new end: "héllo" puts it at
    // {5,0}.
    cursor_.reset(text_);
    lines_.reset();
    selection_ = {cursor_.length(text_), 0};
    textWasSet();
}

void TextView::setAttributedText(std::optional<platform::AttributedString> text)
{
    attributed_ = std::move(text);
    // Nullopt clears the view to empty plain text.
    text_ = attributed_ ? attributed_->text() : std::string();
    cursor_.reset(text_);
    lines_.reset();
    selection_ = {cursor_.length(text_), 0};
    textWasSet();
}

void TextView::setFont(const platform::Font& font)
{
    font_ = font;
}

void TextView::textReplaced(size_t offset, size_t removed, size_t inserted)
{
    // Passes the edit on so the kept lines are laid out again only around it.
    lines_.edited(offset, removed, inserted);
}

void TextView::setTextContainerInset(EdgeInsets inset)
{
    inset_ = inset;
}

void TextView::setSelectedRange(TextRange range)
{
    // Clamped to the current length before it is stored; the delegate hears of it even when the
    // range did not change.
    range = TextEditing::clamped(range, TextEditing::length(*this));
    selection_ = range;
    if (auto d = delegate()) {
        d->textViewDidChangeSelection(*this);
    }
}

std::string TextView::markedText() const
{
    return TextEditing::markedText(*this);
}

std::string TextView::textInputModePrimaryLanguage() const
{
    return Keyboard::shared().inputLanguage();
}

double TextView::lineWidth(double width) const
{
    // Subtracts the side insets and 5 points of padding on each side, never going below zero:
    // width 100 with zero insets gives 90.
    return std::max(0.0, width - inset_.left - inset_.right - 2 * kLinePadding);
}

int TextView::lineCountAtLineWidth(double lineWidth) const
{
    // Attributed text is counted afresh each time and bypasses the line cache.
    if (attributed_) {
        return platform::lineCount(text_, font_, lineWidth);
    }
    return lines_.lineCount(text_, font_, lineWidth);
}

Size TextView::measure(double width) const
{
    double textWidth = lineWidth(width);
    Size s;
    if (attributed_) {
        s = platform::measureAttributed(*attributed_, {textWidth, 0});
    } else if (text_.empty()) {
        // Empty text is measured as one space, so an empty view still keeps one line's height.
        s = platform::measureText(" ", font_, {textWidth, 0});
    } else {
        // The kept lines: a keystroke lays out the lines around it only.
        s = lines_.size(text_, font_, textWidth);
        if (!text_.empty() && text_.back() == '\n') {
            // A trailing newline puts the caret on an empty last line, which measuring alone does
            // not count.
            s.height += font_.lineHeight();
        }
    }
    // Rounded up after adding the top and bottom insets (8 each by default).
    return {width, std::ceil(s.height + inset_.top + inset_.bottom)};
}

Size TextView::contentSize() const
{
    Size s = measure(bounds().width());
    s.height = std::max(s.height, bounds().height());
    return s;
}

void TextView::setContentOffset(Point offset, bool animated)
{
    // The offset is clamped to [0, content height - bounds height], and x is always 0: content 300
    // and bounds 200 give maxY 100, so a request for 150 ends at 100.
    double maxY = std::max(0.0, contentSize().height - bounds().height());
    offset_ = {0, std::clamp(offset.y, 0.0, maxY)};
}

void TextView::scrollRangeToVisible(TextRange range)
{
    // Headless: the caret line is taken to be the end of the text.
    setContentOffset({0, contentSize().height});
}

Size TextView::sizeThatFits(Size size) const
{
    // A width of 0 or less means measure at the view's own width.
    return measure(size.width > 0 ? size.width : bounds().width());
}

bool TextView::applyChange(TextRange range, const std::string& replacement, bool askDelegate)
{
    // Clamped before the delegate sees it, so the delegate only ever gets a range inside the text.
    range = TextEditing::clamped(range, TextEditing::length(*this));
    // Holds a shared reference so the view outlives any delegate callback that drops its last
    // other owner.
    auto self = sharedView();
    if (askDelegate) {
        if (auto d = delegate()) {
            if (!d->shouldChangeTextInRange(*this, range, replacement)) {
                return false;
            }
        }
    }
    TextEditing::replaceText(*this, range, replacement);
    // A typed change drops the attributed text; the view continues as plain text.
    attributed_.reset();
    // The caret follows the insertion: replacing {2,3} with "ab" leaves {4,0}.
    selection_ = {range.location + utf16Length(replacement), 0};
    return true;
}

void TextView::notifyChanged()
{
    auto self = sharedView();
    if (auto d = delegate()) {
        d->textViewDidChange(*this);
    }
    platform::NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, static_cast<View*>(this));
}

bool TextView::replace(TextRange range, const std::string& replacement)
{
    return TextEditing::replace(*this, range, replacement);
}

bool TextView::insertText(const std::string& text)
{
    if (marked_) {
        // While composing, typing commits the marked text with the new characters appended.
        return commitMarkedText(markedText() + text);
    }
    return replace(selection_, text);
}

bool TextView::deleteBackward()
{
    return TextEditing::deleteBackward(*this, [this] {
        // The platform still asks the delegate about an empty deletion.
        if (auto d = delegate()) {
            d->shouldChangeTextInRange(*this, {0, 0}, "");
        }
    });
}

void TextView::setMarkedText(const std::string& text)
{
    TextEditing::setMarkedText(*this, text);
}

bool TextView::commitMarkedText(const std::string& finalText)
{
    return TextEditing::commitMarkedText(*this, finalText);
}

void TextView::unmarkText()
{
    marked_.reset();
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder()) {
        // Already editing: succeeds without asking the delegate again or posting a second begin
        // notification.
        return true;
    }
    if (!canBecomeFirstResponder()) {
        return false;
    }
    auto self = sharedView();
    if (auto d = delegate()) {
        if (!d->textViewShouldBeginEditing(*this)) {
            return false;
        }
    }
    Keyboard::shared().beginHandOver();
    bool ok = View::becomeFirstResponder();
    Keyboard::shared().endHandOver();
    if (!ok) {
        return false;
    }
    Keyboard::shared().setAccessoryView(accessoryView_);
    Keyboard::shared().setNumberPad(false);
    Keyboard::shared().show();
    if (auto d = delegate()) {
        d->textViewDidBeginEditing(*this);
    }
    platform::NotificationCenter::defaultCenter().post(kTextViewTextDidBeginEditingNotification,
                                                       static_cast<View*>(this));
    return true;
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder()) {
        // Not editing, so there is nothing to end and it succeeds.
        return true;
    }
    auto self = sharedView();
    if (auto d = delegate()) {
        if (!d->textViewShouldEndEditing(*this)) {
            return false;
        }
    }
    return View::resignFirstResponder();
}

void TextView::didResignFirstResponder()
{
    auto self = sharedView();
    // Dropping the marked range keeps the composed characters in the text as typed.
    marked_.reset();
    Keyboard::shared().hide();
    if (auto d = delegate()) {
        d->textViewDidEndEditing(*this);
    }
    platform::NotificationCenter::defaultCenter().post(kTextViewTextDidEndEditingNotification,
                                                       static_cast<View*>(this));
}

void TextView::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    touchDown_.reset();
    if (!touches.empty()) {
        // Only the first touch is recorded; touchesEnded tests the tap against it.
        touchDown_ = touches.front().locationInWindow;
    }
    View::touchesBegan(touches, event);
}

void TextView::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    // Taken and cleared at once, so a later end with no begin never reuses an old point.
    const std::optional<Point> down = std::exchange(touchDown_, std::nullopt);
    // A read-only view, or a touch that is not a tap, is handed to View as usual.
    if (editable_ && !touches.empty() && TextEditing::tapped(*this, down, touches.front())) {
        becomeFirstResponder();
        return;
    }
    View::touchesEnded(touches, event);
}

std::string TextView::accessibilityText() const
{
    // An explicit accessibility label wins over the text itself.
    if (!accessibilityLabel().empty()) {
        return accessibilityLabel();
    }
    return text_;
}

std::string TextView::dumpDetails() const
{
    std::string d;
    // Joins parts with single spaces, with none before the first.
    auto add = [&d](const std::string& s) { d += d.empty() ? s : " " + s; };
    if (!editable_) {
        add("read-only");
    }
    if (isFirstResponder()) {
        add("editing");
    }
    if (marked_) {
        add("marked=\"" + markedText() + "\"");
    }
    return d;
}

void TextView::draw(platform::Canvas& canvas)
{
    Rect b = bounds();
    // The text rect moves up by the scroll offset and spans the whole content height, so the clip
    // hides what lies outside the bounds.
    Rect r(b.x() + inset_.left + kLinePadding, b.y() + inset_.top - offset_.y,
           std::max(0.0, b.width() - inset_.left - inset_.right - 2 * kLinePadding), contentSize().height);
    if (attributed_) {
        canvas.drawAttributed(*attributed_, r, alignment_, platform::LineBreakMode::WordWrap, 0);
    } else if (!text_.empty()) {
        canvas.drawText(text_, r, font_, textColor_, alignment_, platform::LineBreakMode::WordWrap, 0);
    }
}

}  // namespace ui
