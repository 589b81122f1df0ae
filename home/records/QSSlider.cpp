/*
 * Sets the slider's thumb pictures and track tints once, at construction. It also places the thumb
 * from the value's share of the maximum.
 */
#include "home/records/QSSlider.h"

#include "foundation/text/TvUtilities.h"

QSSlider::QSSlider(ui::Rect frame) : ui::Slider(frame)
{
    setUp();
}

void QSSlider::setUp()
{
    setThumbImage(UIImageHelpers::imageOriginallyWithName("点1"), ui::ControlStateNormal);
    setThumbImage(UIImageHelpers::imageOriginallyWithName("点2"), ui::ControlStateHighlighted);
    setMaximumTrackTintColor(platform::Color::white().withAlpha(0.2));
    setMinimumTrackTintColor(platform::Color::white().withAlpha(1.0));
}

ui::Rect QSSlider::thumbRectForBounds(ui::Rect bounds, ui::Rect trackRect, double value) const
{
    const double maximum = maximumValue();
    // A maximum of 0 gives fraction 0. Example: track 200, value 0.5, maximum 1 puts the left edge
    // at 95, so the 10-wide thumb is centred at 100.
    const double fraction = maximum != 0 ? value / maximum : 0;
    return ui::Rect(trackRect.width() * fraction - 5, (bounds.height() - 10) / 2, 10, 10);
}
