// The client's core: making it, its listeners and completions, the
// preferences, login and logout with the account's store and lists, the
// session news from the service and the push options.

#include "platform/im/ImClient.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/core/DeviceNetwork.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/SafeFiles.h"
#include "platform/im/ImClientPrivate.h"
#include "platform/im/ImService.h"
#include "platform/im/ImStore.h"
#include "platform/im/ImWire.h"

namespace platform {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Creation

namespace {

// Guards the shared slot; shared() and setShared() take it for every read and write.
std::mutex sharedClientMutex;
// A function-local static, so the slot is built on first use and not during static initialisation.
std::shared_ptr<ImClient>& sharedClientSlot()
{
    static std::shared_ptr<ImClient> client;
    return client;
}

}  // namespace

// Creates the shared client over ImService::shared() on first call and starts it following the
// device network; the lock keeps two threads from each creating one.
ImClient& ImClient::shared()
{
    std::lock_guard lock(sharedClientMutex);
    auto& client = sharedClientSlot();
    if (!client) {
        client = create(ImService::shared());
        client->useDeviceNetwork(true);
    }
    return *client;
}

// The slot is swapped under the lock, but the network calls run after it is released, so
// sharedClientMutex is never held while a client takes its own mutex.
void ImClient::setShared(std::shared_ptr<ImClient> client)
{
    std::shared_ptr<ImClient> replaced;
    {
        std::lock_guard lock(sharedClientMutex);
        replaced = std::exchange(sharedClientSlot(), client);
    }
    // Setting the same client again leaves it watching; the next line only registers its watch
    // anew.
    if (replaced && replaced != client) {
        replaced->useDeviceNetwork(false);
    }
    if (client) {
        client->useDeviceNetwork(true);
    }
}

// An empty folder means the documents folder plus "/ImClient". The preferences are loaded before
// any caller gets the client, and it is held by a shared_ptr because its callbacks capture weak
// and shared references to itself.
std::shared_ptr<ImClient> ImClient::create(std::shared_ptr<ImService> service, const std::string& folder)
{
    auto client = std::shared_ptr<ImClient>(
        new ImClient(std::move(service), folder.empty() ? Sandbox::documents() + "/ImClient" : folder));
    client->loadPrefs();
    return client;
}

ImClient::ImClient(std::shared_ptr<ImService> service, std::string folder)
    : service_(std::move(service)), folder_(std::move(folder))
{
}

// Only a logged-in client tells the service; the preferences file is left as it is.
ImClient::~ImClient()
{
    if (loggedIn_ && service_) {
        service_->logout(account_, this);
    }
}

// ---------------------------------------------------------------------------
// Work in flight

namespace {

// Process-wide counters shared by every client. In flight counts live tokens, begun only ever
// grows, scheduled counts delayed sends whose closure still exists.
std::atomic<size_t> gWorkInFlight{0};
std::atomic<size_t> gWorkBegun{0};
std::atomic<size_t> gDeliveriesScheduled{0};

// Raises the counter and returns a token whose deleter lowers it again, so the count falls only
// when the token releases the counter.
ImClient::WorkToken countedToken(std::atomic<size_t>& counter)
{
    counter.fetch_add(1);
    return ImClient::WorkToken(static_cast<void*>(&counter), [](void* c) {
        static_cast<std::atomic<size_t>*>(c)->fetch_sub(1);
    });
}

}  // namespace

size_t ImClient::workInFlight()
{
    return gWorkInFlight.load();
}

size_t ImClient::workBegun()
{
    return gWorkBegun.load();
}

// Begun counts every call and in flight only the tokens still held; begun 5 with in flight 1 means
// four pieces of work have ended.
ImClient::WorkToken ImClient::beginWork()
{
    gWorkBegun.fetch_add(1);
    return countedToken(gWorkInFlight);
}

size_t ImClient::deliveriesScheduled()
{
    return gDeliveriesScheduled.load();
}

// The scheduled token lives in the posted closure, so the count stays up until that closure is
// destroyed, run or not. A client gone by then calls neither make nor send, and a null message
// from make is not sent.
void ImClient::sendImMessageLater(double delay, std::function<ImMessagePtr()> make)
{
    RunLoop::main().postDelayed(delay, [weak = weakSelf(), make = std::move(make),
                                        scheduled = countedToken(gDeliveriesScheduled)] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // The send counts as work in flight before the schedule ends.
        auto work = beginWork();
        if (auto message = make()) {
            self->sendImMessage(message);
        }
    });
}

