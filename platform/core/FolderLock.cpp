#include "platform/core/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    if (name.empty() || name.find('/') != std::string::npos) {
        error_ = path + ": not a file's name";
        return Outcome::Failed;
    }
    // The folder itself is locked first: no removal or renaming of the file
    // in it undoes that lock, so a program that finds the file gone still
    // finds the folder held.
    const int home = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home < 0) {
        error_ = folder + ": " + std::strerror(errno);
        return Outcome::Failed;
    }
    if (const Outcome taken = lock(home, folder); taken != Outcome::Taken) {
        if (taken == Outcome::Held) {
            // The holder's number, when its file is there and no link.
            const int told = openat(home, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat facts {};
            if (told >= 0 && fstat(told, &facts) == 0 && S_ISREG(facts.st_mode)) {
                holder_ = numberIn(told);
            }
            if (told >= 0) {
                ::close(told);
            }
        }
        ::close(home);
        return taken;
    }
    // Opened as it is when it is there (a link refused), and written only
    // once it is known to be the folder's own file of that name alone.
    const int fd = openat(home, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = path + ": " + std::strerror(errno);
        ::close(home);
        return Outcome::Failed;
    }
    const auto fail = [&](const std::string& why) {
        error_ = path + ": " + why;
        ::close(fd);
        ::close(home);
        return Outcome::Failed;
    };
    // A program from before the folder's lock locks only the file.
    if (const Outcome taken = lock(fd, path); taken != Outcome::Taken) {
        if (taken == Outcome::Held) {
            holder_ = numberIn(fd);
            ::close(fd);
            ::close(home);
            return taken;
        }
        return fail(error_.substr(path.size() + 2));
    }
    // Still the file of that name (not removed or replaced since it was
    // opened), a regular file, and no other name's: a hard link to a file
    // elsewhere would have that file cut to the number.
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) != 0 || fstatat(home, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        return fail(std::strerror(errno));
    }
    if (!S_ISREG(held.st_mode)) {
        return fail("not a regular file");
    }
    if (held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        return fail("replaced while it was being locked");
    }
    if (held.st_nlink != 1) {
        return fail("a file with more than one name (a hard link); it is not used");
    }
    // The holder's number, in place of an earlier holder's.
    const std::string number = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, number.data(), number.size(), 0) != ssize_t(number.size())) {
        return fail(std::strerror(errno));
    }
    fd_ = fd;
    folderFd_ = home;
    return Outcome::Taken;
}

FolderLock::Outcome FolderLock::lock(int fd, const std::string& what)
{
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return Outcome::Taken;
    }
    const int why = errno;
    if (why == EWOULDBLOCK) {
        return Outcome::Held;
    }
    error_ = what + ": " + std::strerror(why);
    return Outcome::Failed;
}

void FolderLock::release()
{
    if (fd_ >= 0) {
        // The file stays (removing it would let two programs lock two files of one name).
        ::close(fd_);
        fd_ = -1;
    }
    if (folderFd_ >= 0) {
        ::close(folderFd_);
        folderFd_ = -1;
    }
}

}  // namespace platform::files
