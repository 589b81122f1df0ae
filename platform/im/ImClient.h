#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/im/ImConversation.h"
#include "platform/im/ImTypes.h"

namespace platform {

class ImService;
class ImStore;

// Writes an outgoing picture as a JPEG file at the given quality and makes
// its thumbnail. Answers false when the picture cannot be encoded.
using ImImageTranscoder = std::function<bool(const ImPicture& picture, double quality, std::vector<uint8_t>& jpeg,
                                             std::vector<uint8_t>& thumbnail, Size& thumbnailSize)>;

// The instant-messaging client: the account, its local store (SQLite per
// account under Documents/ImClient/<account>/) and the chat operations on the
// in-process service. `ImChatService` names the same object.
//
// Threads: listeners registered without a queue, and completions given
// without one, run on the main run loop. The synchronous calls (buddy
// requests and answers, join applications, adding group members, blocked
// names and the list reads) may be made from any thread. Messages,
// conversations and their operations belong to the main thread.
class ImClient : public std::enable_shared_from_this<ImClient> {
public:
    template <class... A>
    using Completion = std::function<void(A...)>;

    // The process-wide client of the application, on ImService::shared().
    // It is the device's client (useDeviceNetwork).
    static ImClient& shared();
    // Replaces the process-wide client (tests); nothing makes a fresh one,
    // on ImService::shared(), at the next use. The client given becomes the
    // device's, and the one it replaces stands for another phone.
    static void setShared(std::shared_ptr<ImClient> client);
    // Another client on `service` (tests, the demo partner). Its stores live
    // under `folder` (default: the sandbox's Documents/ImClient).
    static std::shared_ptr<ImClient> create(std::shared_ptr<ImService> service, const std::string& folder = {});
    ~ImClient();

    ImClient& chatService() { return *this; }

    // Whether the client runs on this device, and so reaches its service
    // only while the device has a network (DeviceNetwork). While it has
    // none, every call that asks the service fails at once with
    // ImErrorNotConnected and the phone's words for a missing network (a
    // send's message fails, nothing is read-acknowledged, downloaded, joined
    // or left); the session is cut off, so what others send waits on the
    // service, as for an account that is not logged in; listeners hear
    // onImConnectionChanged. When the network is back the connection is, and
    // what waited arrives through the offline-message callbacks. Other
    // clients (the demo partner, a test's other members) stand for other
    // phones, which keep their network: they do not use it by default.
    void useDeviceNetwork(bool use);
    bool usesDeviceNetwork() const;
    const std::shared_ptr<ImService>& service() const { return service_; }

    // How outgoing pictures are encoded (process-wide). The default keeps the
    // given bytes as the picture and as its thumbnail.
    static void setImageTranscoder(ImImageTranscoder transcoder);
    // An outgoing video's thumbnail: its first picture as a JPEG file beside
    // the pictures' files, its longer side at most this many pixels.
    static constexpr int kVideoThumbnailSide = 200;

    // ---- Work in flight (process-wide)
    // Chat work under way: a send or a download not yet done, and work a
    // screen handed to a queue of its own for a chat event (it holds a
    // token while the work runs). A runner or a test waits for zero before
    // it looks at the screen.
    static size_t workInFlight();
    // Chat work begun since the process started, never going down: a wait that
    // saw no work in flight twice sees whether any began and ended between.
    static size_t workBegun();
    // Held while the work runs; dropping it (the work done or thrown away) ends it.
    using WorkToken = std::shared_ptr<void>;
    static WorkToken beginWork();
    // Messages scheduled with sendImMessageLater and not yet sent: they come
    // only when the loop's clock reaches their time.
    static size_t deliveriesScheduled();

    // ---- Start-up and application events
    void startImClient(const std::string& appKey, const std::string& apnsCertName);
    const std::string& appKey() const { return appKey_; }
    // The launch hand-over (DidFinishLaunching) starts the automatic login
    // once when it is enabled and an account is remembered: the account's
    // store opens at once (the "starting" callback, without an error), then
    // the service is asked. On a device without a network the account stays
    // open on the device, disconnected (as the connection callback tells),
    // and the service is asked when the network comes; its refusal (the
    // password, the account removed) ends the automatic login with an
    // error and closes the account.
    void forwardImAppEvent(ImAppEvent event, const JsonPtr& launchOptions = nullptr);
    // The push device token, or the failure to get one.
    void forwardImDeviceToken(const std::string& token, const ImErrorOpt& failure = std::nullopt);

