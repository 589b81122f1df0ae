#include "platform/core/OwnFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform::files {
namespace {

// `fd` when it is a folder of this user's, else -1 (closed).
int ownedOnly(int fd)
{
    struct stat facts {};
    if (fd >= 0 && (fstat(fd, &facts) != 0 || !S_ISDIR(facts.st_mode) || facts.st_uid != geteuid())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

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
    if (fd_ < 0 || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        return OwnFolder();
    }
    return OwnFolder(ownedOnly(openat(fd_, name.c_str(), kFolderFlags)));
}

std::vector<std::string> OwnFolder::files(const std::function<bool(std::string_view name)>& own) const
{
    std::vector<std::string> names;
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
    return fd_ >= 0 && name.find('/') == std::string::npos &&
           fstatat(fd_, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(facts.st_mode) &&
           unlinkat(fd_, name.c_str(), 0) == 0;
}

void OwnFolder::removeFiles(const std::function<bool(std::string_view name)>& own) const
{
    for (const auto& name : files(own)) {
        removeFile(name);
    }
}

bool isLink(const std::string& path)
{
    struct stat facts {};
    return lstat(path.c_str(), &facts) == 0 && S_ISLNK(facts.st_mode);
}

}  // namespace platform::files