// ---------------------------------------------------------------------------
// Listeners and completions

void ImClient::addImListener(const std::weak_ptr<ImChatDelegate>& listener, DispatchQueue* queue)
{
    // A listener already destroyed is ignored.
    auto strong = listener.lock();
    if (!strong) {
        return;
    }
    std::lock_guard lock(listenersMutex_);
    // Adding a live listener twice changes nothing: it keeps its first queue and place in the
    // order.
    for (auto& entry : listeners_) {
        if (entry.key == strong.get() && !entry.delegate.expired()) {
            return;
        }
    }
    // An expired entry at the same address is a different, dead listener.
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const Listener& e) {
                                        if (e.key == strong.get() || e.delegate.expired()) {
                                            e.active->store(false);
                                            return true;
                                        }
                                        return false;
                                    }),
                     listeners_.end());
    // The raw address is the key removeImListener matches; the flag is shared with every call
    // posted for this entry.
    listeners_.push_back(Listener{listener, strong.get(), queue, std::make_shared<std::atomic<bool>>(true)});
}

// Matches by address alone, so it works even once the listener's weak pointer has expired.
// Clearing the flag stops calls already posted but not yet run.
void ImClient::removeImListener(const ImChatDelegate* listener)
{
    std::lock_guard lock(listenersMutex_);
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const Listener& e) {
                                        if (e.key == listener) {
                                            e.active->store(false);
                                            return true;
                                        }
                                        return false;
                                    }),
                     listeners_.end());
}

// Copies the list under the lock and posts one task to the main loop. There each entry is checked
// again for its flag and for a live listener, so a removal between post and run suppresses its
// call. Listeners without a queue or on the main queue are called inside that task; others get an
// async call that holds a work token until it ends and checks the flag once more.
void ImClient::notify(std::function<void(ImChatDelegate&)> call)
{
    std::vector<Listener> snapshot;
    {
        std::lock_guard lock(listenersMutex_);
        snapshot = listeners_;
    }
    // With no listeners nothing is posted and the call is dropped.
    if (snapshot.empty()) {
        return;
    }
    RunLoop::main().post([snapshot = std::move(snapshot), call = std::move(call)] {
        for (auto& entry : snapshot) {
            if (!entry.active->load()) {
                continue;
            }
            auto delegate = entry.delegate.lock();
            if (!delegate) {
                continue;
            }
            if (entry.queue && entry.queue != &DispatchQueue::main()) {
                entry.queue->async([delegate, call, active = entry.active, work = beginWork()] {
                    if (active->load()) {
                        call(*delegate);
                    }
                });
            } else {
                call(*delegate);
            }
        }
    });
}

// A null queue means the main run loop.
void ImClient::complete(DispatchQueue* queue, std::function<void()> work)
{
    if (queue) {
        queue->async(std::move(work));
    } else {
        RunLoop::main().post(std::move(work));
    }
}

// ---------------------------------------------------------------------------
// Preferences

