// The service's core: the shared instance, accounts, their sessions and push
// options, and delivery to the clients online or into the offline queues.

#include "platform/im/ImService.h"

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <type_traits>
#include <utility>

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

namespace {

template <typename... T>
std::tuple<T...> copiesOf(const std::tuple<T&...>& members)
{
    return std::tuple<T...>(members);
}

}  // namespace

struct ImService::Memory {
    decltype(copiesOf(std::declval<ImService&>().memory())) values;

    // Puts the values back (swapping, so that the undo cannot throw).
    void restore(ImService& service) noexcept
    {
        auto members = service.memory();
        std::apply(
            [&](auto&... kept) {
                std::apply(
                    [&](auto&... current) {
                        using std::swap;
                        static_assert((std::is_nothrow_swappable_v<std::decay_t<decltype(kept)>> && ...));
                        (swap(current, kept), ...);
                    },
                    members);
            },
            values);
    }
};

ImService::Change::Change(ImService& service)
    : service_(service),
      lock_(service.mutex_),
      before_(std::make_unique<Memory>(Memory{copiesOf(service.memory())}))
{
    batch_.emplace(service_.kept_);
    unsentBefore_ = service_.unsent_.size();
    ++service_.changes_;
}

ImService::Change::~Change()
{
    if (!ended_) {
        undo();
    }
}

ImErrorOpt ImService::Change::done(ImErrorOpt answer)
{
    if (ended_) {
        return answer;
    }
    if (!batch_->commit()) {
        debugLog(LogLevel::Warning, "ImService: the store refused a change; it is undone");
        undo();
        return error(ImErrorStoreFailed, "the service could not keep the change");
    }
    ended_ = true;
    ImService& service = service_;
    if (--service.changes_ > 0) {
        // The outermost change sends what the calls inside it send.
        return answer;
    }
    auto unsent = std::move(service.unsent_);
    service.unsent_.clear();
    for (auto& task : unsent) {
        RunLoop::main().post(std::move(task));
    }
    return answer;
}

void ImService::Change::undo() noexcept
{
    ended_ = true;
    batch_.reset();  // the batch not committed rolls its writes back
    before_->restore(service_);
    auto& unsent = service_.unsent_;
    unsent.erase(unsent.begin() + static_cast<std::ptrdiff_t>(std::min(unsentBefore_, unsent.size())), unsent.end());
    --service_.changes_;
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
    Change change(*this);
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
    change.done();
}

void ImService::offlineHandedOver(const std::string& name, const std::vector<std::shared_ptr<Json>>& messages,
                                  const std::vector<JsonPtr>& events, bool taken)
{
    Change change(*this);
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
        change.done();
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
    change.done();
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
    Change change(*this);
    accounts_[name] = password;
    keepAccountLocked(name);
    change.done();
}

bool ImService::hasAccount(const std::string& name) const
{
    const Reading reading(*this);
    return accounts_.count(name) > 0;
}

bool ImService::hasLoggedInBefore(const std::string& name) const
{
    const Reading reading(*this);
    return loggedInBefore_.count(name) > 0;
}

bool ImService::isOnline(const std::string& name) const
{
    const Reading reading(*this);
    auto it = sessions_.find(name);
    return it != sessions_.end() && it->second.state == ImConnectionConnected;
}

std::size_t ImService::offlineMessageCount(const std::string& name) const
{
    const Reading reading(*this);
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
    if (auto it = sessions_.find(name); it != sessions_.end()) {
        auto other = it->second.client.lock();
        if (other && other != client) {
            postToClient(other, [name](ImClient& c) { c.receiveSessionEnded(name, false); });
        }
    }
    sessions_[name] = Session{client, ImConnectionConnected};
    // Inside the login's change: what the handler keeps is kept with the login, or none of it.
    if (auto handler = first ? firstLoginHandler_ : nullptr) {
        handler(name);
    }
    // A login the store refuses leaves the sessions as they were, with the rest.
    return change.done();
}

void ImService::setFirstLoginHandler(std::function<void(const std::string& name)> handler)
{
    Change change(*this);
    firstLoginHandler_ = std::move(handler);
    change.done();
}

