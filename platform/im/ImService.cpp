// The service's core: the shared instance, accounts, their sessions and push
// options, and delivery to the clients online or into the offline queues.

#include "platform/im/ImService.h"

#include <algorithm>
#include <filesystem>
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

// The constructor is private, so the service is built with new rather than std::make_shared.
std::shared_ptr<ImService> ImService::create(const std::string& folder)
{
    return std::shared_ptr<ImService>(new ImService(folder));
}

namespace {

std::mutex sharedServiceMutex;
// A function-local static, so the slot exists on first use whatever order other files' statics are
// set up in.
std::shared_ptr<ImService>& sharedServiceSlot()
{
    static std::shared_ptr<ImService> service;
    return service;
}

}  // namespace

// Creates the service lazily on the first call. It does so again on any call after
// setShared(nullptr) emptied the slot, and every caller in between gets the same instance.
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

// journal_ is declared before state_, so it is already constructed when bindToJournal ties State's
// containers to it.
ImService::ImService(std::string folder) : folder_(std::move(folder)), state_(bindToJournal<State>(journal_))
{
    // The state every change starts from.
    const UndoJournal::Restoring first(journal_);
    // Written under UndoJournal::Restoring rather than a Change, so this is the base no change
    // undoes.
    state_.progressSteps.edit() = {0.5f, 1.0f};
    std::error_code ec;
    // The error_code overload keeps a failure to make the folder from throwing out of the
    // constructor; the failure is not reported.
    fs::create_directories(folder_ + "/files", ec);
}

// ---------------------------------------------------------------------------
// Changes: written whole, or undone in memory as well

ImService::Change::Change(ImService& service) : service_(service), lock_(service.mutex_)
{
    // lock_ is initialized before this body runs, so the recursive mutex is held for the whole
    // change, including calls nested on the same thread.
    batch_.emplace(service_.kept_);
    // Lets an undo drop only the tasks this change queued, and keep those of an enclosing change.
    unsentBefore_ = service_.unsent_.size();
    mark_ = service_.journal_.begin();
}

ImService::Change::~Change()
{
    // An early refusal return or an exception leaves without done(). ended_ stops a second undo.
    if (!ended_) {
        undo();
    }
}

ImErrorOpt ImService::Change::done(ImErrorOpt answer)
{
    // A second done() answers as given, without committing again.
    if (ended_) {
        return answer;
    }
    // The store commits first. If it refuses, memory is undone to match and the caller's answer
    // becomes ImErrorStoreFailed.
    if (!batch_->commit()) {
        debugLog(LogLevel::Warning, "ImService: the store refused a change; it is undone");
        undo();
        return error(ImErrorStoreFailed, "the service could not keep the change");
    }
    ended_ = true;
    ImService& service = service_;
    service.journal_.keep();
    // While an enclosing change is open, recording() stays true and the tasks stay in unsent_
    // until the outermost done().
    if (service.journal_.recording()) {
        // The outermost change sends what the calls inside it send.
        return answer;
    }
    auto unsent = std::move(service.unsent_);
    // clear() puts the moved-from vector in a known empty state.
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
    service_.journal_.undoTo(mark_);
    auto& unsent = service_.unsent_;
    // min() keeps the erase start inside the vector. For example, unsentBefore_ 2 with 5 queued
    // tasks erases the last 3.
    unsent.erase(unsent.begin() + static_cast<std::ptrdiff_t>(std::min(unsentBefore_, unsent.size())), unsent.end());
}

std::size_t ImService::recordedWrites() const
{
    const Reading reading(*this);
    return journal_.recordedCount();
}

void ImService::post(std::function<void()> task)
{
    // Inside a change, a task waits in unsent_ and is sent only if the change is kept. Outside
    // one, it goes to the main run loop at once.
    if (journal_.recording()) {
        unsent_.push_back(std::move(task));
    } else {
        RunLoop::main().post(std::move(task));
    }
}

void ImService::postToClient(const std::weak_ptr<ImClient>& client, ClientEvent event)
{
    post([client, event = std::move(event)] {
        // The client is held weakly: one destroyed before the run loop reaches the task gets
        // nothing, and the service never keeps a client alive.
        if (auto alive = client.lock()) {
            event(*alive);
        }
    });
}

// ---------------------------------------------------------------------------
// Delivery

