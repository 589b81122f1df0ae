/*
 * Wraps one directory descriptor, opened with O_NOFOLLOW and kept only when fstat shows a folder
 * owned by the effective user. Every later operation names a single entry relative to that
 * descriptor through the *at calls. plainName first refuses paths, ".", ".." and the empty name.
 * Entries are examined with AT_SYMLINK_NOFOLLOW, so only regular files are listed, opened, moved
 * or removed. Subfolders are reached through sub and makeSub on the same checks, and an invalid
 * folder holds -1, so every operation on it fails or returns nothing.
 */
#include "platform/core/OwnFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <utility>

namespace platform::files {
namespace {

// `fd` when it is a folder of this user's, else -1 (closed).
int ownedOnly(int fd)
{
    struct stat facts {};
    // A -1 from the caller's open passes through unchanged; a descriptor that cannot be stat'ed,
    // is no folder or belongs to another user is closed and becomes -1.
    if (fd >= 0 && (fstat(fd, &facts) != 0 || !S_ISDIR(facts.st_mode) || facts.st_uid != geteuid())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// O_NOFOLLOW makes the open fail when the last component is a symbolic link; O_CLOEXEC keeps the
// descriptor out of executed children.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A name of a file right in the folder: no path, no "." or "..".
bool plainName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

OwnFolder OwnFolder::open(const std::string& path)
{
    return OwnFolder(ownedOnly(::open(path.c_str(), kFolderFlags)));
}

OwnFolder::~OwnFolder()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

OwnFolder::OwnFolder(OwnFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

OwnFolder& OwnFolder::operator=(OwnFolder&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

OwnFolder OwnFolder::sub(const std::string& name) const
{
    if (fd_ < 0 || !plainName(name)) {
        return OwnFolder();
    }
    return OwnFolder(ownedOnly(openat(fd_, name.c_str(), kFolderFlags)));
}

std::vector<std::string> OwnFolder::files(const std::function<bool(std::string_view name)>& own) const
{
    std::vector<std::string> names;
    // A duplicate is listed because closedir closes the descriptor fdopendir was given; fd_ itself
    // stays open.
    const int listed = fd_ >= 0 ? fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1;
    DIR* entries = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0) {
            ::close(listed);
        }
        return names;
    }
    // The listing starts at the folder's beginning whoever listed it before.
    rewinddir(entries);
    while (const dirent* entry = readdir(entries)) {
        const std::string_view name = entry->d_name;
        struct stat facts {};
        // own is asked before the stat, so names it refuses cost no system call; links and
        // subfolders fail S_ISREG and are left out.
        if (name != "." && name != ".." && own(name) && fstatat(fd_, entry->d_name, &facts, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(facts.st_mode)) {
            names.emplace_back(name);
        }
    }
    closedir(entries);
    return names;
}

bool OwnFolder::removeFile(const std::string& name) const
{
    struct stat facts {};
    return statFile(name, facts) && unlinkat(fd_, name.c_str(), 0) == 0;
}

void OwnFolder::removeFiles(const std::function<bool(std::string_view name)>& own) const
{
    for (const auto& name : files(own)) {
        removeFile(name);
    }
}

OwnFolder OwnFolder::again() const
{
    return OwnFolder(fd_ >= 0 ? fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1);
}

OwnFolder OwnFolder::makeSub(const std::string& name) const
{
    if (fd_ >= 0 && plainName(name)) {
        // A failure here, such as the name already existing, is ignored: sub then decides,
        // refusing a link or another user's folder.
        mkdirat(fd_, name.c_str(), 0700);
    }
    return sub(name);
}

int OwnFolder::openFile(const std::string& name, int flags, mode_t mode) const
{
    if (fd_ < 0 || !plainName(name)) {
        errno = EINVAL;
        return -1;
    }
    // Not blocked on a pipe of that name: it is refused like any other file that is no regular one.
    const int fd = openat(fd_, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    struct stat facts {};
    // When openat itself failed, fd is -1 and the errno openat set is left as it is.
    if (fd >= 0 && (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // Reads and writes of a regular file wait as usual.
    if (fd >= 0) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

bool OwnFolder::writeNewFile(const std::string& name, const std::string& content) const
{
    // O_EXCL fails when any entry of that name exists, a link included, so nothing that was
    // already there is written to or removed below.
    const int fd = openFile(name, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        // An interrupted write is retried; a zero or other failed write ends the loop short.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += size_t(n);
    }
    // close is reached only after a whole write; either way the descriptor is closed exactly once,
    // by this line or the next.
    const bool whole = done == content.size() && ::close(fd) == 0;
    if (done != content.size()) {
        ::close(fd);
    }
    if (!whole) {
        // Removes the file this call made when the write was short or its close failed.
        unlinkat(fd_, name.c_str(), 0);
    }
    return whole;
}

bool OwnFolder::statFile(const std::string& name, struct stat& facts) const
{
    return fd_ >= 0 && plainName(name) && fstatat(fd_, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(facts.st_mode);
}

bool OwnFolder::moveFile(const std::string& name, const OwnFolder& to, const std::string& toName) const
{
    struct stat facts {};
    struct stat there {};
    if (!statFile(name, facts) || to.fd_ < 0 || !plainName(toName)) {
        return false;
    }
    // Only a regular file is replaced (a rename would put it in place of a link or an empty folder too).
    if (fstatat(to.fd_, toName.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(there.st_mode)) {
        return false;
    }
    return renameat(fd_, name.c_str(), to.fd_, toName.c_str()) == 0;
}

bool OwnFolder::removeFileOf(const std::string& name, int fd) const
{
    struct stat open {};
    struct stat named {};
    // The device and inode of the open descriptor must match the name's current entry, so a file
    // renamed over the name since then fails the match.
    return fd >= 0 && fstat(fd, &open) == 0 && statFile(name, named) && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino && unlinkat(fd_, name.c_str(), 0) == 0;
}

bool isLink(const std::string& path)
{
    struct stat facts {};
    return lstat(path.c_str(), &facts) == 0 && S_ISLNK(facts.st_mode);
}

}  // namespace platform::files