void ImService::addFirstLoginHandler(std::function<void(const std::string& name)> handler)
{
    Change change(*this);
    auto before = std::move(firstLoginHandler_);
    firstLoginHandler_ = [before, handler](const std::string& name) {
        if (before) {
            before(name);
        }
        if (handler) {
            handler(name);
        }
    };
    change.done();
}

void ImService::logout(const std::string& name, const ImClient* client)
{
    Change change(*this);
    auto it = sessions_.find(name);
    if (it != sessions_.end()) {
        auto current = it->second.client.lock();
        if (!current || current.get() == client) {
            sessions_.erase(it);
        }
    }
    change.done();
}

ImErrorOpt ImService::logoff(const std::string& name, const ImClient* client)
{
    {
        Change change(*this);
        if (failingLogoffs_.erase(name) > 0) {
            // The failure is used up.
            change.done();
            return error(ImErrorGeneral, "logoff failed");
        }
    }
    logout(name, client);
    return std::nullopt;
}

ImErrorOpt ImService::checkSession(const std::string& name, const ImClient* client) const
{
    const Reading reading(*this);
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
    const Reading reading(*this);
    auto it = pushOptions_.find(name);
    return it == pushOptions_.end() ? ImPushOptions{} : it->second;
}

void ImService::setPushOptions(const std::string& name, const ImPushOptions& options)
{
    Change change(*this);
    pushOptions_[name] = options;
    keepAccountLocked(name);
    change.done();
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
    const Reading reading(*this);
    auto it = pushOptionsUpdates_.find(account);
    return it == pushOptionsUpdates_.end() ? std::vector<ImPushOptions>{} : it->second;
}

std::vector<ImRobot> ImService::robots() const
{
    const Reading reading(*this);
    return robots_;
}

void ImService::addRobot(const std::string& name, const std::string& nickname)
{
    Change change(*this);
    robots_.push_back(ImRobot{name, nickname});
    change.done();
}

// ---------------------------------------------------------------------------
// Injection: logoff, account and connection events

void ImService::failNextLogoff(const std::string& account)
{
    Change change(*this);
    failingLogoffs_.insert(account);
    change.done();
}

void ImService::setConnectionState(const std::string& account, ImConnectionState state)
{
    bool reconnected = false;
    {
        Change change(*this);
        auto it = sessions_.find(account);
        if (it == sessions_.end() || it->second.state == state) {
            return;
        }
        it->second.state = state;
        reconnected = state == ImConnectionConnected;
        postToClient(it->second.client, [account, state](ImClient& c) { c.receiveConnection(account, state); });
        change.done();
    }
    if (reconnected) {
        flushOffline(account);
    }
}

void ImService::injectLoggedInElsewhere(const std::string& account)
{
    Change change(*this);
    auto it = sessions_.find(account);
    if (it == sessions_.end()) {
        return;
    }
    postToClient(it->second.client, [account](ImClient& c) { c.receiveSessionEnded(account, false); });
    sessions_.erase(it);
    change.done();
}

void ImService::removeAccount(const std::string& account)
{
    Change change(*this);
    accounts_.erase(account);
    loggedInBefore_.erase(account);
    keepAccountLocked(account);
    auto it = sessions_.find(account);
    if (it != sessions_.end()) {
        postToClient(it->second.client, [account](ImClient& c) { c.receiveSessionEnded(account, true); });
        sessions_.erase(it);
    }
    change.done();
}

void ImService::injectServersChanged()
{
    Change change(*this);
    for (auto& [name, session] : sessions_) {
        auto account = name;
        postToClient(session.client, [account](ImClient& c) {
            c.receiveAccountEvent(account, [](ImChatDelegate& d) { d.onImServersChanged(); });
        });
    }
    change.done();
}

void ImService::injectAppKeyChanged()
{
    Change change(*this);
    for (auto& [name, session] : sessions_) {
        auto account = name;
        postToClient(session.client, [account](ImClient& c) {
            c.receiveAccountEvent(account, [](ImChatDelegate& d) { d.onImAppKeyChanged(); });
        });
    }
    change.done();
}

void ImService::injectRemoteNotification(const std::string& account, const JsonPtr& userInfo)
{
    Change change(*this);
    sendEvent(account, [account, userInfo](ImClient& c) {
        c.receiveAccountEvent(account, [userInfo](ImChatDelegate& d) { d.onImRemoteNotification(userInfo); });
    });
    change.done();
}

}  // namespace platform
