#pragma once

#include <memory>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"

namespace platform {
class Canvas;
}

namespace ui {

class View;
using platform::Color;
using platform::Point;
using platform::Rect;

// A layer of its own inside a view's layer: a rectangle in the view's
// coordinates filled with a colour at an opacity. A view draws its sublayers
// over its background and content and under its subviews, bottom first.
class PlainLayer {
public:
    virtual ~PlainLayer() = default;

    Rect frame;
    Color backgroundColor = Color::clear();
    double opacity = 1;
    bool hidden = false;

    virtual void draw(platform::Canvas& canvas) const;
};

// A layer filled with a linear gradient: the colours at their locations
// (0..1 along the line from `startPoint` to `endPoint`, both in unit
// coordinates of the frame; top to bottom by default). Without locations the
// colours spread evenly; when the counts differ, only the pairs that exist
// are used.
class GradientLayer : public PlainLayer {
public:
    std::vector<Color> colors;
    std::vector<double> locations;
    Point startPoint{0.5, 0};
    Point endPoint{0.5, 1};

    void draw(platform::Canvas& canvas) const override;
};

using PlainLayerPtr = std::shared_ptr<PlainLayer>;

// The sublayers of a view's layer, bottom first (none until one is added;
// they go with the view).
const std::vector<PlainLayerPtr>& sublayersOf(const View& view);
void addSublayer(View& view, PlainLayerPtr sublayer);
// At `index` (clamped to the end); a layer already there moves.
void insertSublayer(View& view, PlainLayerPtr sublayer, size_t index);
void removeSublayer(View& view, const PlainLayerPtr& sublayer);
// Draws the view's sublayers (the view's own drawing step calls this).
void drawSublayers(const View& view, platform::Canvas& canvas);
// Forgets the sublayers of a view that goes away.
void forgetSublayers(const View* view);

}  // namespace ui
