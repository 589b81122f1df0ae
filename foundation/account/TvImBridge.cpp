/*
 * Provides the process-wide TvImBridge: by default a SharedClientBridge that forwards each call to
 * platform::ImClient::shared(), replaceable through install. The mutex guards only the pointer.
 * Callers keep their own shared_ptr copy, so an install does not change a bridge already handed
 * out.
 */
#include "foundation/account/TvImBridge.h"

#include <mutex>

#include "platform/im/ImClient.h"

namespace {

// The shared instant-messaging client of the application.
class SharedClientBridge final : public TvImBridge {
public:
    // Copies every non-null buddy by value, so callers hold no pointers into the client's list.
    std::vector<platform::ImBuddy> imBuddies() override
    {
        std::vector<platform::ImBuddy> list;
        for (const auto& buddy : platform::ImClient::shared().imBuddies()) {
            if (buddy) {
                list.push_back(*buddy);
            }
        }
        return list;
    }
    std::vector<std::string> imBlockedNames() override { return platform::ImClient::shared().imBlockedNames(); }
    std::string currentImAccountName() override { return platform::ImClient::shared().currentImAccountName(); }
    platform::ImErrorOpt sendImBuddyRequest(const std::string& name, const std::string& message) override
    {
        return platform::ImClient::shared().sendImBuddyRequest(name, message);
    }
    void blockImBuddy(const std::string& name, Completion completion) override
    {
        platform::ImClient::shared().blockImBuddy(name, 0, std::move(completion));
    }
    void unblockImBuddy(const std::string& name, Completion completion) override
    {
        platform::ImClient::shared().unblockImBuddy(name, std::move(completion));
    }
};

struct InstalledBridge {
    std::mutex mutex;
    std::shared_ptr<TvImBridge> bridge;
};

InstalledBridge& installedBridge()
{
    static InstalledBridge i;
    return i;
}

std::shared_ptr<TvImBridge> makeDefault()
{
    return std::make_shared<SharedClientBridge>();
}

}  // namespace

// Creates the default bridge lazily, including after install(nullptr), so this never returns null.
std::shared_ptr<TvImBridge> TvImBridge::current()
{
    auto& i = installedBridge();
    std::lock_guard lock(i.mutex);
    if (!i.bridge) {
        i.bridge = makeDefault();
    }
    return i.bridge;
}

void TvImBridge::install(std::shared_ptr<TvImBridge> bridge)
{
    auto& i = installedBridge();
    std::lock_guard lock(i.mutex);
    i.bridge = std::move(bridge);
}
