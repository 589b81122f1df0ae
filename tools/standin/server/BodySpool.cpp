#include "tools/standin/server/BodySpool.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "tools/standin/server/Spool.h"

namespace standin::server {
namespace {

// Writes every byte of `parts`; false when the file takes no more.
bool writeAll(int file, iovec* parts, int count)
{
    while (count > 0) {
        const ssize_t n = writev(file, parts, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        size_t left = size_t(n);
        while (count > 0 && left >= parts->iov_len) {
            left -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + left;
            parts->iov_len -= left;
        }
    }
    return true;
}

}  // namespace

BodySpool::~BodySpool()
{
    if (file_ >= 0) {
        // Its name goes from the folder it was made in (held open, so not
        // one put in its place since), unless a service started on the same
        // folder removed it meanwhile and a file of its own took it since.
        if (folder_) {
            folder_->removeFileOf(name_, file_);
        }
        close(file_);
    }
    if (share_) {
        spool_->give(*share_, written_);
    }
}

bool BodySpool::append(const char* bytes, size_t size)
{
    if (failed_) {
        return false;
    }
    if (buffer_.size() + size <= kBuffer) {
        buffer_.append(bytes, size);
    } else if (!writeOut(bytes, size)) {
        failed_ = true;
        return false;
    }
    size_ += size;
    return true;
}

bool BodySpool::writeOut(const char* bytes, size_t size)
{
    if (!share_ || (file_ < 0 && (file_ = spool_->create(name_, folder_)) < 0)) {
        return false;
    }
    const uint64_t out = buffer_.size() + size;
    // The disk's free space as the file starts, then after each kDiskCheck bytes.
    if (written_ == 0 || written_ + out >= checkedAt_ + kDiskCheck) {
        if (!spool_->roomOnDisk(file_, out)) {
            return false;
        }
        checkedAt_ = written_;
    }
    if (!spool_->take(*share_, out)) {
        return false;
    }
    written_ += out;
    iovec parts[] = {{buffer_.data(), buffer_.size()}, {const_cast<char*>(bytes), size}};
    if (!writeAll(file_, parts, 2)) {
        return false;
    }
    buffer_.clear();
    return true;
}

bool BodySpool::finish()
{
    if (failed_ || (file_ >= 0 && !buffer_.empty() && !writeOut(nullptr, 0))) {
        failed_ = true;
        return false;
    }
    if (file_ >= 0) {
        std::string().swap(buffer_);
    }
    return true;
}

bool BodySpool::read(uint64_t offset, uint64_t length, std::string& into) const
{
    if (failed_ || offset > size_ || length > size_ - offset) {
        return false;
    }
    if (file_ < 0) {
        into.append(buffer_, size_t(offset), size_t(length));
        return true;
    }
    const size_t start = into.size();
    into.resize(start + size_t(length));
    uint64_t done = 0;
    while (done < length) {
        const ssize_t n = pread(file_, into.data() + start + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            into.resize(start);
            return false;
        }
        done += uint64_t(n);
    }
    return true;
}

}  // namespace standin::server
