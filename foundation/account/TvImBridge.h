#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/im/ImTypes.h"

// What the foundation asks of the instant-messaging client: the buddy list,
// the blacklist, the logged-in account name, friend requests and blocking.
// The default bridge talks to the shared ImClient; tests may install another.
class TvImBridge {
public:
    using Completion = std::function<void(const platform::ImErrorOpt& error)>;

    virtual ~TvImBridge() = default;

    virtual std::vector<platform::ImBuddy> imBuddies() = 0;
    virtual std::vector<std::string> imBlockedNames() = 0;
    // Empty when logged out.
    virtual std::string currentImAccountName() = 0;
    // Synchronous; none on success.
    virtual platform::ImErrorOpt sendImBuddyRequest(const std::string& name, const std::string& message) = 0;
    // Completions on the main run loop.
    virtual void blockImBuddy(const std::string& name, Completion completion) = 0;
    virtual void unblockImBuddy(const std::string& name, Completion completion) = 0;

    static std::shared_ptr<TvImBridge> current();
    // Replaces the bridge (null restores the default).
    static void install(std::shared_ptr<TvImBridge> bridge);
};
