/*
 * Loads pictures from http(s) URLs through a memory cache, a disk cache and HttpClient downloads,
 * with all bookkeeping in a shared State. A load first tries the memory cache, then joins an
 * existing Fetch of the same URL or starts one. A new fetch looks on disk on the global queue and
 * otherwise downloads into a part file, which is renamed into the disk folder once it decodes.
 * Each Fetch carries an id, and every asynchronous step returns to the main loop with a weak State
 * pointer and that id; complete() ignores a step whose fetch has ended or been replaced. Tasks let
 * one waiter cancel, the last cancel stops the download, and RemoteImageBinding wraps all this for
 * one view.
 */
#include "platform/graphics/RemoteImageLoader.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SafeFiles.h"
#include "platform/core/Sandbox.h"
#include "platform/net/HttpClient.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// 64 << 20 bytes is 64 MiB of pixel bytes, the starting limit of MemoryCache.
constexpr size_t kDefaultMemoryLimit = 64u << 20;
// 20 << 20 is 20 MiB, held as int64_t so it compares directly with the signed byte counts of
// downloads.
constexpr int64_t kDefaultLargestDownload = int64_t(20) << 20;

bool isWebURL(const std::string& url)
{
    auto startsWith = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    return (startsWith("http://") && url.size() > 7) || (startsWith("https://") && url.size() > 8);
}

// A stable file name for a URL: two 64-bit FNV-1a hashes and the URL's picture extension.
std::string fileNameFor(const std::string& url)
{
    // Each hash covers every byte of the URL, query included, so URLs that differ only in their
    // query get different files.
    auto fnv = [&](uint64_t basis) {
        uint64_t h = basis;
        for (unsigned char c : url) {
            h ^= c;
            h *= 0x100000001b3ULL;
        }
        return h;
    };
    // 32 hex digits plus the terminating zero fit the 40-byte buffer.
    char name[40];
    std::snprintf(name, sizeof name, "%016llx%016llx", static_cast<unsigned long long>(fnv(0xcbf29ce484222325ULL)),
                  static_cast<unsigned long long>(fnv(0x84222325cbf29ce4ULL)));
    std::string path = url.substr(0, url.find_first_of("?#"));
    std::string extension;
    auto dot = path.rfind('.');
    if (dot != std::string::npos && path.find('/', dot) == std::string::npos) {
        extension = path.substr(dot);
        for (char& c : extension) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (extension != ".png" && extension != ".jpg" && extension != ".jpeg" && extension != ".gif") {
            extension.clear();
        }
    }
    return std::string(name) + extension;
}

// The picture in a file no larger than `largest` bytes.
ImagePtr readImage(const std::string& path, int64_t largest)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // The size is checked before reading, so a file over the limit is never read; a missing file
    // errors and also gives null.
    if (ec || static_cast<int64_t>(size) > largest) {
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return nullptr;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Callers treat a null result from Image::fromData as bytes that are not a picture.
    return Image::fromData(bytes.str(), 1);
}

// Least-recently-used cache under one mutex: order_ runs from most recent (front) to least (back),
// index_ maps each key to its list node, and cost_ is the sum of bytesSize() over the kept
// pictures.
class MemoryCache {
public:
    ImagePtr get(const std::string& key)
    {
        std::lock_guard lock(mutex_);
        auto found = index_.find(key);
        if (found == index_.end()) {
            return nullptr;
        }
        // splice moves the node to the front without invalidating the iterator stored in index_.
        order_.splice(order_.begin(), order_, found->second);
        return found->second->second;
    }

    void put(const std::string& key, const ImagePtr& image)
    {
        std::lock_guard lock(mutex_);
        // The old entry goes first so its cost is not counted twice; a refused picture therefore
        // also removes the older picture of the same key.
        eraseLocked(key);
        // Example: with the 64 MiB limit, an 80 MiB picture is refused here, and the cache keeps
        // everything else it held.
        if (image->bytesSize() > limit_) {
            return;  // it alone would be over the limit
        }
        order_.emplace_front(key, image);
        index_[key] = order_.begin();
        cost_ += image->bytesSize();
        // Trimming evicts from the back; the new picture sits at the front and fits the limit
        // alone, so it always stays.
        trimLocked();
    }

