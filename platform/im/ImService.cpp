#include "platform/im/ImService.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImWire.h"
#include "platform/im/NameLists.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

ImError error(int code, const char* text)
{
    return ImError{code, text};
}

std::string text(const Json& j, const char* key)
{
    auto it = j.find(key);
    return (it != j.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

void postToClient(const std::weak_ptr<ImClient>& client, std::function<void(ImClient&)> event)
{
    RunLoop::main().post([client, event = std::move(event)] {
        if (auto alive = client.lock()) {
            event(*alive);
        }
    });
}

}  // namespace

std::shared_ptr<ImService> ImService::create(const std::string& folder)
{
    return std::shared_ptr<ImService>(new ImService(folder));
}

namespace {

std::mutex sharedServiceMutex;
std::shared_ptr<ImService>& sharedServiceSlot()
{
    static std::shared_ptr<ImService> service;
    return service;
}

}  // namespace

std::shared_ptr<ImService> ImService::shared()
{
    std::lock_guard lock(sharedServiceMutex);
    auto& service = sharedServiceSlot();
    if (!service) {
        service = create(Sandbox::home() + "/Library/ImService");
    }
    return service;
}

void ImService::setShared(std::shared_ptr<ImService> service)
{
    std::lock_guard lock(sharedServiceMutex);
    sharedServiceSlot() = std::move(service);
}

ImService::ImService(std::string folder) : folder_(std::move(folder))
{
    std::error_code ec;
    fs::create_directories(folder_ + "/files", ec);
}

// ---------------------------------------------------------------------------
// Delivery

void ImService::sendEvent(const std::string& name, ClientEvent event, bool keepWhenOffline)
{
    auto it = sessions_.find(name);
    if (it != sessions_.end() && it->second.state == ImConnectionConnected && !it->second.client.expired()) {
        postToClient(it->second.client, std::move(event));
        return;
    }
    if (keepWhenOffline) {
        offlineEvents_[name].push_back(std::move(event));
    }
}

void ImService::deliverMessage(const std::string& name, const Json& message, bool forceOffline)
{
    auto it = sessions_.find(name);
    if (!forceOffline && it != sessions_.end() && it->second.state == ImConnectionConnected &&
        !it->second.client.expired()) {
        auto wire = std::make_shared<Json>(message);
        postToClient(it->second.client, [name, wire](ImClient& client) { client.receiveMessage(name, *wire); });
        return;
    }
    offlineMessages_[name].push_back(std::make_shared<Json>(message));
}

void ImService::flushOffline(const std::string& name)
{
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(name);
    if (it == sessions_.end() || it->second.state != ImConnectionConnected) {
        return;
    }
    auto client = it->second.client;
    auto messages = std::move(offlineMessages_[name]);
    offlineMessages_.erase(name);
    auto events = std::move(offlineEvents_[name]);
    offlineEvents_.erase(name);
    if (!messages.empty()) {
        std::vector<std::shared_ptr<Json>> batch(messages.begin(), messages.end());
        postToClient(client, [name, batch](ImClient& c) { c.receiveOffline(name, batch); });
    }
    for (auto& event : events) {
        postToClient(client, std::move(event));
    }
}

// ---------------------------------------------------------------------------
// Accounts and sessions

void ImService::registerAccount(const std::string& name, const std::string& password)
{
    std::lock_guard lock(mutex_);
    accounts_[name] = password;
}

bool ImService::hasAccount(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    return accounts_.count(name) > 0;
}

bool ImService::isOnline(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(name);
    return it != sessions_.end() && it->second.state == ImConnectionConnected;
}

std::size_t ImService::offlineMessageCount(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    auto it = offlineMessages_.find(name);
    return it == offlineMessages_.end() ? 0 : it->second.size();
}

ImErrorOpt ImService::login(const std::string& name, const std::string& password,
                            const std::shared_ptr<ImClient>& client)
{
    if (name.empty()) {
        return error(ImErrorInvalidArgument, "empty account name");
    }
    std::function<void(const std::string&)> firstLogin;
    {
        std::lock_guard lock(mutex_);
        auto account = accounts_.find(name);
        if (account == accounts_.end()) {
            accounts_[name] = password;
        } else if (account->second != password) {
            return error(ImErrorInvalidPassword, "invalid user name or password");
        }
        // An account registered ahead (the demo members are) still has its first login.
        if (loggedInBefore_.insert(name).second) {
            firstLogin = firstLoginHandler_;
        }
        auto it = sessions_.find(name);
        if (it != sessions_.end()) {
            auto previous = it->second.client.lock();
            if (previous && previous != client) {
                postToClient(previous, [name](ImClient& c) { c.receiveSessionEnded(name, false); });
            }
        }
        sessions_[name] = Session{client, ImConnectionConnected};
    }
    if (firstLogin) {
        firstLogin(name);
    }
    return std::nullopt;
}

void ImService::setFirstLoginHandler(std::function<void(const std::string& name)> handler)
{
    std::lock_guard lock(mutex_);
    firstLoginHandler_ = std::move(handler);
}

void ImService::addFirstLoginHandler(std::function<void(const std::string& name)> handler)
{
    std::lock_guard lock(mutex_);
    auto before = std::move(firstLoginHandler_);
    firstLoginHandler_ = [before, handler](const std::string& name) {
        if (before) {
            before(name);
        }
        if (handler) {
            handler(name);
        }
    };
}

void ImService::blockAs(const std::string& name, const std::string& other)
{
    block(name, other, true);
}

void ImService::logout(const std::string& name, const ImClient* client)
{
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(name);
    if (it != sessions_.end()) {
        auto current = it->second.client.lock();
        if (!current || current.get() == client) {
            sessions_.erase(it);
        }
    }
}

ImErrorOpt ImService::logoff(const std::string& name, const ImClient* client)
{
    {
        std::lock_guard lock(mutex_);
        if (failingLogoffs_.erase(name) > 0) {
            return error(ImErrorGeneral, "logoff failed");
        }
    }
    logout(name, client);
    return std::nullopt;
}

ImErrorOpt ImService::checkSession(const std::string& name, const ImClient* client) const
{
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(name);
    if (it == sessions_.end() || it->second.client.lock().get() != client) {
        return error(ImErrorNotLoggedIn, "not logged in");
    }
    if (it->second.state != ImConnectionConnected) {
        return error(ImErrorNotConnected, "not connected to the server");
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Messages

ImErrorOpt ImService::routeMessage(const std::string& from, const Json& message)
{
    std::lock_guard lock(mutex_);
    return routeLocked(from, message, false);
}

ImErrorOpt ImService::routeLocked(const std::string& from, const Json& message, bool forceOffline)
{
    auto forced = forcedResults_.find(from);
    if (forced != forcedResults_.end() && !forced->second.empty()) {
        ImError result = forced->second.front();
        forced->second.pop_front();
        return result;
    }
    Json wire = message;
    std::string to = text(message, "to");
    auto type = message.find("chatType");
    int chatType = (type != message.end() && type->is_number_integer()) ? type->get<int>() : 0;
    wire["from"] = from;
    wire["isRead"] = false;
    wire["isReadAcked"] = false;
    wire["state"] = static_cast<int>(ImDeliveryStateDelivered);
    if (to.empty()) {
        return error(ImErrorInvalidArgument, "no receiver");
    }
    if (chatType == ImConversationTypeGroupChat) {
        auto group = groups_.find(to);
        if (group == groups_.end()) {
            return error(ImErrorNotFound, "no such group");
        }
        if (!containsName(group->second.members, from)) {
            return error(ImErrorPermissionDenied, "not a member of the group");
        }
        wire["chatter"] = to;
        wire["groupSender"] = from;
        for (auto& member : group->second.members) {
            if (member != from && !group->second.blockedBy.count(member)) {
                deliverMessage(member, wire, forceOffline);
            }
        }
        return std::nullopt;
    }
    if (chatType == ImConversationTypeChatRoom) {
        auto room = rooms_.find(to);
        if (room == rooms_.end()) {
            return error(ImErrorNotFound, "no such chat room");
        }
        if (!containsName(room->second.members, from)) {
            return error(ImErrorPermissionDenied, "not in the chat room");
        }
        wire["chatter"] = to;
        wire["groupSender"] = from;
        // Chat rooms keep nothing for members who are away.
        for (auto& member : room->second.members) {
            auto session = sessions_.find(member);
            if (member != from && session != sessions_.end() && session->second.state == ImConnectionConnected) {
                deliverMessage(member, wire, false);
            }
        }
        return std::nullopt;
    }
    wire["chatter"] = from;
    if (blacklists_[to].count(from) || blacklists_[from].count(to)) {
        // Dropped between blocked accounts; the sender is not told.
        return std::nullopt;
    }
    deliverMessage(to, wire, forceOffline);
    return std::nullopt;
}

void ImService::routeReceipt(const ImReadReceipt& receipt)
{
    std::lock_guard lock(mutex_);
    std::string to = receipt.to;
    sendEvent(to, [to, receipt](ImClient& c) { c.receiveReceipt(to, receipt); }, true);
}

std::string ImService::upload(const std::string& localPath)
{
    std::error_code ec;
    if (localPath.empty() || !fs::is_regular_file(localPath, ec)) {
        return {};
    }
    uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
    }
    std::string remote = folder_ + "/files/" + std::to_string(id) + "-" + fs::path(localPath).filename().string();
    fs::create_directories(folder_ + "/files", ec);
    fs::copy_file(localPath, remote, fs::copy_options::overwrite_existing, ec);
    return ec ? std::string() : remote;
}

ImErrorOpt ImService::download(const std::string& remotePath, const std::string& destination)
{
    {
        std::lock_guard lock(mutex_);
        if (failDownloads_ > 0) {
            --failDownloads_;
            return error(ImErrorAttachmentFailed, "download failed");
        }
    }
    std::error_code ec;
    if (remotePath.rfind(folder_ + "/files/", 0) != 0 || !fs::is_regular_file(remotePath, ec)) {
        return error(ImErrorNotFound, "no such file on the server");
    }
    fs::create_directories(fs::path(destination).parent_path(), ec);
    fs::copy_file(remotePath, destination, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        return error(ImErrorAttachmentFailed, "cannot write the downloaded file");
    }
    return std::nullopt;
}

std::vector<float> ImService::downloadProgressSteps() const
{
    std::lock_guard lock(mutex_);
    return progressSteps_;
}

// ---------------------------------------------------------------------------
// Buddies and blacklist

ImErrorOpt ImService::buddyRequest(const std::string& from, const std::string& to, const std::string& message)
{
    if (from == to || to.empty()) {
        return error(ImErrorInvalidArgument, "cannot add yourself");
    }
    std::lock_guard lock(mutex_);
    auto& mine = relations_[from][to];
    if (mine.state == ImFollowStateFollowedBoth) {
        return error(ImErrorAlreadyMember, "already a buddy");
    }
    mine.pending = true;
    if (blacklists_[to].count(from)) {
        return std::nullopt;
    }
    buddyRequests_[to][from] = message;
    sendEvent(to, [to, from, message](ImClient& c) {
        c.receiveBuddyEvent(to, [from, message](ImChatDelegate& d) { d.onImBuddyRequest(from, message); });
    }, true);
    return std::nullopt;
}

ImErrorOpt ImService::acceptBuddy(const std::string& name, const std::string& requester)
{
    std::lock_guard lock(mutex_);
    auto requests = buddyRequests_.find(name);
    if (requests == buddyRequests_.end() || !requests->second.erase(requester)) {
        return error(ImErrorNotFound, "no such buddy request");
    }
    relations_[name][requester] = Relation{ImFollowStateFollowedBoth, false};
    relations_[requester][name] = Relation{ImFollowStateFollowedBoth, false};
    sendEvent(requester, [requester, name](ImClient& c) {
        c.receiveBuddyEvent(requester, [name](ImChatDelegate& d) { d.onImBuddyAccepted(name); });
    }, true);
    return std::nullopt;
}

ImErrorOpt ImService::rejectBuddy(const std::string& name, const std::string& requester, const std::string& reason)
{
    std::lock_guard lock(mutex_);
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
    sendEvent(requester, [requester, name, reason](ImClient& c) {
        c.receiveBuddyEvent(requester, [name, reason](ImChatDelegate& d) { d.onImBuddyRejected(name, reason); });
    }, true);
    return std::nullopt;
}

ImErrorOpt ImService::removeBuddy(const std::string& name, const std::string& buddy)
{
    std::lock_guard lock(mutex_);
    if (!relations_[name].erase(buddy)) {
        return error(ImErrorNotFound, "not a buddy");
    }
    relations_[buddy].erase(name);
    sendEvent(buddy, [buddy, name](ImClient& c) {
        c.receiveBuddyEvent(buddy, [name](ImChatDelegate& d) { d.onImRemovedByBuddy(name); });
    }, true);
    return std::nullopt;
}

std::vector<ImBuddy> ImService::buddies(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    std::vector<ImBuddy> list;
    auto it = relations_.find(name);
    if (it != relations_.end()) {
        for (auto& [other, relation] : it->second) {
            list.emplace_back(other, relation.state, relation.pending);
        }
    }
    return list;
}

std::vector<std::string> ImService::blocked(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    auto it = blacklists_.find(name);
    return it == blacklists_.end() ? std::vector<std::string>() : std::vector<std::string>(it->second.begin(), it->second.end());
}

ImErrorOpt ImService::block(const std::string& name, const std::string& other, bool blocking)
{
    if (other.empty() || other == name) {
        return error(ImErrorInvalidArgument, "cannot block this name");
    }
    std::lock_guard lock(mutex_);
    if (blocking) {
        blacklists_[name].insert(other);
    } else if (!blacklists_[name].erase(other)) {
        return error(ImErrorNotFound, "not on the blacklist");
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Groups

ImGroup::Fields ImService::groupFields(const Group& g, const std::string& viewer, bool withOccupants) const
{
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
    f.isPushNotificationEnabled = !g.pushDisabled.count(viewer);
    f.isBlocked = g.blockedBy.count(viewer) > 0;
    f.bans.assign(g.bans.begin(), g.bans.end());
    return f;
}

std::vector<std::pair<std::string, ImGroup::Fields>> ImService::groupsOf(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, ImGroup::Fields>> list;
    for (auto& id : groupOrder_) {
        auto& g = groups_.at(id);
        if (containsName(g.members, name)) {
            list.emplace_back(id, groupFields(g, name, true));
        }
    }
    return list;
}

ImErrorOpt ImService::groupInfo(const std::string& groupId, const std::string& viewer, bool withOccupants,
                                ImGroup::Fields& out) const
{
    std::lock_guard lock(mutex_);
    auto it = groups_.find(groupId);
    if (it == groups_.end()) {
        return error(ImErrorNotFound, "no such group");
    }
    out = groupFields(it->second, viewer, withOccupants);
    return std::nullopt;
}

void ImService::memberAdded(Group& group, const std::string& name, const std::string& inviter,
                            const std::string& welcome)
{
    auto id = group.id;
    auto fields = groupFields(group, name, true);
    sendEvent(name, [name, id, fields, inviter, welcome](ImClient& c) {
        c.receiveGroupUpdate(name, id, fields, [id, inviter, welcome](ImChatDelegate& d, const ImGroupPtr& g) {
            d.onImGroupInvitation(id, inviter, welcome);
            d.onImGroupInvitationAccepted(g, std::nullopt);
        });
    }, true);
}

void ImService::groupRemoved(const std::string& name, const std::string& groupId, const ImGroup::Fields& fields,
                             ImGroupLeaveReason reason)
{
    sendEvent(name, [name, groupId, fields, reason](ImClient& c) { c.receiveGroupRemoved(name, groupId, fields, reason); },
              true);
}

void ImService::sendGroupInfoChanged(const Group& group)
{
    for (auto& member : group.members) {
        auto id = group.id;
        auto fields = groupFields(group, member, true);
        sendEvent(member, [member, id, fields](ImClient& c) {
            c.receiveGroupUpdate(member, id, fields,
                                 [](ImChatDelegate& d, const ImGroupPtr& g) { d.onImGroupInfoChanged(g, std::nullopt); });
        }, false);
    }
}

ImErrorOpt ImService::createGroup(const std::string& owner, const std::string& subject, const std::string& description,
                                  const std::vector<std::string>& invitees, const std::string& welcome,
                                  const ImGroupSetting& setting, std::string& groupId)
{
    std::lock_guard lock(mutex_);
    Group g;
    g.id = std::to_string(1452000000000ull + nextId_++);
    g.subject = subject;
    g.description = description;
    g.owner = owner;
    g.setting = setting;
    if (g.setting.maxUsersCount <= 0) {
        g.setting.maxUsersCount = 200;
    }
    g.members.push_back(owner);
    for (auto& name : invitees) {
        if (!name.empty() && !containsName(g.members, name)) {
            g.members.push_back(name);
        }
    }
    if (static_cast<int>(g.members.size()) > g.setting.maxUsersCount) {
        return error(ImErrorGroupFull, "too many members");
    }
    groupId = g.id;
    groupOrder_.push_back(g.id);
    auto& stored = groups_[g.id] = std::move(g);
    for (std::size_t i = 1; i < stored.members.size(); ++i) {
        memberAdded(stored, stored.members[i], owner, welcome);
    }
    return std::nullopt;
}

ImErrorOpt ImService::ownedGroupLocked(const std::string& name, const std::string& groupId, const char* ownerOnly,
                                       GroupIt& it)
{
    it = groups_.find(groupId);
    if (it == groups_.end()) {
        return error(ImErrorNotFound, "no such group");
    }
    if (it->second.owner != name) {
        return error(ImErrorPermissionDenied, ownerOnly);
    }
    return std::nullopt;
}

ImErrorOpt ImService::memberGroupLocked(const std::string& name, const std::string& groupId, GroupIt& it)
{
    it = groups_.find(groupId);
    if (it == groups_.end() || !containsName(it->second.members, name)) {
        return error(ImErrorNotFound, "not a member of this group");
    }
    return std::nullopt;
}

ImErrorOpt ImService::newcomerGroupLocked(const std::string& name, const std::string& groupId, GroupIt& it)
{
    it = groups_.find(groupId);
    if (it == groups_.end()) {
        return error(ImErrorNotFound, "no such group");
    }
    if (containsName(it->second.members, name)) {
        return error(ImErrorAlreadyMember, "already a member");
    }
    if (it->second.bans.count(name)) {
        return error(ImErrorBanned, "banned from this group");
    }
    return std::nullopt;
}

ImErrorOpt ImService::changeSubject(const std::string& name, const std::string& groupId, const std::string& subject)
{
    std::lock_guard lock(mutex_);
    GroupIt it;
    if (auto problem = ownedGroupLocked(name, groupId, "only the owner changes the subject", it)) {
        return problem;
    }
    it->second.subject = subject;
    Group others = it->second;
    others.members.erase(std::remove(others.members.begin(), others.members.end(), name), others.members.end());
    sendGroupInfoChanged(others);
    return std::nullopt;
}

ImErrorOpt ImService::setGroupPush(const std::string& name, const std::string& groupId, bool ignore)
{
    std::lock_guard lock(mutex_);
    GroupIt it;
    if (auto problem = memberGroupLocked(name, groupId, it)) {
        return problem;
    }
    if (ignore) {
        it->second.pushDisabled.insert(name);
    } else {
        it->second.pushDisabled.erase(name);
    }
    return std::nullopt;
}

ImErrorOpt ImService::setGroupBlocked(const std::string& name, const std::string& groupId, bool blocked)
{
    std::lock_guard lock(mutex_);
    GroupIt it;
    if (auto problem = memberGroupLocked(name, groupId, it)) {
        return problem;
    }
    if (it->second.owner == name && blocked) {
        return error(ImErrorPermissionDenied, "the owner cannot block the group");
    }
    if (blocked) {
        it->second.blockedBy.insert(name);
    } else {
        it->second.blockedBy.erase(name);
    }
    return std::nullopt;
}

ImErrorOpt ImService::destroyGroup(const std::string& name, const std::string& groupId)
{
    std::lock_guard lock(mutex_);
    GroupIt it;
    if (auto problem = ownedGroupLocked(name, groupId, "only the owner destroys the group", it)) {
        return problem;
    }
    for (auto& member : it->second.members) {
        if (member != name) {
            groupRemoved(member, groupId, groupFields(it->second, member, true), ImGroupLeaveDestroyed);
        }
    }
    groups_.erase(it);
    groupOrder_.erase(std::remove(groupOrder_.begin(), groupOrder_.end(), groupId), groupOrder_.end());
    return std::nullopt;
}

ImErrorOpt ImService::leaveGroup(const std::string& name, const std::string& groupId)
{
    std::lock_guard lock(mutex_);
    GroupIt it;
    if (auto problem = memberGroupLocked(name, groupId, it)) {
        return problem;
    }
    if (it->second.owner == name) {
        return error(ImErrorPermissionDenied, "the owner cannot leave the group");
    }
    auto& members = it->second.members;
    members.erase(std::remove(members.begin(), members.end(), name), members.end());
    return std::nullopt;
}

ImErrorOpt ImService::addMembers(const std::string& name, const std::string& groupId,
                                 const std::vector<std::string>& names, const std::string& welcome)
{
    std::lock_guard lock(mutex_);
    auto it = groups_.find(groupId);
    if (it == groups_.end()) {
        return error(ImErrorNotFound, "no such group");
    }
    auto& g = it->second;
    if (!containsName(g.members, name)) {
        return error(ImErrorPermissionDenied, "not a member of this group");
    }
    if (g.owner != name && g.setting.groupStyle != ImGroupStylePrivateMemberCanInvite) {
        return error(ImErrorPermissionDenied, "only the owner invites");
    }
    std::vector<std::string> added;
    for (auto& n : names) {
        if (g.bans.count(n)) {
            return error(ImErrorBanned, "a member is banned from this group");
        }
        if (!n.empty() && !containsName(g.members, n) && !containsName(added, n)) {
            added.push_back(n);
        }
    }
    if (static_cast<int>(g.members.size() + added.size()) > g.setting.maxUsersCount) {
        return error(ImErrorGroupFull, "the group is full");
    }
    for (auto& n : added) {
        g.members.push_back(n);
    }
    for (auto& n : added) {
        memberAdded(g, n, name, welcome);
    }
    return std::nullopt;
}

ImErrorOpt ImService::unban(const std::string& name, const std::string& groupId, const std::vector<std::string>& names)
{
    std::lock_guard lock(mutex_);
    GroupIt it;
    if (auto problem = ownedGroupLocked(name, groupId, "only the owner lifts bans", it)) {
        return problem;
    }
    for (auto& n : names) {
        it->second.bans.erase(n);
    }
    return std::nullopt;
}

ImErrorOpt ImService::publicGroups(const std::string& cursor, int pageSize, const std::string& viewer,
                                   std::vector<std::pair<std::string, ImGroup::Fields>>& page, std::string& next) const
{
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
    std::lock_guard lock(mutex_);
    std::vector<const Group*> all;
    for (auto& id : groupOrder_) {
        auto& g = groups_.at(id);
        if (g.setting.groupStyle == ImGroupStylePublicJoinNeedApproval ||
            g.setting.groupStyle == ImGroupStylePublicOpenJoin) {
            all.push_back(&g);
        }
    }
    page.clear();
    for (std::size_t i = start; i < all.size() && page.size() < static_cast<std::size_t>(pageSize); ++i) {
        page.emplace_back(all[i]->id, groupFields(*all[i], viewer, false));
    }
    std::size_t end = start + page.size();
    next = end < all.size() ? std::to_string(end) : std::string();
    return std::nullopt;
}

void ImService::holdPublicPages(bool hold)
{
    std::lock_guard lock(mutex_);
    holdPublicPages_ = hold;
}

std::size_t ImService::heldPublicPageCount() const
{
    std::lock_guard lock(mutex_);
    return heldPublicPages_.size();
}

void ImService::releasePublicPages(bool newestFirst)
{
    std::vector<std::function<void()>> answers;
    {
        std::lock_guard lock(mutex_);
        answers.swap(heldPublicPages_);
    }
    if (newestFirst) {
        std::reverse(answers.begin(), answers.end());
    }
    for (auto& answer : answers) {
        answer();
    }
}

void ImService::answerPublicPage(std::function<void()> answer)
{
    {
        std::lock_guard lock(mutex_);
        if (holdPublicPages_) {
            heldPublicPages_.push_back(std::move(answer));
            return;
        }
    }
    answer();
}

ImErrorOpt ImService::joinPublic(const std::string& name, const std::string& groupId)
{
    std::lock_guard lock(mutex_);
    GroupIt it;
    if (auto problem = newcomerGroupLocked(name, groupId, it)) {
        return problem;
    }
    auto& g = it->second;
    if (g.setting.groupStyle == ImGroupStylePublicJoinNeedApproval) {
        return error(ImErrorNeedsApproval, "joining needs the owner's approval");
    }
    if (g.setting.groupStyle != ImGroupStylePublicOpenJoin) {
        return error(ImErrorPermissionDenied, "not a public group");
    }
    if (static_cast<int>(g.members.size()) >= g.setting.maxUsersCount) {
        return error(ImErrorGroupFull, "the group is full");
    }
    g.members.push_back(name);
    return std::nullopt;
}

ImErrorOpt ImService::applyToJoin(const std::string& name, const std::string& groupId, const std::string& message)
{
    std::lock_guard lock(mutex_);
    GroupIt it;
    if (auto problem = newcomerGroupLocked(name, groupId, it)) {
        return problem;
    }
    auto& g = it->second;
    if (g.setting.groupStyle != ImGroupStylePublicJoinNeedApproval &&
        g.setting.groupStyle != ImGroupStylePublicOpenJoin) {
        return error(ImErrorPermissionDenied, "not a public group");
    }
    applyLocked(g, name, message);
    return std::nullopt;
}

void ImService::applyLocked(Group& group, const std::string& applicant, const std::string& message)
{
    group.applicants.insert(applicant);
    auto owner = group.owner;
    auto subject = group.subject;
    auto groupId = group.id;
    sendEvent(owner, [owner, groupId, subject, applicant, message](ImClient& c) {
        c.receiveAccountEvent(owner, [groupId, subject, applicant, message](ImChatDelegate& d) {
            d.onImJoinApplication(groupId, subject, applicant, message, std::nullopt);
        });
    }, true);
}

void ImService::applyToJoinGroupAs(const std::string& applicant, const std::string& groupId, const std::string& message)
{
    std::lock_guard lock(mutex_);
    auto it = groups_.find(groupId);
    if (it == groups_.end() || containsName(it->second.members, applicant)) {
        return;
    }
    applyLocked(it->second, applicant, message);
}

std::vector<std::string> ImService::groupIdsOwnedBy(const std::string& owner) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const auto& [id, group] : groups_) {
        if (group.owner == owner) {
            ids.push_back(id);
        }
    }
    return ids;
}

ImErrorOpt ImService::answerApplication(const std::string& name, const std::string& groupId,
                                        const std::string& applicant, bool accept, const std::string& reason)
{
    std::lock_guard lock(mutex_);
    GroupIt it;
    if (auto problem = ownedGroupLocked(name, groupId, "only the owner answers applications", it)) {
        return problem;
    }
    auto& g = it->second;
    if (!g.applicants.erase(applicant)) {
        return error(ImErrorNotFound, "no such application");
    }
    if (!accept) {
        auto subject = g.subject;
        sendEvent(applicant, [applicant, groupId, subject, reason](ImClient& c) {
            c.receiveAccountEvent(applicant, [groupId, subject, reason](ImChatDelegate& d) {
                d.onImJoinApplicationRejected(groupId, subject, reason, std::nullopt);
            });
        }, true);
        return std::nullopt;
    }
    if (static_cast<int>(g.members.size()) >= g.setting.maxUsersCount) {
        return error(ImErrorGroupFull, "the group is full");
    }
    if (!containsName(g.members, applicant)) {
        g.members.push_back(applicant);
    }
    auto fields = groupFields(g, applicant, true);
    sendEvent(applicant, [applicant, groupId, fields](ImClient& c) {
        c.receiveGroupUpdate(applicant, groupId, fields, nullptr);
    }, true);
    return std::nullopt;
}

ImErrorOpt ImService::rejectInvitation(const std::string& name, const std::string& groupId, const std::string& inviter)
{
    std::lock_guard lock(mutex_);
    auto it = groups_.find(groupId);
    if (it == groups_.end() || !containsName(it->second.members, name) || it->second.owner == name) {
        return error(ImErrorNotFound, "no such invitation");
    }
    auto& members = it->second.members;
    members.erase(std::remove(members.begin(), members.end(), name), members.end());
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Chat rooms

ImErrorOpt ImService::joinRoom(const std::string& name, const std::string& roomId, ImChatRoom& out)
{
    if (roomId.empty()) {
        return error(ImErrorInvalidArgument, "no chat room id");
    }
    std::lock_guard lock(mutex_);
    auto& room = rooms_[roomId];
    room.id = roomId;
    out.chatroomId = roomId;
    out.chatroomSubject = room.subject;
    if (containsName(room.members, name)) {
        out.occupants = room.members;
        return error(ImErrorAlreadyInChatRoom, "already in the chat room");
    }
    room.members.push_back(name);
    out.occupants = room.members;
    for (auto& member : room.members) {
        if (member != name) {
            auto snapshot = std::make_shared<ImChatRoom>(out);
            sendEvent(member, [member, snapshot, name](ImClient& c) {
                c.receiveAccountEvent(member,
                                      [snapshot, name](ImChatDelegate& d) { d.onImChatRoomMemberJoined(snapshot, name); });
            }, false);
        }
    }
    return std::nullopt;
}

ImErrorOpt ImService::leaveRoom(const std::string& name, const std::string& roomId, ImChatRoom& out)
{
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(roomId);
    out.chatroomId = roomId;
    if (it == rooms_.end() || !containsName(it->second.members, name)) {
        return error(ImErrorNotFound, "not in the chat room");
    }
    auto& members = it->second.members;
    members.erase(std::remove(members.begin(), members.end(), name), members.end());
    out.chatroomSubject = it->second.subject;
    out.occupants = members;
    for (auto& member : members) {
        auto snapshot = std::make_shared<ImChatRoom>(out);
        sendEvent(member, [member, snapshot, name](ImClient& c) {
            c.receiveAccountEvent(member, [snapshot, name](ImChatDelegate& d) { d.onImChatRoomMemberLeft(snapshot, name); });
        }, false);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Settings

ImPushOptions ImService::pushOptions(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    auto it = pushOptions_.find(name);
    return it == pushOptions_.end() ? ImPushOptions{} : it->second;
}

void ImService::setPushOptions(const std::string& name, const ImPushOptions& options)
{
    std::lock_guard lock(mutex_);
    pushOptions_[name] = options;
}

void ImService::updatePushOptions(const std::string& name, const ImPushOptions& options)
{
    std::lock_guard lock(mutex_);
    pushOptions_[name] = options;
    pushOptionsUpdates_[name].push_back(options);
}

std::vector<ImPushOptions> ImService::pushOptionsUpdates(const std::string& account) const
{
    std::lock_guard lock(mutex_);
    auto it = pushOptionsUpdates_.find(account);
    return it == pushOptionsUpdates_.end() ? std::vector<ImPushOptions>{} : it->second;
}

std::vector<ImRobot> ImService::robots() const
{
    std::lock_guard lock(mutex_);
    return robots_;
}

// ---------------------------------------------------------------------------
// Injection

void ImService::injectMessage(const ImMessage& message, bool offline)
{
    Json wire = imwire::messageToJson(message);
    if (wire.contains("bodies")) {
        for (auto& body : wire["bodies"]) {
            for (auto [local, remote] : {std::pair{"localPath", "remotePath"},
                                         std::pair{"thumbnailLocalPath", "thumbnailRemotePath"}}) {
                std::string path = text(body, local);
                if (!path.empty() && text(body, remote).empty()) {
                    body[remote] = upload(path);
                }
                if (body.contains(local)) {
                    body[local] = "";
                }
            }
        }
    }
    std::lock_guard lock(mutex_);
    if (auto result = routeLocked(message.from, wire, offline)) {
        debugLog("ImService: injected message %s not routed: %s", message.messageId.c_str(),
                 result->description.c_str());
    }
}

void ImService::forceSendResult(const std::string& account, const ImError& result, int times)
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i) {
        forcedResults_[account].push_back(result);
    }
}

void ImService::injectReadReceipt(const std::string& reader, const std::string& sender, const std::string& messageId)
{
    ImReadReceipt receipt;
    receipt.messageId = messageId;
    receipt.conversationChatter = reader;
    receipt.from = reader;
    receipt.to = sender;
    receipt.timestamp = static_cast<int64_t>(RunLoop::main().now() * 1000);
    routeReceipt(receipt);
}

void ImService::failNextDownloads(int count)
{
    std::lock_guard lock(mutex_);
    failDownloads_ = count;
}

void ImService::failNextLogoff(const std::string& account)
{
    std::lock_guard lock(mutex_);
    failingLogoffs_.insert(account);
}

void ImService::setDownloadProgressSteps(std::vector<float> steps)
{
    std::lock_guard lock(mutex_);
    progressSteps_ = std::move(steps);
}

void ImService::setConnectionState(const std::string& account, ImConnectionState state)
{
    bool reconnected = false;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(account);
        if (it == sessions_.end() || it->second.state == state) {
            return;
        }
        it->second.state = state;
        reconnected = state == ImConnectionConnected;
        postToClient(it->second.client, [account, state](ImClient& c) { c.receiveConnection(account, state); });
    }
    if (reconnected) {
        flushOffline(account);
    }
}

void ImService::injectLoggedInElsewhere(const std::string& account)
{
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(account);
    if (it == sessions_.end()) {
        return;
    }
    postToClient(it->second.client, [account](ImClient& c) { c.receiveSessionEnded(account, false); });
    sessions_.erase(it);
}

void ImService::removeAccount(const std::string& account)
{
    std::lock_guard lock(mutex_);
    accounts_.erase(account);
    loggedInBefore_.erase(account);
    auto it = sessions_.find(account);
    if (it != sessions_.end()) {
        postToClient(it->second.client, [account](ImClient& c) { c.receiveSessionEnded(account, true); });
        sessions_.erase(it);
    }
}

void ImService::injectServersChanged()
{
    std::lock_guard lock(mutex_);
    for (auto& [name, session] : sessions_) {
        auto account = name;
        postToClient(session.client, [account](ImClient& c) {
            c.receiveAccountEvent(account, [](ImChatDelegate& d) { d.onImServersChanged(); });
        });
    }
}

void ImService::injectAppKeyChanged()
{
    std::lock_guard lock(mutex_);
    for (auto& [name, session] : sessions_) {
        auto account = name;
        postToClient(session.client, [account](ImClient& c) {
            c.receiveAccountEvent(account, [](ImChatDelegate& d) { d.onImAppKeyChanged(); });
        });
    }
}

void ImService::injectRemoteNotification(const std::string& account, const JsonPtr& userInfo)
{
    std::lock_guard lock(mutex_);
    sendEvent(account, [account, userInfo](ImClient& c) {
        c.receiveAccountEvent(account, [userInfo](ImChatDelegate& d) { d.onImRemoteNotification(userInfo); });
    }, false);
}

std::string ImService::createGroupAs(const std::string& owner, const std::string& subject,
                                     const std::vector<std::string>& members, const ImGroupSetting& setting,
                                     const std::string& description)
{
    std::string id;
    if (createGroup(owner, subject, description, members, {}, setting, id)) {
        return {};
    }
    std::lock_guard lock(mutex_);
    auto fields = groupFields(groups_.at(id), owner, true);
    sendEvent(owner, [owner, id, fields](ImClient& c) { c.receiveGroupUpdate(owner, id, fields, nullptr); }, true);
    return id;
}

void ImService::removeGroupMembers(const std::string& groupId, const std::vector<std::string>& names)
{
    std::lock_guard lock(mutex_);
    auto it = groups_.find(groupId);
    if (it == groups_.end()) {
        return;
    }
    auto& g = it->second;
    for (auto& name : names) {
        if (name != g.owner && containsName(g.members, name)) {
            g.members.erase(std::remove(g.members.begin(), g.members.end(), name), g.members.end());
            groupRemoved(name, groupId, groupFields(g, name, true), ImGroupLeaveBeRemoved);
        }
    }
}

void ImService::banGroupMembers(const std::string& groupId, const std::vector<std::string>& names)
{
    std::vector<std::string> members;
    {
        std::lock_guard lock(mutex_);
        auto it = groups_.find(groupId);
        if (it == groups_.end()) {
            return;
        }
        for (auto& name : names) {
            if (name != it->second.owner) {
                it->second.bans.insert(name);
                members.push_back(name);
            }
        }
    }
    removeGroupMembers(groupId, members);
}

void ImService::changeGroupSubjectAs(const std::string& groupId, const std::string& subject)
{
    std::lock_guard lock(mutex_);
    auto it = groups_.find(groupId);
    if (it != groups_.end()) {
        it->second.subject = subject;
        sendGroupInfoChanged(it->second);
    }
}

void ImService::sendBuddyRequestAs(const std::string& from, const std::string& to, const std::string& message)
{
    buddyRequest(from, to, message);
}

void ImService::createChatRoom(const std::string& roomId, const std::string& subject)
{
    std::lock_guard lock(mutex_);
    auto& room = rooms_[roomId];
    room.id = roomId;
    room.subject = subject;
}

void ImService::joinChatRoomAs(const std::string& roomId, const std::string& name)
{
    ImChatRoom room(roomId);
    joinRoom(name, roomId, room);
}

void ImService::leaveChatRoomAs(const std::string& roomId, const std::string& name)
{
    ImChatRoom room(roomId);
    leaveRoom(name, roomId, room);
}

void ImService::removeFromChatRoom(const std::string& roomId, const std::string& name)
{
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(roomId);
    if (it == rooms_.end() || !containsName(it->second.members, name)) {
        return;
    }
    auto& members = it->second.members;
    members.erase(std::remove(members.begin(), members.end(), name), members.end());
    auto snapshot = std::make_shared<ImChatRoom>(roomId, it->second.subject);
    snapshot->occupants = members;
    sendEvent(name, [name, snapshot](ImClient& c) {
        c.receiveAccountEvent(name, [snapshot](ImChatDelegate& d) {
            d.onImRemovedFromChatRoom(snapshot, ImChatRoomLeaveBeRemoved);
        });
    }, false);
}

void ImService::addRobot(const std::string& name, const std::string& nickname)
{
    std::lock_guard lock(mutex_);
    robots_.push_back(ImRobot{name, nickname});
}

}  // namespace platform
