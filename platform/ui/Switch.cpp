/*
 * Draws the switch as a rounded track with a round thumb. A tap inside flips the state and then
 * sends value-changed.
 */
#include "platform/ui/Switch.h"

#include "platform/graphics/Canvas.h"

namespace ui {

// Only the given origin is kept; the size is always 51×31.
Switch::Switch(Rect frame) : Control(Rect(frame.origin, {51, 31})) {}

void Switch::tappedInside(Point location)
{
    on_ = !on_;
    sendActionsForControlEvents(ControlEventValueChanged);
}

std::string Switch::dumpDetails() const
{
    std::string d = Control::dumpDetails();
    return d + (d.empty() ? "" : " ") + (on_ ? "on" : "off");
}

void Switch::draw(platform::Canvas& canvas)
{
    Rect b = bounds();
    double r = b.height() / 2;
    // The on track uses the on tint when one is set; the off track always has the same fixed grey.
    Color track = on_ ? onTint_.value_or(Color::rgb(76, 217, 100)) : Color::rgb(229, 229, 234);
    canvas.fillRoundedRect(b, r, track);
    double d = b.height() - 4;
    // The thumb is inset 2 points: in a 51×31 switch at x 0 it is 27 wide, at x 2 when off and at
    // x 22 when on.
    double x = on_ ? b.maxX() - d - 2 : b.x() + 2;
    canvas.fillEllipse(Rect(x, b.y() + 2, d, d), thumbTint_.value_or(Color::white()));
}

}  // namespace ui