    void erase(const std::string& key)
    {
        std::lock_guard lock(mutex_);
        eraseLocked(key);
    }

    void clear()
    {
        std::lock_guard lock(mutex_);
        order_.clear();
        index_.clear();
        cost_ = 0;
    }

    size_t cost() const
    {
        std::lock_guard lock(mutex_);
        return cost_;
    }

    void setLimit(size_t limit)
    {
        std::lock_guard lock(mutex_);
        limit_ = limit;
        // Lowering the limit evicts at once, oldest first.
        trimLocked();
    }

private:
    void eraseLocked(const std::string& key)
    {
        auto found = index_.find(key);
        if (found == index_.end()) {
            return;
        }
        // The cost is taken while the iterator still points at the picture, before the node is
        // erased.
        cost_ -= found->second->second->bytesSize();
        order_.erase(found->second);
        index_.erase(found);
    }

    void trimLocked()
    {
        while (cost_ > limit_ && !order_.empty()) {
            // Eviction goes through eraseLocked so index_ and cost_ stay in step with order_.
            eraseLocked(order_.back().first);
        }
    }

    mutable std::mutex mutex_;
    std::list<std::pair<std::string, ImagePtr>> order_;
    std::unordered_map<std::string, std::list<std::pair<std::string, ImagePtr>>::iterator> index_;
    size_t cost_ = 0;
    size_t limit_ = kDefaultMemoryLimit;
};

// One caller waiting on a fetch; its id is also its Task's key in State::tasks.
struct Waiter {
    uint64_t id = 0;
    RemoteImageLoader::Completion completion;
    RemoteImageLoader::Progress progress;
};

// The disk lookup or download of one URL, shared by every waiter; each new fetch of a URL gets a
// new id, so late callbacks of an earlier fetch can be told apart.
struct Fetch {
    uint64_t id = 0;
    std::vector<Waiter> waiters;
    HttpTaskPtr download;
    bool memoryOnly = false;
    bool tooLarge = false;  // the download was stopped at the cap
};

// The handle load() gives out; it holds the state weakly, so a cancel after the loader is gone
// only marks it finished.
class Task : public RemoteImageTask {
public:
    Task(std::weak_ptr<RemoteImageLoader::State> state, std::string url, uint64_t waiter)
        : state_(std::move(state)), url_(std::move(url)), waiter_(waiter)
    {
    }
    void cancel() override;
    bool isFinished() const override { return finished_; }
    const std::string& url() const override { return url_; }
    void markFinished() { finished_ = true; }

private:
    std::weak_ptr<RemoteImageLoader::State> state_;
    std::string url_;
    uint64_t waiter_;
    bool finished_ = false;
};

}  // namespace

// enable_shared_from_this lets each asynchronous step capture a weak pointer; a step arriving
// after the loader is destroyed cannot lock it and stops.
struct RemoteImageLoader::State : std::enable_shared_from_this<RemoteImageLoader::State> {
    std::string folder;  // empty: the sandbox's caches
    MemoryCache memory;
    std::unordered_map<std::string, Fetch> fetches;
    // Weak, so the loader does not keep alive a Task its owner dropped.
    std::unordered_map<uint64_t, std::weak_ptr<Task>> tasks;
    // One counter hands out both waiter ids and fetch ids.
    uint64_t nextId = 1;
    std::atomic<int64_t> largestDownload{kDefaultLargestDownload};

    // Evaluated on every use, so a changed caches folder applies at the next lookup.
    std::string diskFolder() const { return folder.empty() ? Sandbox::caches() + "/images" : folder; }

