/*
 * A horizontal slider whose value is kept between its minimum and maximum. Changing either bound
 * re-clamps the current value. A drag maps the touch's x across the full bounds width to a value,
 * sending value-changed on each move only when continuous, and once more on release while
 * tracking. Drawing puts a 2-point track across the middle, colours it differently left and right
 * of the thumb centre, and draws the thumb image for the highlight state or a white circle.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cstdio>

#include "platform/graphics/Canvas.h"

namespace ui {

Slider::Slider(Rect frame) : Control(frame) {}

void Slider::setValue(double value, bool animated)
{
    // std::clamp needs lo <= hi; when max is below min the upper bound becomes min, so the value
    // equals min.
    value_ = std::clamp(value, min_, std::max(min_, max_));
}

void Slider::setMinimumValue(double v)
{
    min_ = v;
    setValue(value_);
}

void Slider::setMaximumValue(double v)
{
    max_ = v;
    setValue(value_);
}

void Slider::setThumbImage(platform::ImagePtr image, unsigned state)
{
    // Any state with the highlighted bit sets the highlighted image; every other state shares the
    // normal one.
    if (state & ControlStateHighlighted) {
        highlightedThumb_ = std::move(image);
    } else {
        thumb_ = std::move(image);
    }
    setNeedsDisplay();
}

platform::ImagePtr Slider::thumbImageForState(unsigned state) const
{
    return (state & ControlStateHighlighted) ? highlightedThumb_ : thumb_;
}

platform::ImagePtr Slider::currentThumbImage() const
{
    if (isHighlighted() && highlightedThumb_) {
        return highlightedThumb_;
    }
    return thumb_;
}

Rect Slider::trackRectForBounds(Rect bounds) const
{
    return Rect(bounds.x(), bounds.midY() - 1, bounds.width(), 2);
}

Rect Slider::thumbRectForBounds(Rect bounds, Rect trackRect, double value) const
{
    // Equal bounds give f = 0 and the thumb sits at the track's left. Example: range 0..10, value
    // 2.5, track x 0 width 200 gives x = 50 and a thumb spanning 36..64.
    const double f = max_ > min_ ? (value - min_) / (max_ - min_) : 0;
    const double x = trackRect.x() + trackRect.width() * f;
    return Rect(x - 14, bounds.midY() - 14, 28, 28);
}

void Slider::userSetValue(double value)
{
    setValue(value);
    sendActionsForControlEvents(ControlEventValueChanged);
}

double Slider::valueAt(Point p) const
{
    // Uses the whole bounds width, not the track. Example: width 200, x = 50, range 0..10 gives
    // 2.5; x beyond either edge clamps to a bound. max(1.0, ...) avoids dividing by zero.
    double w = std::max(1.0, bounds().width());
    return min_ + (max_ - min_) * std::clamp(p.x / w, 0.0, 1.0);
}

void Slider::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    // Keeps the slider alive while the base class sends events to targets.
    auto self = sharedView();
    Control::touchesBegan(touches, event);
}

void Slider::touchesMoved(const std::vector<Touch>& touches, const Event& event)
{
    auto self = sharedView();
    Control::touchesMoved(touches, event);
    if (!touches.empty() && isEnabled()) {
        setValue(valueAt(touches.front().locationInView(this)));
        if (continuous_) {
            sendActionsForControlEvents(ControlEventValueChanged);
        }
    }
}

void Slider::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    auto self = sharedView();
    // The final value is set before the base call, while isTracking is still true.
    if (!touches.empty() && isEnabled() && isTracking()) {
        setValue(valueAt(touches.front().locationInView(this)));
        sendActionsForControlEvents(ControlEventValueChanged);
    }
    Control::touchesEnded(touches, event);
}

std::string Slider::dumpDetails() const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "value=%g", value_);
    std::string d = Control::dumpDetails();
    return d.empty() ? buf : d + " " + buf;
}

void Slider::draw(platform::Canvas& canvas)
{
    const Rect b = bounds();
    const Rect track = trackRectForBounds(b);
    const Rect thumb = thumbRectForBounds(b, track, value_);
    const double y = track.midY();
    // The thumb centre is clamped to the track so the colour split point stays on it.
    const double x = std::clamp(thumb.midX(), track.x(), track.maxX());
    canvas.strokeLine({track.x(), y}, {x, y}, 2, minTint_.value_or(tintColor()));
    canvas.strokeLine({x, y}, {track.maxX(), y}, 2, maxTint_.value_or(Color::rgb(183, 183, 183)));
    if (auto image = currentThumbImage()) {
        canvas.drawImage(*image, thumb);
    } else {
        canvas.fillEllipse(thumb, Color::white());
    }
}

}  // namespace ui
