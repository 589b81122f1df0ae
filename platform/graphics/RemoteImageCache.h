#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/DispatchQueue.h"

namespace platform {

class RemoteImageLoader;

// The cache of remote pictures as the settings see it: the size of the
// loader's disk folder and its clearing. The disk work of a clearing runs on
// the cache's own serial queue; the main loop never waits for it.
class RemoteImageCache {
public:
    // Over RemoteImageLoader::shared().
    static RemoteImageCache& shared();

    explicit RemoteImageCache(RemoteImageLoader& loader);
    RemoteImageCache(const RemoteImageCache&) = delete;
    RemoteImageCache& operator=(const RemoteImageCache&) = delete;

    // Megabytes under the disk folder: every item found by a recursive walk
    // adds its bytes / 1024 / 1024 to a single-precision total (a folder's own
    // entry adds nothing). 0 for an empty or missing folder; entries that
    // cannot be read, or vanish during the walk, add nothing.
    float checkTmpSize() const;
    // Starts removing everything under the disk folder (the folder stays) on
    // the cache's queue and returns at once; `completion`, when given, runs on
    // the main run loop afterwards.
    void clearDiskCache(std::function<void()> completion = {});
    void clearMemory();

    std::string diskFolder() const;
    // The queue the disk work runs on (tests and benchmarks wait on it).
    DispatchQueue& ioQueue() const { return *ioQueue_; }

    // The size walk over any folder, in megabytes (see checkTmpSize).
    static float folderSizeInMegabytes(const std::string& folder);

private:
    RemoteImageLoader& loader_;
    DispatchQueuePtr ioQueue_;
};

}  // namespace platform
