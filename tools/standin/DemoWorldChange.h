#pragma once

// What the files of DemoWorld share (DemoWorld.cpp, DemoWorldAccounts.cpp,
// DemoWorldUploads.cpp): a change of the world and the parts of the store
// they read together.

#include <mutex>

#include "platform/core/JsonRowStore.h"
#include "platform/core/Log.h"
#include "tools/standin/DemoWorld.h"

namespace standin {

// A change of the world: its store's batch is opened before the world's lock
// is taken, whoever calls, so a call from outside a request waits for a
// running request's batch without holding the world.
class DemoWorld::Change {
public:
    explicit Change(const DemoWorld& world) : batch_(world.store_), lock_(world.mutex_) {}

    // Keeps the change's writes (inside a request's batch they are handed to
    // it) and lets the world go. When they cannot be kept, `undo` first takes
    // back, under the world's lock, what the change did in memory, so memory
    // holds what the store holds; false then.
    template <class Undo>
    [[nodiscard]] bool keep(Undo&& undo)
    {
        const bool kept = batch_.commit();
        if (!kept) {
            undo();
        }
        lock_.unlock();
        if (!kept) {
            platform::debugLog(platform::LogLevel::Warning, "standin: a change of the world could not be kept");
        }
        return kept;
    }
    // The same for a change that altered nothing in memory.
    [[nodiscard]] bool keep()
    {
        return keep([] {});
    }

private:
    platform::JsonRowStore::Batch batch_;
    std::unique_lock<std::mutex> lock_;
};

namespace demo_world {

// The parts of the store the world keeps its own facts in.
inline constexpr const char* kAccountPart = "accounts";
inline constexpr const char* kUploadPart = "uploads";

}  // namespace demo_world

}  // namespace standin