    void complete(const std::string& url, uint64_t fetchId, const ImagePtr& image,
                  const std::optional<ImageLoadError>& error, ImageCacheType type)
    {
        auto found = fetches.find(url);
        // A fetch that was cancelled, dropped or replaced by a newer one of the same URL makes
        // this a no-op.
        if (found == fetches.end() || found->second.id != fetchId) {
            return;
        }
        // The fetch is removed before any callback runs, so a completion that loads the same URL
        // again starts a new fetch instead of joining this finished one.
        std::vector<Waiter> waiters = std::move(found->second.waiters);
        fetches.erase(found);
        if (image) {
            // Cached before the completions run, so cachedImage called inside a completion already
            // finds it.
            memory.put(url, image);
        } else if (error) {
            debugLog("picture %s not loaded: %s", url.c_str(), error->description.c_str());
        }
        // Every task is marked finished before the first completion, so a completion that cancels
        // another waiter's task finds it finished and changes nothing.
        for (const Waiter& waiter : waiters) {
            auto task = tasks.find(waiter.id);
            if (task != tasks.end()) {
                if (auto live = task->second.lock()) {
                    live->markFinished();
                }
                tasks.erase(task);
            }
        }
        for (const Waiter& waiter : waiters) {
            if (waiter.completion) {
                waiter.completion(image, error, type, url);
            }
        }
    }

    void cancelWaiter(const std::string& url, uint64_t waiterId)
    {
        tasks.erase(waiterId);
        auto found = fetches.find(url);
        if (found == fetches.end()) {
            return;
        }
        auto& waiters = found->second.waiters;
        std::erase_if(waiters, [waiterId](const Waiter& w) { return w.id == waiterId; });
        // Example: two views wait on one URL; the first cancel leaves one waiter and the download
        // goes on, the second empties the list, stops the download and forgets the fetch.
        if (waiters.empty()) {
            if (found->second.download) {
                found->second.download->cancel();
            }
            fetches.erase(found);
        }
    }

    void lookOnDisk(const std::string& url, uint64_t fetchId)
    {
        // The path is fixed here and carried into the background block.
        std::string path = diskFolder() + "/" + fileNameFor(url);
        std::weak_ptr<State> weak = weak_from_this();
        const int64_t largest = largestDownload.load();
        DispatchQueue::global().async([weak, url, fetchId, path, largest] {
            ImagePtr image;
            std::error_code ec;
            if (fs::exists(path, ec)) {
                image = readImage(path, largest);
                if (!image) {
                    // A file that exists but yields no picture, or is over the limit, is deleted
                    // so the download that follows can replace it.
                    fs::remove(path, ec);  // a damaged file is fetched again
                }
            }
            // By the time this runs the fetch may be cancelled or replaced; complete and download
            // both recheck fetchId.
            RunLoop::main().post([weak, url, fetchId, image] {
                auto state = weak.lock();
                if (!state) {
                    return;
                }
                if (image) {
                    state->complete(url, fetchId, image, std::nullopt, ImageCacheType::Disk);
                } else {
                    state->download(url, fetchId);
                }
            });
        });
    }

    void progress(const std::string& url, uint64_t fetchId, int64_t done, int64_t total)
    {
        auto found = fetches.find(url);
        if (found == fetches.end() || found->second.id != fetchId) {
            return;
        }
        const int64_t largest = largestDownload.load();
        // Either the bytes received or the announced length can trip the cap: with the default of
        // 20971520 bytes, a reply announcing 30000000 bytes is stopped at its first progress
        // report.
        if (done > largest || total > largest) {
            // Nothing more of it is taken; the download's part file goes with the cancelling.
            found->second.tooLarge = true;
            if (found->second.download) {
                found->second.download->cancel();
            }
            // complete removes the fetch, so any later callback of this download finds no matching
            // fetch.
            complete(url, fetchId, nullptr,
                     ImageLoadError{ImageLoadError::Kind::TooLarge, 0,
                                    "The picture is larger than " + std::to_string(largest) + " bytes"},
                     ImageCacheType::None);
            return;
        }
        // Copied because a progress callback may cancel a task, which edits the waiter list being
        // walked.
        std::vector<Waiter> waiters = found->second.waiters;
        for (const Waiter& waiter : waiters) {
            if (waiter.progress) {
                waiter.progress(done, total);
            }
        }
    }