void ImClient::loadPrefs()
{
    const std::string path = folder_ + "/client.json";
    std::error_code ec;
    // Without the file the fields keep the values they had.
    if (!fs::exists(path, ec)) {
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        // Kept as it is: a later start may read it.
        debugLog("ImClient: cannot read the preferences %s; keeping the file", path.c_str());
        return;
    }
    Json prefs = platform::parseJson(text);
    // Text that does not parse to an object is moved aside under the "corrupt" tag; an empty
    // result from moveAside means the move failed.
    if (!prefs.is_object()) {
        const std::string aside = files::moveAside(path, "corrupt");
        debugLog("ImClient: unreadable preferences in %s, moved to %s", folder_.c_str(),
                 aside.empty() ? "(could not be moved)" : aside.c_str());
        return;
    }
    std::lock_guard lock(mutex_);
    // A missing or non-string key reads as an empty string, and auto-login is on only for a
    // boolean true.
    auto str = [&](const char* key) {
        auto it = prefs.find(key);
        return (it != prefs.end() && it->is_string()) ? it->get<std::string>() : std::string();
    };
    auto autoLogin = prefs.find("autoLogin");
    autoLoginEnabled_ = autoLogin != prefs.end() && autoLogin->is_boolean() && autoLogin->get<bool>();
    rememberedAccount_ = str("account");
    rememberedPassword_ = str("password");
}

// The fields are copied under the lock and written after it; each call writes the whole file,
// changed or not.
void ImClient::savePrefs()
{
    Json prefs = Json::object();
    {
        std::lock_guard lock(mutex_);
        prefs["autoLogin"] = autoLoginEnabled_;
        prefs["account"] = rememberedAccount_;
        prefs["password"] = rememberedPassword_;
    }
    // Makes sure the folder exists before the atomic write into it.
    files::makePrivateFolder(folder_);
    std::string error;
    if (!files::writeAtomically(folder_ + "/client.json", prefs.dump(), &error)) {
        // The previous preferences stay; the next change writes them again.
        debugLog("ImClient: %s", error.c_str());
    }
}

// ---------------------------------------------------------------------------
// Start-up and account

void ImClient::startImClient(const std::string& appKey, const std::string& apnsCertName)
{
    // Only stores the values; nothing connects here.
    std::lock_guard lock(mutex_);
    appKey_ = appKey;
    apnsCertName_ = apnsCertName;
}

// Acts on the launch event alone, at most once per client, and only with auto-login on, a
// remembered account and no login yet. The account is opened and marked logged in at once,
// disconnected, before the service is asked on a later pass of the main loop.
void ImClient::forwardImAppEvent(ImAppEvent event, const JsonPtr& launchOptions)
{
    if (event != ImAppEvent::DidFinishLaunching) {
        return;
    }
    std::string name;
    std::string password;
    {
        std::lock_guard lock(mutex_);
        if (autoLoginTried_ || !autoLoginEnabled_ || rememberedAccount_.empty() || loggedIn_) {
            return;
        }
        autoLoginTried_ = true;
        name = rememberedAccount_;
        password = rememberedPassword_;
        // The local store is there at once; the service answers later.
        openAccountLocked(name);
        loggedIn_ = true;
        connection_ = ImConnectionDisconnected;
    }
    ImLoginInfo info{name, {}};
    notify([info](ImChatDelegate& d) { d.onImAutoLoginStarting(info, std::nullopt); });
    RunLoop::main().post([weak = weakSelf(), name, password] {
        if (auto self = weak.lock()) {
            self->loginAutomatically(name, password, false);
        }
    });
}

// resumed is true when followNetwork restarts a login that waited; such a call goes on only while
// the wait still stands.
void ImClient::loginAutomatically(const std::string& name, const std::string& password, bool resumed)
{
    bool waiting = false;
    bool tell = false;
    {
        std::lock_guard lock(mutex_);
        // Logged out, or logged in by hand, meanwhile: nothing is left to do.
        if (!loggedIn_ || account_ != name || (resumed && !autoLoginWaiting_)) {
            return;
        }
        // Without a network the account stays open on the device: its
        // conversations and lists are there, what is sent fails with its
        // mark, and the service is asked when the network comes
        // (followNetwork). The check and the flag go together under the
        // lock that followNetwork takes, so a network that comes between
        // them is not missed.
        waiting = offlineError().has_value();
        // Only the first switch into waiting tells the listeners, so repeated offline attempts
        // report the disconnected state once.
        tell = waiting && !autoLoginWaiting_;
        autoLoginWaiting_ = waiting;
        if (waiting) {
            connection_ = ImConnectionDisconnected;
        }
    }
    if (waiting) {
        if (tell) {
            notify([](ImChatDelegate& d) { d.onImConnectionChanged(ImConnectionDisconnected); });
        }
        return;
    }
    // Only the service's refusal (the password, the account removed) ends the automatic login.
    auto error = service_->login(name, password, shared_from_this());
    // The account is closed only if it is still this one, so a manual login to another account
    // meanwhile is kept.
    if (error) {
        {
            std::lock_guard lock(mutex_);
            if (account_ == name) {
                closeAccountLocked();
            }
        }
        ImLoginInfo failed{name, {}};
        notify([failed, error](ImChatDelegate& d) { d.onImAutoLoginFinished(failed, error); });
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Set before finishLogin, which reports the connected state; an automatic login has no
        // completion.
        connection_ = ImConnectionConnected;
    }
    finishLogin(name, std::nullopt, true, {}, nullptr);
}

