// Groups and chat rooms: my groups and their objects, the group operations
// on the service, public groups and applications, the group news the service
// delivers, and joining and leaving chat rooms.

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImClientPrivate.h"
#include "platform/im/ImService.h"
#include "platform/im/NameLists.h"

namespace platform {

// ---------------------------------------------------------------------------
// Groups

ImGroupPtr ImClient::groupObjectLocked(const std::string& groupId)
{
    // Every call leaves an entry in groups_ for the id, and that entry is never erased here. The
    // first call takes over an object met on a public page if it is still alive; otherwise a new,
    // empty object is made.
    auto& slot = groups_[groupId];
    if (!slot) {
        // A group met on a public page keeps its object once it is known for good.
        auto met = pageGroups_.find(groupId);
        if (met != pageGroups_.end()) {
            slot = met->second.lock();
            // The page entry is erased whether or not it was still alive, so an id is kept in only
            // one of the two maps.
            pageGroups_.erase(met);
        }
        if (!slot) {
            slot = std::make_shared<ImGroup>(groupId);
        }
    }
    return slot;
}

ImGroupPtr ImClient::pageGroupLocked(const std::string& groupId, const ImGroup::Fields& fields)
{
    // A group already in groups_ is updated in place and returned. A null entry there falls
    // through to the page map.
    auto known = groups_.find(groupId);
    if (known != groups_.end() && known->second) {
        known->second->update(fields);
        return known->second;
    }
    // Groups seen only on public pages are held weakly, so they disappear once no caller holds
    // them.
    auto& slot = pageGroups_[groupId];
    auto group = slot.lock();
    if (!group) {
        group = std::make_shared<ImGroup>(groupId);
        slot = group;
    }
    group->update(fields);
    return group;
}

// Gets or creates the object, then copies the fields into it.
ImGroupPtr ImClient::applyGroupLocked(const std::string& groupId, const ImGroup::Fields& fields)
{
    auto group = groupObjectLocked(groupId);
    group->update(fields);
    return group;
}

void ImClient::forgetGroupLocked(const std::string& groupId)
{
    // Only the id leaves my list and the saved lists; the group object stays in groups_.
    myGroupIds_.erase(std::remove(myGroupIds_.begin(), myGroupIds_.end(), groupId), myGroupIds_.end());
    saveListsLocked();
}

void ImClient::notifyGroupListChanged()
{
    // myImGroups takes mutex_, so this is only called after the caller's lock scope has ended.
    auto groups = myImGroups();
    notify([groups](ImChatDelegate& d) { d.onImGroupListChanged(groups, std::nullopt); });
}

void ImClient::syncGroupsLocked()
{
    // My list is replaced by the service's list, in the service's order. Groups that dropped out
    // keep their objects in groups_.
    myGroupIds_.clear();
    for (auto& [id, fields] : service_->groupsOf(account_)) {
        applyGroupLocked(id, fields);
        myGroupIds_.push_back(id);
    }
    saveListsLocked();
}

std::vector<ImGroupPtr> ImClient::myImGroups() const
{
    std::lock_guard lock(mutex_);
    std::vector<ImGroupPtr> list;
    // Ids in my list without an object in groups_ are skipped.
    for (auto& id : myGroupIds_) {
        auto it = groups_.find(id);
        if (it != groups_.end()) {
            list.push_back(it->second);
        }
    }
    return list;
}

ImGroupPtr ImClient::lookUpImGroup(const std::string& groupId)
{
    std::lock_guard lock(mutex_);
    // Never returns null: an unknown id gets an empty object, which then stays in groups_.
    return groupObjectLocked(groupId);
}

void ImClient::refreshMyImGroups(Completion<const std::vector<ImGroupPtr>&, const ImErrorOpt&> completion,
                                 DispatchQueue* queue)
{
    auto weak = weakSelf();
    // The work runs later on the main run loop. If the client is gone by then, neither the
    // completion nor the delegates hear anything.
    RunLoop::main().post([weak, completion, queue] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        ImErrorOpt error;
        {
            std::lock_guard lock(self->mutex_);
            error = self->onlineErrorLocked();
            // On an offline error the sync is skipped, and the current, unchanged list is still
            // handed out together with the error.
            if (!error) {
                self->syncGroupsLocked();
            }
        }
        auto groups = self->myImGroups();
        if (completion) {
            complete(queue, [completion, groups, error] { completion(groups, error); });
        }
        self->notify([groups, error](ImChatDelegate& d) { d.onImGroupListChanged(groups, error); });
    });
}