    // ---- Listeners
    // Registers a listener once (a repeated registration changes nothing).
    // The listener is held weakly; callbacks run on `queue`, or on the main
    // run loop without one.
    void addImListener(const std::weak_ptr<ImChatDelegate>& listener, DispatchQueue* queue = nullptr);
    void removeImListener(const ImChatDelegate* listener);
    void removeImListener(const std::shared_ptr<ImChatDelegate>& listener) { removeImListener(listener.get()); }

    // ---- Account
    bool autoFetchBuddies() const;
    void setAutoFetchBuddies(bool enabled);
    // Persisted: log in automatically at the next launch.
    bool autoLoginEnabled() const;
    void setAutoLoginEnabled(bool enabled);
    void loginImAccount(const std::string& name, const std::string& password,
                        Completion<const ImLoginInfo&, const ImErrorOpt&> completion = {}, DispatchQueue* queue = nullptr);
    void logoutImAccount(bool unbindDeviceToken, Completion<const ImErrorOpt&> completion = {},
                         DispatchQueue* queue = nullptr);
    // (Re)loads the logged-in account's conversations and lists from the store.
    void loadImLocalStore();
    // Empty when logged out.
    std::string currentImAccountName() const;
    bool isLoggedIn() const;
    ImConnectionState connectionState() const;
    // What went wrong when the store was opened ("" when nothing did).
    std::string storeProblem() const;

    // ---- Push options
    ImPushOptions imPushOptions() const;
    void updateImPushOptions(const ImPushOptions& options, Completion<const ImPushOptions&, const ImErrorOpt&> completion = {},
                             DispatchQueue* queue = nullptr);
    std::string pushNickname() const;
    void setPushNickname(const std::string& nickname);
    std::vector<std::string> mutedImGroupIds() const;

    // ---- Conversations
    // The conversation with `chatter`, created (and stored) when missing.
    ImConversationPtr openImConversation(const std::string& chatter, ImConversationType type);
    // Newest activity first; empty conversations last.
    std::vector<ImConversationPtr> allImConversations() const;
    // Reloads the conversations from the store.
    std::vector<ImConversationPtr> loadImConversations(bool appendToChat = false);
    bool removeImConversation(const std::string& chatter, bool deleteMessages, bool updateConversationList = true);
    bool removeImConversations(const std::vector<std::string>& chatters, bool deleteMessages,
                               bool updateConversationList = true);
    int imUnreadCount() const;

    // ---- Messages
    // Sends asynchronously: the answer is `message` itself, stored, read and
    // delivering; its state turns delivered or failed before onImMessageSent.
    ImMessagePtr sendImMessage(const ImMessagePtr& message,
                               Completion<const ImMessagePtr&, const ImErrorOpt&> completion = {});
    // Sends the message `make` builds `delay` seconds from now on the loop's
    // clock, as a person answering would (nothing is sent when it builds
    // none, or when this client is gone by then). Counted in
    // deliveriesScheduled() until then.
    void sendImMessageLater(double delay, std::function<ImMessagePtr()> make);
    // While held, the messages sent stay sending, as on a connection that
    // stalled: none reaches the service, and none counts as work under way,
    // so nothing waits for them. Released, they go in the order sent; what
    // is held when the program ends is never sent and tells no one.
    //
    // Nothing stays sending across a run: when an account's store is opened
    // (a launch, a login, an automatic login without a network) or reloaded
    // (loadImLocalStore), every message of it stored as delivering that no
    // send of this client is carrying fails, so its failure mark sends it
    // again. So does one whose send ended after its account logged out, at
    // the account's next login; one still carried then (logged out and in
    // again while it waits) goes on, and its outcome is stored.
    void holdSends(bool hold);
    bool sendsHeld() const;
    // Sends a failed or pending message again, with the same id.
    ImMessagePtr resendImMessage(const ImMessagePtr& message,
                                 Completion<const ImMessagePtr&, const ImErrorOpt&> completion = {});
    // Stores a message that is never sent (added to its conversation).
    bool insertLocalImMessage(const ImMessagePtr& message);
    bool saveImMessageExt(const ImMessagePtr& message);
    // One-to-one messages received only; the sender's copy becomes read-acked.
    bool sendImReadReceipt(const ImMessagePtr& message);
    void fetchImThumbnail(const ImMessagePtr& message,
                          Completion<const ImMessagePtr&, const ImErrorOpt&> completion = {},
                          DispatchQueue* queue = nullptr);
    void fetchImAttachment(const ImMessagePtr& message,
                           Completion<const ImMessagePtr&, const ImErrorOpt&> completion = {},
                           DispatchQueue* queue = nullptr);

