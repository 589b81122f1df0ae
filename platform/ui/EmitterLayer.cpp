/*
 * Attaches recorded particle emitters to views through one process-wide map keyed by view address,
 * because views have no slot for them. An entry holds its view weakly and its emitters strongly,
 * so an emitter lives while it is attached. Entries whose view has expired are purged on the next
 * attach or lookup, which releases their emitters. Each emitter keeps a weak reference to its
 * host, and removeFromSuperlayer uses it to find and shrink the entry.
 */
#include "platform/ui/EmitterLayer.h"

#include <algorithm>
#include <map>

#include "platform/ui/Animation.h"

namespace ui {
namespace {

struct HostedEmitters {
    std::weak_ptr<View> view;
    std::vector<std::shared_ptr<EmitterLayer>> layers;
};

// The emitters each view's layer holds (the view classes carry no slot for them);
// entries of views that are gone are dropped, releasing their emitters.
std::map<const View*, HostedEmitters>& emittersByView()
{
    // Never freed: what goes at exit may still reach it.
    static auto* entries = new std::map<const View*, HostedEmitters>;
    return *entries;
}

void purgeGoneViews()
{
    auto& entries = emittersByView();
    for (auto it = entries.begin(); it != entries.end();) {
        // Erasing returns the following iterator, so the loop advances either way and never
        // touches an erased entry.
        it = it->second.view.expired() ? entries.erase(it) : std::next(it);
    }
}

}  // namespace

const EmitterCell* EmitterLayer::cellNamed(const std::string& name) const
{
    for (const auto& cell : emitterCells) {
        if (cell.name == name) {
            return &cell;
        }
    }
    return nullptr;
}

std::string EmitterLayer::birthRateKeyPath(const std::string& cellName)
{
    return "emitterCells." + cellName + ".birthRate";
}

std::optional<double> EmitterLayer::birthRateOfCell(const std::string& name, double elapsed) const
{
    const EmitterCell* cell = cellNamed(name);
    if (!cell) {
        return std::nullopt;
    }
    const std::string keyPath = birthRateKeyPath(name);
    for (const auto& key : animationKeys()) {
        auto animation = animationForKey(key);
        if (!animation || animation->keyPath != keyPath || elapsed < 0 || elapsed > animation->duration) {
            continue;
        }
        // The value is linear in elapsed time: going from 2 to 10 over 4 seconds, an elapsed time
        // of 1 gives t 0.25 and a rate of 4. A zero duration only matches at elapsed 0 and gives
        // the end value.
        const double t = animation->duration > 0 ? std::clamp(elapsed / animation->duration, 0.0, 1.0) : 1.0;
        return animation->fromValue + (animation->toValue - animation->fromValue) * t;
    }
    return cell->birthRate;
}

void EmitterLayer::addToLayerOf(View& view)
{
    // Holds the emitter so that leaving the old superlayer, which drops the map's reference,
    // cannot destroy it mid-call.
    auto keep = shared_from_this();
    removeFromSuperlayer();
    // Purging before indexing stops a new view that reuses an expired view's address from
    // inheriting that view's emitters.
    purgeGoneViews();
    auto& entry = emittersByView()[&view];
    entry.view = view.sharedView();
    entry.layers.push_back(keep);
    host_ = entry.view;
}

View* EmitterLayer::superlayerView() const
{
    return host_.lock().get();
}

void EmitterLayer::removeFromSuperlayer()
{
    auto host = host_.lock();
    host_.reset();
    if (!host) {
        return;
    }
    auto it = emittersByView().find(host.get());
    if (it == emittersByView().end()) {
        return;
    }
    // The map may hold the only other reference, so keeping one here stops the erase below from
    // destroying the emitter while this method runs.
    auto keep = weak_from_this().lock();
    auto& layers = it->second.layers;
    layers.erase(std::remove(layers.begin(), layers.end(), keep), layers.end());
    if (layers.empty()) {
        emittersByView().erase(it);
    }
}

std::vector<std::shared_ptr<EmitterLayer>> EmitterLayer::sublayersOf(const View& view)
{
    purgeGoneViews();
    auto it = emittersByView().find(&view);
    return it == emittersByView().end() ? std::vector<std::shared_ptr<EmitterLayer>>{} : it->second.layers;
}

}  // namespace ui