void ImService::sendEvent(const std::string& name, ClientEvent event)
{
    auto it = state_.sessions.find(name);
    // Live-only delivery: without a connected session whose client still exists, the event is
    // dropped, not queued.
    if (it != state_.sessions.end() && it->second.state == ImConnectionConnected && !it->second.client.expired()) {
        postToClient(it->second.client, std::move(event));
    }
}

void ImService::sendKeptEvent(const std::string& name, const std::string& kind, const Json& args)
{
    OfflineEvent event{kind, std::make_shared<const Json>(args)};
    auto it = state_.sessions.find(name);
    if (it != state_.sessions.end() && it->second.state == ImConnectionConnected && !it->second.client.expired()) {
        postToClient(it->second.client, clientEvent(name, event));
        return;
    }
    // Only the offline path takes a row number. nextWaitingRow_ is never taken back, so a number
    // used by an undone change is skipped, not reused.
    event.row = nextWaitingRow_++;
    // The row is written in the same change as the queue entry, so both are kept or both are
    // undone.
    keepWaitingLocked(name, event);
    state_.offlineEvents.in(name).push_back(std::move(event));
}

void ImService::deliverMessage(const std::string& name, const Json& message, bool forceOffline)
{
    auto it = state_.sessions.find(name);
    if (!forceOffline && it != state_.sessions.end() && it->second.state == ImConnectionConnected &&
        !it->second.client.expired()) {
        // Shared, so copying the std::function does not copy the Json.
        auto wire = std::make_shared<Json>(message);
        postToClient(it->second.client, [name, wire](ImClient& client) { client.receiveMessage(name, *wire); });
        return;
    }
    // With forceOffline set, even a connected receiver's message waits here until flushOffline
    // hands it over.
    OfflineMessage waiting{nextWaitingRow_++, std::make_shared<const Json>(message)};
    keepWaitingLocked(name, waiting);
    state_.offlineMessages.in(name).push_back(std::move(waiting));
}

void ImService::flushOffline(const std::string& name)
{
    const Reading reading(*this);
    auto it = state_.sessions.find(name);
    auto waitingMessages = state_.offlineMessages.find(name);
    auto waitingEvents = state_.offlineEvents.find(name);
    // Nothing is handed to a session that is absent or cut off, or when neither queue has an entry
    // for the name.
    if (it == state_.sessions.end() || it->second.state != ImConnectionConnected ||
        (waitingMessages == state_.offlineMessages.end() && waitingEvents == state_.offlineEvents.end())) {
        return;
    }
    Change change(*this);
    // What waits stays in the queue (and the store) until the client took
    // it; what was handed over already is not handed over twice.
    std::vector<JsonPtr> messages;
    if (waitingMessages != state_.offlineMessages.end()) {
        for (const auto& waiting : waitingMessages->second) {
            // handedOver is keyed by the queued Json's address. The insert succeeds only for an
            // item not already on its way, so a second flush before the client answers skips it.
            if (state_.handedOver.insert(waiting.message.get())) {
                messages.push_back(waiting.message);
            }
        }
    }
    std::vector<OfflineEvent> events;
    std::vector<JsonPtr> eventArgs;
    if (waitingEvents != state_.offlineEvents.end()) {
        for (const auto& event : waitingEvents->second) {
            // An event without arguments has no address to track and is never handed over.
            if (event.args && state_.handedOver.insert(event.args.get())) {
                events.push_back(event);
                eventArgs.push_back(event.args);
            }
        }
    }
    // Every insert failed, so nothing was written and nothing is posted.
    if (messages.empty() && events.empty()) {
        return;
    }
    // Every event waiting is taken, but a join the group's end overtook is not told.
    post([weak = weak_from_this(), client = it->second.client, name, messages, told = withoutStaleJoins(events),
          eventArgs] {
        // The service is captured weakly. `told` leaves stale joins out, but eventArgs holds every
        // event, so stale ones also leave the queue once taken.
        auto alive = client.lock();
        // The hand-over counts as taken only while the client lives and is still logged in as
        // `name`.
        bool taken = alive && alive->currentImAccountName() == name;
        // What the client's store could not keep waits for the next login, its events with it.
        if (taken && !messages.empty()) {
            // A refusal from the client's store keeps taken false, so the events are not told
            // either and all of it waits for the next login.
            taken = alive->receiveOffline(name, messages);
        }
        if (taken) {
            for (const auto& event : told) {
                clientEvent(name, event)(*alive);
            }
        }
        if (auto service = weak.lock()) {
            // Runs whether taken or not, so handedOver is cleared either way.
            service->offlineHandedOver(name, messages, eventArgs, taken);
        }
    });
    // post() only queued the task in this change. A refusal drops it and undoes the handedOver
    // marks, leaving the queues as they were.
    if (auto refused = change.done()) {
        debugLog(LogLevel::Warning, "ImService: what waits for %s stays waiting for the next login", name.c_str());
    }
}

