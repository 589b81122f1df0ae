/*
 * Grows a text input with its text between a minimum and a maximum line count, around an internal
 * text view that also draws a placeholder. The internal view's delegate is a Forwarder owned by
 * the outer view, which relays editing events to the outer view's delegate and calls refreshHeight
 * on each change. refreshHeight counts wrapped lines, clamps them to the limits, measures that
 * many lines, and resizes the view, telling the delegate before and after. Past the maximum, the
 * internal view scrolls to keep the selection visible.
 */
#include "platform/ui/ExpandingTextView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"

namespace ui {

std::string ExpandingInternalTextView::accessibilityText() const
{
    std::string shown = TextView::accessibilityText();
    return shown.empty() ? placeholder_ : shown;
}

void ExpandingInternalTextView::draw(platform::Canvas& canvas)
{
    TextView::draw(canvas);
    // The placeholder shows only with no text and no input-method composition in progress, so it
    // never overlaps marked text.
    if (text().empty() && !placeholder_.empty() && !markedTextRange()) {
        EdgeInsets inset = textContainerInset();
        Rect b = bounds();
        // The placeholder is inset by 5 on each side, matching the text view's own line padding,
        // and drawn one line tall with its tail truncated.
        canvas.drawText(placeholder_, Rect(inset.left + 5, inset.top, b.width() - inset.left - inset.right - 10,
                                           font().lineHeight()),
                        font(), placeholderColor, textAlignment(), platform::LineBreakMode::TruncateTail, 1);
    }
}

// Hears the text view inside and tells the expanding view (the text view
// holds its delegate weakly; the expanding view owns this object).
class ExpandingTextView::Forwarder : public TextViewDelegate {
public:
    explicit Forwarder(ExpandingTextView* owner) : owner_(owner) {}

