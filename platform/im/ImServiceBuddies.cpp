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
    // Checked before the Change is made, so a request to oneself or to an empty name fails at
    // once.
    if (from == to || to.empty()) {
        return error(ImErrorInvalidArgument, "cannot add yourself");
    }
    Change change(*this);
    // Only a mutual relation counts as already a buddy. A one-sided or pending entry lets the
    // request through again, which replaces the stored message.
    if (auto mine = state_.relations.find(from); mine != state_.relations.end()) {
        if (auto it = mine->second.find(to);
            it != mine->second.end() && it->second.state == ImFollowStateFollowedBoth) {
            return error(ImErrorAlreadyMember, "already a buddy");
        }
    }
    // A request between blocked accounts cannot reach its receiver: it is
    // refused at once and leaves nothing waiting on either side.
    if (blockedBetweenLocked(from, to)) {
        return error(ImErrorBlocked, "blocked");
    }
    // Only the sender's list is checked here. The receiver's list is checked when it accepts.
    if (buddyListFullLocked(from, to)) {
        return error(ImErrorPermissionDenied, "the buddy list is full");
    }
    // The sender's entry is only marked pending. The receiver keeps the message under the sender's
    // name, so a repeated request overwrites the earlier message instead of adding another.
    state_.relations.in(from).edit(to).pending = true;
    keepAccountLocked(from);
    state_.buddyRequests.in(to).edit(from) = message;
    keepAccountLocked(to);
    // The receiver is told only after both accounts are kept.
    sendKeptEvent(to, "buddyRequest", Json{{"from", from}, {"message", message}});
    return change.done();
}

ImErrorOpt ImService::acceptBuddy(const std::string& name, const std::string& requester)
{
    Change change(*this);
    if (!hasBuddyRequestLocked(name, requester)) {
        return error(ImErrorNotFound, "no such buddy request");
    }
    // Both lists gain an entry, so both are checked. Each check ignores a list that already names
    // the other, so the requester's own pending entry never makes it count as full.
    if (buddyListFullLocked(name, requester) || buddyListFullLocked(requester, name)) {
        return error(ImErrorPermissionDenied, "the buddy list is full");
    }
    state_.buddyRequests.in(name).erase(requester);
    // Both sides become FollowedBoth with pending cleared, whatever either side held before.
    state_.relations.in(name).edit(requester) = Relation{ImFollowStateFollowedBoth, false};
    state_.relations.in(requester).edit(name) = Relation{ImFollowStateFollowedBoth, false};
    keepAccountLocked(name);
    keepAccountLocked(requester);
    sendKeptEvent(requester, "buddyAccepted", Json{{"by", name}});
    return change.done();
}

ImErrorOpt ImService::rejectBuddy(const std::string& name, const std::string& requester, const std::string& reason)
{
    Change change(*this);
    if (!hasBuddyRequestLocked(name, requester)) {
        return error(ImErrorNotFound, "no such buddy request");
    }
    state_.buddyRequests.in(name).erase(requester);
    // The requester's pending entry toward name is undone. If it was a bare request (NotFollowed),
    // the entry goes; otherwise the relation stays and only the pending flag drops.
    if (auto theirs = state_.relations.find(requester);
        theirs != state_.relations.end() && theirs->second.count(name)) {
        if (theirs->second.at(name).state == ImFollowStateNotFollowed) {
            state_.relations.in(requester).erase(name);
        } else {
            state_.relations.in(requester).edit(name).pending = false;
        }
    }
    // name is kept too, because its request list changed.
    keepAccountLocked(name);
    keepAccountLocked(requester);
    sendKeptEvent(requester, "buddyRejected", Json{{"by", name}, {"reason", reason}});
    return change.done();
}

