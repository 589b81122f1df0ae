#include "platform/net/ReachabilityMonitor.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <mutex>

#include "platform/core/DeviceNetwork.h"
#include "platform/core/RunLoop.h"

namespace platform {
namespace {

struct MonitorState {
    std::mutex mutex;
    ReachabilityMonitor::Callback callback;
    ReachabilityMonitor::Status status = ReachabilityMonitor::Status::NotDetermined;
    bool monitoring = false;
};

// Never destroyed: reports may still be posted while the process ends.
MonitorState& state()
{
    static MonitorState* s = new MonitorState;
    return *s;
}

// Any interface that is up, running and not the loopback counts as Wi-Fi.
ReachabilityMonitor::Status readInterfaces()
{
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return ReachabilityMonitor::Status::NotReachable;
    }
    auto status = ReachabilityMonitor::Status::NotReachable;
    for (struct ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK) && entry->ifa_addr) {
            status = ReachabilityMonitor::Status::WiFi;
            break;
        }
    }
    freeifaddrs(list);
    return status;
}

void report(ReachabilityMonitor::Status status)
{
    RunLoop::main().post([status] {
        ReachabilityMonitor::Callback callback;
        {
            std::lock_guard lock(state().mutex);
            if (!state().monitoring) {
                return;
            }
            callback = state().callback;
        }
        if (callback) {
            callback(status);
        }
    });
}

}  // namespace

ReachabilityMonitor& ReachabilityMonitor::shared()
{
    static ReachabilityMonitor monitor;
    return monitor;
}

void ReachabilityMonitor::setStatusChangeCallback(Callback callback)
{
    std::lock_guard lock(state().mutex);
    state().callback = std::move(callback);
}

void ReachabilityMonitor::startMonitoring()
{
    Status status = readInterfaces();
    {
        std::lock_guard lock(state().mutex);
        if (!DeviceNetwork::available()) {
            status = Status::NotReachable;
        }
        state().monitoring = true;
        state().status = status;
    }
    report(status);
}

void ReachabilityMonitor::stopMonitoring()
{
    std::lock_guard lock(state().mutex);
    state().monitoring = false;
}

ReachabilityMonitor::Status ReachabilityMonitor::status() const
{
    std::lock_guard lock(state().mutex);
    return state().status;
}

void ReachabilityMonitor::setStatus(Status status)
{
    bool reported = false;
    {
        std::lock_guard lock(state().mutex);
        reported = state().monitoring && state().status != status;
        state().status = status;
    }
    // The report goes first: whoever hears of the network's change through
    // it (the request client's status) knows it before the device's clients
    // tell of what the change did to them.
    if (reported) {
        report(status);
    }
    DeviceNetwork::setAvailable(status != Status::NotReachable);
}

bool ReachabilityMonitor::offline() const
{
    return !DeviceNetwork::available();
}

}  // namespace platform
