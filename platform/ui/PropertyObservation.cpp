#include "platform/ui/PropertyObservation.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

namespace {

using FrameObserver = std::function<void(const Rect&)>;

// Views are touched on the main thread only; so is this table.
std::unordered_map<const View*, std::vector<std::weak_ptr<FrameObserver>>>& frameObserversByView()
{
    // Never freed: what goes at exit may still reach it.
    static auto* observers = new std::unordered_map<const View*, std::vector<std::weak_ptr<FrameObserver>>>;
    return *observers;
}

}  // namespace

ObservationToken observeFrame(View& view, std::function<void(const Rect& frame)> observer)
{
    auto entry = std::make_shared<FrameObserver>(std::move(observer));
    auto& list = frameObserversByView()[&view];
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& o) { return o.expired(); }), list.end());
    list.push_back(entry);
    return entry;
}

ObservationToken observeSize(View& view, std::function<void(Size size)> observer)
{
    return observeFrame(view, [observer = std::move(observer)](const Rect& frame) { observer(frame.size); });
}

size_t geometryObserverCount(const View& view)
{
    auto it = frameObserversByView().find(&view);
    if (it == frameObserversByView().end()) {
        return 0;
    }
    return size_t(std::count_if(it->second.begin(), it->second.end(), [](const auto& o) { return !o.expired(); }));
}

namespace detail {

void viewGeometryDidChange(View& view)
{
    auto& observers = frameObserversByView();
    if (observers.empty()) {
        return;
    }
    auto it = observers.find(&view);
    if (it == observers.end()) {
        return;
    }
    // A snapshot: observers may add or end observations while being told.
    auto snapshot = it->second;
    const Rect frame = view.frame();
    bool anyLeft = false;
    for (auto& weak : snapshot) {
        if (auto observer = weak.lock()) {
            anyLeft = true;
            (*observer)(frame);
        }
    }
    if (!anyLeft) {
        // Every token is gone: drop the entry (looked up again, the table may have changed).
        auto again = observers.find(&view);
        if (again != observers.end() &&
            std::all_of(again->second.begin(), again->second.end(), [](const auto& o) { return o.expired(); })) {
            observers.erase(again);
        }
    }
}

void forgetGeometryObservers(const View* view)
{
    auto& observers = frameObserversByView();
    if (!observers.empty()) {
        observers.erase(view);
    }
}

}  // namespace detail

}  // namespace ui
