#include "foundation/controls/NameLabel.h"

#include <algorithm>

double placeNameLabel(ui::Label& label, ui::Point origin, double height, double room)
{
    label.setNumberOfLines(1);
    label.setLineBreakMode(platform::LineBreakMode::TruncateTail);
    const double natural = label.sizeThatFits({0, height}).width;
    const double width = std::clamp(natural, 0.0, std::max(0.0, room));
    label.setFrame(ui::Rect(origin.x, origin.y, width, height));
    return width;
}
