/*
 * Provides crash-tolerant file operations for stores and settings. writeAtomically builds a
 * replacement in a temporary file beside the target and renames it in only after every check
 * passes. makePrivateFolder and makePrivateFile tighten modes through descriptors opened with
 * O_NOFOLLOW, and storePath refuses to hand out a path when a link is involved. moveAside renames
 * a damaged file and its companions to a name from unusedAsideName, then trims older copies that
 * asideCopies finds by scanning the folder.
 */
#include "platform/core/SafeFiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace platform::files {
namespace {

namespace fs = std::filesystem;

// Always returns false so callers can write "return fail(...)"; it reads errno, so errno must
// still hold the cause when it is called.
bool fail(std::string* error, const std::string& what)
{
    if (error) {
        *error = what + ": " + std::strerror(errno);
    }
    return false;
}

// Writes every byte, retrying short writes and interruptions.
bool writeAll(int fd, const std::string& contents)
{
    // A write of zero bytes would otherwise loop forever, so it is reported as a full disk.
    size_t done = 0;
    while (done < contents.size()) {
        ssize_t written = ::write(fd, contents.data() + done, contents.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

// The side files that share a store's name and must follow it in moves and mode changes.
const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

std::string asideName(const std::string& path, const std::string& label, uint64_t n)
{
    // For example, "a.db", label "bad" and n 4 give "a.db.bad-4".
    return path + "." + label + "-" + std::to_string(n);
}

// The numbers of the copies of `path` moved aside under `label` (a copy's
// companions count as the copy), lowest first, from one pass over its folder.
std::vector<uint64_t> asideCopies(const std::string& path, const std::string& label)
{
    const fs::path file(path);
    // With "store.db" and label "bad" the prefix is "store.db.bad-", so "store.db.bad-3-wal"
    // counts as copy 3, while "store.db.bad-03" and "store.db.bad-3x" are skipped.
    const std::string prefix = file.filename().string() + "." + label + "-";
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::vector<uint64_t> found;
    std::error_code ec;
    // A folder that cannot be listed, or an error partway through, ends the scan with whatever was
    // found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        std::string_view rest(name);
        rest.remove_prefix(prefix.size());
        // A plain number of at most 18 digits, without leading zeros.
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
            ++digits;
        }
        // Eighteen digits always fit in uint64_t, so from_chars cannot overflow here.
        if (digits == 0 || digits > 18 || rest[0] == '0') {
            continue;
        }
        const std::string_view tail = rest.substr(digits);
        if (!tail.empty() && tail != "-wal" && tail != "-shm" && tail != "-journal") {
            continue;
        }
        uint64_t n = 0;
        std::from_chars(rest.data(), rest.data() + digits, n);
        found.push_back(n);
    }
    std::sort(found.begin(), found.end());
    // A copy and its companions give the same number more than once; unique keeps one entry per
    // copy.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void syncFolder(const std::string& folder)
{
    // A rename is made durable by syncing the folder that holds the entry; an empty folder means
    // the current one.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool writeAtomically(const std::string& path, const std::string& contents, std::string* error)
{
    const std::string folder = fs::path(path).parent_path().string();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
    }
    std::string temp = path + ".XXXXXX";
    // The X's are replaced in place with a unique suffix, so temp then names the created file.
    int fd = ::mkstemp(temp.data());  // 0600
    if (fd < 0) {
        return fail(error, "cannot create a temporary file beside " + path);
    }
    bool ok = writeAll(fd, contents);
    std::string step = "cannot write " + path;
    if (ok) {
        // What was written must be what is there before the old file goes.
        struct stat info {};
        // A short file leaves errno untouched by fstat, so EIO is set first and the message still
        // gives a cause.
        errno = EIO;
        ok = ::fstat(fd, &info) == 0 && info.st_size == static_cast<off_t>(contents.size());
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        step = "cannot sync " + path;
    }
    // Keeps the errno of an earlier failure so a successful close does not overwrite the cause.
    const int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        step = "cannot close " + path;
    } else {
        errno = savedErrno;
    }
    // The rename happens only after the data is synced, so the old file is never replaced by
    // unsynced contents.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        step = "cannot rename into " + path;
    }
    if (!ok) {
        // unlink may change errno, so the cause is saved and restored around it.
        const int cause = errno;
        ::unlink(temp.c_str());
        errno = cause;
        return fail(error, step);
    }
    syncFolder(folder);
    return true;
}

bool makePrivateFolder(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    // O_NOFOLLOW makes open fail on a link, so a linked folder returns false and its target's mode
    // stays as it is.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::fchmod(fd, 0700) != 0) {
        debugLog("SafeFiles: cannot make %s private: %s", path.c_str(), std::strerror(errno));
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    ::close(fd);
    return true;
}

namespace {

bool isLinkAt(const std::string& path)
{
    struct stat facts {};
    return ::lstat(path.c_str(), &facts) == 0 && S_ISLNK(facts.st_mode);
}

}  // namespace

bool makePrivateFile(const std::string& path)
{
    // O_NONBLOCK keeps open from blocking when the name is a FIFO; fchmod is still applied because
    // O_CREAT's mode does not change an existing file.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        debugLog("SafeFiles: cannot create %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    for (const char* companion : kCompanions) {
        const std::string other = path + companion;
        if (::access(other.c_str(), F_OK) == 0 && !isLinkAt(other)) {
            // The chmod runs even after an earlier failure; any failure makes the result false.
            ok = ::chmod(other.c_str(), 0600) == 0 && ok;
        }
    }
    return ok;
}