// A failure is reported at once whether logged in or not. A token is kept and reported only when
// logged in; otherwise finishLogin reports it after the next login.
void ImClient::forwardImDeviceToken(const std::string& token, const ImErrorOpt& failure)
{
    if (failure) {
        notify([failure](ImChatDelegate& d) { d.onImPushDeviceBound(failure); });
        return;
    }
    bool bound;
    {
        std::lock_guard lock(mutex_);
        deviceToken_ = token;
        bound = loggedIn_;
    }
    if (bound) {
        notify([](ImChatDelegate& d) { d.onImPushDeviceBound(std::nullopt); });
    }
}

bool ImClient::autoFetchBuddies() const
{
    std::lock_guard lock(mutex_);
    return autoFetchBuddies_;
}

void ImClient::setAutoFetchBuddies(bool enabled)
{
    std::lock_guard lock(mutex_);
    autoFetchBuddies_ = enabled;
}

bool ImClient::autoLoginEnabled() const
{
    std::lock_guard lock(mutex_);
    return autoLoginEnabled_;
}

void ImClient::setAutoLoginEnabled(bool enabled)
{
    {
        std::lock_guard lock(mutex_);
        autoLoginEnabled_ = enabled;
    }
    savePrefs();
}

// The caller holds mutex_, and account_ names the open account.
std::string ImClient::accountFolderLocked() const
{
    return folder_ + "/" + imclient::pathComponent(account_);
}

std::string ImClient::filesFolderLocked() const
{
    return accountFolderLocked() + "/files";
}

// Closes whatever was open first, which also clears loggedIn_, so every caller sets it again
// afterwards. The store object exists even when opening fails; storeProblem_ records why, and the
// lists and conversations are still read from it.
bool ImClient::openAccountLocked(const std::string& name)
{
    closeAccountLocked();
    account_ = name;
    store_ = std::make_unique<ImStore>();
    files::makePrivateFolder(folder_);
    bool opened = store_->open(accountFolderLocked() + "/im.sqlite");
    // A store that opened can still report a problem; a failure gets a prefix saying so.
    storeProblem_ = opened ? store_->problem() : "the store cannot be opened: " + store_->problem();
    if (!storeProblem_.empty()) {
        debugLog("ImClient: %s", storeProblem_.c_str());
    }
    loadListsLocked();
    // Each stored row becomes a conversation keyed by its chatter; a later row with the same
    // chatter replaces the earlier.
    for (auto& row : store_->conversations()) {
        auto conversation = std::make_shared<ImConversation>(weakSelf(), row.chatter, row.type);
        conversation->ext_ = imwire::parseJson(row.ext);
        conversations_[row.chatter] = conversation;
    }
    // A send of this account still under way (logged out and in again while
    // it waits) shows its outcome on the message the chat loads; every other
    // message left delivering fails.
    for (auto& [id, carried] : carried_) {
        auto message = carried.message.lock();
        if (message && message->from == name) {
            liveMessages_[id] = message;
        }
    }
    failLeftBehindLocked();
    return opened;
}

