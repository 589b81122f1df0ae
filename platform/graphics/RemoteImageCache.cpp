/*
 * Reports on and clears the remote picture cache for the settings by going through a
 * RemoteImageLoader, which supplies the disk folder and clears its own memory cache. The size is
 * measured on the calling thread by walking the folder. Clearing lists the folder's top-level
 * entries and removes each on this cache's serial queue, then posts the completion to the main run
 * loop.
 */
#include "platform/graphics/RemoteImageCache.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/graphics/RemoteImageLoader.h"

namespace platform {

namespace fs = std::filesystem;

RemoteImageCache& RemoteImageCache::shared()
{
    // Built on first use over the shared loader.
    static RemoteImageCache cache(RemoteImageLoader::shared());
    return cache;
}

RemoteImageCache::RemoteImageCache(RemoteImageLoader& loader)
    : loader_(loader), ioQueue_(DispatchQueue::createSerial("RemoteImageCache.io"))
{
}

std::string RemoteImageCache::diskFolder() const
{
    return loader_.diskFolder();
}

float RemoteImageCache::folderSizeInMegabytes(const std::string& folder)
{
    float total = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code itemError;
        // The loader keeps its files flat; a folder's own entry counts nothing.
        if (it->is_directory(itemError) || itemError) {
            continue;
        }
        const uintmax_t bytes = it->file_size(itemError);
        if (!itemError) {
            // Example: a file of 3145728 bytes adds 3145728 / 1024 / 1024 = 3.0.
            total += static_cast<float>(bytes) / 1024 / 1024;
        }
    }
    return total;
}

float RemoteImageCache::checkTmpSize() const
{
    return folderSizeInMegabytes(diskFolder());
}

void RemoteImageCache::clearDiskCache(std::function<void()> completion)
{
    // The folder is read on the calling thread and copied into the block.
    const std::string folder = diskFolder();
    ioQueue_->async([folder, completion = std::move(completion)] {
        // Every entry is listed before any is removed, so the folder is not changed while it is
        // being iterated.
        std::vector<fs::path> entries;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            entries.push_back(it->path());
        }
        for (const auto& entry : entries) {
            std::error_code removeError;
            fs::remove_all(entry, removeError);
        }
        if (completion) {
            RunLoop::main().post(completion);
        }
    });
}

void RemoteImageCache::clearMemory()
{
    loader_.clearMemory();
}

}  // namespace platform
