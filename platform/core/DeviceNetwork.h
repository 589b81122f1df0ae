#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// The device's network as every client on the device meets it: there, or
// away (a phone without one). The reachability monitor switches it; while it
// is away the HTTP client's requests and downloads fail at once, and the
// chat client of the device loses its connection to the chat service.
// Thread-safe.
class DeviceNetwork {
public:
    static bool available();
    // Switches the network; the observers are told of a change at once, on
    // this thread, in the order they began, after the state changed.
    static void setAvailable(bool available);

    using Observer = std::function<void(bool available)>;
    // Told of each change for as long as the returned token is held.
    [[nodiscard]] static std::shared_ptr<void> observe(Observer observer);

    // What a request says when it fails for want of a network, in the
    // interface's language (the phone's own words for it).
    static std::string offlineDescription();
    static constexpr const char* kOfflineTextKey = "NSURLError.notConnectedToInternet";
    static constexpr const char* kOfflineDevelopmentText = "The Internet connection appears to be offline.";
};

}  // namespace platform