namespace {

// The group operations: each answers the group it worked on.
void runGroupOperation(const std::weak_ptr<ImClient>& weak, std::function<ImGroupPtr(ImClient&, ImErrorOpt&)> work,
                       ImClient::GroupCompletion completion, DispatchQueue* queue,
                       void (*deliver)(DispatchQueue*, std::function<void()>))
{
    // Fixes the result type to a group for the shared operation runner.
    imclient::runOperation<ImGroupPtr>(weak, std::move(work), std::move(completion), queue, deliver);
}

}  // namespace

void ImClient::fetchImGroupInfo(const std::string& groupId, bool includeOccupants, GroupCompletion completion,
                                DispatchQueue* queue)
{
    runGroupOperation(weakSelf(), [groupId, includeOccupants](ImClient& c, ImErrorOpt& error) -> ImGroupPtr {
        std::lock_guard lock(c.mutex_);
        error = c.onlineErrorLocked();
        ImGroup::Fields fields;
        if (!error) {
            error = c.service_->groupInfo(groupId, c.account_, includeOccupants, fields);
        }
        if (error) {
            // NotFound yields null. Any other error yields the existing or a fresh object, left
            // unchanged.
            return error->code == ImErrorNotFound ? nullptr : c.groupObjectLocked(groupId);
        }
        auto group = c.applyGroupLocked(groupId, fields);
        c.saveListsLocked();
        return group;
    }, std::move(completion), queue, &ImClient::complete);
}

void ImClient::createImGroup(const std::string& subject, const std::string& description,
                             const std::vector<std::string>& invitees, const std::string& welcomeMessage,
                             const ImGroupSetting& setting, GroupCompletion completion, DispatchQueue* queue)
{
    runGroupOperation(weakSelf(), [=](ImClient& c, ImErrorOpt& error) -> ImGroupPtr {
        ImGroupPtr group;
        {
            std::lock_guard lock(c.mutex_);
            error = c.onlineErrorLocked();
            std::string id;
            if (!error) {
                // The service fills id with the new group's identifier.
                error = c.service_->createGroup(c.account_, subject, description, invitees, welcomeMessage, setting, id);
            }
            if (error) {
                return nullptr;
            }
            ImGroup::Fields fields;
            // The info fetch's own error is ignored, so the new group may be applied with empty
            // fields.
            c.service_->groupInfo(id, c.account_, true, fields);
            group = c.applyGroupLocked(id, fields);
            // The id is appended without a duplicate check, since the group was just created.
            c.myGroupIds_.push_back(id);
            c.saveListsLocked();
        }
        c.notifyGroupListChanged();
        return group;
    }, std::move(completion), queue, &ImClient::complete);
}

void ImClient::changeImGroupSubject(const std::string& subject, const std::string& groupId,
                                    GroupCompletion completion, DispatchQueue* queue)
{
    runGroupOperation(weakSelf(), [=](ImClient& c, ImErrorOpt& error) -> ImGroupPtr {
        ImGroupPtr group;
        {
            std::lock_guard lock(c.mutex_);
            error = c.onlineErrorLocked();
            if (!error) {
                error = c.service_->changeSubject(c.account_, groupId, subject);
            }
            // The object is returned even on error, but then without the new subject and without
            // an info-changed notification.
            group = c.groupObjectLocked(groupId);
            if (error) {
                return group;
            }
            group->setSubject(subject);
            c.saveListsLocked();
        }
        c.notify([group](ImChatDelegate& d) { d.onImGroupInfoChanged(group, std::nullopt); });
        return group;
    }, std::move(completion), queue, &ImClient::complete);
}

