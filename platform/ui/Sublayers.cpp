/*
 * Keeps one process-wide table from a view's address to its sublayers, guarded by one mutex, and
 * draws plain and gradient layers through the canvas and cairo. A view's entry appears on the
 * first insert. It goes when its last layer is removed or forgetSublayers runs. drawSublayers
 * copies the list under the lock and draws after releasing it, so no layer's draw runs while the
 * lock is held.
 */
#include "platform/ui/Sublayers.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include <cairo.h>

#include "platform/graphics/Canvas.h"

namespace ui {

namespace {

// Views are made and drawn on the main thread; the lock only guards against
// a view released on another thread.
std::mutex& tableMutex()
{
    // Never freed: what goes at exit may still reach it.
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::unordered_map<const View*, std::vector<PlainLayerPtr>>& sublayersByView()
{
    // Never freed: what goes at exit may still reach it.
    static auto* layers = new std::unordered_map<const View*, std::vector<PlainLayerPtr>>;
    return *layers;
}

}  // namespace

void PlainLayer::draw(platform::Canvas& canvas) const
{
    if (!backgroundColor.isClear()) {
        // The layer opacity scales the colour's own alpha; for example alpha 0.5 at opacity 0.4
        // fills at 0.2.
        canvas.fillRect(frame, backgroundColor.withAlpha(backgroundColor.a * opacity));
    }
}

void GradientLayer::draw(platform::Canvas& canvas) const
{
    PlainLayer::draw(canvas);
    // Only whole colour/location pairs count; for example 3 colours with 2 locations give 2 stops,
    // and 3 colours with no locations give 3.
    const size_t stops = locations.empty() ? colors.size() : std::min(colors.size(), locations.size());
    if (stops == 0) {
        return;
    }
    // Unit points map into the frame; for example frame x 10 and width 100 with startPoint.x 0.5
    // puts the start at x 60.
    const Point start{frame.minX() + startPoint.x * frame.width(), frame.minY() + startPoint.y * frame.height()};
    const Point end{frame.minX() + endPoint.x * frame.width(), frame.minY() + endPoint.y * frame.height()};
    cairo_t* cr = canvas.context();
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (size_t i = 0; i < stops; ++i) {
        // Without locations the stops spread evenly: 3 stops sit at 0, 0.5 and 1, and a single
        // stop sits at 0 so nothing divides by zero.
        const double offset = locations.empty() ? (stops == 1 ? 0.0 : double(i) / double(stops - 1)) : locations[i];
        const Color& c = colors[i];
        // Each stop's alpha is the product of the colour's alpha, the layer opacity and the canvas
        // alpha, and offsets outside 0..1 are clamped.
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(offset, 0.0, 1.0), c.r, c.g, c.b,
                                          c.a * opacity * canvas.alpha());
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, frame.minX(), frame.minY(), std::abs(frame.width()), std::abs(frame.height()));
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

const std::vector<PlainLayerPtr>& sublayersOf(const View& view)
{
    static const std::vector<PlainLayerPtr> none;
    std::lock_guard lock(tableMutex());
    auto it = sublayersByView().find(&view);
    return it == sublayersByView().end() ? none : it->second;
}

void addSublayer(View& view, PlainLayerPtr sublayer)
{
    insertSublayer(view, std::move(sublayer), SIZE_MAX);
}

void insertSublayer(View& view, PlainLayerPtr sublayer, size_t index)
{
    if (!sublayer) {
        return;
    }
    std::lock_guard lock(tableMutex());
    auto& layers = sublayersByView()[&view];
    // Any earlier copy of the layer is taken out first, so a layer appears once per view and
    // inserting it again moves it.
    layers.erase(std::remove(layers.begin(), layers.end(), sublayer), layers.end());
    // The index is clamped to the list's end; addSublayer passes SIZE_MAX to append.
    index = std::min(index, layers.size());
    layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(index), std::move(sublayer));
}

void removeSublayer(View& view, const PlainLayerPtr& sublayer)
{
    std::lock_guard lock(tableMutex());
    auto it = sublayersByView().find(&view);
    if (it == sublayersByView().end()) {
        return;
    }
    auto& layers = it->second;
    layers.erase(std::remove(layers.begin(), layers.end(), sublayer), layers.end());
    if (layers.empty()) {
        sublayersByView().erase(it);
    }
}

void drawSublayers(const View& view, platform::Canvas& canvas)
{
    std::vector<PlainLayerPtr> layers;
    {
        std::lock_guard lock(tableMutex());
        auto it = sublayersByView().find(&view);
        if (it == sublayersByView().end()) {
            return;
        }
        // The copy lets the drawing run outside the lock, and it keeps the loop steady if a layer
        // is added or removed meanwhile.
        layers = it->second;
    }
    for (const auto& layer : layers) {
        // Hidden layers and those below 0.01 opacity are skipped.
        if (!layer->hidden && layer->opacity >= 0.01) {
            layer->draw(canvas);
        }
    }
}

void forgetSublayers(const View* view)
{
    std::lock_guard lock(tableMutex());
    // The table is keyed by address, so the entry must be erased before another view can reuse
    // that address.
    sublayersByView().erase(view);
}

}  // namespace ui
