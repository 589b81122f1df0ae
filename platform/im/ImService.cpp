// The service's core: the shared instance, accounts, their sessions and push
// options, and delivery to the clients online or into the offline queues.

#include "platform/im/ImService.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImServicePrivate.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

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
    auto client = it->second.client;
    auto messages = std::move(offlineMessages_[name]);
    offlineMessages_.erase(name);
    auto events = std::move(offlineEvents_[name]);
    offlineEvents_.erase(name);
    if (!messages.empty() || !events.empty()) {
        keepOfflineLocked(name);
    }
    if (!messages.empty()) {
        std::vector<std::shared_ptr<Json>> batch(messages.begin(), messages.end());
        postToClient(client, [name, batch](ImClient& c) { c.receiveOffline(name, batch); });
    }
    for (const auto& event : withoutStaleJoins(events)) {
        postToClient(client, clientEvent(name, event));
    }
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
    std::function<void(const std::string&)> firstLogin;
    {
        const Change change(*this);
        auto account = accounts_.find(name);
        const bool registered = account == accounts_.end();
        if (registered) {
            accounts_[name] = password;
        } else if (account->second != password) {
            return error(ImErrorInvalidPassword, "invalid user name or password");
        }
        // An account registered ahead (the demo members are) still has its first login.
        if (loggedInBefore_.insert(name).second) {
            firstLogin = firstLoginHandler_;
            keepAccountLocked(name);
        } else if (registered) {
            keepAccountLocked(name);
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

void ImService::updatePushOptions(const std::string& name, const ImPushOptions& options)
{
    const Change change(*this);
    pushOptions_[name] = options;
    pushOptionsUpdates_[name].push_back(options);
    keepAccountLocked(name);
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
