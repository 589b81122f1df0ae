#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

// A folder a program keeps files of its own in, opened without following a
// link: a folder that is a link (or another user's) is not opened at all,
// so nothing done through it reaches out of the place it was meant to be.
// What it lists and removes is looked at without following links too: a
// regular file only, never a link, a subfolder or what one holds. Held open,
// it stays the folder it was opened as: files are read, written, renamed and
// removed by name through it (never by path, each name looked at without
// following a link), so a folder swapped for a link meanwhile is not reached.
class OwnFolder {
public:
    OwnFolder() = default;
    // `path` when it is a folder of this user's and no link (its parents may
    // be links: the place the caller chose); invalid otherwise.
    static OwnFolder open(const std::string& path);
    ~OwnFolder();
    OwnFolder(OwnFolder&& other) noexcept;
    OwnFolder& operator=(OwnFolder&& other) noexcept;
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    bool valid() const { return fd_ >= 0; }
    // Its subfolder `name`, on the same terms (invalid when it is a link,
    // missing, or this folder is invalid).
    OwnFolder sub(const std::string& name) const;
    // The names of its regular files that `own` takes, in no order.
    std::vector<std::string> files(const std::function<bool(std::string_view name)>& own) const;
    // Removes its regular file `name` (not a link, not a folder); whether it did.
    bool removeFile(const std::string& name) const;
    // Removes every regular file whose name `own` takes.
    void removeFiles(const std::function<bool(std::string_view name)>& own) const;

    // The same folder, opened once more (invalid when this one is).
    OwnFolder again() const;
    // Its subfolder `name`, made when missing (private to this user), on the
    // terms of sub().
    OwnFolder makeSub(const std::string& name) const;
    // Its regular file `name` opened with `flags` (O_RDONLY, O_RDWR, with
    // O_CREAT and O_EXCL to make one with `mode`): never through a link, and
    // only a regular file (anything else is closed again). -1 with errno set
    // otherwise.
    int openFile(const std::string& name, int flags, mode_t mode = 0600) const;
    // Makes the regular file `name` (none of that name may be there) holding
    // `content`; removed again when it cannot be written whole. Whether it did.
    bool writeNewFile(const std::string& name, const std::string& content) const;
    // The facts of its regular file `name` (a link not followed); false when
    // there is none.
    bool statFile(const std::string& name, struct stat& facts) const;
    // Moves its regular file `name` to `to`'s name `toName` (replacing a
    // regular file there); whether it did.
    bool moveFile(const std::string& name, const OwnFolder& to, const std::string& toName) const;
    // Removes its file `name` only while that name is still the file open at
    // `fd` (not one put in its place since); whether it did.
    bool removeFileOf(const std::string& name, int fd) const;

private:
    explicit OwnFolder(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Whether `path` is a link (the link itself looked at).
bool isLink(const std::string& path);

}  // namespace platform::files
