#include "platform/core/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace platform::files {
namespace {

// The process number at the start of what the file holds, 0 when there is none.
pid_t numberIn(int fd)
{
    char text[32] = {};
    const ssize_t read = pread(fd, text, sizeof text - 1, 0);
    pid_t pid = 0;
    if (read > 0) {
        const auto [end, error] = std::from_chars(text, text + read, pid);
        if (error != std::errc() || end == text) {
            pid = 0;
        }
    }
    return pid > 0 ? pid : 0;
}

}  // namespace

FolderLock::Outcome FolderLock::take(const std::string& folder, const std::string& name)
{
    release();
    holder_ = 0;
    error_.clear();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = folder + "/" + name;
    // Opened as it is when it is there: a program that finds it held writes nothing.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = path + ": " + std::strerror(errno);
        return Outcome::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why == EWOULDBLOCK) {
            holder_ = numberIn(fd);
            ::close(fd);
            return Outcome::Held;
        }
        ::close(fd);
        error_ = path + ": " + std::strerror(why);
        return Outcome::Failed;
    }
    // The holder's number, in place of an earlier holder's.
    const std::string number = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, number.data(), number.size(), 0) != ssize_t(number.size())) {
        error_ = path + ": " + std::strerror(errno);
        ::close(fd);
        return Outcome::Failed;
    }
    fd_ = fd;
    return Outcome::Taken;
}

void FolderLock::release()
{
    if (fd_ >= 0) {
        // The file stays (removing it would let two programs lock two files of one name).
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace platform::files
