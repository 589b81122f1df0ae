#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// A value of a model that others may watch. Every assignment tells the
// observers, after the value is stored, with the new value (also when it did
// not change). An observer is told for as long as the token `observe` gave
// is held. Copies carry the value, never the observers. Main thread only.
template <class T>
class Observable {
public:
    using Observer = std::function<void(const T& newValue)>;

    Observable() = default;
    Observable(T value) : value_(std::move(value)) {}
    Observable(const Observable& other) : value_(other.value_) {}
    Observable& operator=(const Observable& other)
    {
        set(other.value_);
        return *this;
    }
    Observable& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    const T& get() const { return value_; }
    operator const T&() const { return value_; }

    void set(T value)
    {
        value_ = std::move(value);
        if (observers_.empty()) {
            return;
        }
        // Observers may end their own or others' observation while being told.
        auto snapshot = observers_;
        for (auto& weak : snapshot) {
            if (auto observer = weak.lock()) {
                (*observer)(value_);
            }
        }
    }

    // Starts observing; it ends when the returned token is released.
    [[nodiscard]] std::shared_ptr<void> observe(Observer observer)
    {
        auto entry = std::make_shared<Observer>(std::move(observer));
        observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                        [](const std::weak_ptr<Observer>& o) { return o.expired(); }),
                         observers_.end());
        observers_.push_back(entry);
        return entry;
    }

    // How many observers are still listening.
    size_t observerCount() const
    {
        return size_t(std::count_if(observers_.begin(), observers_.end(),
                                    [](const std::weak_ptr<Observer>& o) { return !o.expired(); }));
    }

private:
    T value_{};
    std::vector<std::weak_ptr<Observer>> observers_;
};

}  // namespace platform