    void download(const std::string& url, uint64_t fetchId)
    {
        auto found = fetches.find(url);
        if (found == fetches.end() || found->second.id != fetchId) {
            return;
        }
        std::string folderPath = diskFolder();
        std::error_code ec;
        fs::create_directories(folderPath, ec);
        std::string finalPath = folderPath + "/" + fileNameFor(url);
        // The fetch id in the part name keeps two fetches of one URL, such as one started by a
        // refresh, from writing the same part file.
        std::string partPath = finalPath + ".part" + std::to_string(fetchId);
        // Read once here; waiters that join after this point do not change what happens to the
        // file.
        bool memoryOnly = found->second.memoryOnly;
        const int64_t largest = largestDownload.load();
        std::weak_ptr<State> weak = weak_from_this();
        HttpClient client(HttpClient::Profile::Default);
        client.timeoutInterval = 30;
        found->second.download = client.downloadToFile(
            url, partPath,
            [weak, url, fetchId](int64_t done, int64_t total) {
                // Progress is handed to the main run loop, where progress() checks the cap and
                // calls the waiters.
                RunLoop::main().post([weak, url, fetchId, done, total] {
                    if (auto state = weak.lock()) {
                        state->progress(url, fetchId, done, total);
                    }
                });
            },
            [weak, url, fetchId, partPath, finalPath, memoryOnly, largest](const std::string&) {
                // Measuring and decoding run on the global queue, off the main loop.
                DispatchQueue::global().async([weak, url, fetchId, partPath, finalPath, memoryOnly, largest] {
                    std::error_code ec;
                    const auto size = fs::file_size(partPath, ec);
                    // The finished file is measured again, so the cap holds even when no progress
                    // report tripped it.
                    const bool tooLarge = !ec && static_cast<int64_t>(size) > largest;
                    ImagePtr image = tooLarge ? nullptr : readImage(partPath, largest);
                    // Only a decoded picture allowed on disk moves to its final name, replacing
                    // any older file of the URL whole.
                    if (image && !memoryOnly) {
                        fs::rename(partPath, finalPath, ec);
                    }
                    // The part file is removed when nothing decoded, when the picture stays in
                    // memory only, or when the rename failed.
                    if (!image || memoryOnly || ec) {
                        fs::remove(partPath, ec);
                    }
                    RunLoop::main().post([weak, url, fetchId, image, tooLarge, largest] {
                        auto state = weak.lock();
                        if (!state) {
                            return;
                        }
                        std::optional<ImageLoadError> error;
                        if (tooLarge) {
                            error = ImageLoadError{ImageLoadError::Kind::TooLarge, 0,
                                                   "The picture is larger than " + std::to_string(largest) + " bytes"};
                        } else if (!image) {
                            error = ImageLoadError{ImageLoadError::Kind::NotAnImage, 0,
                                                   "The downloaded data is not a picture"};
                        }
                        // A decoded picture completes with no error and cache type None, marking a
                        // fresh download.
                        state->complete(url, fetchId, image, error, ImageCacheType::None);
                    });
                });
            },
            [weak, url, fetchId, partPath](const HttpError& failure) {
                std::error_code ec;
                fs::remove(partPath, ec);
                auto state = weak.lock();
                // A cancelled download was already settled by the step that cancelled it, so it
                // reports nothing more.
                if (!state || failure.kind == HttpError::Kind::Cancelled) {
                    return;
                }
                ImageLoadError error;
                // Only BadStatus keeps its kind; every other HTTP failure becomes Network, with
                // status and description copied over.
                error.kind = failure.kind == HttpError::Kind::BadStatus ? ImageLoadError::Kind::BadStatus
                                                                       : ImageLoadError::Kind::Network;
                error.status = failure.status;
                error.description = failure.description;
                state->complete(url, fetchId, nullptr, error, ImageCacheType::None);
            });
    }
};

