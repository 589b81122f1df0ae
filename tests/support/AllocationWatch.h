#pragma once

// What the process allocates while a watch lives, where the sanitizer's
// allocator lets a test see its allocations (the test build's address
// sanitizer); elsewhere available() is false and the counts stay 0.

#include <algorithm>
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's allocation hooks and count (its header does not come with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define LUNAVY_ALLOCATION_HOOKS 1
#endif

namespace testing_support {

class AllocationWatch {
public:
    AllocationWatch()
    {
#ifdef LUNAVY_ALLOCATION_HOOKS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
        available_ = installed;
        counts().start.store(__sanitizer_get_current_allocated_bytes());
        counts().peak.store(counts().start.load());
#endif
        counts().largest.store(0);
        counts().total.store(0);
        counts().watching.store(true);
    }
    ~AllocationWatch()
    {
        counts().watching.store(false);
    }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    bool available() const
    {
        return available_;
    }
    // The largest single allocation.
    size_t largest() const
    {
        return counts().largest.load();
    }
    // Every allocation's bytes added up, whether freed since or not.
    size_t total() const
    {
        return counts().total.load();
    }
    // The most the process held at once beyond what it held when the watch began.
    size_t peakGrowth() const
    {
        return counts().peak.load() - std::min(counts().peak.load(), counts().start.load());
    }

private:
    struct Counts {
        std::atomic<bool> watching{false};
        std::atomic<size_t> largest{0};
        std::atomic<size_t> total{0};
        std::atomic<size_t> start{0};
        std::atomic<size_t> peak{0};
    };
    static Counts& counts()
    {
        static Counts value;
        return value;
    }
    static void raise(std::atomic<size_t>& value, size_t seen)
    {
        size_t known = value.load(std::memory_order_relaxed);
        while (seen > known && !value.compare_exchange_weak(known, seen)) {}
    }
    static void onMalloc(const volatile void*, size_t size)
    {
        Counts& c = counts();
        if (c.watching.load(std::memory_order_relaxed)) {
            raise(c.largest, size);
            c.total.fetch_add(size, std::memory_order_relaxed);
#ifdef LUNAVY_ALLOCATION_HOOKS
            raise(c.peak, __sanitizer_get_current_allocated_bytes());
#endif
        }
    }
    static void onFree(const volatile void*) {}

    bool available_ = false;
};

}  // namespace testing_support
