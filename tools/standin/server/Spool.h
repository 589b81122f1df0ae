#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/OwnFolder.h"

namespace standin::server {

// Where the bodies of requests go once they pass their buffer in memory
// (BodySpool): a folder of files, one a request, and the disk those files
// may take together. A file is made only when a body needs one and removed
// when its request lets it go; its files ("body-" and six random letters or
// digits) are the service's own, so those an earlier run left (a run killed)
// are removed when the folder is taken into use. Nothing else is: only
// regular files named so, looked at without following a link, never a
// subfolder or what it holds.
//
// The folder is the one set (the demo's "standin/spool" under its home), or
// without one a folder of the service's own in the system's temporary
// folder, "lunavy-standin-<pid>-XXXXXX", removed when the service stops;
// such folders whose process is gone (killed before it could remove its
// own) are removed as a new one is made. A folder set that is a link (or
// another user's) is refused as one that cannot be made is: the bodies go
// to a folder of the service's own, and the link's target is never touched.
// The folder in use is held open from the moment it is taken into use, and
// its files are made and removed through it by name: a folder swapped for a
// link while the service runs leads no body out of it.
class Spool {
public:
    // `budget`: the bytes the files may hold together; `reserve`: the free
    // space they always leave on their disk.
    // `share`: the bytes one holder's files may hold together.
    Spool(uint64_t budget, uint64_t share, uint64_t reserve) : budget_(budget), share_(share), reserve_(reserve) {}
    ~Spool() { close(); }
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // The folder the next files go to ("" for one of the service's own).
    // When the spool is open, it is taken into use at once.
    void setFolder(const std::string& folder);
    // Takes the folder into use: made when missing, emptied of the files an
    // earlier run left; one that cannot be made, or is a link, gives way to
    // a folder of its own. False when there is no folder at all (no body goes to a file).
    bool open();
    // Removes a folder of its own (the files of requests still under way
    // stay readable through their descriptors).
    void close();
    // The folder files go to now, "" before the spool is open.
    std::string folder() const;

    // A new file of its own, opened for reading and writing; its descriptor
    // (-1 when it cannot be made), `name` its name in `folder` (the folder in
    // use, held open).
    int create(std::string& name, std::shared_ptr<const platform::files::OwnFolder>& folder);

    // What the bodies of one holder hold together: a member's (her
    // requests' that act for her), or those of every request that acts for
    // no member. Each holder's bodies take at most the share (setShare)
    // beside the budget, so that no one holds the whole spool.
    struct Share {
        std::atomic<uint64_t> held{0};
    };
    // The share of `member`'s bodies, "" for the bodies that act for no
    // member; the same while any body holds it.
    std::shared_ptr<Share> shareOf(const std::string& member);

    // Takes `bytes` from the budget and from `share`; false (nothing taken)
    // when they would pass either.
    bool take(Share& share, uint64_t bytes);
    void give(Share& share, uint64_t bytes)
    {
        share.held -= bytes;
        held_ -= bytes;
    }
    uint64_t held() const { return held_; }
    void setBudget(uint64_t bytes) { budget_ = bytes; }
    void setShare(uint64_t bytes) { share_ = bytes; }
    // Whether the disk of `file` has room for `bytes` more beside the reserve.
    bool roomOnDisk(int file, uint64_t bytes) const;

private:
    bool openLocked();
    // Makes `folder` and removes the files of its own in it; invalid when it
    // cannot be made, or is a link or another user's.
    static platform::files::OwnFolder madeEmpty(const std::string& folder);
    // Removes the folders of its own that processes now gone left.
    static void removeOrphanedFolders();

    std::atomic<uint64_t> budget_;
    std::atomic<uint64_t> share_;
    const uint64_t reserve_;
    std::atomic<uint64_t> held_{0};
    // The members' shares while any of their bodies holds one; the share of
    // the bodies that act for no member.
    std::mutex sharesMutex_;
    std::map<std::string, std::weak_ptr<Share>> shares_;
    size_t pruneAt_ = 64;
    const std::shared_ptr<Share> noMember_ = std::make_shared<Share>();
    mutable std::mutex mutex_;
    std::string folder_;  // as set
    std::string own_;     // a folder of its own, once made
    std::string inUse_;   // where files go now
    std::shared_ptr<const platform::files::OwnFolder> inUseFolder_;  // inUse_, open
    std::shared_ptr<const platform::files::OwnFolder> ownFolder_;    // own_, open
    bool open_ = false;
};

}  // namespace standin::server
