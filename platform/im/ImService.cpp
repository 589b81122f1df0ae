// The service's core: the shared instance, accounts, their sessions and push
// options, and delivery to the clients online or into the offline queues.

#include "platform/im/ImService.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImServicePrivate.h"

namespace platform {

namespace fs = std::filesystem;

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
// Changes: written whole, or undone in memory as well

// Reads of const calls take a Change as well: they write nothing, so their
// change is always kept and nothing of the service is changed through it.
ImService::Change::Change(const ImService& service)
    : service_(const_cast<ImService&>(service)), lock_(service.mutex_), exceptions_(std::uncaught_exceptions())
{
    ++service_.changes_;
    batch_.emplace(service_.kept_);
}

ImService::Change::~Change()
{
    end(std::uncaught_exceptions() > exceptions_);
}

ImErrorOpt ImService::Change::done(ImErrorOpt answer)
{
    if (!end(false)) {
        return error(ImErrorStoreFailed, "the service could not keep the change");
    }
    return answer;
}

bool ImService::Change::end(bool abandoned)
{
    if (ended_) {
        return true;
    }
    ended_ = true;
    bool kept = false;
    if (abandoned) {
        batch_.reset();  // the batch sees the exception and keeps none of it
    } else {
        kept = batch_->commit();
    }
    ImService& service = service_;
    if (--service.changes_ > 0) {
        // The outermost change answers for all; a refused write has failed its batch already.
        return kept;
    }
    auto unsent = std::move(service.unsent_);
    service.unsent_.clear();
    if (!kept) {
        debugLog(LogLevel::Warning, "ImService: a change could not be kept; what the store keeps is read again");
        service.restoreKeptLocked();
        return false;
    }
    for (auto& task : unsent) {
        RunLoop::main().post(std::move(task));
    }
    return true;
}

void ImService::post(std::function<void()> task)
{
    if (changes_ > 0) {
        unsent_.push_back(std::move(task));
    } else {
        RunLoop::main().post(std::move(task));
    }
}

void ImService::postToClient(const std::weak_ptr<ImClient>& client, ClientEvent event)
{
    post([client, event = std::move(event)] {
        if (auto alive = client.lock()) {
            event(*alive);
        }
    });
}

// ---------------------------------------------------------------------------
// Delivery

void ImService::sendEvent(const std::string& name, ClientEvent event)
{
    auto it = sessions_.find(name);
    if (it != sessions_.end() && it->second.state == ImConnectionConnected && !it->second.client.expired()) {
        postToClient(it->second.client, std::move(event));
    }
}

void ImService::sendKeptEvent(const std::string& name, const std::string& kind, const Json& args)
{
    OfflineEvent event{kind, std::make_shared<const Json>(args)};
    auto it = sessions_.find(name);
    if (it != sessions_.end() && it->second.state == ImConnectionConnected && !it->second.client.expired()) {
        postToClient(it->second.client, clientEvent(name, event));
        return;
    }
    offlineEvents_[name].push_back(std::move(event));
    keepOfflineLocked(name);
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
    keepOfflineLocked(name);
}

void ImService::flushOffline(const std::string& name)
{
    const Change change(*this);
    auto it = sessions_.find(name);
    if (it == sessions_.end() || it->second.state != ImConnectionConnected) {
        return;
    }
    // What waits stays in the queue (and the store) until the client took
    // it; what was handed over already is not handed over twice.
    std::vector<std::shared_ptr<Json>> messages;
    for (const auto& message : offlineMessages_[name]) {
        if (handedOver_.insert(message.get()).second) {
            messages.push_back(message);
        }
    }
    std::vector<OfflineEvent> events;
    std::vector<JsonPtr> eventArgs;
    for (const auto& event : offlineEvents_[name]) {
        if (event.args && handedOver_.insert(event.args.get()).second) {
            events.push_back(event);
            eventArgs.push_back(event.args);
        }
    }
    if (messages.empty() && events.empty()) {
        return;
    }
    // Every event waiting is taken, but a join the group's end overtook is not told.
    post([weak = weak_from_this(), client = it->second.client, name, messages, told = withoutStaleJoins(events),
          eventArgs] {
        auto alive = client.lock();
        const bool taken = alive && alive->currentImAccountName() == name;
        if (taken) {
            if (!messages.empty()) {
                alive->receiveOffline(name, messages);
            }
            for (const auto& event : told) {
                clientEvent(name, event)(*alive);
            }
        }
        if (auto service = weak.lock()) {
            service->offlineHandedOver(name, messages, eventArgs, taken);
        }
    });
}

void ImService::offlineHandedOver(const std::string& name, const std::vector<std::shared_ptr<Json>>& messages,
                                  const std::vector<JsonPtr>& events, bool taken)
{
    const Change change(*this);
    std::set<const Json*> handed;
    for (const auto& message : messages) {
        handed.insert(message.get());
    }
    for (const auto& args : events) {
        handed.insert(args.get());
    }
    for (const Json* value : handed) {
        handedOver_.erase(value);
    }
    if (!taken) {
        return;
    }
    if (auto queue = offlineMessages_.find(name); queue != offlineMessages_.end()) {
        std::erase_if(queue->second, [&](const auto& message) { return handed.count(message.get()) > 0; });
        if (queue->second.empty()) {
            offlineMessages_.erase(queue);
        }
    }
    if (auto queue = offlineEvents_.find(name); queue != offlineEvents_.end()) {
        std::erase_if(queue->second, [&](const auto& event) { return handed.count(event.args.get()) > 0; });
        if (queue->second.empty()) {
            offlineEvents_.erase(queue);
        }
    }
    keepOfflineLocked(name);
}

std::vector<ImService::OfflineEvent> ImService::withoutStaleJoins(const std::vector<OfflineEvent>& events)
{
    // A join that waited for the member while the group was left behind (the
    // member removed, the group dissolved) is not announced: the removal that
    // follows it tells what became of the group.
    auto groupOf = [](const OfflineEvent& event) {
        return event.args && event.args->is_object() ? event.args->value("group", std::string()) : std::string();
    };
    std::set<std::string> removedLater;
    std::vector<OfflineEvent> kept;
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        const std::string group = groupOf(*it);
        if (it->kind == "groupRemoved") {
            removedLater.insert(group);
        } else if (it->kind == "groupInvitation" && removedLater.count(group)) {
            continue;
        }
        kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

// ---------------------------------------------------------------------------
// Accounts and sessions

void ImService::registerAccount(const std::string& name, const std::string& password)
{
    const Change change(*this);
    accounts_[name] = password;
    keepAccountLocked(name);
}

bool ImService::hasAccount(const std::string& name) const
{
    const Change change(*this);
    return accounts_.count(name) > 0;
}

bool ImService::hasLoggedInBefore(const std::string& name) const
{
    const Change change(*this);
    return loggedInBefore_.count(name) > 0;
}

bool ImService::isOnline(const std::string& name) const
{
    const Change change(*this);
    auto it = sessions_.find(name);
    return it != sessions_.end() && it->second.state == ImConnectionConnected;
}

std::size_t ImService::offlineMessageCount(const std::string& name) const
{
    const Change change(*this);
    auto it = offlineMessages_.find(name);
    return it == offlineMessages_.end() ? 0 : it->second.size();
}

ImErrorOpt ImService::login(const std::string& name, const std::string& password,
                            const std::shared_ptr<ImClient>& client)
{
    if (name.empty()) {
        return error(ImErrorInvalidArgument, "empty account name");
    }
    Change change(*this);
    auto account = accounts_.find(name);
    const bool registered = account == accounts_.end();
    if (registered) {
        accounts_[name] = password;
    } else if (account->second != password) {
        return error(ImErrorInvalidPassword, "invalid user name or password");
    }
    // An account registered ahead (the demo members are) still has its first login.
    const bool first = loggedInBefore_.insert(name).second;
    if (first || registered) {
        keepAccountLocked(name);
    }
    std::optional<Session> previous;
    if (auto it = sessions_.find(name); it != sessions_.end()) {
        previous = it->second;
        auto other = it->second.client.lock();
        if (other && other != client) {
            postToClient(other, [name](ImClient& c) { c.receiveSessionEnded(name, false); });
        }
    }
    sessions_[name] = Session{client, ImConnectionConnected};
    // Inside the login's change: what the handler makes is kept with the login, or none of it.
    if (auto handler = first ? firstLoginHandler_ : nullptr) {
        handler(name);
    }
    auto failure = change.done();
    if (failure) {
        // The refused login leaves the sessions as they were.
        if (previous) {
            sessions_[name] = *previous;
        } else {
            sessions_.erase(name);
        }
    }
    return failure;
}

void ImService::setFirstLoginHandler(std::function<void(const std::string& name)> handler)
{
    const Change change(*this);
    firstLoginHandler_ = std::move(handler);
}

void ImService::addFirstLoginHandler(std::function<void(const std::string& name)> handler)
{
    const Change change(*this);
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

void ImService::logout(const std::string& name, const ImClient* client)
{
    const Change change(*this);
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
        const Change change(*this);
        if (failingLogoffs_.erase(name) > 0) {
            return error(ImErrorGeneral, "logoff failed");
        }
    }
    logout(name, client);
    return std::nullopt;
}

ImErrorOpt ImService::checkSession(const std::string& name, const ImClient* client) const
{
    const Change change(*this);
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
// Settings

ImPushOptions ImService::pushOptions(const std::string& name) const
{
    const Change change(*this);
    auto it = pushOptions_.find(name);
    return it == pushOptions_.end() ? ImPushOptions{} : it->second;
}

void ImService::setPushOptions(const std::string& name, const ImPushOptions& options)
{
    const Change change(*this);
    pushOptions_[name] = options;
    keepAccountLocked(name);
}

ImErrorOpt ImService::updatePushOptions(const std::string& name, const ImPushOptions& options)
{
    Change change(*this);
    pushOptions_[name] = options;
    pushOptionsUpdates_[name].push_back(options);
    keepAccountLocked(name);
    return change.done();
}

std::vector<ImPushOptions> ImService::pushOptionsUpdates(const std::string& account) const
{
    const Change change(*this);
    auto it = pushOptionsUpdates_.find(account);
    return it == pushOptionsUpdates_.end() ? std::vector<ImPushOptions>{} : it->second;
}

std::vector<ImRobot> ImService::robots() const
{
    const Change change(*this);
    return robots_;
}

void ImService::addRobot(const std::string& name, const std::string& nickname)
{
    const Change change(*this);
    robots_.push_back(ImRobot{name, nickname});
}

// ---------------------------------------------------------------------------
// Injection: logoff, account and connection events

void ImService::failNextLogoff(const std::string& account)
{
    const Change change(*this);
    failingLogoffs_.insert(account);
}

void ImService::setConnectionState(const std::string& account, ImConnectionState state)
{
    bool reconnected = false;
    {
        const Change change(*this);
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
    const Change change(*this);
    auto it = sessions_.find(account);
    if (it == sessions_.end()) {
        return;
    }
    postToClient(it->second.client, [account](ImClient& c) { c.receiveSessionEnded(account, false); });
    sessions_.erase(it);
}

void ImService::removeAccount(const std::string& account)
{
    const Change change(*this);
    accounts_.erase(account);
    loggedInBefore_.erase(account);
    keepAccountLocked(account);
    auto it = sessions_.find(account);
    if (it != sessions_.end()) {
        postToClient(it->second.client, [account](ImClient& c) { c.receiveSessionEnded(account, true); });
        sessions_.erase(it);
    }
}

void ImService::injectServersChanged()
{
    const Change change(*this);
    for (auto& [name, session] : sessions_) {
        auto account = name;
        postToClient(session.client, [account](ImClient& c) {
            c.receiveAccountEvent(account, [](ImChatDelegate& d) { d.onImServersChanged(); });
        });
    }
}

void ImService::injectAppKeyChanged()
{
    const Change change(*this);
    for (auto& [name, session] : sessions_) {
        auto account = name;
        postToClient(session.client, [account](ImClient& c) {
            c.receiveAccountEvent(account, [](ImChatDelegate& d) { d.onImAppKeyChanged(); });
        });
    }
}

void ImService::injectRemoteNotification(const std::string& account, const JsonPtr& userInfo)
{
    const Change change(*this);
    sendEvent(account, [account, userInfo](ImClient& c) {
        c.receiveAccountEvent(account, [userInfo](ImChatDelegate& d) { d.onImRemoteNotification(userInfo); });
    });
}

}  // namespace platform
