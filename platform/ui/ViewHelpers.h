#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

// Small pieces shared by views that keep optional child views in member slots (background views,
// side views) and by the list views that keep their visible pieces in maps.

// Puts `view` into `slot`; the previous occupant leaves `parent` when it is still shown there.
inline void replaceSlotView(View& parent, std::shared_ptr<View>& slot, std::shared_ptr<View> view)
{
    if (slot && slot->superview() == &parent) {
        slot->removeFromSuperview();
    }
    slot = std::move(view);
}

// Brings `view` into `parent` at `index` or takes it out, as `show` says; nothing moves when it is
// already where it belongs.
inline void showSlotView(View& parent, const std::shared_ptr<View>& view, bool show, size_t index)
{
    if (show && view->superview() != &parent) {
        parent.insertSubview(view, index);
    } else if (!show && view->superview() == &parent) {
        view->removeFromSuperview();
    }
}

// A list view's reuse pool keeps at most this many free cells (or supplementary views) per
// identifier.
inline constexpr size_t kReusePoolLimit = 64;

// The value kept under `key`, or an empty pointer.
template <class Map, class Key>
typename Map::mapped_type valueOrNull(const Map& map, const Key& key)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

template <class Map>
std::vector<typename Map::key_type> keysOf(const Map& map)
{
    std::vector<typename Map::key_type> keys;
    for (const auto& entry : map) {
        keys.push_back(entry.first);
    }
    return keys;
}

template <class Map>
std::vector<typename Map::mapped_type> valuesOf(const Map& map)
{
    std::vector<typename Map::mapped_type> values;
    for (const auto& entry : map) {
        values.push_back(entry.second);
    }
    return values;
}

}  // namespace ui
