// Buddies, the blacklist and the robots: the lists kept from the service,
// buddy requests and answers, blocking, and the buddy news it delivers.

#include "platform/core/RunLoop.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImClientPrivate.h"
#include "platform/im/ImService.h"

namespace platform {

// ---------------------------------------------------------------------------
// Buddies and blacklist

void ImClient::syncBuddiesLocked()
{
    // Builds a new object for each buddy the service reports and replaces the whole list, so
    // pointers handed out earlier keep their old values instead of being updated. The caller holds
    // mutex_, and the lists are saved to the store on every sync.
    std::vector<ImBuddyPtr> fresh;
    for (auto& buddy : service_->buddies(account_)) {
        fresh.push_back(std::make_shared<ImBuddy>(buddy));
    }
    buddies_ = std::move(fresh);
    saveListsLocked();
}

void ImClient::syncBlockedLocked()
{
    // Replaces the cached blacklist with the service's copy and saves the lists; mutex_ must
    // already be held.
    blocked_ = service_->blocked(account_);
    saveListsLocked();
}

std::vector<ImBuddyPtr> ImClient::imBuddies() const
{
    std::lock_guard lock(mutex_);
    return buddies_;
}

ImBuddyPtr ImClient::lookUpImBuddy(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    for (auto& buddy : buddies_) {
        if (buddy->username == name) {
            return buddy;
        }
    }
    // The fallback is made anew on each call and never added to buddies_, so two lookups of the
    // same unknown name give two distinct objects.
    return std::make_shared<ImBuddy>(name);
}

void ImClient::refreshImBuddies(Completion<const std::vector<ImBuddyPtr>&, const ImErrorOpt&> completion,
                                DispatchQueue* queue)
{
    auto weak = weakSelf();
    // The work runs later on the main run loop, and only if the client still exists by then. A
    // destroyed client drops it without ever calling the completion.
    RunLoop::main().post([weak, completion, queue] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        ImErrorOpt error;
        std::vector<ImBuddyPtr> buddies;
        {
            std::lock_guard lock(self->mutex_);
            // On an error the cached list is still handed to the completion, but the listeners
            // hear nothing.
            error = self->onlineErrorLocked();
            if (!error) {
                self->syncBuddiesLocked();
            }
            buddies = self->buddies_;
        }
        if (completion) {
            complete(queue, [completion, buddies, error] { completion(buddies, error); });
        }
        if (!error) {
            self->notify([buddies](ImChatDelegate& d) { d.onImBuddyListChanged(buddies); });
        }
    });
}

ImErrorOpt ImClient::sendImBuddyRequest(const std::string& name, const std::string& message)
{
    std::lock_guard lock(mutex_);
    if (auto error = onlineErrorLocked()) {
        return error;
    }
    // Only a request the service accepts triggers a sync, and no listener is told of it here.
    auto error = service_->buddyRequest(account_, name, message);
    if (!error) {
        syncBuddiesLocked();
    }
    return error;
}

ImErrorOpt ImClient::acceptImBuddyRequest(const std::string& name)
{
    std::vector<ImBuddyPtr> buddies;
    {
        std::lock_guard lock(mutex_);
        if (auto error = onlineErrorLocked()) {
            return error;
        }
        if (auto error = service_->acceptBuddy(account_, name)) {
            return error;
        }
        syncBuddiesLocked();
        buddies = buddies_;
    }
    // Listeners are notified after the lock is released, from a copy of the list taken under it.
    // The acceptance is posted before the list change.
    notify([name](ImChatDelegate& d) { d.onImBuddyAcceptSucceeded(name); });
    notify([buddies](ImChatDelegate& d) { d.onImBuddyListChanged(buddies); });
    return std::nullopt;
}

ImErrorOpt ImClient::rejectImBuddyRequest(const std::string& name, const std::string& reason)
{
    std::lock_guard lock(mutex_);
    if (auto error = onlineErrorLocked()) {
        return error;
    }
    // A rejection leaves the cached lists untouched and tells no listener.
    return service_->rejectBuddy(account_, name, reason);
}

