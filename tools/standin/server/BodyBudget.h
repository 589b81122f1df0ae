#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

namespace standin::server {

// The bytes of request bodies the service holds at once, across every
// request: a form, its fields and its file parts, from their reading to
// their answer. A request whose bytes would pass it is refused, so clients
// that send bodies and never end them cannot fill the service's memory.
class BodyBudget {
public:
    explicit BodyBudget(uint64_t limit) : limit_(limit) {}

    // Takes `bytes`; false (nothing taken) when they would pass the limit.
    bool take(uint64_t bytes)
    {
        uint64_t held = held_.load();
        do {
            if (held + bytes > limit_) {
                return false;
            }
        } while (!held_.compare_exchange_weak(held, held + bytes));
        return true;
    }
    void give(uint64_t bytes) { held_ -= bytes; }
    uint64_t held() const { return held_; }

    // One request's share of the budget: the bytes its body may hold,
    // taken when its length is known (its head), and the capacity of the
    // texts it holds past them; all given back when it lets its body go.
    class Share {
    public:
        explicit Share(BodyBudget& budget) : budget_(budget) {}
        ~Share() { giveAll(); }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

        // Takes the bytes a body declares; false (nothing taken) when the
        // budget has no room for them.
        bool reserve(uint64_t bytes)
        {
            if (!budget_.take(bytes)) {
                return false;
            }
            taken_ += bytes;
            return true;
        }
        // Appends to a text of the request, growing it within `limit` bytes
        // (at least what it needs), within what the share took first; false,
        // appending nothing, when the budget has no room for its growth.
        bool append(std::string& text, const char* bytes, size_t count, size_t limit)
        {
            const size_t needed = text.size() + count;
            if (needed > text.capacity()) {
                const uint64_t left = taken_ - std::min(taken_, used_);
                const size_t before = text.capacity();
                if (!grow(text, std::max<uint64_t>(needed, std::min<uint64_t>({before * 2, limit, before + left})))) {
                    return false;
                }
            }
            text.append(bytes, count);
            return true;
        }
        // Grows a text of the request to hold `capacity` bytes; false when
        // the budget has no room for its growth.
        bool grow(std::string& text, size_t capacity)
        {
            const size_t before = text.capacity();
            if (capacity <= before) {
                return true;
            }
            text.reserve(capacity);
            const uint64_t grown = text.capacity() - before;
            if (used_ + grown > taken_ && !reserve(used_ + grown - taken_)) {
                return false;
            }
            used_ += grown;
            return true;
        }
        // Gives back all it took.
        void giveAll()
        {
            budget_.give(taken_);
            taken_ = 0;
            used_ = 0;
        }

    private:
        BodyBudget& budget_;
        uint64_t taken_ = 0;  // from the budget
        uint64_t used_ = 0;   // by the request's texts
    };

private:
    const uint64_t limit_;
    std::atomic<uint64_t> held_{0};
};

}  // namespace standin::server