    // ---- Chat rooms
    void joinImChatRoom(const std::string& roomId, Completion<const ImChatRoomPtr&, const ImErrorOpt&> completion = {},
                        DispatchQueue* queue = nullptr);
    void leaveImChatRoom(const std::string& roomId, Completion<const ImChatRoomPtr&, const ImErrorOpt&> completion = {},
                         DispatchQueue* queue = nullptr);

    // ---- Groups
    using GroupCompletion = Completion<const ImGroupPtr&, const ImErrorOpt&>;
    std::vector<ImGroupPtr> myImGroups() const;
    // The group object for `groupId` (an empty one when unknown).
    ImGroupPtr lookUpImGroup(const std::string& groupId);
    void refreshMyImGroups(Completion<const std::vector<ImGroupPtr>&, const ImErrorOpt&> completion = {},
                           DispatchQueue* queue = nullptr);
    void fetchImGroupInfo(const std::string& groupId, bool includeOccupants, GroupCompletion completion = {},
                          DispatchQueue* queue = nullptr);
    void createImGroup(const std::string& subject, const std::string& description,
                       const std::vector<std::string>& invitees, const std::string& welcomeMessage,
                       const ImGroupSetting& setting, GroupCompletion completion = {}, DispatchQueue* queue = nullptr);
    void changeImGroupSubject(const std::string& subject, const std::string& groupId, GroupCompletion completion = {},
                              DispatchQueue* queue = nullptr);
    void muteImGroupPush(const std::string& groupId, bool ignore, GroupCompletion completion = {},
                         DispatchQueue* queue = nullptr);
    void blockImGroup(const std::string& groupId, bool block, GroupCompletion completion = {},
                      DispatchQueue* queue = nullptr);
    // Owner only.
    void destroyImGroup(const std::string& groupId, GroupCompletion completion = {}, DispatchQueue* queue = nullptr);
    // Members only; the owner is refused.
    void leaveImGroup(const std::string& groupId, GroupCompletion completion = {}, DispatchQueue* queue = nullptr);
    // Synchronous. On an error the group comes back unchanged.
    ImGroupPtr addImGroupMembers(const std::vector<std::string>& names, const std::string& groupId,
                                 const std::string& welcomeMessage, ImErrorOpt* error = nullptr);
    void fetchImGroupBans(const std::string& groupId,
                          Completion<const std::vector<std::string>&, const ImErrorOpt&> completion = {},
                          DispatchQueue* queue = nullptr);
    void unbanImGroupMembers(const std::vector<std::string>& names, const std::string& groupId,
                             GroupCompletion completion = {}, DispatchQueue* queue = nullptr);
    void fetchPublicImGroups(const std::string& cursor, int pageSize,
                             Completion<const ImPublicGroupPage&, const ImErrorOpt&> completion = {},
                             DispatchQueue* queue = nullptr);
    void searchPublicImGroup(const std::string& groupId, GroupCompletion completion = {}, DispatchQueue* queue = nullptr);
    void joinPublicImGroup(const std::string& groupId, GroupCompletion completion = {}, DispatchQueue* queue = nullptr);
    void applyToJoinImGroup(const std::string& groupId, const std::string& groupName, const std::string& message,
                            GroupCompletion completion = {}, DispatchQueue* queue = nullptr);
    ImErrorOpt acceptImJoinApplication(const std::string& groupId, const std::string& groupName,
                                       const std::string& applicant);
    ImErrorOpt rejectImJoinApplication(const std::string& groupId, const std::string& groupName,
                                       const std::string& applicant, const std::string& reason = {});
    ImErrorOpt rejectImGroupInvitation(const std::string& groupId, const std::string& inviter,
                                       const std::string& reason = {});

    // ---- Buddies and blacklist
    std::vector<ImBuddyPtr> imBuddies() const;
    // The buddy entry for `name` (a new one without relation when unknown).
    ImBuddyPtr lookUpImBuddy(const std::string& name) const;
    void refreshImBuddies(Completion<const std::vector<ImBuddyPtr>&, const ImErrorOpt&> completion = {},
                          DispatchQueue* queue = nullptr);
    ImErrorOpt sendImBuddyRequest(const std::string& name, const std::string& message);
    ImErrorOpt acceptImBuddyRequest(const std::string& name);
    ImErrorOpt rejectImBuddyRequest(const std::string& name, const std::string& reason);
    ImErrorOpt removeImBuddy(const std::string& name, bool removeFromServer);
    std::vector<std::string> imBlockedNames() const;
    // Synchronous fetch from the service.
    std::vector<std::string> fetchImBlockedNames(ImErrorOpt* error = nullptr);
    void fetchImBlockedList(Completion<const std::vector<std::string>&, const ImErrorOpt&> completion = {},
                            DispatchQueue* queue = nullptr);
    void blockImBuddy(const std::string& name, int relationship, Completion<const ImErrorOpt&> completion = {},
                      DispatchQueue* queue = nullptr);
    void unblockImBuddy(const std::string& name, Completion<const ImErrorOpt&> completion = {},
                        DispatchQueue* queue = nullptr);

