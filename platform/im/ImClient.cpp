#include "platform/im/ImClient.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/SafeFiles.h"
#include "platform/im/ImService.h"
#include "platform/im/ImStore.h"
#include "platform/im/ImWire.h"
#include "platform/im/NameLists.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::mutex transcoderMutex;
ImImageTranscoder& transcoderSlot()
{
    static ImImageTranscoder transcoder;
    return transcoder;
}

int64_t nowMilliseconds()
{
    return static_cast<int64_t>(std::llround(RunLoop::main().now() * 1000.0));
}

// A name usable as one path component.
std::string pathComponent(const std::string& name)
{
    std::string out;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '@';
        out += plain ? c : '_';
    }
    if (out.empty() || out == "." || out == "..") {
        out = "_" + out;
    }
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    files::makePrivateFolder(fs::path(path).parent_path().string());
    std::string error;
    if (!files::writeAtomically(path, std::string(bytes.begin(), bytes.end()), &error)) {
        debugLog("ImClient: %s", error.c_str());
        return false;
    }
    return true;
}

ImError makeError(int code, const char* text)
{
    return ImError{code, text};
}

ImFileBody* fileBodyOf(const ImMessage& message)
{
    auto body = message.firstBody();
    if (!body) {
        return nullptr;
    }
    switch (body->type()) {
    case ImMessageBodyTypeImage:
    case ImMessageBodyTypeVideo:
    case ImMessageBodyTypeVoice:
    case ImMessageBodyTypeFile:
        return static_cast<ImFileBody*>(body.get());
    default:
        return nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

namespace {

std::mutex sharedClientMutex;
std::shared_ptr<ImClient>& sharedClientSlot()
{
    static std::shared_ptr<ImClient> client;
    return client;
}

}  // namespace

ImClient& ImClient::shared()
{
    std::lock_guard lock(sharedClientMutex);
    auto& client = sharedClientSlot();
    if (!client) {
        client = create(ImService::shared());
    }
    return *client;
}

void ImClient::setShared(std::shared_ptr<ImClient> client)
{
    std::lock_guard lock(sharedClientMutex);
    sharedClientSlot() = std::move(client);
}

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

ImClient::~ImClient()
{
    if (loggedIn_ && service_) {
        service_->logout(account_, this);
    }
}

void ImClient::setImageTranscoder(ImImageTranscoder transcoder)
{
    std::lock_guard lock(transcoderMutex);
    transcoderSlot() = std::move(transcoder);
}

// ---------------------------------------------------------------------------
// Listeners and completions

void ImClient::addImListener(const std::weak_ptr<ImChatDelegate>& listener, DispatchQueue* queue)
{
    auto strong = listener.lock();
    if (!strong) {
        return;
    }
    std::lock_guard lock(listenersMutex_);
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
    listeners_.push_back(Listener{listener, strong.get(), queue, std::make_shared<std::atomic<bool>>(true)});
}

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

void ImClient::notify(std::function<void(ImChatDelegate&)> call)
{
    std::vector<Listener> snapshot;
    {
        std::lock_guard lock(listenersMutex_);
        snapshot = listeners_;
    }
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
                entry.queue->async([delegate, call, active = entry.active] {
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
    Json prefs = Json::parse(text, nullptr, false);
    if (!prefs.is_object()) {
        const std::string aside = files::moveAside(path, "corrupt");
        debugLog("ImClient: unreadable preferences in %s, moved to %s", folder_.c_str(),
                 aside.empty() ? "(could not be moved)" : aside.c_str());
        return;
    }
    std::lock_guard lock(mutex_);
    auto str = [&](const char* key) {
        auto it = prefs.find(key);
        return (it != prefs.end() && it->is_string()) ? it->get<std::string>() : std::string();
    };
    auto autoLogin = prefs.find("autoLogin");
    autoLoginEnabled_ = autoLogin != prefs.end() && autoLogin->is_boolean() && autoLogin->get<bool>();
    rememberedAccount_ = str("account");
    rememberedPassword_ = str("password");
}

void ImClient::savePrefs()
{
    Json prefs = Json::object();
    {
        std::lock_guard lock(mutex_);
        prefs["autoLogin"] = autoLoginEnabled_;
        prefs["account"] = rememberedAccount_;
        prefs["password"] = rememberedPassword_;
    }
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
    std::lock_guard lock(mutex_);
    appKey_ = appKey;
    apnsCertName_ = apnsCertName;
}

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
    auto weak = weakSelf();
    RunLoop::main().post([weak, name, password] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        auto error = self->service_->login(name, password, self);
        if (error) {
            {
                std::lock_guard lock(self->mutex_);
                if (self->account_ == name) {
                    self->closeAccountLocked();
                }
            }
            ImLoginInfo failed{name, {}};
            self->notify([failed, error](ImChatDelegate& d) { d.onImAutoLoginFinished(failed, error); });
            return;
        }
        {
            std::lock_guard lock(self->mutex_);
            self->connection_ = ImConnectionConnected;
        }
        self->finishLogin(name, std::nullopt, true, {}, nullptr);
    });
}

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

std::string ImClient::accountFolderLocked() const
{
    return folder_ + "/" + pathComponent(account_);
}

std::string ImClient::filesFolderLocked() const
{
    return accountFolderLocked() + "/files";
}

bool ImClient::openAccountLocked(const std::string& name)
{
    closeAccountLocked();
    account_ = name;
    store_ = std::make_unique<ImStore>();
    files::makePrivateFolder(folder_);
    bool opened = store_->open(accountFolderLocked() + "/im.sqlite");
    storeProblem_ = opened ? store_->problem() : "the store cannot be opened: " + store_->problem();
    if (!storeProblem_.empty()) {
        debugLog("ImClient: %s", storeProblem_.c_str());
    }
    loadListsLocked();
    for (auto& row : store_->conversations()) {
        auto conversation = std::make_shared<ImConversation>(weakSelf(), row.chatter, row.type);
        conversation->ext_ = imwire::parseJson(row.ext);
        conversations_[row.chatter] = conversation;
    }
    return opened;
}

void ImClient::closeAccountLocked()
{
    store_.reset();
    account_.clear();
    loggedIn_ = false;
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

void ImClient::loginImAccount(const std::string& name, const std::string& password,
                              Completion<const ImLoginInfo&, const ImErrorOpt&> completion, DispatchQueue* queue)
{
    auto weak = weakSelf();
    RunLoop::main().post([weak, name, password, completion, queue] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        auto error = self->service_->login(name, password, self);
        if (!error) {
            {
                std::lock_guard lock(self->mutex_);
                if (self->loggedIn_ && self->account_ != name) {
                    self->service_->logout(self->account_, self.get());
                }
                if (!self->loggedIn_ || self->account_ != name || !self->store_) {
                    self->openAccountLocked(name);
                }
                self->loggedIn_ = true;
                self->connection_ = ImConnectionConnected;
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
    service_->flushOffline(name);
}

void ImClient::logoutImAccount(bool unbindDeviceToken, Completion<const ImErrorOpt&> completion, DispatchQueue* queue)
{
    auto weak = weakSelf();
    RunLoop::main().post([weak, unbindDeviceToken, completion, queue] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        ImErrorOpt failure;
        {
            std::lock_guard lock(self->mutex_);
            if (!self->account_.empty()) {
                failure = self->service_->logoff(self->account_, self.get());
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

void ImClient::loadImLocalStore()
{
    std::lock_guard lock(mutex_);
    if (!store_) {
        return;
    }
    loadListsLocked();
    loadImConversations(false);
}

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

ImErrorOpt ImClient::onlineErrorLocked() const
{
    if (!loggedIn_) {
        return makeError(ImErrorNotLoggedIn, "not logged in");
    }
    return service_->checkSession(account_, this);
}

// ---------------------------------------------------------------------------
// Lists kept in the store

void ImClient::loadListsLocked()
{
    if (!store_) {
        return;
    }
    if (auto text = store_->value("groups")) {
        Json list = Json::parse(*text, nullptr, false);
        myGroupIds_.clear();
        if (list.is_array()) {
            for (auto& item : list) {
                if (!item.is_object() || !item.contains("id") || !item["id"].is_string()) {
                    continue;
                }
                ImGroup::Fields f;
                f.subject = item.value("subject", "");
                f.description = item.value("description", "");
                f.owner = item.value("owner", "");
                if (item.contains("occupants") && item["occupants"].is_array()) {
                    for (auto& o : item["occupants"]) {
                        if (o.is_string()) {
                            f.occupants.push_back(o.get<std::string>());
                        }
                    }
                    f.hasOccupants = true;
                }
                f.occupantsCount = item.value("count", 0);
                f.setting.maxUsersCount = item.value("maxUsers", 200);
                int style = item.value("style", 1);
                f.setting.groupStyle = static_cast<ImGroupStyle>(std::clamp(style, 0, 3));
                f.isPushNotificationEnabled = item.value("push", true);
                f.isBlocked = item.value("blocked", false);
                std::string id = item["id"].get<std::string>();
                applyGroupLocked(id, f);
                myGroupIds_.push_back(id);
            }
        }
    }
    if (auto text = store_->value("buddies")) {
        Json list = Json::parse(*text, nullptr, false);
        buddies_.clear();
        if (list.is_array()) {
            for (auto& item : list) {
                if (item.is_object() && item.contains("name") && item["name"].is_string()) {
                    int state = item.value("state", 0);
                    buddies_.push_back(std::make_shared<ImBuddy>(item["name"].get<std::string>(),
                                                                 static_cast<ImFollowState>(std::clamp(state, 0, 3)),
                                                                 item.value("pending", false)));
                }
            }
        }
    }
    if (auto text = store_->value("blocked")) {
        Json list = Json::parse(*text, nullptr, false);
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
    auto dump = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
    store_->begin();
    bool ok = store_->setValue("groups", dump(groups)) && store_->setValue("buddies", dump(buddies)) &&
              store_->setValue("blocked", dump(blocked));
    if (ok) {
        store_->commit();
    } else {
        store_->rollback();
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
                self->service_->updatePushOptions(self->account_, options);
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

void ImClient::setPushNickname(const std::string& nickname)
{
    std::lock_guard lock(mutex_);
    pushOptions_.nickname = nickname;
    if (loggedIn_) {
        service_->setPushOptions(account_, pushOptions_);
    }
}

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

// ---------------------------------------------------------------------------
// Conversations

ImConversationPtr ImClient::conversationLocked(const std::string& chatter, ImConversationType type, bool create)
{
    auto it = conversations_.find(chatter);
    if (it != conversations_.end()) {
        return it->second;
    }
    if (!create || chatter.empty()) {
        return nullptr;
    }
    auto conversation = std::make_shared<ImConversation>(weakSelf(), chatter, type);
    if (store_) {
        store_->saveConversation({chatter, type, {}});
    }
    conversations_[chatter] = conversation;
    return conversation;
}

ImConversationPtr ImClient::openImConversation(const std::string& chatter, ImConversationType type)
{
    std::lock_guard lock(mutex_);
    return conversationLocked(chatter, type, true);
}

std::vector<ImConversationPtr> ImClient::allImConversations() const
{
    std::vector<ImConversationPtr> list;
    {
        std::lock_guard lock(mutex_);
        for (auto& [chatter, conversation] : conversations_) {
            list.push_back(conversation);
        }
    }
    std::vector<std::pair<int64_t, ImConversationPtr>> keyed;
    for (auto& conversation : list) {
        auto latest = conversation->imLatestMessage();
        keyed.emplace_back(latest ? latest->timestamp : -1, conversation);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first > b.first; });
    list.clear();
    for (auto& [time, conversation] : keyed) {
        list.push_back(conversation);
    }
    return list;
}

std::vector<ImConversationPtr> ImClient::loadImConversations(bool appendToChat)
{
    {
        std::lock_guard lock(mutex_);
        if (store_) {
            std::map<std::string, ImConversationPtr> reloaded;
            for (auto& row : store_->conversations()) {
                auto it = conversations_.find(row.chatter);
                auto conversation = it != conversations_.end()
                                        ? it->second
                                        : std::make_shared<ImConversation>(weakSelf(), row.chatter, row.type);
                conversation->ext_ = imwire::parseJson(row.ext);
                conversation->latestKnown_ = false;
                reloaded[row.chatter] = conversation;
            }
            conversations_ = std::move(reloaded);
        }
    }
    return allImConversations();
}

bool ImClient::removeImConversation(const std::string& chatter, bool deleteMessages, bool updateConversationList)
{
    return removeImConversations({chatter}, deleteMessages, updateConversationList);
}

bool ImClient::removeImConversations(const std::vector<std::string>& chatters, bool deleteMessages,
                                     bool updateConversationList)
{
    bool removed = false;
    {
        std::lock_guard lock(mutex_);
        if (store_) {
            store_->begin();
        }
        for (auto& chatter : chatters) {
            removed = conversations_.erase(chatter) > 0 || removed;
            if (store_) {
                store_->deleteConversation(chatter);
                if (deleteMessages) {
                    store_->deleteMessagesOf(chatter);
                }
            }
        }
        if (store_) {
            store_->commit();
        }
    }
    if (updateConversationList) {
        notify([](ImChatDelegate& d) { d.onImConversationsChanged(); });
        notify([](ImChatDelegate& d) { d.onImUnreadCountChanged(); });
    }
    return removed;
}

int ImClient::imUnreadCount() const
{
    int total = 0;
    for (auto& conversation : allImConversations()) {
        total += conversation->imUnreadCount();
    }
    return total;
}

ImMessagePtr ImClient::adoptLocked(const ImMessagePtr& message)
{
    if (!message) {
        return message;
    }
    auto& slot = liveMessages_[message->messageId];
    if (auto live = slot.lock()) {
        return live;
    }
    slot = message;
    if (liveMessages_.size() > pruneAt_) {
        for (auto it = liveMessages_.begin(); it != liveMessages_.end();) {
            it = it->second.expired() ? liveMessages_.erase(it) : std::next(it);
        }
        pruneAt_ = std::max<std::size_t>(1024, liveMessages_.size() * 2);
    }
    return message;
}

std::vector<ImMessagePtr> ImClient::loadEarlier(const std::string& chatter, int64_t before, int count)
{
    std::lock_guard lock(mutex_);
    if (!store_) {
        return {};
    }
    auto page = store_->loadEarlier(chatter, before, count);
    for (auto& message : page) {
        message = adoptLocked(message);
    }
    return page;
}

ImMessagePtr ImClient::latestOf(const std::string& chatter)
{
    std::lock_guard lock(mutex_);
    return store_ ? adoptLocked(store_->latest(chatter)) : nullptr;
}

int ImClient::unreadOf(const std::string& chatter)
{
    std::lock_guard lock(mutex_);
    return store_ ? store_->unreadCount(chatter) : 0;
}

bool ImClient::markAllRead(const std::string& chatter)
{
    int changed = 0;
    {
        std::lock_guard lock(mutex_);
        if (!store_) {
            return false;
        }
        changed = store_->markAllRead(chatter);
        for (auto& [id, weak] : liveMessages_) {
            auto live = weak.lock();
            if (live && live->conversationChatter == chatter) {
                live->isRead = true;
            }
        }
    }
    if (changed > 0) {
        notify([](ImChatDelegate& d) { d.onImUnreadCountChanged(); });
    }
    return changed > 0;
}

bool ImClient::markRead(const std::string& chatter, const std::string& messageId)
{
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        if (!store_) {
            return false;
        }
        changed = store_->markRead(messageId);
        auto it = liveMessages_.find(messageId);
        if (it != liveMessages_.end()) {
            if (auto live = it->second.lock()) {
                live->isRead = true;
            }
        }
    }
    if (changed) {
        notify([](ImChatDelegate& d) { d.onImUnreadCountChanged(); });
    }
    return changed;
}

void ImClient::removeMessage(ImConversation& conversation, const std::string& messageId)
{
    std::lock_guard lock(mutex_);
    if (store_) {
        store_->deleteMessage(messageId);
    }
    liveMessages_.erase(messageId);
    conversation.latestKnown_ = false;
    conversation.latest_.reset();
}

void ImClient::removeAllMessages(ImConversation& conversation)
{
    std::lock_guard lock(mutex_);
    if (store_) {
        store_->deleteMessagesOf(conversation.chatter());
    }
    conversation.latest_.reset();
    conversation.latestKnown_ = true;
}

void ImClient::saveConversationExt(const ImConversation& conversation)
{
    std::lock_guard lock(mutex_);
    if (store_ && conversations_.count(conversation.chatter())) {
        store_->saveConversation({conversation.chatter(), conversation.conversationType(),
                                  imwire::dumpJson(conversation.imConversationExt())});
    }
}

// ---------------------------------------------------------------------------
// Sending

bool ImClient::prepareOutgoing(ImMessage& message)
{
    auto body = message.firstBody();
    if (!body || body->type() != ImMessageBodyTypeImage) {
        return true;
    }
    auto& image = static_cast<ImImageBody&>(*body);
    if (!image.pendingPicture) {
        if (image.thumbnailLocalPath.empty()) {
            image.thumbnailLocalPath = image.localPath;
            image.thumbnailSize = image.size;
        }
        return !image.localPath.empty();
    }
    double quality = image.imageOptions ? image.imageOptions->compressionQuality : 0.6;
    std::vector<uint8_t> jpeg;
    std::vector<uint8_t> thumbnail;
    Size thumbnailSize = image.pendingPicture->size;
    ImImageTranscoder transcoder;
    {
        std::lock_guard lock(transcoderMutex);
        transcoder = transcoderSlot();
    }
    if (transcoder) {
        if (!transcoder(*image.pendingPicture, quality, jpeg, thumbnail, thumbnailSize)) {
            return false;
        }
    } else {
        jpeg = image.pendingPicture->data;
        thumbnail = image.pendingPicture->data;
    }
    if (jpeg.empty()) {
        return false;
    }
    std::string folder;
    {
        std::lock_guard lock(mutex_);
        folder = filesFolderLocked();
    }
    image.localPath = folder + "/" + message.messageId + ".jpg";
    image.thumbnailLocalPath = folder + "/" + message.messageId + "-thumb.jpg";
    if (!writeFile(image.localPath, jpeg) || !writeFile(image.thumbnailLocalPath, thumbnail.empty() ? jpeg : thumbnail)) {
        return false;
    }
    image.fileLength = static_cast<int64_t>(jpeg.size());
    image.thumbnailSize = thumbnailSize;
    image.attachmentDownloadStatus = ImAttachmentDownloaded;
    image.thumbnailDownloadStatus = ImAttachmentDownloaded;
    image.pendingPicture.reset();
    return true;
}

ImMessagePtr ImClient::sendImMessage(const ImMessagePtr& message,
                                     Completion<const ImMessagePtr&, const ImErrorOpt&> completion)
{
    if (!message) {
        return message;
    }
    std::string account;
    {
        std::lock_guard lock(mutex_);
        account = loggedIn_ ? account_ : std::string();
    }
    message->from = account;
    message->groupSenderName = message->messageType == ImConversationTypeChat ? std::string() : account;
    message->conversationChatter = message->to;
    message->timestamp = nowMilliseconds();
    message->isRead = true;
    message->isReadAcked = false;
    message->isDeliveryAcked = false;
    message->deliveryState = ImDeliveryStateDelivering;
    bool prepared = prepareOutgoing(*message);
    {
        std::lock_guard lock(mutex_);
        if (store_ && !account.empty()) {
            store_->begin();
            store_->saveMessage(*message, false);
            auto conversation = conversationLocked(message->conversationChatter, message->messageType, true);
            store_->commit();
            if (conversation) {
                conversation->latest_ = message;
                conversation->latestKnown_ = true;
            }
            liveMessages_[message->messageId] = message;
        }
    }
    ImErrorOpt early;
    if (!prepared) {
        early = makeError(ImErrorAttachmentFailed, "the picture cannot be encoded");
    }
    scheduleTransmit(message, account, std::move(completion), early);
    return message;
}

ImMessagePtr ImClient::resendImMessage(const ImMessagePtr& message,
                                       Completion<const ImMessagePtr&, const ImErrorOpt&> completion)
{
    if (!message) {
        return message;
    }
    std::string account;
    {
        std::lock_guard lock(mutex_);
        account = loggedIn_ ? account_ : std::string();
        message->deliveryState = ImDeliveryStateDelivering;
        if (store_) {
            store_->updateDelivery(message->messageId, ImDeliveryStateDelivering);
        }
    }
    scheduleTransmit(message, account, std::move(completion));
    return message;
}

void ImClient::scheduleTransmit(const ImMessagePtr& message, const std::string& account,
                                Completion<const ImMessagePtr&, const ImErrorOpt&> completion, ImErrorOpt early)
{
    // Delivery starts on a later turn, as a network would answer.
    RunLoop::main().post([weak = weakSelf(), message, account, completion = std::move(completion), early] {
        if (auto self = weak.lock()) {
            self->transmit(message, account, completion, early);
        }
    });
}

void ImClient::transmit(const ImMessagePtr& message, const std::string& account,
                        Completion<const ImMessagePtr&, const ImErrorOpt&> completion, ImErrorOpt early)
{
    ImErrorOpt error = early;
    if (!error) {
        std::lock_guard lock(mutex_);
        if (account.empty() || account_ != account) {
            error = makeError(ImErrorNotLoggedIn, "not logged in");
        } else {
            error = onlineErrorLocked();
        }
    }
    if (!error) {
        // Upload the files first, as a real client does.
        auto body = message->firstBody();
        if (auto file = fileBodyOf(*message)) {
            if (file->remotePath.empty()) {
                file->remotePath = service_->upload(file->localPath);
                if (file->remotePath.empty()) {
                    error = makeError(ImErrorAttachmentFailed, "the file cannot be uploaded");
                }
            }
            if (body->type() == ImMessageBodyTypeImage) {
                auto& image = static_cast<ImImageBody&>(*body);
                if (image.thumbnailRemotePath.empty() && !image.thumbnailLocalPath.empty()) {
                    image.thumbnailRemotePath = service_->upload(image.thumbnailLocalPath);
                }
            } else if (body->type() == ImMessageBodyTypeVideo) {
                auto& video = static_cast<ImVideoBody&>(*body);
                if (video.thumbnailRemotePath.empty() && !video.thumbnailLocalPath.empty()) {
                    video.thumbnailRemotePath = service_->upload(video.thumbnailLocalPath);
                }
            }
        }
    }
    if (!error) {
        error = service_->routeMessage(account, imwire::messageToJson(*message));
    }
    message->deliveryState = error ? ImDeliveryStateFailed : ImDeliveryStateDelivered;
    message->isDeliveryAcked = !error;
    {
        std::lock_guard lock(mutex_);
        if (store_ && account_ == account && store_->hasMessage(message->messageId)) {
            store_->saveMessage(*message, false);
        }
    }
    if (completion) {
        complete(nullptr, [completion, message, error] { completion(message, error); });
    }
    notify([message, error](ImChatDelegate& d) { d.onImMessageSent(message, error); });
    if (error) {
        auto id = message->messageId;
        auto chatter = message->conversationChatter;
        notify([id, chatter, error](ImChatDelegate& d) { d.onImDeliveryResult(id, chatter, error); });
    }
}

bool ImClient::insertLocalImMessage(const ImMessagePtr& message)
{
    if (!message) {
        return false;
    }
    bool unread = false;
    {
        std::lock_guard lock(mutex_);
        if (!store_) {
            return false;
        }
        if (message->messageType == ImConversationTypeChat) {
            bool mine = message->from.empty() || message->from == account_;
            message->conversationChatter = mine ? message->to : message->from;
        } else if (message->conversationChatter.empty()) {
            message->conversationChatter = message->to;
        }
        if (message->timestamp == 0) {
            message->timestamp = nowMilliseconds();
        }
        bool incoming = !message->from.empty() && message->from != account_;
        unread = incoming && !message->isRead;
        store_->begin();
        bool saved = store_->saveMessage(*message, incoming);
        auto conversation = conversationLocked(message->conversationChatter, message->messageType, true);
        if (!saved || !conversation) {
            store_->rollback();
            return false;
        }
        store_->commit();
        conversation->latestKnown_ = false;
        liveMessages_[message->messageId] = message;
    }
    notify([](ImChatDelegate& d) { d.onImConversationsChanged(); });
    if (unread) {
        notify([](ImChatDelegate& d) { d.onImUnreadCountChanged(); });
    }
    return true;
}

bool ImClient::saveImMessageExt(const ImMessagePtr& message)
{
    std::lock_guard lock(mutex_);
    return message && store_ && store_->updateExt(message->messageId, message->ext);
}

bool ImClient::sendImReadReceipt(const ImMessagePtr& message)
{
    ImReadReceipt receipt;
    {
        std::lock_guard lock(mutex_);
        if (!message || !loggedIn_ || message->messageType != ImConversationTypeChat || message->from.empty() ||
            message->from == account_) {
            return false;
        }
        receipt.messageId = message->messageId;
        receipt.conversationChatter = account_;
        receipt.from = account_;
        receipt.to = message->from;
        receipt.timestamp = nowMilliseconds();
        message->isReadAcked = true;
        if (store_) {
            store_->updateReadAcked(message->messageId, true);
        }
    }
    service_->routeReceipt(receipt);
    return true;
}

void ImClient::fetchImThumbnail(const ImMessagePtr& message, Completion<const ImMessagePtr&, const ImErrorOpt&> completion,
                                DispatchQueue* queue)
{
    fetchFile(message, true, std::move(completion), queue);
}

void ImClient::fetchImAttachment(const ImMessagePtr& message, Completion<const ImMessagePtr&, const ImErrorOpt&> completion,
                                 DispatchQueue* queue)
{
    fetchFile(message, false, std::move(completion), queue);
}

void ImClient::fetchFile(const ImMessagePtr& message, bool thumbnail,
                         Completion<const ImMessagePtr&, const ImErrorOpt&> completion, DispatchQueue* queue)
{
    auto fail = [&](ImError error) {
        if (completion) {
            complete(queue, [completion, message, error] { completion(message, error); });
        }
    };
    ImFileBody* file = message ? fileBodyOf(*message) : nullptr;
    if (!file) {
        fail(makeError(ImErrorInvalidArgument, "the message has no file"));
        return;
    }
    std::string remote;
    ImAttachmentStatus* status = &file->attachmentDownloadStatus;
    std::string* local = &file->localPath;
    if (thumbnail) {
        if (file->type() == ImMessageBodyTypeImage) {
            auto* image = static_cast<ImImageBody*>(file);
            remote = image->thumbnailRemotePath;
            status = &image->thumbnailDownloadStatus;
            local = &image->thumbnailLocalPath;
        } else if (file->type() == ImMessageBodyTypeVideo) {
            auto* video = static_cast<ImVideoBody*>(file);
            remote = video->thumbnailRemotePath;
            status = &video->thumbnailDownloadStatus;
            local = &video->thumbnailLocalPath;
        } else {
            fail(makeError(ImErrorInvalidArgument, "the message has no thumbnail"));
            return;
        }
    } else {
        remote = file->remotePath;
    }
    if (remote.empty()) {
        fail(makeError(ImErrorNotFound, "the file is not on the server"));
        return;
    }
    std::string destination;
    {
        std::lock_guard lock(mutex_);
        if (!store_) {
            fail(makeError(ImErrorNotLoggedIn, "not logged in"));
            return;
        }
        std::string name = file->displayName.empty() ? std::string("file") : pathComponent(file->displayName);
        destination = filesFolderLocked() + "/" + pathComponent(message->messageId) + (thumbnail ? "-thumb-" : "-") + name;
    }
    *status = ImAttachmentDownloading;
    auto weak = weakSelf();
    if (!thumbnail) {
        for (float step : service_->downloadProgressSteps()) {
            RunLoop::main().post([weak, message, step] {
                if (auto self = weak.lock()) {
                    self->notify([message, step](ImChatDelegate& d) { d.onImAttachmentProgress(message, step); });
                }
            });
        }
    }
    RunLoop::main().post([weak, message, body = message->firstBody(), remote, destination, status, local, completion,
                          queue] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        auto error = self->service_->download(remote, destination);
        *status = error ? ImAttachmentFailed : ImAttachmentDownloaded;
        if (!error) {
            *local = destination;
        }
        {
            std::lock_guard lock(self->mutex_);
            if (self->store_) {
                self->store_->updateBodies(*message);
            }
        }
        self->notify([message, error](ImChatDelegate& d) { d.onImAttachmentStatusChanged(message, error); });
        if (completion) {
            complete(queue, [completion, message, error] { completion(message, error); });
        }
    });
}

// ---------------------------------------------------------------------------
// Arrivals

ImMessagePtr ImClient::acceptIncomingLocked(const Json& wire)
{
    auto message = imwire::messageFromJson(wire);
    if (!message) {
        debugLog("ImClient: dropping a malformed message");
        return nullptr;
    }
    message->isRead = false;
    message->isReadAcked = false;
    message->deliveryState = ImDeliveryStateDelivered;
    message->conversationChatter =
        message->messageType == ImConversationTypeChat ? message->from : message->to;
    if (auto file = fileBodyOf(*message)) {
        file->localPath.clear();
        file->attachmentDownloadStatus = file->remotePath.empty() ? ImAttachmentFailed : ImAttachmentNotStarted;
        auto body = message->firstBody();
        if (body->type() == ImMessageBodyTypeImage) {
            auto& image = static_cast<ImImageBody&>(*body);
            image.thumbnailLocalPath.clear();
            image.thumbnailDownloadStatus =
                image.thumbnailRemotePath.empty() ? ImAttachmentFailed : ImAttachmentDownloading;
        } else if (body->type() == ImMessageBodyTypeVideo) {
            auto& video = static_cast<ImVideoBody&>(*body);
            video.thumbnailLocalPath.clear();
            video.thumbnailDownloadStatus =
                video.thumbnailRemotePath.empty() ? ImAttachmentFailed : ImAttachmentDownloading;
        }
    }
    auto first = message->firstBody();
    if (first && first->type() == ImMessageBodyTypeCommand) {
        return message;
    }
    if (!store_ || store_->hasMessage(message->messageId)) {
        return nullptr;
    }
    if (!store_->saveMessage(*message, true)) {
        return nullptr;
    }
    if (auto conversation = conversationLocked(message->conversationChatter, message->messageType, true)) {
        conversation->latestKnown_ = false;
    }
    liveMessages_[message->messageId] = message;
    return message;
}

namespace {

bool isCommand(const ImMessagePtr& message)
{
    auto body = message->firstBody();
    return body && body->type() == ImMessageBodyTypeCommand;
}

bool wantsThumbnail(const ImMessagePtr& message)
{
    auto body = message->firstBody();
    if (!body) {
        return false;
    }
    if (body->type() == ImMessageBodyTypeImage) {
        return static_cast<ImImageBody&>(*body).thumbnailDownloadStatus == ImAttachmentDownloading;
    }
    if (body->type() == ImMessageBodyTypeVideo) {
        return static_cast<ImVideoBody&>(*body).thumbnailDownloadStatus == ImAttachmentDownloading;
    }
    return false;
}

}  // namespace

void ImClient::receiveMessage(const std::string& account, const Json& wire)
{
    ImMessagePtr message;
    {
        std::lock_guard lock(mutex_);
        if (!loggedIn_ || account_ != account) {
            return;
        }
        store_->begin();
        message = acceptIncomingLocked(wire);
        store_->commit();
    }
    if (!message) {
        return;
    }
    if (isCommand(message)) {
        notify([message](ImChatDelegate& d) { d.onImCommandReceived(message); });
        return;
    }
    notify([message](ImChatDelegate& d) { d.onImMessageReceived(message); });
    notify([](ImChatDelegate& d) { d.onImUnreadCountChanged(); });
    notify([](ImChatDelegate& d) { d.onImConversationsChanged(); });
    if (wantsThumbnail(message)) {
        fetchFile(message, true, {}, nullptr);
    }
}

void ImClient::receiveOffline(const std::string& account, const std::vector<std::shared_ptr<Json>>& wires)
{
    std::vector<ImMessagePtr> messages;
    std::vector<ImMessagePtr> commands;
    {
        std::lock_guard lock(mutex_);
        if (!loggedIn_ || account_ != account) {
            return;
        }
        store_->begin();
        for (auto& wire : wires) {
            if (auto message = acceptIncomingLocked(*wire)) {
                (isCommand(message) ? commands : messages).push_back(message);
            }
        }
        store_->commit();
    }
    notify([](ImChatDelegate& d) { d.onImOfflineMessagesStarting(); });
    notify([messages](ImChatDelegate& d) { d.onImOfflineMessagesReceived(messages); });
    notify([messages](ImChatDelegate& d) { d.onImOfflineMessagesDone(messages); });
    if (!commands.empty()) {
        notify([commands](ImChatDelegate& d) { d.onImOfflineCommandsDone(commands); });
    }
    if (!messages.empty()) {
        notify([](ImChatDelegate& d) { d.onImUnreadCountChanged(); });
        notify([](ImChatDelegate& d) { d.onImConversationsChanged(); });
    }
    for (auto& message : messages) {
        if (wantsThumbnail(message)) {
            fetchFile(message, true, {}, nullptr);
        }
    }
}

void ImClient::receiveReceipt(const std::string& account, const ImReadReceipt& receipt)
{
    {
        std::lock_guard lock(mutex_);
        if (!loggedIn_ || account_ != account) {
            return;
        }
        store_->updateReadAcked(receipt.messageId, true);
        auto it = liveMessages_.find(receipt.messageId);
        if (it != liveMessages_.end()) {
            if (auto live = it->second.lock()) {
                live->isReadAcked = true;
            }
        }
    }
    notify([receipt](ImChatDelegate& d) { d.onImReadReceipt(receipt); });
}

void ImClient::receiveConnection(const std::string& account, ImConnectionState state)
{
    {
        std::lock_guard lock(mutex_);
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

void ImClient::receiveBuddyEvent(const std::string& account, std::function<void(ImChatDelegate&)> call)
{
    std::vector<ImBuddyPtr> buddies;
    {
        std::lock_guard lock(mutex_);
        if (!loggedIn_ || account_ != account) {
            return;
        }
        syncBuddiesLocked();
        buddies = buddies_;
    }
    notify(std::move(call));
    notify([buddies](ImChatDelegate& d) { d.onImBuddyListChanged(buddies); });
}

void ImClient::receiveGroupUpdate(const std::string& account, const std::string& groupId, const ImGroup::Fields& fields,
                                  std::function<void(ImChatDelegate&, const ImGroupPtr&)> call)
{
    ImGroupPtr group;
    bool listChanged = false;
    {
        std::lock_guard lock(mutex_);
        if (!loggedIn_ || account_ != account) {
            return;
        }
        group = applyGroupLocked(groupId, fields);
        bool member = containsName(fields.occupants, account);
        bool listed = containsName(myGroupIds_, groupId);
        if (member && !listed) {
            myGroupIds_.push_back(groupId);
            listChanged = true;
        } else if (fields.hasOccupants && !member && listed) {
            myGroupIds_.erase(std::remove(myGroupIds_.begin(), myGroupIds_.end(), groupId), myGroupIds_.end());
            listChanged = true;
        }
        saveListsLocked();
    }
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
        auto room = std::make_shared<ImChatRoom>(roomId);
        ImErrorOpt error;
        {
            std::lock_guard lock(self->mutex_);
            error = self->onlineErrorLocked();
            if (!error) {
                error = (self->service_.get()->*call)(self->account_, roomId, *room);
            }
        }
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

// ---------------------------------------------------------------------------
// Groups

ImGroupPtr ImClient::groupObjectLocked(const std::string& groupId)
{
    auto& slot = groups_[groupId];
    if (!slot) {
        // A group met on a public page keeps its object once it is known for good.
        auto met = pageGroups_.find(groupId);
        if (met != pageGroups_.end()) {
            slot = met->second.lock();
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
    auto known = groups_.find(groupId);
    if (known != groups_.end() && known->second) {
        known->second->update(fields);
        return known->second;
    }
    auto& slot = pageGroups_[groupId];
    auto group = slot.lock();
    if (!group) {
        group = std::make_shared<ImGroup>(groupId);
        slot = group;
    }
    group->update(fields);
    return group;
}

ImGroupPtr ImClient::applyGroupLocked(const std::string& groupId, const ImGroup::Fields& fields)
{
    auto group = groupObjectLocked(groupId);
    group->update(fields);
    return group;
}

void ImClient::forgetGroupLocked(const std::string& groupId)
{
    myGroupIds_.erase(std::remove(myGroupIds_.begin(), myGroupIds_.end(), groupId), myGroupIds_.end());
    saveListsLocked();
}

void ImClient::notifyGroupListChanged()
{
    auto groups = myImGroups();
    notify([groups](ImChatDelegate& d) { d.onImGroupListChanged(groups, std::nullopt); });
}

void ImClient::syncGroupsLocked()
{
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
    return groupObjectLocked(groupId);
}

void ImClient::refreshMyImGroups(Completion<const std::vector<ImGroupPtr>&, const ImErrorOpt&> completion,
                                 DispatchQueue* queue)
{
    auto weak = weakSelf();
    RunLoop::main().post([weak, completion, queue] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        ImErrorOpt error;
        {
            std::lock_guard lock(self->mutex_);
            error = self->onlineErrorLocked();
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

// Runs an operation on the main run loop and hands its answer to the completion.
template <class Result>
void runOperation(const std::weak_ptr<ImClient>& weak, std::function<Result(ImClient&, ImErrorOpt&)> work,
                  ImClient::Completion<const Result&, const ImErrorOpt&> completion, DispatchQueue* queue,
                  void (*deliver)(DispatchQueue*, std::function<void()>))
{
    RunLoop::main().post([weak, work = std::move(work), completion = std::move(completion), queue, deliver] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        ImErrorOpt error;
        Result result = work(*self, error);
        if (completion) {
            deliver(queue, [completion, result, error] { completion(result, error); });
        }
    });
}

void runGroupOperation(const std::weak_ptr<ImClient>& weak, std::function<ImGroupPtr(ImClient&, ImErrorOpt&)> work,
                       ImClient::GroupCompletion completion, DispatchQueue* queue,
                       void (*deliver)(DispatchQueue*, std::function<void()>))
{
    runOperation<ImGroupPtr>(weak, std::move(work), std::move(completion), queue, deliver);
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
                error = c.service_->createGroup(c.account_, subject, description, invitees, welcomeMessage, setting, id);
            }
            if (error) {
                return nullptr;
            }
            ImGroup::Fields fields;
            c.service_->groupInfo(id, c.account_, true, fields);
            group = c.applyGroupLocked(id, fields);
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
                error = (c.service_.get()->*call)(c.account_, groupId);
            }
            group = c.groupObjectLocked(groupId);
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
    runOperation<std::vector<std::string>>(weakSelf(), [groupId](ImClient& c, ImErrorOpt& error) {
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
                error = self->service_->publicGroups(cursor, pageSize, self->account_, found, page.cursor);
            }
            // Entries of groups nobody holds any more go first.
            for (auto it = self->pageGroups_.begin(); it != self->pageGroups_.end();) {
                it = it->second.expired() ? self->pageGroups_.erase(it) : std::next(it);
            }
            for (auto& [id, fields] : found) {
                page.groups.push_back(self->pageGroupLocked(id, fields));
            }
        }
        if (!completion) {
            return;
        }
        // The answer travels through the service, which may hold it back (a slow network in tests).
        self->service_->answerPublicPage([completion, page = std::move(page), error, queue]() mutable {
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
        if (!error && fields.setting.groupStyle != ImGroupStylePublicJoinNeedApproval &&
            fields.setting.groupStyle != ImGroupStylePublicOpenJoin) {
            error = makeError(ImErrorNotFound, "no such public group");
        }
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
            group = c.groupObjectLocked(groupId);
            if (error) {
                return group;
            }
            ImGroup::Fields fields;
            if (!c.service_->groupInfo(groupId, c.account_, true, fields)) {
                group->update(fields);
            }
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
        forgetGroupLocked(groupId);
    }
    notifyGroupListChanged();
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Buddies and blacklist

void ImClient::syncBuddiesLocked()
{
    std::vector<ImBuddyPtr> fresh;
    for (auto& buddy : service_->buddies(account_)) {
        fresh.push_back(std::make_shared<ImBuddy>(buddy));
    }
    buddies_ = std::move(fresh);
    saveListsLocked();
}

void ImClient::syncBlockedLocked()
{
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
    return std::make_shared<ImBuddy>(name);
}

void ImClient::refreshImBuddies(Completion<const std::vector<ImBuddyPtr>&, const ImErrorOpt&> completion,
                                DispatchQueue* queue)
{
    auto weak = weakSelf();
    RunLoop::main().post([weak, completion, queue] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        ImErrorOpt error;
        std::vector<ImBuddyPtr> buddies;
        {
            std::lock_guard lock(self->mutex_);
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
    runOperation<std::vector<std::string>>(weakSelf(), [](ImClient& c, ImErrorOpt& error) {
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
    std::vector<ImRobotPtr> list;
    for (auto& robot : service_->robots()) {
        list.push_back(std::make_shared<ImRobot>(robot));
    }
    return list;
}

}  // namespace platform