ImErrorOpt ImClient::removeImBuddy(const std::string& name, bool removeFromServer)
{
    std::vector<ImBuddyPtr> buddies;
    {
        std::lock_guard lock(mutex_);
        if (auto error = onlineErrorLocked()) {
            return error;
        }
        if (auto error = service_->removeBuddy(account_, name)) {
            return error;
        }
        // The list is synced only after the service accepts the removal; any error leaves buddies_
        // as it was.
        syncBuddiesLocked();
        buddies = buddies_;
    }
    notify([buddies](ImChatDelegate& d) { d.onImBuddyListChanged(buddies); });
    return std::nullopt;
}

std::vector<std::string> ImClient::imBlockedNames() const
{
    std::lock_guard lock(mutex_);
    return blocked_;
}

std::vector<std::string> ImClient::fetchImBlockedNames(ImErrorOpt* error)
{
    std::lock_guard lock(mutex_);
    // On an error the cached blacklist is returned unchanged, and the error is written only when
    // the caller passed a non-null pointer.
    auto result = onlineErrorLocked();
    if (!result) {
        syncBlockedLocked();
    }
    if (error) {
        *error = result;
    }
    return blocked_;
}

void ImClient::fetchImBlockedList(Completion<const std::vector<std::string>&, const ImErrorOpt&> completion,
                                  DispatchQueue* queue)
{
    // Hands the synchronous fetch to imclient::runOperation together with complete, which delivers
    // its list and error to the completion.
    imclient::runOperation<std::vector<std::string>>(weakSelf(), [](ImClient& c, ImErrorOpt& error) {
        return c.fetchImBlockedNames(&error);
    }, std::move(completion), queue, &ImClient::complete);
}

void ImClient::blockImBuddy(const std::string& name, int relationship, Completion<const ImErrorOpt&> completion,
                            DispatchQueue* queue)
{
    setImBuddyBlocked(name, true, std::move(completion), queue);
}

void ImClient::unblockImBuddy(const std::string& name, Completion<const ImErrorOpt&> completion, DispatchQueue* queue)
{
    setImBuddyBlocked(name, false, std::move(completion), queue);
}

void ImClient::setImBuddyBlocked(const std::string& name, bool blocking, Completion<const ImErrorOpt&> completion,
                                 DispatchQueue* queue)
{
    auto weak = weakSelf();
    // Blocking and unblocking share this body. Like refreshImBuddies, it runs on the main run loop
    // and does nothing once the client is gone.
    RunLoop::main().post([weak, name, blocking, completion, queue] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        ImErrorOpt error;
        std::vector<std::string> names;
        {
            std::lock_guard lock(self->mutex_);
            error = self->onlineErrorLocked();
            if (!error) {
                error = self->service_->block(self->account_, name, blocking);
            }
            // A refused block keeps the cached blacklist. The completion gets only the error, and
            // listeners hear of the list only on success.
            if (!error) {
                self->syncBlockedLocked();
            }
            names = self->blocked_;
        }
        if (completion) {
            complete(queue, [completion, error] { completion(error); });
        }
        if (!error) {
            self->notify([names](ImChatDelegate& d) { d.onImBlockedListChanged(names); });
        }
    });
}

std::vector<ImRobotPtr> ImClient::imRobots() const
{
    // Takes no lock: each call builds fresh robot objects from the service's current list.
    std::vector<ImRobotPtr> list;
    for (auto& robot : service_->robots()) {
        list.push_back(std::make_shared<ImRobot>(robot));
    }
    return list;
}

// ---------------------------------------------------------------------------
// Buddy news from the service

void ImClient::receiveBuddyEvent(const std::string& account, std::function<void(ImChatDelegate&)> call)
{
    std::vector<ImBuddyPtr> buddies;
    {
        std::lock_guard lock(mutex_);
        // News for another account, or news arriving while logged out, is dropped without a sync
        // or any notification.
        if (!loggedIn_ || account_ != account) {
            return;
        }
        syncBuddiesLocked();
        buddies = buddies_;
    }
    // The specific buddy event is posted first, then the refreshed buddy list.
    notify(std::move(call));
    notify([buddies](ImChatDelegate& d) { d.onImBuddyListChanged(buddies); });
}

}  // namespace platform