void ImClient::muteImGroupPush(const std::string& groupId, bool ignore, GroupCompletion completion,
                               DispatchQueue* queue)
{
    runGroupOperation(weakSelf(), [=](ImClient& c, ImErrorOpt& error) -> ImGroupPtr {
        std::lock_guard lock(c.mutex_);
        error = c.onlineErrorLocked();
        if (!error) {
            error = c.service_->setGroupPush(c.account_, groupId, ignore);
        }
        auto group = c.groupObjectLocked(groupId);
        if (!error) {
            // Push is enabled exactly when ignore is false, and only after the service accepted
            // the change.
            group->setPushNotificationEnabled(!ignore);
            c.saveListsLocked();
        }
        return group;
    }, std::move(completion), queue, &ImClient::complete);
}

void ImClient::blockImGroup(const std::string& groupId, bool block, GroupCompletion completion, DispatchQueue* queue)
{
    runGroupOperation(weakSelf(), [=](ImClient& c, ImErrorOpt& error) -> ImGroupPtr {
        std::lock_guard lock(c.mutex_);
        error = c.onlineErrorLocked();
        if (!error) {
            error = c.service_->setGroupBlocked(c.account_, groupId, block);
        }
        auto group = c.groupObjectLocked(groupId);
        if (!error) {
            group->setBlocked(block);
            c.saveListsLocked();
        }
        return group;
    }, std::move(completion), queue, &ImClient::complete);
}

void ImClient::exitImGroup(const std::string& groupId, GroupExit call, GroupCompletion completion, DispatchQueue* queue)
{
    runGroupOperation(weakSelf(), [=](ImClient& c, ImErrorOpt& error) -> ImGroupPtr {
        ImGroupPtr group;
        {
            std::lock_guard lock(c.mutex_);
            error = c.onlineErrorLocked();
            if (!error) {
                // call is an ImService member pointer, shared by destroy and leave. Both drop the
                // id from my list on success.
                error = (c.service_.get()->*call)(c.account_, groupId);
            }
            group = c.groupObjectLocked(groupId);
            // On error the object is returned and my list is kept.
            if (error) {
                return group;
            }
            c.forgetGroupLocked(groupId);
        }
        c.notifyGroupListChanged();
        return group;
    }, std::move(completion), queue, &ImClient::complete);
}

void ImClient::destroyImGroup(const std::string& groupId, GroupCompletion completion, DispatchQueue* queue)
{
    exitImGroup(groupId, &ImService::destroyGroup, std::move(completion), queue);
}

void ImClient::leaveImGroup(const std::string& groupId, GroupCompletion completion, DispatchQueue* queue)
{
    exitImGroup(groupId, &ImService::leaveGroup, std::move(completion), queue);
}

// Runs synchronously on the calling thread. The error out-parameter is optional. A failing info
// refresh is not reported; the group then simply keeps its old fields.
ImGroupPtr ImClient::addImGroupMembers(const std::vector<std::string>& names, const std::string& groupId,
                                       const std::string& welcomeMessage, ImErrorOpt* error)
{
    ImErrorOpt result;
    ImGroupPtr group;
    {
        std::lock_guard lock(mutex_);
        result = onlineErrorLocked();
        if (!result) {
            result = service_->addMembers(account_, groupId, names, welcomeMessage);
        }
        group = groupObjectLocked(groupId);
        if (!result) {
            ImGroup::Fields fields;
            // groupInfo returns an error option, so the negation means the refresh succeeded.
            if (!service_->groupInfo(groupId, account_, true, fields)) {
                group->update(fields);
                saveListsLocked();
            }
        }
    }
    if (error) {
        *error = result;
    }
    return group;
}

