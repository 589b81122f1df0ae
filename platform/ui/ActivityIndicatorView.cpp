/*
 * Draws a twelve-spoke spinner fading around the circle. startAnimating and stopAnimating only set
 * the flag and visibility; draw paints the same spokes either way.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>

#include "platform/graphics/Canvas.h"

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style)
{
    // Sized to its style from the start, hidden until started, and never takes touches.
    setFrame(Rect({0, 0}, sizeThatFits({})));
    setHidden(true);
    setUserInteractionEnabled(false);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style)
{
    // Changes colour choice but not the frame; the size from sizeThatFits is not reapplied here.
    style_ = style;
}

void ActivityIndicatorView::startAnimating()
{
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating()
{
    animating_ = false;
    if (hidesWhenStopped_) {
        setHidden(true);
    }
}

void ActivityIndicatorView::setHidesWhenStopped(bool on)
{
    hidesWhenStopped_ = on;
    // Takes effect at once: turning it on while stopped hides the view, turning it off shows it
    // even if stopped.
    setHidden(on && !animating_);
}

Size ActivityIndicatorView::sizeThatFits(Size size) const
{
    // The given size is ignored: 37 × 37 for WhiteLarge, 20 × 20 otherwise.
    return style_ == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::draw(platform::Canvas& canvas)
{
    Color c = color_.value_or(style_ == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white());
    Rect b = bounds();
    double r = std::min(b.width(), b.height()) / 2;
    // Spokes every 30 degrees run from half the radius to the radius; in a 20-point view r = 10,
    // so each runs 5 to 10 with width 2, and alpha rises from 25% of the colour's for spoke 0 to
    // all of it for spoke 11.
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        Point from{b.midX() + std::cos(a) * r * 0.5, b.midY() + std::sin(a) * r * 0.5};
        Point to{b.midX() + std::cos(a) * r, b.midY() + std::sin(a) * r};
        canvas.strokeLine(from, to, r / 5, c.withAlpha(c.a * (0.25 + 0.75 * i / 11.0)));
    }
}

}  // namespace ui
