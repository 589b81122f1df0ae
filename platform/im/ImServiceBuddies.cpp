// Buddies and blacklists: requests, answers and removals, each told to the
// other side, and the lists the clients read.

#include "platform/im/ImService.h"

#include "platform/im/ImClient.h"
#include "platform/im/ImServicePrivate.h"

namespace platform {

// ---------------------------------------------------------------------------
// Buddies and blacklist

ImErrorOpt ImService::buddyRequest(const std::string& from, const std::string& to, const std::string& message)
{
    if (from == to || to.empty()) {
        return error(ImErrorInvalidArgument, "cannot add yourself");
    }
    Change change(*this);
    auto& mine = relations_[from][to];
    if (mine.state == ImFollowStateFollowedBoth) {
        return error(ImErrorAlreadyMember, "already a buddy");
    }
    // A request between blocked accounts cannot reach its receiver: it is
    // refused at once and leaves nothing waiting on either side.
    if (blockedBetweenLocked(from, to)) {
        return error(ImErrorBlocked, "blocked");
    }
    mine.pending = true;
    keepAccountLocked(from);
    buddyRequests_[to][from] = message;
    keepAccountLocked(to);
    sendKeptEvent(to, "buddyRequest", Json{{"from", from}, {"message", message}});
    return change.done();
}

ImErrorOpt ImService::acceptBuddy(const std::string& name, const std::string& requester)
{
    Change change(*this);
    auto requests = buddyRequests_.find(name);
    if (requests == buddyRequests_.end() || !requests->second.erase(requester)) {
        return error(ImErrorNotFound, "no such buddy request");
    }
    relations_[name][requester] = Relation{ImFollowStateFollowedBoth, false};
    relations_[requester][name] = Relation{ImFollowStateFollowedBoth, false};
    keepAccountLocked(name);
    keepAccountLocked(requester);
    sendKeptEvent(requester, "buddyAccepted", Json{{"by", name}});
    return change.done();
}

ImErrorOpt ImService::rejectBuddy(const std::string& name, const std::string& requester, const std::string& reason)
{
    Change change(*this);
    auto requests = buddyRequests_.find(name);
    if (requests == buddyRequests_.end() || !requests->second.erase(requester)) {
        return error(ImErrorNotFound, "no such buddy request");
    }
    auto& theirs = relations_[requester];
    auto it = theirs.find(name);
    if (it != theirs.end() && it->second.state == ImFollowStateNotFollowed) {
        theirs.erase(it);
    } else if (it != theirs.end()) {
        it->second.pending = false;
    }
    keepAccountLocked(name);
    keepAccountLocked(requester);
    sendKeptEvent(requester, "buddyRejected", Json{{"by", name}, {"reason", reason}});
    return change.done();
}

ImErrorOpt ImService::removeBuddy(const std::string& name, const std::string& buddy)
{
    Change change(*this);
    if (!relations_[name].erase(buddy)) {
        return error(ImErrorNotFound, "not a buddy");
    }
    relations_[buddy].erase(name);
    keepAccountLocked(name);
    keepAccountLocked(buddy);
    sendKeptEvent(buddy, "removedByBuddy", Json{{"by", name}});
    return change.done();
}

std::vector<ImBuddy> ImService::buddies(const std::string& name) const
{
    const Reading reading(*this);
    std::vector<ImBuddy> list;
    auto it = relations_.find(name);
    if (it != relations_.end()) {
        for (auto& [other, relation] : it->second) {
            list.emplace_back(other, relation.state, relation.pending);
        }
    }
    return list;
}

bool ImService::blockedBetweenLocked(const std::string& a, const std::string& b) const
{
    auto blocks = [this](const std::string& name, const std::string& other) {
        auto it = blacklists_.find(name);
        return it != blacklists_.end() && it->second.count(other) > 0;
    };
    return blocks(a, b) || blocks(b, a);
}

std::vector<std::string> ImService::blocked(const std::string& name) const
{
    const Reading reading(*this);
    auto it = blacklists_.find(name);
    return it == blacklists_.end() ? std::vector<std::string>() : std::vector<std::string>(it->second.begin(), it->second.end());
}

ImErrorOpt ImService::block(const std::string& name, const std::string& other, bool blocking)
{
    if (other.empty() || other == name) {
        return error(ImErrorInvalidArgument, "cannot block this name");
    }
    Change change(*this);
    if (blocking) {
        blacklists_[name].insert(other);
    } else if (!blacklists_[name].erase(other)) {
        return error(ImErrorNotFound, "not on the blacklist");
    }
    keepAccountLocked(name);
    // A request the other sent while blocked (kept by an earlier run, which
    // took it without passing it on) no longer waits: the other may ask again.
    if (!blocking) {
        auto theirs = relations_.find(other);
        auto requests = buddyRequests_.find(name);
        const bool received = requests != buddyRequests_.end() && requests->second.count(other);
        if (theirs != relations_.end() && !received) {
            if (auto it = theirs->second.find(name); it != theirs->second.end() && it->second.pending) {
                it->second.pending = false;
                if (it->second.state == ImFollowStateNotFollowed) {
                    theirs->second.erase(it);
                }
                keepAccountLocked(other);
            }
        }
    }
    return change.done();
}

// ---------------------------------------------------------------------------
// Injection: buddies and blacklist

void ImService::sendBuddyRequestAs(const std::string& from, const std::string& to, const std::string& message)
{
    buddyRequest(from, to, message);
}

void ImService::blockAs(const std::string& name, const std::string& other)
{
    block(name, other, true);
}

}  // namespace platform
