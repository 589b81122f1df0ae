#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/standin/StandinService.h"
#include "tools/standin/server/Spool.h"

namespace standin::server {

// What one request keeps of its body: its first bytes in a small buffer in
// memory, and once they pass it, all of them in a file of its own in the
// spool's folder, its bytes taken from the spool's disk budget and from its
// holder's share (a member's, or that of the bodies that act for no member)
// as they are written. A body given no share (its request's head did not
// pass the checks that let a body past its buffer) keeps its buffer alone.
// The file is removed, and its bytes given back to the budget and the
// share, when the request lets its body go (the last holder of the
// BodySpool ends: the request answered or refused, its connection closed,
// the service stopped).
//
// Written on the server's thread as the body comes; read (any number of
// threads at once) once it is whole (finish()).
class BodySpool {
public:
    // The bytes a body keeps in memory before it goes to a file.
    static constexpr size_t kBuffer = StandinService::kBodyBuffer;

    BodySpool(std::shared_ptr<Spool> spool, std::shared_ptr<Spool::Share> share)
        : spool_(std::move(spool)), share_(std::move(share))
    {
    }
    ~BodySpool();
    BodySpool(const BodySpool&) = delete;
    BodySpool& operator=(const BodySpool&) = delete;

    // The share its bytes past the buffer are taken from (none: they are
    // refused), set before any of them comes.
    void setShare(std::shared_ptr<Spool::Share> share) { share_ = std::move(share); }
    bool hasShare() const { return share_ != nullptr; }

    // Appends the bytes; false, keeping none of them, when they would pass
    // the buffer without a share, the disk budget, the share or the disk's
    // room, or the file cannot be written.
    bool append(const char* bytes, size_t size);
    // The bytes appended.
    uint64_t size() const { return size_; }
    // The body came whole: what is buffered goes to its file (if it has
    // one). False when it cannot be written.
    bool finish();
    // Appends the bytes at [offset, offset + length) to `into`, once the
    // body is whole; false when they cannot be read.
    bool read(uint64_t offset, uint64_t length, std::string& into) const;

private:
    // Writes the buffer, then `size` bytes, to the file (made first if need
    // be), their room taken first.
    bool writeOut(const char* bytes, size_t size);

    // How often (in bytes written) the disk's free space is looked at.
    static constexpr uint64_t kDiskCheck = 1024 * 1024;

    std::shared_ptr<Spool> spool_;
    std::shared_ptr<Spool::Share> share_;
    std::string buffer_;
    int file_ = -1;
    std::string name_;  // of the file in folder_
    std::shared_ptr<const platform::files::OwnFolder> folder_;
    uint64_t size_ = 0;
    uint64_t written_ = 0;    // to the file, taken from the budget
    uint64_t checkedAt_ = 0;  // written_ when the disk's room was last looked at
    bool failed_ = false;
};

}  // namespace standin::server
