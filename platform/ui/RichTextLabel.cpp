/*
 * Shows a rich text container and turns a touch that ends inside the bounds into a tap. A tap on a
 * run goes to the delegate; anywhere else, the tap action runs if taps are enabled. Size and
 * drawing both come from the container, and the size is its text width and height whatever size is
 * offered.
 */
#include "platform/ui/RichTextLabel.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Responder.h"

namespace ui {

RichTextLabel::RichTextLabel(Rect frame) : View(frame)
{
    setOpaque(false);
}

std::string RichTextLabel::accessibilityText() const
{
    if (!accessibilityLabel().empty()) {
        return accessibilityLabel();
    }
    return container_ ? container_->text() : std::string();
}

std::string RichTextLabel::dumpDetails() const
{
    if (!container_) {
        return "no text";
    }
    return "runs=" + std::to_string(container_->runs().size()) +
           " textHeight=" + std::to_string(int(container_->textHeight()));
}

void RichTextLabel::setTextContainer(std::shared_ptr<RichTextContainer> container)
{
    container_ = std::move(container);
    setNeedsDisplay();
}

void RichTextLabel::tapAt(Point point)
{
    // Keeps the label alive while the delegate or action runs, since either may remove it.
    auto keep = sharedView();
    if (container_) {
        if (const RichTextRun* run = container_->runAtPoint(point)) {
            // The run is copied so the delegate can change the container without leaving the
            // reference dangling.
            RichTextRun tapped = *run;
            if (auto d = delegate_.lock()) {
                d->richTextLabelDidTapRun(*this, tapped);
            }
            // A tap on a run ends here even with no delegate; the tap action does not run.
            return;
        }
    }
    if (tapEnabled_ && tapAction_) {
        // The action is copied, so calling setTapAction from inside it cannot destroy the running
        // callable.
        auto action = tapAction_;
        action(*this);
    }
}

Size RichTextLabel::sizeThatFits(Size size) const
{
    if (!container_) {
        return {0, 0};
    }
    return {container_->textWidth(), container_->textHeight()};
}

void RichTextLabel::draw(platform::Canvas& canvas)
{
    if (container_) {
        container_->draw(canvas, bounds());
    }
}

void RichTextLabel::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    if (touches.empty()) {
        return;
    }
    Point p = touches.front().locationInView(this);
    // A touch that ends outside the bounds, after the finger slid off, is not a tap.
    if (!bounds().contains(p)) {
        return;
    }
    tapAt(p);
}

}  // namespace ui
