#include "platform/core/DeviceNetwork.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/core/LocalizedStrings.h"

namespace platform {
namespace {

struct NetworkState {
    std::mutex mutex;
    bool available = true;
    std::vector<std::weak_ptr<DeviceNetwork::Observer>> observers;
};

// Never destroyed: a client may end its observation while the process ends.
NetworkState& state()
{
    static NetworkState* s = new NetworkState;
    return *s;
}

}  // namespace

bool DeviceNetwork::available()
{
    std::lock_guard lock(state().mutex);
    return state().available;
}

void DeviceNetwork::setAvailable(bool available)
{
    std::vector<std::weak_ptr<Observer>> told;
    {
        std::lock_guard lock(state().mutex);
        if (state().available == available) {
            return;
        }
        state().available = available;
        told = state().observers;
    }
    // Outside the lock: an observer may read the state, or end its
    // observation (its own or a later one's). Each is held only for its own
    // call, so one that an earlier call ended is not called.
    for (const auto& weak : told) {
        if (auto observer = weak.lock()) {
            (*observer)(available);
        }
    }
}

std::shared_ptr<void> DeviceNetwork::observe(Observer observer)
{
    auto entry = std::make_shared<Observer>(std::move(observer));
    std::lock_guard lock(state().mutex);
    auto& observers = state().observers;
    observers.erase(std::remove_if(observers.begin(), observers.end(),
                                   [](const std::weak_ptr<Observer>& o) { return o.expired(); }),
                    observers.end());
    observers.push_back(entry);
    return entry;
}

std::string DeviceNetwork::offlineDescription()
{
    return localizedString(kOfflineTextKey, kOfflineDevelopmentText);
}

}  // namespace platform