void ImClient::fetchImGroupBans(const std::string& groupId,
                                Completion<const std::vector<std::string>&, const ImErrorOpt&> completion,
                                DispatchQueue* queue)
{
    // On error the ban list comes back empty and the object's bans are left alone.
    imclient::runOperation<std::vector<std::string>>(weakSelf(), [groupId](ImClient& c, ImErrorOpt& error) {
        std::vector<std::string> bans;
        std::lock_guard lock(c.mutex_);
        error = c.onlineErrorLocked();
        ImGroup::Fields fields;
        if (!error) {
            error = c.service_->groupInfo(groupId, c.account_, false, fields);
        }
        if (!error) {
            bans = fields.bans;
            c.groupObjectLocked(groupId)->setBans(bans);
        }
        return bans;
    }, std::move(completion), queue, &ImClient::complete);
}

void ImClient::unbanImGroupMembers(const std::vector<std::string>& names, const std::string& groupId,
                                   GroupCompletion completion, DispatchQueue* queue)
{
    runGroupOperation(weakSelf(), [=](ImClient& c, ImErrorOpt& error) -> ImGroupPtr {
        std::lock_guard lock(c.mutex_);
        error = c.onlineErrorLocked();
        if (!error) {
            error = c.service_->unban(c.account_, groupId, names);
        }
        auto group = c.groupObjectLocked(groupId);
        ImGroup::Fields fields;
        // The object is returned whether or not the unban or the refresh succeeded. Its fields
        // change only when both did.
        if (!error && !c.service_->groupInfo(groupId, c.account_, false, fields)) {
            group->update(fields);
        }
        return group;
    }, std::move(completion), queue, &ImClient::complete);
}

void ImClient::fetchPublicImGroups(const std::string& cursor, int pageSize,
                                   Completion<const ImPublicGroupPage&, const ImErrorOpt&> completion,
                                   DispatchQueue* queue)
{
    auto weak = weakSelf();
    // Runs on the main run loop. If the client has gone, the completion is never called.
    RunLoop::main().post([weak, cursor, pageSize, completion = std::move(completion), queue] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        ImPublicGroupPage page;
        ImErrorOpt error;
        {
            std::lock_guard lock(self->mutex_);
            error = self->onlineErrorLocked();
            std::vector<std::pair<std::string, ImGroup::Fields>> found;
            if (!error) {
                // The service fills found and writes the next cursor straight into the page.
                error = self->service_->publicGroups(cursor, pageSize, self->account_, found, page.cursor);
            }
            // Entries of groups nobody holds any more go first.
            for (auto it = self->pageGroups_.begin(); it != self->pageGroups_.end();) {
                it = it->second.expired() ? self->pageGroups_.erase(it) : std::next(it);
            }
            // Each found group goes through pageGroupLocked. A group already in groups_ is shared,
            // and any other is held only weakly, so the page's pointers are what keeps it alive.
            for (auto& [id, fields] : found) {
                page.groups.push_back(self->pageGroupLocked(id, fields));
            }
        }
        // Without a completion the page is dropped here, and its page-only groups expire.
        if (!completion) {
            return;
        }
        // The answer travels through the service, which may hold it back (a slow network in tests).
        self->service_->answerPublicPage([completion, page = std::move(page), error, queue]() mutable {
            // The completion reaches the caller's queue only once the service runs this callback.
            complete(queue, [completion, page = std::move(page), error] { completion(page, error); });
        });
    });
}