// Clears the account's state but leaves carried_, the remembered account and password, the device
// token and the auto-login attempt flag.
void ImClient::closeAccountLocked()
{
    store_.reset();
    account_.clear();
    loggedIn_ = false;
    autoLoginWaiting_ = false;
    connection_ = ImConnectionDisconnected;
    conversations_.clear();
    liveMessages_.clear();
    groups_.clear();
    pageGroups_.clear();
    myGroupIds_.clear();
    buddies_.clear();
    blocked_.clear();
    pushOptions_ = ImPushOptions{};
}

// Runs on the main loop. The network is checked before the service, so an offline device never
// asks it.
void ImClient::loginImAccount(const std::string& name, const std::string& password,
                              Completion<const ImLoginInfo&, const ImErrorOpt&> completion, DispatchQueue* queue)
{
    auto weak = weakSelf();
    RunLoop::main().post([weak, name, password, completion, queue] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        auto error = self->offlineError();
        if (!error) {
            error = self->service_->login(name, password, self);
        }
        if (!error) {
            {
                std::lock_guard lock(self->mutex_);
                // Switching to another account logs the previous one out at the service first.
                if (self->loggedIn_ && self->account_ != name) {
                    self->service_->logout(self->account_, self.get());
                }
                // Logging in again to the open account keeps its store and loaded state, such as
                // those opened by an automatic login.
                if (!self->loggedIn_ || self->account_ != name || !self->store_) {
                    self->openAccountLocked(name);
                }
                self->loggedIn_ = true;
                self->autoLoginWaiting_ = false;
                self->connection_ = ImConnectionConnected;
                // The credentials are remembered and saved only after a successful login.
                self->rememberedAccount_ = name;
                self->rememberedPassword_ = password;
            }
            self->savePrefs();
        }
        self->finishLogin(name, error, false, completion, queue);
    });
}

void ImClient::finishLogin(const std::string& name, const ImErrorOpt& error, bool automatic,
                           Completion<const ImLoginInfo&, const ImErrorOpt&> completion, DispatchQueue* queue)
{
    // A failure gives an info of two empty strings; a success gives the name and a new id.
    ImLoginInfo info{error ? std::string() : name, error ? std::string() : makeImMessageId()};
    if (completion) {
        complete(queue, [completion, info, error] { completion(info, error); });
    }
    if (automatic) {
        notify([info, error](ImChatDelegate& d) { d.onImAutoLoginFinished(info, error); });
    } else {
        notify([info, error](ImChatDelegate& d) { d.onImLoginFinished(info, error); });
    }
    if (error) {
        return;
    }
    notify([](ImChatDelegate& d) { d.onImConnectionChanged(ImConnectionConnected); });
    bool fetchBuddies;
    std::vector<ImBuddyPtr> buddies;
    bool tokenBound;
    {
        // The push options, blocked list and, when enabled, buddies are synced while mutex_ is
        // held; the buddies are copied for the notification made after it.
        std::lock_guard lock(mutex_);
        pushOptions_ = service_->pushOptions(name);
        syncBlockedLocked();
        fetchBuddies = autoFetchBuddies_;
        if (fetchBuddies) {
            syncBuddiesLocked();
            buddies = buddies_;
        }
        tokenBound = !deviceToken_.empty();
    }
    if (tokenBound) {
        notify([](ImChatDelegate& d) { d.onImPushDeviceBound(std::nullopt); });
    }
    if (fetchBuddies) {
        notify([buddies](ImChatDelegate& d) { d.onImBuddyListChanged(buddies); });
    }
    // Messages held for sending go out after the listeners have been told.
    service_->flushOffline(name);
}

