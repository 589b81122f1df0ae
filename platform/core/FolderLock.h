#pragma once

#include <sys/types.h>

#include <string>

namespace platform::files {

// One program at a time on a folder: an advisory lock (flock) on the folder
// itself and on a file in it, held from take() until release() or the end
// of the object (or of the process, however it ends: the system lets go of
// it then). The folder's lock holds whatever becomes of the file: one
// removed or renamed while its holder runs lets no second program take the
// folder. The holder writes its process number into the file, so a program
// that finds the lock taken can say which process holds it (when the file
// is still there). Taking it writes nothing into a folder whose lock another
// holds; a file of that name that is a link, not a regular file, or a name
// of a file with more than one (a hard link) is refused and left as it is.
// The locks are on the open files, so a second take in the same process is
// refused as one from another is.
class FolderLock {
public:
    enum class Outcome {
        Taken,  // this object holds the lock now
        Held,   // another holds it (holder() says who, when the file says)
        Failed  // the file could not be made or opened (error() says why)
    };

    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of `folder` (made when missing) in its file `name`.
    Outcome take(const std::string& folder, const std::string& name);
    void release();
    bool held() const { return fd_ >= 0; }
    // After Held: the process that holds it, 0 when its file does not say
    // (yet: the holder writes its number just after it took the lock).
    pid_t holder() const { return holder_; }
    // After Failed: why.
    const std::string& error() const { return error_; }

private:
    // Locks `fd` (named `what` in an error) without waiting.
    Outcome lock(int fd, const std::string& what);

    int fd_ = -1;
    int folderFd_ = -1;
    pid_t holder_ = 0;
    std::string error_;
};

}  // namespace platform::files