namespace {

void Task::cancel()
{
    if (finished_) {
        return;
    }
    // Set before cancelWaiter so a second cancel returns at once.
    finished_ = true;
    if (auto state = state_.lock()) {
        state->cancelWaiter(url_, waiter_);
    }
}

// A task that completed before it was handed out.
class DoneTask : public RemoteImageTask {
public:
    explicit DoneTask(std::string url) : url_(std::move(url)) {}
    void cancel() override {}
    bool isFinished() const override { return true; }
    const std::string& url() const override { return url_; }

private:
    std::string url_;
};

}  // namespace

RemoteImageLoader& RemoteImageLoader::shared()
{
    // Allocated once and never deleted, so its destructor never runs at program exit.
    static RemoteImageLoader* instance = new RemoteImageLoader();
    return *instance;
}

RemoteImageLoader::RemoteImageLoader(const std::string& diskFolder) : state_(std::make_shared<State>())
{
    state_->folder = diskFolder;
}

RemoteImageLoader::~RemoteImageLoader()
{
    // Stops every transfer; queued callbacks hold only a weak State and stop once it is gone.
    for (auto& [url, fetch] : state_->fetches) {
        if (fetch.download) {
            fetch.download->cancel();
        }
    }
}

RemoteImageTaskPtr RemoteImageLoader::load(const std::string& url, Completion completion, Progress progress,
                                           Options options)
{
    // An invalid URL still answers asynchronously, and only while the loader lives.
    if (!isWebURL(url)) {
        std::weak_ptr<State> weak = state_;
        RunLoop::main().post([weak, url, completion] {
            if (weak.lock() && completion) {
                completion(nullptr, ImageLoadError{ImageLoadError::Kind::InvalidURL, 0, "Not a picture address: " + url},
                           ImageCacheType::None, url);
            }
        });
        return std::make_shared<DoneTask>(url);
    }
    // refreshCached skips the memory hit, yet a fetch of the URL already under way is still joined
    // below.
    if (!options.refreshCached) {
        if (ImagePtr image = state_->memory.get(url)) {
            if (completion) {
                completion(image, std::nullopt, ImageCacheType::Memory, url);
            }
            return std::make_shared<DoneTask>(url);
        }
    }
    uint64_t waiterId = state_->nextId++;
    auto task = std::make_shared<Task>(state_, url, waiterId);
    state_->tasks[waiterId] = task;
    auto found = state_->fetches.find(url);
    if (found != state_->fetches.end()) {
        found->second.waiters.push_back({waiterId, std::move(completion), std::move(progress)});
        // The fetch stays memory-only only while every waiter asked for that; this matters only if
        // the download has not started yet.
        found->second.memoryOnly = found->second.memoryOnly && options.memoryOnly;
        return task;
    }
    Fetch& fetch = state_->fetches[url];
    fetch.id = state_->nextId++;
    fetch.memoryOnly = options.memoryOnly;
    fetch.waiters.push_back({waiterId, std::move(completion), std::move(progress)});
    // A refresh goes straight to the network, skipping any disk file.
    if (options.refreshCached) {
        state_->download(url, fetch.id);
    } else {
        state_->lookOnDisk(url, fetch.id);
    }
    return task;
}

ImagePtr RemoteImageLoader::cachedImage(const std::string& url) const
{
    return state_->memory.get(url);
}

bool RemoteImageLoader::store(const ImagePtr& image, const std::string& url, bool toDisk)
{
    if (!image || url.empty()) {
        return false;
    }
    // The memory copy stays even when the disk write below fails.
    state_->memory.put(url, image);
    if (!toDisk) {
        return true;
    }
    const std::string bytes = image->pngData();
    std::string why = bytes.empty() ? "the picture could not be encoded" : "";
    // The disk copy is a PNG stored under the same diskPath a download uses, so a later lookOnDisk
    // reads it.
    if (bytes.empty() || !files::writeAtomically(diskPath(url), bytes, &why)) {
        debugLog(LogLevel::Warning, "picture %s not cached on disk: %s", url.c_str(), why.c_str());
        return false;
    }
    return true;
}