    bool textViewShouldBeginEditing(TextView&) override
    {
        auto d = owner_->delegate_.lock();
        // With no delegate, editing is allowed.
        return !d || d->growingTextViewShouldBeginEditing(*owner_);
    }
    void textViewDidBeginEditing(TextView&) override
    {
        if (auto d = owner_->delegate_.lock()) {
            d->growingTextViewDidBeginEditing(*owner_);
        }
    }
    void textViewDidEndEditing(TextView&) override
    {
        if (auto d = owner_->delegate_.lock()) {
            d->growingTextViewDidEndEditing(*owner_);
        }
    }
    bool shouldChangeTextInRange(TextView&, TextRange range, const std::string& replacement) override
    {
        auto d = owner_->delegate_.lock();
        if (!d) {
            return true;
        }
        // A lone line break counts as the return key, so the delegate can veto it before the
        // general change check.
        if (replacement == "\n" && !d->growingTextViewShouldReturn(*owner_)) {
            return false;
        }
        return d->growingTextViewShouldChangeTextInRange(*owner_, range, replacement);
    }
    void textViewDidChange(TextView&) override
    {
        // Keeps the outer view alive while the resize and the delegate run, since either may
        // release it.
        auto keep = owner_->sharedView();
        owner_->refreshHeight();
        if (auto d = owner_->delegate_.lock()) {
            d->growingTextViewDidChange(*owner_);
        }
    }

private:
    ExpandingTextView* owner_;
};

ExpandingTextView::ExpandingTextView(Rect frame) : View(frame)
{
    internal_ = std::make_shared<ExpandingInternalTextView>(Rect(0, 0, frame.width(), frame.height()));
    internal_->setFont(platform::Font::systemFont(13));
    internal_->setTextContainerInset({8, 0, 8, 0});
    internal_->setScrollEnabled(false);
    internal_->setBackgroundColor(Color::clear());
    // Held strongly here because the text view keeps its delegate only weakly.
    forwarder_ = std::make_shared<Forwarder>(this);
    internal_->setDelegate(forwarder_);
    addSubview(internal_);
    setClipsToBounds(true);
    setBackgroundColor(Color::white());
}

ExpandingTextView::~ExpandingTextView()
{
    // Detaches the forwarder, whose raw owner pointer would dangle once this view is destroyed.
    internal_->setDelegate(std::weak_ptr<TextViewDelegate>());
}

std::string ExpandingTextView::dumpDetails() const
{
    return "lines=" + std::to_string(minLines_) + ".." + std::to_string(maxLines_) +
           (internal_->isScrollEnabled() ? " scrolling" : "");
}

void ExpandingTextView::setText(const std::string& text)
{
    internal_->setText(text);
    refreshHeight();
}

void ExpandingTextView::setFont(const platform::Font& font)
{
    internal_->setFont(font);
    refreshHeight();
}

void ExpandingTextView::setPlaceholder(const std::string& text)
{
    internal_->setPlaceholder(text);
}

void ExpandingTextView::setMinNumberOfLines(int lines)
{
    // Keeps 1 <= min <= max: setting min to 5 while max is 3 lifts max to 5.
    minLines_ = std::max(1, lines);
    maxLines_ = std::max(maxLines_, minLines_);
    refreshHeight();
}

void ExpandingTextView::setMaxNumberOfLines(int lines)
{
    maxLines_ = std::max(1, lines);
    // Setting max to 2 while min is 3 lowers min to 2.
    minLines_ = std::min(minLines_, maxLines_);
    refreshHeight();
}

void ExpandingTextView::setContentInset(const EdgeInsets& inset)
{
    contentInset_ = inset;
    setNeedsLayout();
    layoutSubviews();
}

void ExpandingTextView::setScrollable(bool on)
{
    scrollable_ = on;
    refreshHeight();
}

bool ExpandingTextView::becomeFirstResponder()
{
    return internal_->becomeFirstResponder();
}

bool ExpandingTextView::resignFirstResponder()
{
    return internal_->resignFirstResponder();
}

bool ExpandingTextView::isFirstResponder() const
{
    return internal_->isFirstResponder();
}

double ExpandingTextView::textWidth() const
{
    return std::max(1.0, bounds().width() - contentInset_.left - contentInset_.right);
}

double ExpandingTextView::heightForLines(int lines) const
{
    // Measures a stack of one-character lines, so the height depends only on line count and font.
    // For 3 lines it measures "|\n|\n|", then adds the container insets (rounded up together) and
    // the content insets.
    std::string probe = "|";
    for (int i = 1; i < lines; ++i) {
        probe += "\n|";
    }
    Size s = platform::measureText(probe, internal_->font(), {0, 0});
    EdgeInsets inset = internal_->textContainerInset();
    return std::ceil(s.height + inset.top + inset.bottom) + contentInset_.top + contentInset_.bottom;
}

int ExpandingTextView::lineCountOfText() const
{
    const std::string& text = internal_->text();
    if (text.empty()) {
        return 1;
    }
    // The text view's own padding of 5 on each side of its lines.
    EdgeInsets inset = internal_->textContainerInset();
    // The usable wrap width excludes the content insets, the container insets and the padding of 5
    // on each side.
    double width = std::max(1.0, textWidth() - inset.left - inset.right - 10);
    // Pango counts the empty line after a final line break.
    return std::max(1, internal_->lineCountAtLineWidth(width));
}

double ExpandingTextView::fittingHeight() const
{
    return heightForLines(std::clamp(lineCountOfText(), minLines_, maxLines_));
}

void ExpandingTextView::refreshHeight()
{
    // Stops reentry from the delegate calls and layout made during a resize.
    if (resizing_) {
        return;
    }
    double target = fittingHeight();
    // Measured against the raw line count, because the target height is clamped.
    bool overflow = lineCountOfText() > maxLines_;
    internal_->setScrollEnabled(scrollable_ && overflow);
    // A tolerance of half a point keeps rounding noise from causing resizes.
    if (std::abs(target - height()) > 0.5) {
        auto keep = sharedView();
        resizing_ = true;
        if (auto d = delegate_.lock()) {
            d->growingTextView(*this, target);
        }
        setHeight(target);
        layoutSubviews();
        if (auto d = delegate_.lock()) {
            d->growingTextViewDidChangeHeight(*this, target);
        }
        resizing_ = false;
    }
    if (overflow) {
        // Past the last line the text scrolls to keep the caret in view.
        internal_->scrollRangeToVisible(internal_->selectedRange());
    } else {
        // When everything fits, the offset is reset so no leftover scroll hides the first line.
        internal_->setContentOffset({0, 0});
    }
}

void ExpandingTextView::layoutSubviews()
{
    Rect b = bounds();
    internal_->setFrame(Rect(contentInset_.left, contentInset_.top, textWidth(),
                             std::max(0.0, b.height() - contentInset_.top - contentInset_.bottom)));
}

}  // namespace ui