    std::vector<ImRobotPtr> imRobots() const;

private:
    friend class ImService;
    friend class ImConversation;

    struct Listener {
        std::weak_ptr<ImChatDelegate> delegate;
        const ImChatDelegate* key = nullptr;
        DispatchQueue* queue = nullptr;
        std::shared_ptr<std::atomic<bool>> active;
    };

    ImClient(std::shared_ptr<ImService> service, std::string folder);

    // Posts `call` for every listener in registration order.
    void notify(std::function<void(ImChatDelegate&)> call);
    static void complete(DispatchQueue* queue, std::function<void()> work);
    std::weak_ptr<ImClient> weakSelf() { return weak_from_this(); }

    // Account state (mutex_ held)
    bool openAccountLocked(const std::string& name);
    void closeAccountLocked();
    void loadListsLocked();
    void saveListsLocked();
    void savePrefs();
    void loadPrefs();
    std::string accountFolderLocked() const;
    ImErrorOpt onlineErrorLocked() const;
    // The error of a call that needs the service while the device's network
    // is away (nothing for a client of another phone).
    ImErrorOpt offlineError() const;
    // The connection follows the network the client has: cut off without
    // one, back (with what waited) when it returns.
    void followNetwork(bool available);
    // The automatic login's turn at the service: without a network it waits
    // for one, the account open on the device; a refusal closes it.
    // `resumed`: the network came for a login that waited (and still does).
    void loginAutomatically(const std::string& name, const std::string& password, bool resumed);
    void finishLogin(const std::string& name, const ImErrorOpt& error, bool automatic,
                     Completion<const ImLoginInfo&, const ImErrorOpt&> completion, DispatchQueue* queue);

    // Messages (main thread)
    // `made` (when given) tells whether the conversation was made now.
    ImConversationPtr conversationLocked(const std::string& chatter, ImConversationType type, bool create,
                                         bool* made = nullptr);
    // What a store transaction that was not kept made in memory, forgotten
    // again as the store forgot it: the messages it stored, the
    // conversations it made.
    void forgetUnkeptLocked(const std::vector<ImMessagePtr>& messages, const std::vector<std::string>& conversations);
    ImMessagePtr adoptLocked(const ImMessagePtr& message);
    std::vector<ImMessagePtr> loadEarlier(const std::string& chatter, int64_t before, int count);
    ImMessagePtr latestOf(const std::string& chatter);
    int unreadOf(const std::string& chatter);
    bool markAllRead(const std::string& chatter);
    bool markRead(const std::string& chatter, const std::string& messageId);
    void removeMessage(ImConversation& conversation, const std::string& messageId);
    void removeAllMessages(ImConversation& conversation);
    void saveConversationExt(const ImConversation& conversation);
    bool prepareOutgoing(ImMessage& message);
    // A video's size, length and thumbnail (its first picture) from the movie.
    void prepareOutgoingVideo(const ImMessage& message, ImVideoBody& video);
    // Held by a send from the moment its message is stored as delivering
    // until its transmission has written how it ended (or is dropped
    // without running): while any is held for a message, opening a store
    // leaves that message delivering.
    using CarryToken = std::shared_ptr<void>;
    CarryToken carryLocked(const ImMessagePtr& message);
    // Fails the open store's outgoing messages left delivering that no send
    // carries: a program that ended with them under way, or a send whose
    // outcome the store did not take.
    void failLeftBehindLocked();
    void scheduleTransmit(const ImMessagePtr& message, const std::string& account, CarryToken carry,
                          Completion<const ImMessagePtr&, const ImErrorOpt&> completion,
                          ImErrorOpt early = std::nullopt);
    void transmit(const ImMessagePtr& message, const std::string& account, CarryToken& carry,
                  Completion<const ImMessagePtr&, const ImErrorOpt&> completion, ImErrorOpt early = std::nullopt);
    void fetchFile(const ImMessagePtr& message, bool thumbnail, Completion<const ImMessagePtr&, const ImErrorOpt&> completion,
                   DispatchQueue* queue);
    std::string filesFolderLocked() const;

