#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace standin::server {

// The memory of the answers that wait for their readers: each answer's
// bytes, from the moment it is made until the library lets go of it (its
// reader took it, or went), counted against a bound for all of them and a
// share for each holder (a member's answers, or together those of every
// request that acts for no member), so that slow readers of long answers
// hold their share and not the machine.
class AnswerMemory : public std::enable_shared_from_this<AnswerMemory> {
public:
    AnswerMemory(uint64_t bound, uint64_t share) : bound_(bound), share_(share) {}

    // What an answer holds: its bytes given back as the last copy of it goes.
    using Held = std::shared_ptr<void>;

    // Takes `bytes` for `holder`'s answer ("" for one that acts for no
    // member); null, nothing taken, when they would pass the holder's share
    // or the bound, unless `always` (they are counted beyond them then).
    Held take(const std::string& holder, uint64_t bytes, bool always)
    {
        {
            std::lock_guard lock(mutex_);
            uint64_t& holders = held_[holder];
            if (!always && (holders + bytes > share_ || total_ + bytes > bound_)) {
                if (holders == 0) {
                    held_.erase(holder);
                }
                return nullptr;
            }
            holders += bytes;
            total_ += bytes;
        }
        return std::make_shared<Ticket>(shared_from_this(), holder, bytes);
    }

    // The bytes held now, by every answer.
    uint64_t held() const { return total_; }
    void setBound(uint64_t bytes) { bound_ = bytes; }
    void setShare(uint64_t bytes) { share_ = bytes; }

private:
    // An answer's bytes, given back as it goes.
    struct Ticket {
        Ticket(std::shared_ptr<AnswerMemory> memory, std::string holder, uint64_t bytes)
            : memory(std::move(memory)), holder(std::move(holder)), bytes(bytes)
        {
        }
        ~Ticket() { memory->give(holder, bytes); }
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        std::shared_ptr<AnswerMemory> memory;
        std::string holder;
        uint64_t bytes;
    };

    void give(const std::string& holder, uint64_t bytes)
    {
        std::lock_guard lock(mutex_);
        const auto it = held_.find(holder);
        if (it != held_.end() && (it->second -= std::min(it->second, bytes)) == 0) {
            held_.erase(it);
        }
        total_ -= std::min<uint64_t>(total_, bytes);
    }

    std::mutex mutex_;
    std::map<std::string, uint64_t> held_;  // by holder, those that hold any
    std::atomic<uint64_t> total_{0};
    std::atomic<uint64_t> bound_;
    std::atomic<uint64_t> share_;
};

}  // namespace standin::server