void ImService::offlineHandedOver(const std::string& name, const std::vector<JsonPtr>& messages,
                                  const std::vector<JsonPtr>& events, bool taken)
{
    // Items queued after the flush are not in this set, so they stay waiting.
    std::set<const Json*> handed;
    for (const auto& message : messages) {
        handed.insert(message.get());
    }
    for (const auto& args : events) {
        handed.insert(args.get());
    }
    {
        // No longer on their way, in a change of its own: a queue the store
        // refuses to shorten below is handed over again at the next login.
        Change change(*this);
        for (const Json* value : handed) {
            state_.handedOver.erase(value);
        }
        if (auto refused = change.done()) {
            debugLog(LogLevel::Warning, "ImService: what was handed to %s stays on its way", name.c_str());
            return;
        }
    }
    // Not taken: entries and rows stay, and the next login hands them over again.
    if (!taken) {
        return;
    }
    Change change(*this);
    // Out of `queues`, and their rows out of the store: those handed over (their value `of` them).
    auto takeOut = [&](auto& queues, auto of) {
        auto queue = queues.find(name);
        if (queue == queues.end()) {
            return;
        }
        auto isHanded = [&](const auto& waiting) { return handed.count(of(waiting).get()) > 0; };
        for (const auto& waiting : queue->second) {
            if (isHanded(waiting)) {
                forgetWaitingLocked(waiting);
            }
        }
        queues.in(name).eraseIf(isHanded);
        // An emptied queue leaves the map, so a later flushOffline finds no entry for the name.
        if (queues.at(name).empty()) {
            queues.erase(name);
        }
    };
    takeOut(state_.offlineMessages, [](const OfflineMessage& waiting) { return waiting.message; });
    takeOut(state_.offlineEvents, [](const OfflineEvent& event) { return event.args; });
    if (auto refused = change.done()) {
        debugLog(LogLevel::Warning, "ImService: what %s took stays waiting; it is handed over again", name.c_str());
    }
}

// One pass from newest to oldest. A groupRemoved marks its group, and any older groupInvitation
// for that group is dropped. For example, [invitation g, removed g] becomes [removed g], while
// [removed g, invitation g] keeps both. kept is then reversed to oldest first.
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

ImErrorOpt ImService::registerAccount(const std::string& name, const std::string& password)
{
    Change change(*this);
    // Overwrites an existing account's password and leaves loggedInBefore alone, so the first
    // login still runs the handler.
    state_.accounts.edit(name) = password;
    keepAccountLocked(name);
    return change.done();
}

bool ImService::hasAccount(const std::string& name) const
{
    const Reading reading(*this);
    return state_.accounts.count(name) > 0;
}

bool ImService::hasLoggedInBefore(const std::string& name) const
{
    const Reading reading(*this);
    return state_.loggedInBefore.count(name) > 0;
}

bool ImService::isOnline(const std::string& name) const
{
    const Reading reading(*this);
    auto it = state_.sessions.find(name);
    return it != state_.sessions.end() && it->second.state == ImConnectionConnected;
}

std::size_t ImService::offlineMessageCount(const std::string& name) const
{
    const Reading reading(*this);
    auto it = state_.offlineMessages.find(name);
    return it == state_.offlineMessages.end() ? 0 : it->second.size();
}

