#pragma once

#include "platform/ui/Slider.h"

// The player's progress slider: its own thumb pictures ("点1", "点2" while
// dragged), a white track (alpha 1.0 left of the thumb, 0.2 right of it) and
// a small 10 x 10 thumb whose left edge sits at track width x (value /
// maximum) - 5, centred vertically.
class QSSlider : public ui::Slider {
public:
    explicit QSSlider(ui::Rect frame = ui::Rect());
    std::string className() const override { return "QSSlider"; }

    ui::Rect thumbRectForBounds(ui::Rect bounds, ui::Rect trackRect, double value) const override;

private:
    void setUp();
};