ImErrorOpt ImService::removeBuddy(const std::string& name, const std::string& buddy)
{
    Change change(*this);
    auto mine = state_.relations.find(name);
    // Any entry on name's side counts, including a one-sided pending one, so this also withdraws a
    // sent request.
    if (mine == state_.relations.end() || !mine->second.count(buddy)) {
        return error(ImErrorNotFound, "not a buddy");
    }
    state_.relations.in(name).erase(buddy);
    state_.relations.in(buddy).erase(name);
    keepAccountLocked(name);
    keepAccountLocked(buddy);
    sendKeptEvent(buddy, "removedByBuddy", Json{{"by", name}});
    return change.done();
}

// Every entry is listed, one-sided and pending ones included, in the container's order. An unknown
// name gives an empty list.
std::vector<ImBuddy> ImService::buddies(const std::string& name) const
{
    const Reading reading(*this);
    std::vector<ImBuddy> list;
    auto it = state_.relations.find(name);
    if (it != state_.relations.end()) {
        for (const auto& [other, relation] : it->second) {
            list.emplace_back(other, relation.state, relation.pending);
        }
    }
    return list;
}

bool ImService::blockedBetweenLocked(const std::string& a, const std::string& b) const
{
    auto blocks = [this](const std::string& name, const std::string& other) {
        auto it = state_.blacklists.find(name);
        return it != state_.blacklists.end() && it->second.count(other) > 0;
    };
    // Symmetric: true when either account has the other on its blacklist.
    return blocks(a, b) || blocks(b, a);
}

bool ImService::buddyListFullLocked(const std::string& name, const std::string& other) const
{
    auto mine = state_.relations.find(name);
    // Full means kMostBuddies or more entries and other not among them, so changing an existing
    // entry never hits the limit.
    return mine != state_.relations.end() && mine->second.size() >= kMostBuddies && !mine->second.count(other);
}

// The receiver comes first, then the sender.
bool ImService::hasBuddyRequestLocked(const std::string& to, const std::string& from) const
{
    auto requests = state_.buddyRequests.find(to);
    return requests != state_.buddyRequests.end() && requests->second.count(from) > 0;
}

std::vector<std::string> ImService::blocked(const std::string& name) const
{
    const Reading reading(*this);
    auto it = state_.blacklists.find(name);
    // A copy of the blacklist, or an empty vector for an account that has none.
    return it == state_.blacklists.end() ? std::vector<std::string>()
                                         : std::vector<std::string>(it->second.begin(), it->second.end());
}

ImErrorOpt ImService::block(const std::string& name, const std::string& other, bool blocking)
{
    // Checked before the Change, so a bad name fails with nothing touched.
    if (other.empty() || other == name) {
        return error(ImErrorInvalidArgument, "cannot block this name");
    }
    Change change(*this);
    auto mine = state_.blacklists.find(name);
    const bool listed = mine != state_.blacklists.end() && mine->second.count(other);
    // Blocking a name already listed is not an error; the insert just repeats.
    if (!blocking && !listed) {
        return error(ImErrorNotFound, "not on the blacklist");
    }
    if (blocking) {
        state_.blacklists.in(name).insert(other);
    } else {
        state_.blacklists.in(name).erase(other);
    }
    keepAccountLocked(name);
    // A request the other sent while blocked (kept by an earlier run, which
    // took it without passing it on) no longer waits: the other may ask again.
    if (!blocking && !hasBuddyRequestLocked(name, other)) {
        // A request still waiting in name's list is left for name to answer. Without one, the
        // sender's dangling pending entry is undone the same way rejectBuddy does it.
        auto theirs = state_.relations.find(other);
        if (theirs != state_.relations.end()) {
            if (auto it = theirs->second.find(name); it != theirs->second.end() && it->second.pending) {
                if (it->second.state == ImFollowStateNotFollowed) {
                    state_.relations.in(other).erase(name);
                } else {
                    state_.relations.in(other).edit(name).pending = false;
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
    // The result is dropped, so a refused injected request leaves no trace.
    buddyRequest(from, to, message);
}

void ImService::blockAs(const std::string& name, const std::string& other)
{
    // Always blocks; a refusal, such as blocking oneself, is dropped.
    block(name, other, true);
}

}  // namespace platform