    // Arrivals from the service (main thread)
    // Stores an arrival (inside the caller's transaction); the chatter of a
    // conversation it made is added to `made`.
    ImMessagePtr acceptIncomingLocked(const Json& wire, std::vector<std::string>& made);
    void receiveMessage(const std::string& account, const Json& wire);
    // Answers whether the store kept them: those it did not keep wait on
    // the service for the next login.
    bool receiveOffline(const std::string& account, const std::vector<JsonPtr>& wires);
    void receiveReceipt(const std::string& account, const ImReadReceipt& receipt);
    void receiveConnection(const std::string& account, ImConnectionState state);
    void receiveSessionEnded(const std::string& account, bool removed);
    void receiveBuddyEvent(const std::string& account, std::function<void(ImChatDelegate&)> call);
    void receiveGroupUpdate(const std::string& account, const std::string& groupId, const ImGroup::Fields& fields,
                            std::function<void(ImChatDelegate&, const ImGroupPtr&)> call);
    void receiveGroupRemoved(const std::string& account, const std::string& groupId, const ImGroup::Fields& fields,
                             ImGroupLeaveReason reason);
    void receiveAccountEvent(const std::string& account, std::function<void(ImChatDelegate&)> call);
    void syncBuddiesLocked();
    void syncBlockedLocked();
    void syncGroupsLocked();
    ImGroupPtr groupObjectLocked(const std::string& groupId);
    // A group of a public page: the known object when there is one, else one
    // held only by its users (released with the pages that list it).
    ImGroupPtr pageGroupLocked(const std::string& groupId, const ImGroup::Fields& fields);
    ImGroupPtr applyGroupLocked(const std::string& groupId, const ImGroup::Fields& fields);
    // Drops the group from my list and saves the lists.
    void forgetGroupLocked(const std::string& groupId);
    // Tells the listeners about the current list of my groups.
    void notifyGroupListChanged();

    // Shared bodies of the paired operations (destroy/leave, join/leave a room, block/unblock).
    using GroupExit = ImErrorOpt (ImService::*)(const std::string&, const std::string&);
    using RoomCall = ImErrorOpt (ImService::*)(const std::string&, const std::string&, ImChatRoom&);
    void exitImGroup(const std::string& groupId, GroupExit call, GroupCompletion completion, DispatchQueue* queue);
    void runRoomOperation(const std::string& roomId, RoomCall call,
                          Completion<const ImChatRoomPtr&, const ImErrorOpt&> completion, DispatchQueue* queue);
    void setImBuddyBlocked(const std::string& name, bool blocking, Completion<const ImErrorOpt&> completion,
                           DispatchQueue* queue);

    std::shared_ptr<ImService> service_;
    std::string folder_;
    std::string appKey_;
    std::string apnsCertName_;

    mutable std::mutex listenersMutex_;
    std::vector<Listener> listeners_;

    mutable std::recursive_mutex mutex_;
    std::unique_ptr<ImStore> store_;
    std::string account_;
    bool loggedIn_ = false;
    ImConnectionState connection_ = ImConnectionDisconnected;
    bool autoFetchBuddies_ = false;
    bool autoLoginEnabled_ = false;
    bool autoLoginTried_ = false;
    // The automatic login found no network: logged in on the device only.
    bool autoLoginWaiting_ = false;
    std::string rememberedAccount_;
    std::string rememberedPassword_;
    std::string deviceToken_;
    std::string storeProblem_;
    std::map<std::string, ImConversationPtr> conversations_;
    std::unordered_map<std::string, std::weak_ptr<ImMessage>> liveMessages_;
    std::size_t pruneAt_ = 1024;
    std::map<std::string, ImGroupPtr> groups_;
    // Groups met only on public pages, while someone holds them.
    std::map<std::string, std::weak_ptr<ImGroup>> pageGroups_;
    std::vector<std::string> myGroupIds_;
    std::vector<ImBuddyPtr> buddies_;
    std::vector<std::string> blocked_;
    ImPushOptions pushOptions_;
    // The messages sends are carrying, by id: how many sends, and the message.
    struct Carried {
        int sends = 0;
        std::weak_ptr<ImMessage> message;
    };
    std::unordered_map<std::string, Carried> carried_;
    bool sendsHeld_ = false;
    std::vector<std::function<void()>> heldSends_;
    bool onDevice_ = false;
    std::shared_ptr<void> networkWatch_;
};

using ImChatService = ImClient;

}  // namespace platform
