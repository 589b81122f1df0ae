/*
 * Draws a track with a filled bar whose width is the progress fraction of the bounds.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cstdio>

#include "platform/graphics/Canvas.h"

namespace ui {

ProgressView::ProgressView(Rect frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

void ProgressView::setProgress(double progress, bool animated)
{
    // Out-of-range values are clamped, so 1.4 becomes 1. animated is not used.
    progress_ = std::clamp(progress, 0.0, 1.0);
}

std::string ProgressView::dumpDetails() const
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "progress=%g", progress_);
    return buf;
}

void ProgressView::draw(platform::Canvas& canvas)
{
    Rect b = bounds();
    canvas.fillRect(b, trackTint_.value_or(Color::rgb(183, 183, 183)));
    // With progress 0.25 on a 200-wide view the fill is 50 wide; without a progress tint it uses
    // the view's tint colour.
    canvas.fillRect(Rect(b.x(), b.y(), b.width() * progress_, b.height()), progressTint_.value_or(tintColor()));
}

}  // namespace ui