void ImClient::logoutImAccount(bool unbindDeviceToken, Completion<const ImErrorOpt&> completion, DispatchQueue* queue)
{
    auto weak = weakSelf();
    // On failure the account stays open and the preferences are untouched. On success auto-login
    // is turned off and the password forgotten, but the account name is kept; the token is dropped
    // only when asked.
    RunLoop::main().post([weak, unbindDeviceToken, completion, queue] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        ImErrorOpt failure;
        {
            std::lock_guard lock(self->mutex_);
            // With no account open the logout succeeds without asking the service and still clears
            // the state.
            if (!self->account_.empty()) {
                // The logoff asks the service, which a device without a network cannot reach.
                failure = self->offlineError();
                if (!failure) {
                    failure = self->service_->logoff(self->account_, self.get());
                }
            }
            if (!failure) {
                self->closeAccountLocked();
                self->autoLoginEnabled_ = false;
                self->rememberedPassword_.clear();
                if (unbindDeviceToken) {
                    self->deviceToken_.clear();
                }
            }
        }
        if (!failure) {
            self->savePrefs();
        }
        if (completion) {
            complete(queue, [completion, failure] { completion(failure); });
        }
        self->notify([failure](ImChatDelegate& d) { d.onImLogoffFinished(failure); });
    });
}

// Reads the lists and conversations again from the store already open; before any account is
// opened it does nothing.
void ImClient::loadImLocalStore()
{
    std::lock_guard lock(mutex_);
    if (!store_) {
        return;
    }
    loadListsLocked();
    // What the opening could not settle (the store busy then), and an
    // outcome the store refused since, are settled here.
    failLeftBehindLocked();
    loadImConversations(false);
}

// Empty unless logged in.
std::string ImClient::currentImAccountName() const
{
    std::lock_guard lock(mutex_);
    return loggedIn_ ? account_ : std::string();
}

bool ImClient::isLoggedIn() const
{
    std::lock_guard lock(mutex_);
    return loggedIn_;
}

ImConnectionState ImClient::connectionState() const
{
    std::lock_guard lock(mutex_);
    return connection_;
}

std::string ImClient::storeProblem() const
{
    std::lock_guard lock(mutex_);
    return storeProblem_;
}

// The first failing check gives the error: not logged in, then no device network, then the
// service's session check.
ImErrorOpt ImClient::onlineErrorLocked() const
{
    if (!loggedIn_) {
        return imclient::makeError(ImErrorNotLoggedIn, "not logged in");
    }
    if (auto offline = offlineError()) {
        return offline;
    }
    return service_->checkSession(account_, this);
}

// ---------------------------------------------------------------------------
// The device's network

void ImClient::useDeviceNetwork(bool use)
{
    // The observer holds only a weak reference and ignores changes once the client stops using the
    // device network.
    std::shared_ptr<void> watch;
    if (use) {
        watch = DeviceNetwork::observe([weak = weakSelf()](bool available) {
            if (auto self = weak.lock(); self && self->usesDeviceNetwork()) {
                self->followNetwork(available);
            }
        });
    }
    {
        std::lock_guard lock(mutex_);
        onDevice_ = use;
        std::swap(networkWatch_, watch);
    }
    // Another phone has its network; this device's may be away already.
    followNetwork(!use || DeviceNetwork::available());
}

bool ImClient::usesDeviceNetwork() const
{
    std::lock_guard lock(mutex_);
    return onDevice_;
}

// Offline only while the client follows the device network and the device has none.
ImErrorOpt ImClient::offlineError() const
{
    std::lock_guard lock(mutex_);
    if (onDevice_ && !DeviceNetwork::available()) {
        return ImError{ImErrorNotConnected, DeviceNetwork::offlineDescription()};
    }
    return std::nullopt;
}

// Either resumes an automatic login that waited for the network, or switches a live session to the
// new state and tells the listeners.
void ImClient::followNetwork(bool available)
{
    const ImConnectionState state = available ? ImConnectionConnected : ImConnectionDisconnected;
    std::string account;
    {
        std::lock_guard lock(mutex_);
        // The automatic login that met no network goes on when it comes,
        // on the main loop as it began there.
        if (autoLoginWaiting_) {
            if (available) {
                RunLoop::main().post([weak = weakSelf(), name = account_, password = rememberedPassword_,
                                      work = beginWork()] {
                    if (auto self = weak.lock()) {
                        self->loginAutomatically(name, password, true);
                    }
                });
            }
            // While waiting, losing the network changes nothing.
            return;
        }
        // A login under way (or none) meets the network as it is then.
        if (!loggedIn_ || account_.empty() || connection_ == state) {
            return;
        }
        // A session that ended meanwhile (the account logged in elsewhere) has nothing to resume.
        if (service_->switchConnection(account_, this, state)) {
            return;
        }
        connection_ = state;
        account = account_;
    }
    notify([state](ImChatDelegate& d) { d.onImConnectionChanged(state); });
    // Messages held for sending are flushed only when the network comes back.
    if (available) {
        service_->flushOffline(account);
    }
}

