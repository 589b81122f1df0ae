#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"

namespace platform {

enum class ImageCacheType { None, Disk, Memory };

struct ImageLoadError {
    enum class Kind {
        InvalidURL,  // empty or not http(s)
        Network,     // could not connect, dropped, timed out, or the download could not be saved
        BadStatus,   // a status outside 2xx
        NotAnImage,  // the bytes are not a PNG or JPEG picture (or one too large to decode)
        TooLarge,    // the reply is beyond the largest download taken
    };
    Kind kind = Kind::Network;
    int status = 0;
    std::string description;
};

struct RemoteImageOptions {
    bool refreshCached = false;  // skip both caches and download again
    bool memoryOnly = false;     // keep the picture out of the disk cache
};

// One load in flight. Cancelling drops its callbacks; the download goes on
// while another load of the same URL still waits for it.
class RemoteImageTask {
public:
    virtual ~RemoteImageTask() = default;
    virtual void cancel() = 0;
    virtual bool isFinished() const = 0;
    virtual const std::string& url() const = 0;
};

using RemoteImageTaskPtr = std::shared_ptr<RemoteImageTask>;

// Pictures from URLs with a memory cache (least recently used first out, by
// pixel bytes, never over its limit: a picture larger than the whole limit is
// handed out but not kept) and a disk cache of the downloaded files (by
// default under Sandbox::caches() + "/images", looked up when used, so a new
// home takes effect at once; every file is replaced whole). A reply beyond
// the largest download fails (TooLarge) as soon as its length or its bytes
// say so. Main thread only; files are read and decoded on the global queue,
// downloads go through HttpClient.
class RemoteImageLoader {
public:
    // `error` is set when `image` is null.
    using Completion = std::function<void(const ImagePtr& image, const std::optional<ImageLoadError>& error,
                                          ImageCacheType cacheType, const std::string& url)>;
    // Bytes received and expected (0 when unknown), on the main run loop.
    using Progress = std::function<void(int64_t received, int64_t expected)>;

    using Options = RemoteImageOptions;

    static RemoteImageLoader& shared();

    // An empty folder means Sandbox::caches() + "/images".
    explicit RemoteImageLoader(const std::string& diskFolder = "");
    ~RemoteImageLoader();
    RemoteImageLoader(const RemoteImageLoader&) = delete;
    RemoteImageLoader& operator=(const RemoteImageLoader&) = delete;

    // A memory hit completes before this returns; everything else completes
    // later on the main run loop. Loads of one URL share one download.
    RemoteImageTaskPtr load(const std::string& url, Completion completion, Progress progress = {},
                            Options options = {});

    // Memory cache only.
    ImagePtr cachedImage(const std::string& url) const;
    // Puts a picture in the memory cache and, with `toDisk`, a PNG of it on
    // disk. False when the file could not be written (an earlier file of the
    // URL then stays as it was).
    bool store(const ImagePtr& image, const std::string& url, bool toDisk = true);
    void remove(const std::string& url);

    void clearMemory();
    // The program's end, once its transfers ended: the loads under way are
    // forgotten without a call (a later load of their URL starts afresh).
    void dropLoads();
    size_t memoryCost() const;
    // Pixel bytes the memory cache keeps at most (default 64 MiB).
    void setMemoryLimit(size_t bytes);
    // The largest picture file downloaded or read from disk (default 20 MiB).
    void setLargestDownload(int64_t bytes);
    int64_t largestDownload() const;

    std::string diskFolder() const;
    std::string diskPath(const std::string& url) const;
    // Bytes of every file under the disk folder.
    uint64_t diskSize() const;
    size_t diskFileCount() const;
    // Removes everything under the disk folder; the folder stays.
    void clearDisk();

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The remote picture of one view: shows the placeholder at once and the
// loaded picture when it arrives; a failure keeps the placeholder. A newer
// request replaces the older one, whose picture is then never applied.
// `apply` should capture its view weakly. Main thread only.
class RemoteImageBinding {
public:
    using Apply = std::function<void(const ImagePtr& image)>;

    RemoteImageBinding() = default;
    ~RemoteImageBinding();
    RemoteImageBinding(const RemoteImageBinding&) = delete;
    RemoteImageBinding& operator=(const RemoteImageBinding&) = delete;

    void setImage(const std::string& url, const ImagePtr& placeholder, Apply apply,
                  RemoteImageLoader::Completion completion = {}, RemoteImageLoader::Progress progress = {},
                  RemoteImageLoader::Options options = {}, RemoteImageLoader* loader = nullptr);
    void cancel();
    const std::string& url() const { return url_; }

private:
    RemoteImageTaskPtr task_;
    std::string url_;
};

}  // namespace platform