std::string storePath(const std::string& path)
{
    const fs::path file(path);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // An empty result tells the caller not to open the store at all.
    if (isLinkAt(folder.string()) || isLinkAt(path)) {
        return {};
    }
    for (const char* companion : kCompanions) {
        if (isLinkAt(path + companion)) {
            return {};
        }
    }
    std::error_code ec;
    const fs::path resolved = fs::canonical(folder, ec);
    // When the folder cannot be resolved, path is returned as given.
    return ec ? path : (resolved / file.filename()).string();
}

std::string unusedAsideName(const std::string& path, const std::string& label)
{
    const std::vector<uint64_t> kept = asideCopies(path, label);
    uint64_t next = kept.empty() ? 1 : kept.back() + 1;
    // The folder may not list (or a copy may appear meanwhile): never take a name in use.
    std::error_code ec;
    // Only the bare name and its "-wal" companion are probed; the number climbs until neither
    // exists.
    while (fs::exists(asideName(path, label, next), ec) || fs::exists(asideName(path, label, next) + "-wal", ec)) {
        ++next;
    }
    return asideName(path, label, next);
}

std::string moveAside(const std::string& path, const std::string& label)
{
    const std::string aside = unusedAsideName(path, label);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        debugLog("SafeFiles: cannot move %s aside: %s", path.c_str(), std::strerror(errno));
        return {};
    }
    for (const char* companion : kCompanions) {
        const std::string from = path + companion;
        if (::access(from.c_str(), F_OK) == 0) {
            ::rename(from.c_str(), (aside + companion).c_str());
        }
    }
    const std::vector<uint64_t> kept = asideCopies(path, label);
    // The list includes the copy just made, so with 7 copies the two lowest numbers are removed
    // and the newest 5 remain.
    const size_t surplus = kept.size() > size_t(kKeptAsideCopies) ? kept.size() - size_t(kKeptAsideCopies) : 0;
    for (size_t i = 0; i < surplus; ++i) {
        const std::string old = asideName(path, label, kept[i]);
        for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
            const std::string name = old + companion;
            if (::unlink(name.c_str()) != 0 && errno != ENOENT) {
                debugLog("SafeFiles: cannot remove the old copy %s: %s", name.c_str(), std::strerror(errno));
            }
        }
    }
    return aside;
}

}  // namespace platform::files
