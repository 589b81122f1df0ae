// Groups: creation, the owner's changes, members, the public listing, joining
// and applications, each member told of what concerns it.

#include "platform/im/ImService.h"

#include <algorithm>

#include "platform/im/ImClient.h"
#include "platform/im/ImServicePrivate.h"
#include "platform/im/NameLists.h"

namespace platform {

// ---------------------------------------------------------------------------
// Groups

ImGroup::Fields ImService::groupFields(const Group& g, const std::string& viewer, bool withOccupants) const
{
    // Builds the view of a group as one viewer sees it. The push and blocked flags come from
    // per-viewer sets. The member count is always filled, while the member list is filled only
    // with withOccupants, and hasOccupants tells which.
    ImGroup::Fields f;
    f.subject = g.subject;
    f.description = g.description;
    f.owner = g.owner;
    f.occupantsCount = static_cast<int>(g.members.size());
    if (withOccupants) {
        f.occupants = g.members;
        f.hasOccupants = true;
    }
    f.setting = g.setting;
    // Push is on unless the viewer is in pushDisabled.
    f.isPushNotificationEnabled = !g.pushDisabled.count(viewer);
    f.isBlocked = g.blockedBy.count(viewer) > 0;
    // Bans are copied into a vector in the set's order.
    f.bans.assign(g.bans.begin(), g.bans.end());
    return f;
}

std::vector<std::pair<std::string, ImGroup::Fields>> ImService::groupsOf(const std::string& name) const
{
    const Reading reading(*this);
    std::vector<std::pair<std::string, ImGroup::Fields>> list;
    // groupOrder gives creation order. groups.at throws if the order list names a group the map
    // lacks, so both must change together, as createGroup and destroyGroup do.
    for (const auto& id : state_.groupOrder) {
        const auto& g = state_.groups.at(id);
        // The owner is a member too, so an owner's own groups are listed.
        if (containsName(g.members, name)) {
            list.emplace_back(id, groupFields(g, name, true));
        }
    }
    return list;
}

ImErrorOpt ImService::groupInfo(const std::string& groupId, const std::string& viewer, bool withOccupants,
                                ImGroup::Fields& out) const
{
    const Reading reading(*this);
    auto it = state_.groups.find(groupId);
    if (it == state_.groups.end()) {
        return error(ImErrorNotFound, "no such group");
    }
    // On error, out is left untouched.
    out = groupFields(it->second, viewer, withOccupants);
    return std::nullopt;
}

void ImService::memberAdded(const Group& group, const std::string& name, const std::string& inviter,
                            const std::string& welcome)
{
    // The event carries the group as the new member sees it, with the member list.
    sendKeptEvent(name, "groupInvitation",
                  Json{{"group", group.id},
                       {"fields", keptFields(groupFields(group, name, true))},
                       {"inviter", inviter},
                       {"welcome", welcome}});
}

// The fields are passed in instead of read, so the caller picks the moment: destroyGroup computes
// them before erasing the group, and removeGroupMembers after taking the member out.
void ImService::groupRemoved(const std::string& name, const std::string& groupId, const ImGroup::Fields& fields,
                             ImGroupLeaveReason reason)
{
    sendKeptEvent(name, "groupRemoved",
                  Json{{"group", groupId}, {"fields", keptFields(fields)}, {"reason", static_cast<int>(reason)}});
}

void ImService::sendGroupInfoChanged(const Group& group, const std::string& except)
{
    // Each member gets fields computed for itself, because the push and blocked flags differ per
    // member. except skips the one who made the change.
    for (auto& member : group.members) {
        if (member == except) {
            continue;
        }
        // The id and fields are copied into the callback, so it does not refer to the group or to
        // the loop.
        auto id = group.id;
        auto fields = groupFields(group, member, true);
        sendEvent(member, [member, id, fields](ImClient& c) {
            c.receiveGroupUpdate(member, id, fields,
                                 [](ImChatDelegate& d, const ImGroupPtr& g) { d.onImGroupInfoChanged(g, std::nullopt); });
        });
    }
}

ImErrorOpt ImService::createGroup(const std::string& owner, const std::string& subject, const std::string& description,
                                  const std::vector<std::string>& invitees, const std::string& welcome,
                                  const ImGroupSetting& setting, std::string& groupId)
{
    Change change(*this);
    Group g;
    // The ids are a large base plus a counter, so they grow with each creation. For example, a
    // counter of 0 gives "1452000000000" and 7 gives "1452000000007".
    g.id = std::to_string(1452000000000ull + nextId_++);
    g.subject = subject;
    g.description = description;
    g.owner = owner;
    g.setting = setting;
    // Zero or a negative maximum becomes 200, and any value is then capped at kMostGroupMembers.
    if (g.setting.maxUsersCount <= 0) {
        g.setting.maxUsersCount = 200;
    }
    g.setting.maxUsersCount = std::min(g.setting.maxUsersCount, kMostGroupMembers);
    // The owner is always members[0], which the invitation loop below relies on.
    g.members.push_back(owner);
    for (auto& name : invitees) {
        // Empty names and duplicates, the owner included, are dropped.
        if (!name.empty() && !containsName(g.members, name)) {
            g.members.push_back(name);
        }
    }
    // The owner counts. With a maximum of 3, the owner plus 3 invitees makes 4 and is refused.
    if (static_cast<int>(g.members.size()) > g.setting.maxUsersCount) {
        return error(ImErrorGroupFull, "too many members");
    }
    // groupId is set only once every check has passed.
    groupId = g.id;
    state_.groupOrder.push_back(g.id);
    // stored refers to the entry in the map, not to the moved-from g.
    const auto& stored = state_.groups.edit(groupId) = std::move(g);
    keepGroupLocked(stored);
    keepCounterLocked();
    // Starts at 1, so the owner gets no invitation.
    for (std::size_t i = 1; i < stored.members.size(); ++i) {
        memberAdded(stored, stored.members[i], owner, welcome);
    }
    return change.done();
}

// ownerOnly is the text of the denial. group is set only on success.
ImErrorOpt ImService::ownedGroupLocked(const std::string& name, const std::string& groupId, const char* ownerOnly,
                                       const Group*& group) const
{
    auto it = state_.groups.find(groupId);
    if (it == state_.groups.end()) {
        return error(ImErrorNotFound, "no such group");
    }
    if (it->second.owner != name) {
        return error(ImErrorPermissionDenied, ownerOnly);
    }
    group = &it->second;
    return std::nullopt;
}

ImErrorOpt ImService::memberGroupLocked(const std::string& name, const std::string& groupId,
                                        const Group*& group) const
{
    auto it = state_.groups.find(groupId);
    // An unknown group and a non-member give the same NotFound.
    if (it == state_.groups.end() || !containsName(it->second.members, name)) {
        return error(ImErrorNotFound, "not a member of this group");
    }
    group = &it->second;
    return std::nullopt;
}

ImErrorOpt ImService::newcomerGroupLocked(const std::string& name, const std::string& groupId,
                                          const Group*& group) const
{
    // Checked in order: missing group, already a member, banned.
    auto it = state_.groups.find(groupId);
    if (it == state_.groups.end()) {
        return error(ImErrorNotFound, "no such group");
    }
    if (containsName(it->second.members, name)) {
        return error(ImErrorAlreadyMember, "already a member");
    }
    if (it->second.bans.count(name)) {
        return error(ImErrorBanned, "banned from this group");
    }
    group = &it->second;
    return std::nullopt;
}

ImErrorOpt ImService::changeSubject(const std::string& name, const std::string& groupId, const std::string& subject)
{
    Change change(*this);
    const Group* found = nullptr;
    if (auto problem = ownedGroupLocked(name, groupId, "only the owner changes the subject", found)) {
        return problem;
    }
    state_.groups.in(groupId, &Group::subject).edit() = subject;
    const Group& g = state_.groups.at(groupId);
    keepGroupLocked(g);
    // The owner who made the change is not told of it.
    sendGroupInfoChanged(g, name);
    return change.done();
}

ImErrorOpt ImService::setGroupPush(const std::string& name, const std::string& groupId, bool ignore)
{
    Change change(*this);
    const Group* found = nullptr;
    if (auto problem = memberGroupLocked(name, groupId, found)) {
        return problem;
    }
    // Only the caller's own flag changes, and no one is told.
    auto pushDisabled = state_.groups.in(groupId, &Group::pushDisabled);
    if (ignore) {
        pushDisabled.insert(name);
    } else {
        pushDisabled.erase(name);
    }
    keepGroupLocked(state_.groups.at(groupId));
    return change.done();
}

ImErrorOpt ImService::setGroupBlocked(const std::string& name, const std::string& groupId, bool blocked)
{
    Change change(*this);
    const Group* found = nullptr;
    if (auto problem = memberGroupLocked(name, groupId, found)) {
        return problem;
    }
    // The owner may unblock, which changes nothing, but not block.
    if (found->owner == name && blocked) {
        return error(ImErrorPermissionDenied, "the owner cannot block the group");
    }
    auto blockedBy = state_.groups.in(groupId, &Group::blockedBy);
    if (blocked) {
        blockedBy.insert(name);
    } else {
        blockedBy.erase(name);
    }
    keepGroupLocked(state_.groups.at(groupId));
    return change.done();
}

ImErrorOpt ImService::destroyGroup(const std::string& name, const std::string& groupId)
{
    Change change(*this);
    const Group* found = nullptr;
    if (auto problem = ownedGroupLocked(name, groupId, "only the owner destroys the group", found)) {
        return problem;
    }
    // Members are told while the group still exists, with fields computed before erasing. The
    // owner is not told.
    for (const auto& member : found->members) {
        if (member != name) {
            groupRemoved(member, groupId, groupFields(*found, member, true), ImGroupLeaveDestroyed);
        }
    }
    state_.groups.erase(groupId);
    // The map, the order list and the kept copy all go together, so groupsOf and publicGroups
    // never meet an id without a group.
    state_.groupOrder.eraseIf([&](const std::string& id) { return id == groupId; });
    forgetGroupLocked(groupId);
    return change.done();
}

ImErrorOpt ImService::leaveGroup(const std::string& name, const std::string& groupId)
{
    Change change(*this);
    const Group* found = nullptr;
    if (auto problem = memberGroupLocked(name, groupId, found)) {
        return problem;
    }
    // The owner never leaves; only destroying the group removes it.
    if (found->owner == name) {
        return error(ImErrorPermissionDenied, "the owner cannot leave the group");
    }
    // Leaving sends no event.
    takeOutMemberLocked(groupId, name);
    return change.done();
}

ImErrorOpt ImService::addMembers(const std::string& name, const std::string& groupId,
                                 const std::vector<std::string>& names, const std::string& welcome)
{
    Change change(*this);
    auto it = state_.groups.find(groupId);
    if (it == state_.groups.end()) {
        return error(ImErrorNotFound, "no such group");
    }
    const Group& found = it->second;
    // A non-member gets PermissionDenied here, while memberGroupLocked would say NotFound.
    if (!containsName(found.members, name)) {
        return error(ImErrorPermissionDenied, "not a member of this group");
    }
    // Members other than the owner invite only in PrivateMemberCanInvite groups.
    if (found.owner != name && found.setting.groupStyle != ImGroupStylePrivateMemberCanInvite) {
        return error(ImErrorPermissionDenied, "only the owner invites");
    }
    std::vector<std::string> added;
    for (const auto& n : names) {
        // One banned name refuses the whole call before anything changes, even a name that would
        // have been skipped as a duplicate.
        if (found.bans.count(n)) {
            return error(ImErrorBanned, "a member is banned from this group");
        }
        // Empty names, current members and repeats in the request are skipped.
        if (!n.empty() && !containsName(found.members, n) && !containsName(added, n)) {
            added.push_back(n);
        }
    }
    // The whole batch is judged at once. With a maximum of 200, 198 members plus 3 new ones makes
    // 201 and is refused.
    if (static_cast<int>(found.members.size() + added.size()) > found.setting.maxUsersCount) {
        return error(ImErrorGroupFull, "the group is full");
    }
    auto members = state_.groups.in(groupId, &Group::members);
    for (auto& n : added) {
        members.push_back(n);
    }
    const Group& g = state_.groups.at(groupId);
    keepGroupLocked(g);
    for (auto& n : added) {
        memberAdded(g, n, name, welcome);
    }
    return change.done();
}

ImErrorOpt ImService::unban(const std::string& name, const std::string& groupId, const std::vector<std::string>& names)
{
    Change change(*this);
    const Group* found = nullptr;
    if (auto problem = ownedGroupLocked(name, groupId, "only the owner lifts bans", found)) {
        return problem;
    }
    // Names that are not banned are ignored.
    auto bans = state_.groups.in(groupId, &Group::bans);
    for (const auto& n : names) {
        bans.erase(n);
    }
    keepGroupLocked(state_.groups.at(groupId));
    return change.done();
}

ImErrorOpt ImService::publicGroups(const std::string& cursor, int pageSize, const std::string& viewer,
                                   std::vector<std::pair<std::string, ImGroup::Fields>>& page, std::string& next) const
{
    // The cursor is a decimal index into the filtered list of public groups, read afresh on each
    // call, so groups created or destroyed between calls shift the positions. A non-number such as
    // "x" is refused.
    std::size_t start = 0;
    if (!cursor.empty()) {
        try {
            start = std::stoul(cursor);
        } catch (...) {
            return error(ImErrorInvalidArgument, "bad cursor");
        }
    }
    if (pageSize <= 0) {
        return error(ImErrorInvalidArgument, "bad page size");
    }
    const Reading reading(*this);
    std::vector<const Group*> all;
    for (const auto& id : state_.groupOrder) {
        const auto& g = state_.groups.at(id);
        if (g.setting.groupStyle == ImGroupStylePublicJoinNeedApproval ||
            g.setting.groupStyle == ImGroupStylePublicOpenJoin) {
            all.push_back(&g);
        }
    }
    page.clear();
    // A start past the end gives an empty page.
    for (std::size_t i = start; i < all.size() && page.size() < static_cast<std::size_t>(pageSize); ++i) {
        // Public listings carry the member count but not the member list.
        page.emplace_back(all[i]->id, groupFields(*all[i], viewer, false));
    }
    // With 5 public groups, cursor "2" and page size 2, the page holds indexes 2 and 3, end is 4
    // and next is "4". The next call returns index 4, end is 5 and next is empty, meaning no more
    // pages.
    std::size_t end = start + page.size();
    next = end < all.size() ? std::to_string(end) : std::string();
    return std::nullopt;
}

ImErrorOpt ImService::holdPublicPages(bool hold)
{
    Change change(*this);
    // While this is set, answerPublicPage stores answers instead of running them.
    state_.holdPublicPages.edit() = hold;
    return change.done();
}

std::size_t ImService::heldPublicPageCount() const
{
    const Reading reading(*this);
    return state_.heldPublicPages.size();
}

ImErrorOpt ImService::releasePublicPages(bool newestFirst)
{
    // The held answers are taken out under the Change and run after its scope ends, so no callback
    // runs inside it.
    std::vector<std::function<void()>> answers;
    {
        Change change(*this);
        answers.swap(state_.heldPublicPages.edit());
        if (auto refused = change.done()) {
            return refused;  // still held
        }
    }
    // Answers are held in arrival order; newestFirst reverses them.
    if (newestFirst) {
        std::reverse(answers.begin(), answers.end());
    }
    for (auto& answer : answers) {
        answer();
    }
    return std::nullopt;
}

void ImService::answerPublicPage(std::function<void()> answer)
{
    {
        // Only an answer that is held changes the service.
        const Reading reading(*this);
        // An answer is stored only while holding is on and the change is accepted.
        if (state_.holdPublicPages.get()) {
            Change change(*this);
            state_.heldPublicPages.push_back(answer);
            if (!change.done()) {
                return;
            }
            // Not held after all: it goes now.
        }
    }
    // Runs outside the Reading scope.
    answer();
}

ImErrorOpt ImService::joinPublic(const std::string& name, const std::string& groupId)
{
    Change change(*this);
    const Group* found = nullptr;
    if (auto problem = newcomerGroupLocked(name, groupId, found)) {
        return problem;
    }
    // Approval gets its own error code, separate from PermissionDenied for non-public groups.
    if (found->setting.groupStyle == ImGroupStylePublicJoinNeedApproval) {
        return error(ImErrorNeedsApproval, "joining needs the owner's approval");
    }
    if (found->setting.groupStyle != ImGroupStylePublicOpenJoin) {
        return error(ImErrorPermissionDenied, "not a public group");
    }
    // Uses >= because one member is added. With a maximum of 200 and 200 members, the join is
    // refused.
    if (static_cast<int>(found->members.size()) >= found->setting.maxUsersCount) {
        return error(ImErrorGroupFull, "the group is full");
    }
    // An open join tells no one.
    state_.groups.in(groupId, &Group::members).push_back(name);
    keepGroupLocked(state_.groups.at(groupId));
    return change.done();
}

ImErrorOpt ImService::applyToJoin(const std::string& name, const std::string& groupId, const std::string& message)
{
    Change change(*this);
    const Group* found = nullptr;
    if (auto problem = newcomerGroupLocked(name, groupId, found)) {
        return problem;
    }
    // Both public styles accept applications, open-join groups included.
    if (found->setting.groupStyle != ImGroupStylePublicJoinNeedApproval &&
        found->setting.groupStyle != ImGroupStylePublicOpenJoin) {
        return error(ImErrorPermissionDenied, "not a public group");
    }
    applyLocked(groupId, name, message);
    return change.done();
}

void ImService::applyLocked(const std::string& groupId, const std::string& applicant, const std::string& message)
{
    // applicants is a set: applying again adds no second entry but sends the owner another event.
    state_.groups.in(groupId, &Group::applicants).insert(applicant);
    const Group& group = state_.groups.at(groupId);
    keepGroupLocked(group);
    // The owner and subject are copied before the event is built.
    auto owner = group.owner;
    auto subject = group.subject;
    sendKeptEvent(owner, "joinApplication",
                  Json{{"group", groupId}, {"subject", subject}, {"applicant", applicant}, {"message", message}});
}

ImErrorOpt ImService::applyToJoinGroupAs(const std::string& applicant, const std::string& groupId,
                                         const std::string& message)
{
    Change change(*this);
    auto it = state_.groups.find(groupId);
    // Unlike applyToJoin, there is no ban or style check, and an unknown group or an existing
    // member is a silent success.
    if (it == state_.groups.end() || containsName(it->second.members, applicant)) {
        return std::nullopt;
    }
    applyLocked(groupId, applicant, message);
    return change.done();
}

std::vector<std::string> ImService::groupIdsOwnedBy(const std::string& owner) const
{
    const Reading reading(*this);
    std::vector<std::string> ids;
    // Map order, not creation order.
    for (const auto& [id, group] : state_.groups) {
        if (group.owner == owner) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::string ImService::groupOwnedBy(const std::string& owner, const std::string& subject) const
{
    const Reading reading(*this);
    std::string oldest;
    // Returns an empty string when nothing matches. Comparing length first orders ids by number,
    // so "99" counts as older than "100".
    for (const auto& [id, group] : state_.groups) {
        // Ids are counted up, so the shorter id, or the smaller of one length, came first.
        if (group.owner == owner && group.subject == subject &&
            (oldest.empty() || id.size() < oldest.size() || (id.size() == oldest.size() && id < oldest))) {
            oldest = id;
        }
    }
    return oldest;
}

ImErrorOpt ImService::addGroupMembersAs(const std::string& owner, const std::string& groupId,
                                        const std::vector<std::string>& names)
{
    // Injected additions carry an empty welcome.
    return addMembers(owner, groupId, names, {});
}

ImErrorOpt ImService::answerApplication(const std::string& name, const std::string& groupId,
                                        const std::string& applicant, bool accept, const std::string& reason)
{
    Change change(*this);
    const Group* found = nullptr;
    if (auto problem = ownedGroupLocked(name, groupId, "only the owner answers applications", found)) {
        return problem;
    }
    // Only a recorded application can be answered.
    if (!found->applicants.count(applicant)) {
        return error(ImErrorNotFound, "no such application");
    }
    // A full group refuses the acceptance before anything changes: the
    // application stays, for the owner to reject or to accept once there is room.
    if (accept && !containsName(found->members, applicant) &&
        static_cast<int>(found->members.size()) >= found->setting.maxUsersCount) {
        return error(ImErrorGroupFull, "the group is full");
    }
    state_.groups.in(groupId, &Group::applicants).erase(applicant);
    // An applicant who became a member meanwhile, by invitation, only has its application dropped.
    if (accept && !containsName(found->members, applicant)) {
        state_.groups.in(groupId, &Group::members).push_back(applicant);
    }
    const Group& g = state_.groups.at(groupId);
    keepGroupLocked(g);
    // A rejection tells the applicant with the subject and the reason.
    if (!accept) {
        sendKeptEvent(applicant, "joinApplicationRejected",
                      Json{{"group", groupId}, {"subject", g.subject}, {"reason", reason}});
        return change.done();
    }
    // An acceptance reaches the applicant as a groupUpdate with its own view of the group.
    sendKeptEvent(applicant, "groupUpdate",
                  Json{{"group", groupId}, {"fields", keptFields(groupFields(g, applicant, true))}});
    return change.done();
}

ImErrorOpt ImService::rejectInvitation(const std::string& name, const std::string& groupId, const std::string& inviter)
{
    Change change(*this);
    auto it = state_.groups.find(groupId);
    // No separate invitation is stored, because addMembers makes members directly. Rejecting one
    // takes the name out again, and the owner cannot reject its own group.
    if (it == state_.groups.end() || !containsName(it->second.members, name) || it->second.owner == name) {
        return error(ImErrorNotFound, "no such invitation");
    }
    // No one is told.
    takeOutMemberLocked(groupId, name);
    return change.done();
}

// ---------------------------------------------------------------------------
// Injection: groups

std::string ImService::createGroupAs(const std::string& owner, const std::string& subject,
                                     const std::vector<std::string>& members, const ImGroupSetting& setting,
                                     const std::string& description)
{
    // The group and its owner's event, kept together.
    Change change(*this);
    std::string id;
    // Any refusal from createGroup gives an empty id, and the owner gets no event.
    if (createGroup(owner, subject, description, members, {}, setting, id)) {
        return {};
    }
    sendKeptEvent(owner, "groupUpdate",
                  Json{{"group", id}, {"fields", keptFields(groupFields(state_.groups.at(id), owner, true))}});
    // An empty id is also returned when the final change is refused.
    return change.done() ? std::string() : id;
}

ImErrorOpt ImService::removeGroupMembers(const std::string& groupId, const std::vector<std::string>& names)
{
    Change change(*this);
    // An unknown group is a silent success.
    if (!state_.groups.count(groupId)) {
        return std::nullopt;
    }
    for (const auto& name : names) {
        // The group is read again on each pass, because takeOutMemberLocked changes the member
        // list.
        const Group& g = state_.groups.at(groupId);
        // The owner and non-members are skipped.
        if (name != g.owner && containsName(g.members, name)) {
            takeOutMemberLocked(groupId, name);
            // The fields are computed after the removal, so the removed member's view no longer
            // lists it.
            groupRemoved(name, groupId, groupFields(state_.groups.at(groupId), name, true), ImGroupLeaveBeRemoved);
        }
    }
    return change.done();
}

ImErrorOpt ImService::banGroupMembers(const std::string& groupId, const std::vector<std::string>& names)
{
    // The bans and the removals they make, kept together.
    Change change(*this);
    if (!state_.groups.count(groupId)) {
        return std::nullopt;
    }
    // Copied once; the owner is never banned.
    const std::string owner = state_.groups.at(groupId).owner;
    std::vector<std::string> members;
    for (const auto& name : names) {
        if (name != owner) {
            // Names that are not members are banned too, which stops a later join or invitation.
            state_.groups.in(groupId, &Group::bans).insert(name);
            members.push_back(name);
        }
    }
    keepGroupLocked(state_.groups.at(groupId));
    // Removal comes after the bans; non-members are skipped inside.
    if (auto refused = removeGroupMembers(groupId, members)) {
        return refused;
    }
    return change.done();
}

ImErrorOpt ImService::destroyGroupAs(const std::string& owner, const std::string& groupId)
{
    // Goes through the same owner check as destroyGroup.
    return destroyGroup(owner, groupId);
}

ImErrorOpt ImService::changeGroupSubjectAs(const std::string& groupId, const std::string& subject)
{
    Change change(*this);
    // An unknown group changes nothing. There is no caller here, so no member is passed to leave
    // out of the notification.
    if (state_.groups.count(groupId)) {
        state_.groups.in(groupId, &Group::subject).edit() = subject;
        const Group& g = state_.groups.at(groupId);
        keepGroupLocked(g);
        sendGroupInfoChanged(g);
    }
    return change.done();
}

void ImService::takeOutMemberLocked(const std::string& groupId, const std::string& name)
{
    // Every copy of name is removed. Applications, bans and flags are left as they are.
    state_.groups.in(groupId, &Group::members).eraseIf([&](const std::string& member) { return member == name; });
    keepGroupLocked(state_.groups.at(groupId));
}

}  // namespace platform