void ImClient::searchPublicImGroup(const std::string& groupId, GroupCompletion completion, DispatchQueue* queue)
{
    runGroupOperation(weakSelf(), [=](ImClient& c, ImErrorOpt& error) -> ImGroupPtr {
        std::lock_guard lock(c.mutex_);
        error = c.onlineErrorLocked();
        ImGroup::Fields fields;
        if (!error) {
            error = c.service_->groupInfo(groupId, c.account_, false, fields);
        }
        // A group whose style is not one of the two public styles is reported as NotFound, and its
        // object is neither created nor updated.
        if (!error && fields.setting.groupStyle != ImGroupStylePublicJoinNeedApproval &&
            fields.setting.groupStyle != ImGroupStylePublicOpenJoin) {
            error = imclient::makeError(ImErrorNotFound, "no such public group");
        }
        // A public group found here is applied into groups_, but it is not added to my list.
        return error ? nullptr : c.applyGroupLocked(groupId, fields);
    }, std::move(completion), queue, &ImClient::complete);
}

void ImClient::joinPublicImGroup(const std::string& groupId, GroupCompletion completion, DispatchQueue* queue)
{
    runGroupOperation(weakSelf(), [=](ImClient& c, ImErrorOpt& error) -> ImGroupPtr {
        ImGroupPtr group;
        {
            std::lock_guard lock(c.mutex_);
            error = c.onlineErrorLocked();
            if (!error) {
                error = c.service_->joinPublic(c.account_, groupId);
            }
            // The object is returned even on error, but then without a refresh or a list change.
            group = c.groupObjectLocked(groupId);
            if (error) {
                return group;
            }
            ImGroup::Fields fields;
            if (!c.service_->groupInfo(groupId, c.account_, true, fields)) {
                group->update(fields);
            }
            // Adding only when absent keeps my list free of duplicates if the group was already
            // listed.
            if (!containsName(c.myGroupIds_, groupId)) {
                c.myGroupIds_.push_back(groupId);
            }
            c.saveListsLocked();
        }
        c.notifyGroupListChanged();
        return group;
    }, std::move(completion), queue, &ImClient::complete);
}

void ImClient::applyToJoinImGroup(const std::string& groupId, const std::string& groupName, const std::string& message,
                                  GroupCompletion completion, DispatchQueue* queue)
{
    runGroupOperation(weakSelf(), [=](ImClient& c, ImErrorOpt& error) -> ImGroupPtr {
        std::lock_guard lock(c.mutex_);
        error = c.onlineErrorLocked();
        if (!error) {
            error = c.service_->applyToJoin(c.account_, groupId, message);
        }
        // The object is returned whether or not the application was sent; nothing local changes.
        return c.groupObjectLocked(groupId);
    }, std::move(completion), queue, &ImClient::complete);
}

ImErrorOpt ImClient::acceptImJoinApplication(const std::string& groupId, const std::string& groupName,
                                             const std::string& applicant)
{
    std::lock_guard lock(mutex_);
    if (auto error = onlineErrorLocked()) {
        return error;
    }
    auto error = service_->answerApplication(account_, groupId, applicant, true, {});
    ImGroup::Fields fields;
    // A failing info refresh after a successful accept is not reported; only the answer's own
    // error is returned.
    if (!error && !service_->groupInfo(groupId, account_, true, fields)) {
        groupObjectLocked(groupId)->update(fields);
        saveListsLocked();
    }
    return error;
}

ImErrorOpt ImClient::rejectImJoinApplication(const std::string& groupId, const std::string& groupName,
                                             const std::string& applicant, const std::string& reason)
{
    std::lock_guard lock(mutex_);
    if (auto error = onlineErrorLocked()) {
        return error;
    }
    // A rejection changes nothing locally.
    return service_->answerApplication(account_, groupId, applicant, false, reason);
}

