#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace ui {

// One kind of particle of an emitter.
struct EmitterCell {
    std::string name;
    double birthRate = 0;  // particles a second
    double lifetime = 0;   // seconds
    double velocity = 0;
    double velocityRange = 0;
    double xAcceleration = 0;
    double yAcceleration = 0;
    double emissionLongitude = 0;  // radians
    double emissionRange = 0;
    std::string contents;  // a picture of the application's resources
    platform::Color color = platform::Color::white();
    double redRange = 0;
    double greenRange = 0;
    double blueRange = 0;
    double alphaRange = 0;
    double alphaSpeed = 0;
    double scale = 1;
    double scaleSpeed = 0;
    double spin = 0;
    double spinRange = 0;
};

// A particle emitter layer, recorded: its place, shape, modes and cells, and
// the animations added to it (a cell's birth rate is animated by the key path
// "emitterCells.<cell name>.birthRate"). It is added as a sublayer of a
// view's layer, which keeps it until it is removed from that superlayer or
// the view goes. Headless no particle is drawn.
class EmitterLayer : public Layer, public std::enable_shared_from_this<EmitterLayer> {
public:
    Point emitterPosition;
    Size emitterSize;
    std::string emitterMode = "points";    // "points", "outline", "surface", "volume"
    std::string emitterShape = "point";    // "point", "line", "rectangle", "cuboid", "circle", "sphere"
    std::string renderMode = "unordered";  // "unordered", "oldestFirst", "oldestLast", "backToFront", "additive"
    std::vector<EmitterCell> emitterCells;

    const EmitterCell* cellNamed(const std::string& name) const;
    // The key path that animates the birth rate of the named cell.
    static std::string birthRateKeyPath(const std::string& cellName);
    // The named cell's birth rate `elapsed` seconds into the birth-rate
    // animation running on it (linear from its start to its end value), else
    // the cell's own; nothing for an unknown cell.
    std::optional<double> birthRateOfCell(const std::string& name, double elapsed) const;

    // Adds the emitter to the layer of `view` (leaving any earlier superlayer).
    void addToLayerOf(View& view);
    // The view whose layer holds the emitter, or null.
    View* superlayerView() const;
    // Leaves the superlayer; nothing when it has none.
    void removeFromSuperlayer();
    // The emitters the layer of `view` holds, in the order they were added.
    static std::vector<std::shared_ptr<EmitterLayer>> sublayersOf(const View& view);

private:
    std::weak_ptr<View> host_;
};

using EmitterLayerPtr = std::shared_ptr<EmitterLayer>;

}  // namespace ui