ImErrorOpt ImService::login(const std::string& name, const std::string& password,
                            const std::shared_ptr<ImClient>& client)
{
    // Refused before the lock is taken.
    if (name.empty()) {
        return error(ImErrorInvalidArgument, "empty account name");
    }
    Change change(*this);
    auto account = state_.accounts.find(name);
    // `registered` is true when the name is unknown: this login registers it with the given
    // password. A known name needs the exact password.
    const bool registered = account == state_.accounts.end();
    if (registered) {
        state_.accounts.edit(name) = password;
    } else if (account->second != password) {
        return error(ImErrorInvalidPassword, "invalid user name or password");
    }
    // An account registered ahead (the demo members are) still has its first login.
    const bool first = state_.loggedInBefore.insert(name);
    if (first || registered) {
        keepAccountLocked(name);
    }
    if (auto it = state_.sessions.find(name); it != state_.sessions.end()) {
        auto other = it->second.client.lock();
        // A different live client holding the session is told it ended, with the flag false. A
        // repeat login by the same client tells nothing.
        if (other && other != client) {
            postToClient(other, [name](ImClient& c) { c.receiveSessionEnded(name, false); });
        }
    }
    // The new session starts connected and replaces any old one. No offline flush happens here.
    state_.sessions.edit(name) = Session{client, ImConnectionConnected};
    // Inside the login's change: what the handler keeps is kept with the login, or none of it.
    if (auto handler = first ? state_.firstLoginHandler.get() : nullptr) {
        // The handler runs under the mutex inside this change, so its service calls join the
        // change and an exception from it undoes the whole login.
        handler(name);
    }
    // A login the store refuses leaves the sessions as they were, with the rest.
    return change.done();
}

ImErrorOpt ImService::setFirstLoginHandler(std::function<void(const std::string& name)> handler)
{
    Change change(*this);
    state_.firstLoginHandler.edit() = std::move(handler);
    return change.done();
}

ImErrorOpt ImService::addFirstLoginHandler(std::function<void(const std::string& name)> handler)
{
    Change change(*this);
    auto& current = state_.firstLoginHandler.edit();
    // Each call wraps the previous handler, so handlers run oldest first. An empty one is skipped.
    auto before = std::move(current);
    current = [before, handler](const std::string& name) {
        if (before) {
            before(name);
        }
        if (handler) {
            handler(name);
        }
    };
    return change.done();
}

ImErrorOpt ImService::logout(const std::string& name, const ImClient* client)
{
    Change change(*this);
    auto it = state_.sessions.find(name);
    if (it != state_.sessions.end()) {
        auto current = it->second.client.lock();
        // Only the session's own client, or any caller once that client is gone, ends it. A client
        // whose account logged in elsewhere cannot end the newer session.
        if (!current || current.get() == client) {
            state_.sessions.erase(name);
        }
    }
    return change.done();
}

ImErrorOpt ImService::logoff(const std::string& name, const ImClient* client)
{
    {
        // Only a failure asked for changes the service (it is used up).
        const Reading reading(*this);
        // failingLogoffs is a set, so repeated failNextLogoff calls before one logoff still fail
        // only that one.
        if (state_.failingLogoffs.count(name)) {
            Change change(*this);
            state_.failingLogoffs.erase(name);
            // done() with an error still commits the erase, which uses the failure up. A store
            // refusal answers ImErrorStoreFailed instead.
            return change.done(error(ImErrorGeneral, "logoff failed"));
        }
    }
    return logout(name, client);
}

ImErrorOpt ImService::checkSession(const std::string& name, const ImClient* client) const
{
    const Reading reading(*this);
    auto it = state_.sessions.find(name);
    // Ownership is checked before connection, so a foreign client gets "not logged in" even while
    // the session is cut off.
    if (it == state_.sessions.end() || it->second.client.lock().get() != client) {
        return error(ImErrorNotLoggedIn, "not logged in");
    }
    if (it->second.state != ImConnectionConnected) {
        return error(ImErrorNotConnected, "not connected to the server");
    }
    return std::nullopt;
}

ImErrorOpt ImService::switchConnection(const std::string& name, const ImClient* client, ImConnectionState state)
{
    Change change(*this);
    auto it = state_.sessions.find(name);
    if (it == state_.sessions.end() || it->second.client.lock().get() != client) {
        return error(ImErrorNotLoggedIn, "not logged in");
    }
    // Writing only on a real change keeps an unchanged state from costing a recorded write. Unlike
    // setConnectionState, nothing is told and nothing is flushed.
    if (it->second.state != state) {
        state_.sessions.edit(name).state = state;
    }
    return change.done();
}

// ---------------------------------------------------------------------------
// Settings

ImPushOptions ImService::pushOptions(const std::string& name) const
{
    const Reading reading(*this);
    auto it = state_.pushOptions.find(name);
    return it == state_.pushOptions.end() ? ImPushOptions{} : it->second;
}

ImErrorOpt ImService::setPushOptions(const std::string& name, const ImPushOptions& options)
{
    Change change(*this);
    state_.pushOptions.edit(name) = options;
    keepAccountLocked(name);
    return change.done();
}