void RemoteImageLoader::remove(const std::string& url)
{
    // A fetch under way is not touched and may write the file again when it finishes.
    state_->memory.erase(url);
    std::error_code ec;
    fs::remove(diskPath(url), ec);
}

void RemoteImageLoader::clearMemory()
{
    state_->memory.clear();
}

void RemoteImageLoader::dropLoads()
{
    // Taken out first: a completion that goes may reach the loader.
    auto fetches = std::move(state_->fetches);
    auto tasks = std::move(state_->tasks);
    // Cleared after the move because a moved-from map is valid but unspecified; the moved-out
    // locals then drop their downloads and completions at the end of this function without calling
    // them.
    state_->fetches.clear();
    state_->tasks.clear();
    // Finished tasks make a later cancel return at once.
    for (const auto& [id, weak] : tasks) {
        if (auto task = weak.lock()) {
            task->markFinished();
        }
    }
}

size_t RemoteImageLoader::memoryCost() const
{
    return state_->memory.cost();
}

void RemoteImageLoader::setMemoryLimit(size_t bytes)
{
    state_->memory.setLimit(bytes);
}

void RemoteImageLoader::setLargestDownload(int64_t bytes)
{
    state_->largestDownload.store(bytes);
}

int64_t RemoteImageLoader::largestDownload() const
{
    return state_->largestDownload.load();
}

std::string RemoteImageLoader::diskFolder() const
{
    return state_->diskFolder();
}

std::string RemoteImageLoader::diskPath(const std::string& url) const
{
    return diskFolder() + "/" + fileNameFor(url);
}

uint64_t RemoteImageLoader::diskSize() const
{
    uint64_t total = 0;
    std::error_code ec;
    // Only regular files count; an unreadable size adds 0 and a failed step ends the walk.
    for (fs::recursive_directory_iterator it(diskFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            uint64_t size = it->file_size(sizeError);
            total += sizeError ? 0 : size;
        }
    }
    return total;
}

size_t RemoteImageLoader::diskFileCount() const
{
    size_t count = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(diskFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        count += it->is_regular_file(typeError) ? 1 : 0;
    }
    return count;
}

void RemoteImageLoader::clearDisk()
{
    std::string folder = diskFolder();
    std::error_code ec;
    // Runs on the calling thread; each top-level entry is removed whole and failures are skipped.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
    }
}

// RemoteImageBinding

RemoteImageBinding::~RemoteImageBinding()
{
    // Cancelling here keeps a destroyed binding's apply from ever running.
    cancel();
}

void RemoteImageBinding::cancel()
{
    if (task_) {
        task_->cancel();
        task_.reset();
    }
}

void RemoteImageBinding::setImage(const std::string& url, const ImagePtr& placeholder, Apply apply,
                                  RemoteImageLoader::Completion completion, RemoteImageLoader::Progress progress,
                                  RemoteImageLoader::Options options, RemoteImageLoader* loader)
{
    // The older request is cancelled first, so its picture never reaches apply.
    cancel();
    url_ = url;
    RemoteImageLoader& source = loader ? *loader : RemoteImageLoader::shared();
    // A memory hit answers inside load(): then the placeholder is never shown.
    bool memoryHit = !options.refreshCached && source.cachedImage(url);
    if (!memoryHit && apply) {
        apply(placeholder);
    }
    auto task = source.load(
        url,
        [apply, completion](const ImagePtr& image, const std::optional<ImageLoadError>& error, ImageCacheType type,
                            const std::string& loaded) {
            // A failure passes a null image, leaving the placeholder in place.
            if (image && apply) {
                apply(image);
            }
            if (completion) {
                completion(image, error, type, loaded);
            }
        },
        std::move(progress), options);
    // A memory hit or an invalid URL returns a finished DoneTask, which is not kept; only a
    // pending task is held for a later cancel.
    if (!task->isFinished()) {
        task_ = std::move(task);
    }
}

}  // namespace platform
