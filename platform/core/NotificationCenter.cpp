/*
 * Keeps a locked list of observer entries, each with an id, an owner pointer, a name and a shared
 * handler, and delivers each post to them synchronously. Ids come from a counter starting at 1, so
 * 0 never names an entry and ObserverToken uses it to mean empty. post copies the matching
 * handlers under the lock, releases it, then calls each one that is still registered, so handlers
 * may add or remove observers while being called.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>

#include "platform/core/Json.h"

namespace platform {

const Json& Notification::info() const
{
    // A function-local static, so a null userInfo still yields a reference that outlives the call.
    static const Json empty = Json::object();
    return userInfo ? *userInfo : empty;
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
    if (this != &other) {
        // Ends this token's own observation before taking over the other's, so moving onto a live
        // token does not leave its entry behind.
        reset();
        center_ = other.center_;
        id_ = other.id_;
        other.center_ = nullptr;
        other.id_ = 0;
    }
    return *this;
}

void ObserverToken::reset()
{
    if (center_ && id_) {
        center_->removeObserver(id_);
    }
    center_ = nullptr;
    id_ = 0;
}

uint64_t ObserverToken::release()
{
    uint64_t id = id_;
    center_ = nullptr;
    id_ = 0;
    return id;
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Allocated and never deleted, so it stays usable during static destruction.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

uint64_t NotificationCenter::addObserver(const void* observer, const std::string& name, Handler handler)
{
    std::lock_guard lock(mutex_);
    uint64_t id = nextId_++;
    // The handler sits in a shared_ptr so a snapshot taken by post keeps it alive even if the
    // entry is erased mid-delivery.
    entries_.push_back({id, observer, name, std::make_shared<Handler>(std::move(handler))});
    return id;
}

ObserverToken NotificationCenter::observe(const void* observer, const std::string& name, Handler handler)
{
    return ObserverToken(this, addObserver(observer, name, std::move(handler)));
}

void NotificationCenter::removeObserver(uint64_t id)
{
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
}

void NotificationCenter::removeObserver(const void* observer)
{
    if (!observer) {
        return;
    }
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name)
{
    if (!observer) {
        return;
    }
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.observer == observer && e.name == name; });
}

bool NotificationCenter::isRegistered(uint64_t id) const
{
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<std::pair<uint64_t, std::shared_ptr<Handler>>> snapshot;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_) {
            if (e.name.empty() || e.name == notification.name) {
                snapshot.emplace_back(e.id, e.handler);
            }
        }
    }
    for (auto& [id, handler] : snapshot) {
        // Rechecked for each handler: one removed by an earlier handler in this post is skipped,
        // and an empty std::function is never called.
        if (isRegistered(id) && *handler) {
            (*handler)(notification);
        }
    }
}

void NotificationCenter::post(const std::string& name, std::any object, JsonPtr userInfo)
{
    post(Notification{name, std::move(object), std::move(userInfo)});
}

size_t NotificationCenter::observerCount(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    // Exact match only: for a given name, observers registered with an empty name are not counted.
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; }));
}

}  // namespace platform
