#include "tools/standin/server/Spool.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <random>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/OwnFolder.h"

namespace standin::server {
namespace {

namespace fs = std::filesystem;

// The names of the folders of the service's own: the prefix, its process's
// number, a random part.
constexpr std::string_view kOwnFolderPrefix = "lunavy-standin-";

// The system's temporary folder ("" when it has none).
fs::path temporaryFolder()
{
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    return error ? fs::path() : folder;
}

// The process that made a folder of the service's own, 0 for none.
pid_t ownerOf(std::string_view name)
{
    if (name.substr(0, kOwnFolderPrefix.size()) != kOwnFolderPrefix) {
        return 0;
    }
    name.remove_prefix(kOwnFolderPrefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    return error == std::errc() && end != name.data() + name.size() && *end == '-' ? pid : 0;
}

// The names the spool gives its files: "body-" and the six letters or
// digits mkostemp puts in place of its X's.
constexpr std::string_view kFilePrefix = "body-";
constexpr size_t kFileRandomLength = 6;

bool ownFileName(std::string_view name)
{
    if (name.size() != kFilePrefix.size() + kFileRandomLength || name.substr(0, kFilePrefix.size()) != kFilePrefix) {
        return false;
    }
    name.remove_prefix(kFilePrefix.size());
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Removes a folder the service made in the temporary folder: its own files,
// then the folder when nothing else is left in it. A link, or a folder of
// another user's, is left as it is.
void removeOwnFolder(const std::string& path)
{
    if (const auto folder = platform::files::OwnFolder::open(path); folder.valid()) {
        folder.removeFiles(ownFileName);
        rmdir(path.c_str());
    }
}

}  // namespace

void Spool::setFolder(const std::string& folder)
{
    std::lock_guard lock(mutex_);
    if (folder == folder_) {
        return;
    }
    folder_ = folder;
    if (open_) {
        openLocked();
    }
}

bool Spool::open()
{
    std::lock_guard lock(mutex_);
    return openLocked();
}

bool Spool::openLocked()
{
    open_ = true;
    if (!folder_.empty()) {
        if (auto made = madeEmpty(folder_); made.valid()) {
            inUse_ = folder_;
            inUseFolder_ = std::make_shared<const platform::files::OwnFolder>(std::move(made));
            return true;
        }
        platform::debugLog(platform::LogLevel::Warning,
                           "standin: the spool folder %s cannot be made, or is a link or another user's; bodies go to "
                           "a temporary folder",
                           folder_.c_str());
    }
    if (own_.empty()) {
        removeOrphanedFolders();
        const fs::path base = temporaryFolder();
        std::string made = (base / kOwnFolderPrefix).string() + std::to_string(getpid()) + "-XXXXXX";
        if (!base.empty() && mkdtemp(made.data())) {
            own_ = made;
            ownFolder_ = std::make_shared<const platform::files::OwnFolder>(platform::files::OwnFolder::open(own_));
        }
    }
    inUse_ = own_;
    inUseFolder_ = ownFolder_;
    return !own_.empty() && inUseFolder_ && inUseFolder_->valid();
}

platform::files::OwnFolder Spool::madeEmpty(const std::string& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    // A link is not followed out of the home: the spool is a folder of its own or none.
    auto opened = platform::files::OwnFolder::open(folder);
    // The files of its own here an earlier run left (a run killed before it
    // removed its requests' files); nothing else is touched.
    opened.removeFiles(ownFileName);
    return opened;
}

void Spool::close()
{
    std::lock_guard lock(mutex_);
    if (!own_.empty()) {
        removeOwnFolder(own_);
        own_.clear();
    }
    ownFolder_.reset();
    inUseFolder_.reset();
    inUse_.clear();
    open_ = false;
}

std::string Spool::folder() const
{
    std::lock_guard lock(mutex_);
    return inUse_;
}

void Spool::removeOrphanedFolders()
{
    const fs::path base = temporaryFolder();
    std::error_code error;
    std::vector<fs::path> orphaned;
    for (fs::directory_iterator it(base, error), end; !base.empty() && !error && it != end; it.increment(error)) {
        const pid_t owner = ownerOf(it->path().filename().string());
        // A process that is gone (ESRCH); one of another user is there (EPERM).
        if (owner > 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH) {
            orphaned.push_back(it->path());
        }
    }
    for (const auto& folder : orphaned) {
        removeOwnFolder(folder.string());
    }
}

int Spool::create(std::string& name, std::shared_ptr<const platform::files::OwnFolder>& folder)
{
    {
        std::lock_guard lock(mutex_);
        folder = inUseFolder_;
    }
    if (!folder || !folder->valid()) {
        return -1;
    }
    // As mkostemp names its files, made through the folder held open.
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random(std::random_device{}());
    for (int tries = 0; tries < 100; ++tries) {
        name = kFilePrefix;
        for (size_t i = 0; i < kFileRandomLength; ++i) {
            name += kLetters[random() % kLetters.size()];
        }
        const int file = folder->openFile(name, O_RDWR | O_CREAT | O_EXCL);
        if (file >= 0 || errno != EEXIST) {
            return file;
        }
    }
    return -1;
}

std::shared_ptr<Spool::Share> Spool::shareOf(const std::string& member)
{
    if (member.empty()) {
        return noMember_;
    }
    std::lock_guard lock(sharesMutex_);
    std::weak_ptr<Share>& known = shares_[member];
    std::shared_ptr<Share> share = known.lock();
    if (!share) {
        share = std::make_shared<Share>();
        known = share;
        // The shares no body holds any longer go once the map has doubled.
        if (shares_.size() >= pruneAt_) {
            std::erase_if(shares_, [](const auto& entry) { return entry.second.expired(); });
            pruneAt_ = std::max<size_t>(64, 2 * shares_.size());
        }
    }
    return share;
}

namespace {

// Adds `bytes` to `held` unless it would pass `bound`.
bool takeWithin(std::atomic<uint64_t>& held, uint64_t bytes, uint64_t bound)
{
    uint64_t now = held.load();
    do {
        if (now + bytes > bound) {
            return false;
        }
    } while (!held.compare_exchange_weak(now, now + bytes));
    return true;
}

}  // namespace

bool Spool::take(Share& share, uint64_t bytes)
{
    if (!takeWithin(share.held, bytes, share_.load())) {
        return false;
    }
    if (!takeWithin(held_, bytes, budget_.load())) {
        share.held -= bytes;
        return false;
    }
    return true;
}

bool Spool::roomOnDisk(int file, uint64_t bytes) const
{
    struct statvfs disk {};
    if (fstatvfs(file, &disk) != 0) {
        return true;  // a write that finds no room fails by itself
    }
    return uint64_t(disk.f_bavail) * disk.f_frsize >= bytes + reserve_;
}

}  // namespace standin::server