ImErrorOpt ImClient::rejectImGroupInvitation(const std::string& groupId, const std::string& inviter,
                                             const std::string& reason)
{
    {
        std::lock_guard lock(mutex_);
        if (auto error = onlineErrorLocked()) {
            return error;
        }
        if (auto error = service_->rejectInvitation(account_, groupId, inviter)) {
            return error;
        }
        // On success the group leaves my list, and delegates hear of the list change after the
        // lock is released.
        forgetGroupLocked(groupId);
    }
    notifyGroupListChanged();
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Group news from the service

void ImClient::receiveGroupUpdate(const std::string& account, const std::string& groupId, const ImGroup::Fields& fields,
                                  std::function<void(ImChatDelegate&, const ImGroupPtr&)> call)
{
    ImGroupPtr group;
    bool listChanged = false;
    {
        std::lock_guard lock(mutex_);
        // News for another account, or arriving while logged out, is dropped without touching any
        // state.
        if (!loggedIn_ || account_ != account) {
            return;
        }
        group = applyGroupLocked(groupId, fields);
        // A group is added to my list whenever the occupants include me. It is removed only when
        // fields.hasOccupants marks the occupant list as present. Example: an update with
        // hasOccupants false and no occupants keeps a listed group.
        bool member = containsName(fields.occupants, account);
        bool listed = containsName(myGroupIds_, groupId);
        if (member && !listed) {
            myGroupIds_.push_back(groupId);
            listChanged = true;
        } else if (fields.hasOccupants && !member && listed) {
            myGroupIds_.erase(std::remove(myGroupIds_.begin(), myGroupIds_.end(), groupId), myGroupIds_.end());
            listChanged = true;
        }
        // The lists are saved even when membership did not change, since the group's fields did.
        saveListsLocked();
    }
    // The specific callback reaches the delegates before the list-change notification.
    if (call) {
        notify([call, group](ImChatDelegate& d) { call(d, group); });
    }
    if (listChanged) {
        notifyGroupListChanged();
    }
}

void ImClient::receiveGroupRemoved(const std::string& account, const std::string& groupId,
                                   const ImGroup::Fields& fields, ImGroupLeaveReason reason)
{
    ImGroupPtr group;
    {
        std::lock_guard lock(mutex_);
        if (!loggedIn_ || account_ != account) {
            return;
        }
        // The final fields are applied before the id is forgotten. The delegate thus sees them,
        // and the object stays in groups_.
        group = applyGroupLocked(groupId, fields);
        forgetGroupLocked(groupId);
    }
    notify([group, reason](ImChatDelegate& d) { d.onImGroupLeft(group, reason, std::nullopt); });
    notifyGroupListChanged();
}

// ---------------------------------------------------------------------------
// Chat rooms

void ImClient::runRoomOperation(const std::string& roomId, RoomCall call,
                                Completion<const ImChatRoomPtr&, const ImErrorOpt&> completion, DispatchQueue* queue)
{
    auto weak = weakSelf();
    RunLoop::main().post([weak, roomId, call, completion, queue] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Each call makes a fresh room object that the service call fills in; the client keeps no
        // rooms of its own.
        auto room = std::make_shared<ImChatRoom>(roomId);
        ImErrorOpt error;
        {
            std::lock_guard lock(self->mutex_);
            error = self->onlineErrorLocked();
            if (!error) {
                error = (self->service_.get()->*call)(self->account_, roomId, *room);
            }
        }
        // The room is delivered even on error, then holding whatever the service wrote into it.
        if (completion) {
            complete(queue, [completion, room, error] { completion(room, error); });
        }
    });
}

void ImClient::joinImChatRoom(const std::string& roomId, Completion<const ImChatRoomPtr&, const ImErrorOpt&> completion,
                              DispatchQueue* queue)
{
    runRoomOperation(roomId, &ImService::joinRoom, std::move(completion), queue);
}

void ImClient::leaveImChatRoom(const std::string& roomId, Completion<const ImChatRoomPtr&, const ImErrorOpt&> completion,
                               DispatchQueue* queue)
{
    runRoomOperation(roomId, &ImService::leaveRoom, std::move(completion), queue);
}

}  // namespace platform
