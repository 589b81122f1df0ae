#include "platform/core/SafeFiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"

namespace platform::files {
namespace {

namespace fs = std::filesystem;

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

void syncFolder(const std::string& folder)
{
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
    int fd = ::mkstemp(temp.data());  // 0600
    if (fd < 0) {
        return fail(error, "cannot create a temporary file beside " + path);
    }
    bool ok = writeAll(fd, contents);
    std::string step = "cannot write " + path;
    if (ok) {
        // What was written must be what is there before the old file goes.
        struct stat info {};
        errno = EIO;
        ok = ::fstat(fd, &info) == 0 && info.st_size == static_cast<off_t>(contents.size());
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        step = "cannot sync " + path;
    }
    const int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        step = "cannot close " + path;
    } else {
        errno = savedErrno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        step = "cannot rename into " + path;
    }
    if (!ok) {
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
    if (::chmod(path.c_str(), 0700) != 0) {
        debugLog("SafeFiles: cannot make %s private: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool makePrivateFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        debugLog("SafeFiles: cannot create %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        const std::string other = path + companion;
        if (::access(other.c_str(), F_OK) == 0) {
            ok = ::chmod(other.c_str(), 0600) == 0 && ok;
        }
    }
    return ok;
}

std::string unusedAsideName(const std::string& path, const std::string& label)
{
    for (int n = 1;; ++n) {
        std::string candidate = path + "." + label + "-" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(candidate, ec) && !fs::exists(candidate + "-wal", ec)) {
            return candidate;
        }
    }
}

std::string moveAside(const std::string& path, const std::string& label)
{
    const std::string aside = unusedAsideName(path, label);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        debugLog("SafeFiles: cannot move %s aside: %s", path.c_str(), std::strerror(errno));
        return {};
    }
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        const std::string from = path + companion;
        if (::access(from.c_str(), F_OK) == 0) {
            ::rename(from.c_str(), (aside + companion).c_str());
        }
    }
    return aside;
}

}  // namespace platform::files