// ---------------------------------------------------------------------------
// Session news from the service

void ImClient::receiveConnection(const std::string& account, ImConnectionState state)
{
    {
        std::lock_guard lock(mutex_);
        // News about an account other than the current logged-in one is dropped, so a late event
        // from an earlier session changes nothing.
        if (!loggedIn_ || account_ != account) {
            return;
        }
        connection_ = state;
    }
    notify([state](ImChatDelegate& d) { d.onImConnectionChanged(state); });
}

void ImClient::receiveSessionEnded(const std::string& account, bool removed)
{
    {
        // Only the connection state changes; the account stays open and logged in.
        std::lock_guard lock(mutex_);
        if (!loggedIn_ || account_ != account) {
            return;
        }
        connection_ = ImConnectionDisconnected;
    }
    if (removed) {
        notify([](ImChatDelegate& d) { d.onImAccountRemoved(); });
    } else {
        notify([](ImChatDelegate& d) { d.onImLoggedInElsewhere(); });
    }
}

void ImClient::receiveAccountEvent(const std::string& account, std::function<void(ImChatDelegate&)> call)
{
    {
        std::lock_guard lock(mutex_);
        if (!loggedIn_ || account_ != account) {
            return;
        }
    }
    notify(std::move(call));
}

// ---------------------------------------------------------------------------
// Lists kept in the store

void ImClient::loadListsLocked()
{
    if (!store_) {
        return;
    }
    if (auto text = store_->value("groups")) {
        Json list = platform::parseJson(*text);
        myGroupIds_.clear();
        if (list.is_array()) {
            for (auto& item : list) {
                if (!item.is_object() || !item.contains("id") || !item["id"].is_string()) {
                    continue;
                }
                ImGroup::Fields f;
                f.subject = textMember(item, "subject");
                f.description = textMember(item, "description");
                f.owner = textMember(item, "owner");
                if (item.contains("occupants") && item["occupants"].is_array()) {
                    for (auto& o : item["occupants"]) {
                        if (o.is_string()) {
                            f.occupants.push_back(o.get<std::string>());
                        }
                    }
                    // Marks that an occupants array was stored, so an absent one differs from an
                    // empty one.
                    f.hasOccupants = true;
                }
                f.occupantsCount = intMember(item, "count", 0);
                f.setting.maxUsersCount = intMember(item, "maxUsers", 200);
                int style = intMember(item, "style", 1);
                // An out-of-range style is clamped: 7 becomes 3 and -2 becomes 0.
                f.setting.groupStyle = static_cast<ImGroupStyle>(std::clamp(style, 0, 3));
                f.isPushNotificationEnabled = boolMember(item, "push", true);
                f.isBlocked = boolMember(item, "blocked", false);
                std::string id = item["id"].get<std::string>();
                applyGroupLocked(id, f);
                // The ids keep the stored order.
                myGroupIds_.push_back(id);
            }
        }
    }
    if (auto text = store_->value("buddies")) {
        Json list = platform::parseJson(*text);
        buddies_.clear();
        if (list.is_array()) {
            for (auto& item : list) {
                if (item.is_object() && item.contains("name") && item["name"].is_string()) {
                    // Clamped like group styles: 5 becomes 3.
                    int state = intMember(item, "state", 0);
                    buddies_.push_back(std::make_shared<ImBuddy>(item["name"].get<std::string>(),
                                                                 static_cast<ImFollowState>(std::clamp(state, 0, 3)),
                                                                 boolMember(item, "pending", false)));
                }
            }
        }
    }
    if (auto text = store_->value("blocked")) {
        Json list = platform::parseJson(*text);
        blocked_.clear();
        if (list.is_array()) {
            for (auto& item : list) {
                if (item.is_string()) {
                    blocked_.push_back(item.get<std::string>());
                }
            }
        }
    }
}