ImErrorOpt ImService::updatePushOptions(const std::string& name, const ImPushOptions& options)
{
    Change change(*this);
    state_.pushOptions.edit(name) = options;
    // Unlike setPushOptions, each update is also appended to the history pushOptionsUpdates
    // returns.
    state_.pushOptionsUpdates.in(name).push_back(options);
    keepAccountLocked(name);
    return change.done();
}

std::vector<ImPushOptions> ImService::pushOptionsUpdates(const std::string& account) const
{
    const Reading reading(*this);
    auto it = state_.pushOptionsUpdates.find(account);
    return it == state_.pushOptionsUpdates.end() ? std::vector<ImPushOptions>{} : it->second;
}

std::vector<ImRobot> ImService::robots() const
{
    const Reading reading(*this);
    return state_.robots.get();
}

ImErrorOpt ImService::addRobot(const std::string& name, const std::string& nickname)
{
    Change change(*this);
    // Appended without a check, so a name added twice is listed twice.
    state_.robots.push_back(ImRobot{name, nickname});
    return change.done();
}

// ---------------------------------------------------------------------------
// Injection: logoff, account and connection events

ImErrorOpt ImService::failNextLogoff(const std::string& account)
{
    Change change(*this);
    state_.failingLogoffs.insert(account);
    return change.done();
}

ImErrorOpt ImService::setConnectionState(const std::string& account, ImConnectionState state)
{
    {
        Change change(*this);
        auto it = state_.sessions.find(account);
        // An absent session, or a state that does not change, answers nothing and sends nothing.
        if (it == state_.sessions.end() || it->second.state == state) {
            return std::nullopt;
        }
        Session& session = state_.sessions.edit(account);
        session.state = state;
        // Told inside the change, so the notice goes out only if the new state is kept.
        postToClient(session.client, [account, state](ImClient& c) { c.receiveConnection(account, state); });
        if (auto refused = change.done()) {
            return refused;
        }
    }
    // The inner scope has already ended the change, so a refused state returns before any flush.
    // The flush is a change of its own, and its refusal leaves the new state kept.
    if (state == ImConnectionConnected) {
        flushOffline(account);
    }
    return std::nullopt;
}

ImErrorOpt ImService::injectLoggedInElsewhere(const std::string& account)
{
    Change change(*this);
    auto it = state_.sessions.find(account);
    if (it == state_.sessions.end()) {
        return std::nullopt;
    }
    // Queued before the erase; both are kept or undone together.
    postToClient(it->second.client, [account](ImClient& c) { c.receiveSessionEnded(account, false); });
    state_.sessions.erase(account);
    return change.done();
}

ImErrorOpt ImService::removeAccount(const std::string& account)
{
    Change change(*this);
    state_.accounts.erase(account);
    // With loggedInBefore gone too, a later login under this name registers anew and counts as a
    // first login. The offline queues are left as they are.
    state_.loggedInBefore.erase(account);
    keepAccountLocked(account);
    auto it = state_.sessions.find(account);
    if (it != state_.sessions.end()) {
        postToClient(it->second.client, [account](ImClient& c) { c.receiveSessionEnded(account, true); });
        state_.sessions.erase(account);
    }
    return change.done();
}

void ImService::injectServersChanged()
{
    const Reading reading(*this);
    // Every session with a live client is told, connected or not. Outside a change, post() sends
    // each at once.
    for (const auto& [name, session] : state_.sessions) {
        auto account = name;
        postToClient(session.client, [account](ImClient& c) {
            c.receiveAccountEvent(account, [](ImChatDelegate& d) { d.onImServersChanged(); });
        });
    }
}

void ImService::injectAppKeyChanged()
{
    const Reading reading(*this);
    for (const auto& [name, session] : state_.sessions) {
        auto account = name;
        postToClient(session.client, [account](ImClient& c) {
            c.receiveAccountEvent(account, [](ImChatDelegate& d) { d.onImAppKeyChanged(); });
        });
    }
}

void ImService::injectRemoteNotification(const std::string& account, const JsonPtr& userInfo)
{
    const Reading reading(*this);
    // Goes through sendEvent, so only a connected session gets it; otherwise it is dropped.
    sendEvent(account, [account, userInfo](ImClient& c) {
        c.receiveAccountEvent(account, [userInfo](ImChatDelegate& d) { d.onImRemoteNotification(userInfo); });
    });
}

}  // namespace platform
