#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"

namespace platform {

// A named notification with an optional object and a user-info dictionary.
struct Notification {
    std::string name;
    std::any object;
    JsonPtr userInfo;  // may be null: read it through info()

    const Json& info() const;
    // The object as T, or `fallback` when it holds something else.
    template <class T>
    T objectAs(T fallback = T{}) const
    {
        if (const T* value = std::any_cast<T>(&object)) {
            return *value;
        }
        return fallback;
    }
};

class NotificationCenter;

// Ends its observation when destroyed (or reset).
class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(NotificationCenter* center, uint64_t id) : center_(center), id_(id) {}
    ObserverToken(ObserverToken&& other) noexcept { *this = std::move(other); }
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }

    void reset();
    uint64_t id() const { return id_; }
    // Gives up ownership: the observation stays until removed by id or observer.
    uint64_t release();

private:
    NotificationCenter* center_ = nullptr;
    uint64_t id_ = 0;
};

// Named notifications delivered synchronously on the posting thread, to the
// observers registered when the post began that are still registered when
// their turn comes.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // `observer` identifies the owner for removeObserver(observer); it may be null.
    // An empty name observes every notification.
    uint64_t addObserver(const void* observer, const std::string& name, Handler handler);
    // The same, as a token that ends the observation when destroyed.
    [[nodiscard]] ObserverToken observe(const void* observer, const std::string& name, Handler handler);

    void removeObserver(uint64_t id);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);

    void post(const Notification& notification);
    void post(const std::string& name, std::any object = {}, JsonPtr userInfo = nullptr);

    size_t observerCount(const std::string& name) const;

private:
    struct Entry {
        uint64_t id;
        const void* observer;
        std::string name;
        std::shared_ptr<Handler> handler;
    };

    bool isRegistered(uint64_t id) const;

    mutable std::recursive_mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
};

}  // namespace platform