// Only ids in myGroupIds_ that still have a group in groups_ are written.
void ImClient::saveListsLocked()
{
    if (!store_) {
        return;
    }
    Json groups = Json::array();
    for (auto& id : myGroupIds_) {
        auto it = groups_.find(id);
        if (it == groups_.end()) {
            continue;
        }
        auto f = it->second->fields();
        Json item = {{"id", id},
                     {"subject", f.subject},
                     {"description", f.description},
                     {"owner", f.owner},
                     {"count", f.occupantsCount},
                     {"maxUsers", f.setting.maxUsersCount},
                     {"style", static_cast<int>(f.setting.groupStyle)},
                     {"push", f.isPushNotificationEnabled},
                     {"blocked", f.isBlocked}};
        // Occupants are written only when known, matching the check made on loading.
        if (f.hasOccupants) {
            item["occupants"] = f.occupants;
        }
        groups.push_back(std::move(item));
    }
    Json buddies = Json::array();
    for (auto& b : buddies_) {
        buddies.push_back({{"name", b->username}, {"state", static_cast<int>(b->followState)}, {"pending", b->isPendingApproval}});
    }
    Json blocked = blocked_;
    // The replace handler writes invalid UTF-8 as replacement characters instead of throwing.
    auto dump = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
    // The three values are written in one transaction.
    ImStore::Transaction transaction(*store_);
    store_->setValue("groups", dump(groups));
    store_->setValue("buddies", dump(buddies));
    store_->setValue("blocked", dump(blocked));
    if (!transaction.commit()) {
        // Written whole again at their next change.
        debugLog(LogLevel::Warning, "ImClient: the lists of %s could not be stored", account_.c_str());
    }
}

// ---------------------------------------------------------------------------
// Push options

ImPushOptions ImClient::imPushOptions() const
{
    std::lock_guard lock(mutex_);
    return pushOptions_;
}

void ImClient::updateImPushOptions(const ImPushOptions& options,
                                   Completion<const ImPushOptions&, const ImErrorOpt&> completion, DispatchQueue* queue)
{
    auto weak = weakSelf();
    // The completion always gets the options in force after the attempt: the new ones on success,
    // the old ones with the error.
    RunLoop::main().post([weak, options, completion, queue] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        ImErrorOpt error;
        ImPushOptions current;
        {
            std::lock_guard lock(self->mutex_);
            error = self->onlineErrorLocked();
            if (!error) {
                error = self->service_->updatePushOptions(self->account_, options);
            }
            if (!error) {
                self->pushOptions_ = options;
            }
            current = self->pushOptions_;
        }
        if (completion) {
            complete(queue, [completion, current, error] { completion(current, error); });
        }
    });
}

std::string ImClient::pushNickname() const
{
    std::lock_guard lock(mutex_);
    return pushOptions_.nickname;
}

// The nickname changes locally even offline or logged out, with no completion; it reaches the
// service only while logged in and online, and the next login replaces it with the service's
// options.
void ImClient::setPushNickname(const std::string& nickname)
{
    std::lock_guard lock(mutex_);
    pushOptions_.nickname = nickname;
    if (loggedIn_ && !offlineError()) {
        service_->setPushOptions(account_, pushOptions_);
    }
}

// Ids come in stored order; an id without a group object is skipped.
std::vector<std::string> ImClient::mutedImGroupIds() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (auto& id : myGroupIds_) {
        auto it = groups_.find(id);
        if (it != groups_.end() && !it->second->isPushNotificationEnabled()) {
            ids.push_back(id);
        }
    }
    return ids;
}

}  // namespace platform
