#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

// A folder a program keeps files of its own in, opened without following a
// link: a folder that is a link (or another user's) is not opened at all,
// so nothing done through it reaches out of the place it was meant to be.
// What it lists and removes is looked at without following links too: a
// regular file only, never a link, a subfolder or what one holds.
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

private:
    explicit OwnFolder(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Whether `path` is a link (the link itself looked at).
bool isLink(const std::string& path);

}  // namespace platform::files
