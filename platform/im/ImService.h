#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/JsonRowStore.h"
#include "platform/im/ImServiceUndo.h"
#include "platform/im/ImTypes.h"

namespace platform {

class ImClient;

// The instant-messaging service, in process: accounts, sessions, buddies,
// blacklists, groups, chat rooms, offline queues and uploaded files. Clients
// reach it with plain calls; whatever it sends to a client arrives through
// the main run loop, as from a network. An unknown account name is
// registered on its first login with the password given then.
//
// The injection calls play the other side in tests and in the runner's demo.
// Thread-safe.
class ImService : public std::enable_shared_from_this<ImService> {
public:
    // The longest text of a message the service carries, in UTF-16 units.
    static constexpr size_t kLongestText = 5000;
    // The most names on an account's buddy list (its buddies and those it
    // asked): a request or an answer that would pass it is refused. And the
    // most members a group takes, whatever its settings ask for.
    static constexpr size_t kMostBuddies = 1000;
    static constexpr int kMostGroupMembers = 1000;

    // A service whose uploaded files live in `folder`.
    static std::shared_ptr<ImService> create(const std::string& folder);
    // The process-wide service that ImClient::shared() talks to (files under
    // the sandbox's Library folder).
    static std::shared_ptr<ImService> shared();
    // Replaces the process-wide service (tests); nothing makes a fresh one at
    // the next use.
    static void setShared(std::shared_ptr<ImService> service);
    // A service that keeps what lasts in `folder` ("service.db"): the
    // accounts with their first logins, contacts, friend requests, blacklists
    // and push options, the groups with their settings, and the messages
    // waiting for an account that is not logged in; read now and
    // written as they change, so the next run of the program meets them as
    // they were (and an account's first login happens once). A store that
    // cannot be read is moved aside and the service starts empty.
    static std::shared_ptr<ImService> open(const std::string& folder);
    // Whether the service was opened on what an earlier run kept.
    bool restored() const { return restored_; }
    // Runs `changes` (calls of this service, such as a set-up that makes many
    // groups) and keeps all they keep in one write of the store (all of it,
    // or none when the store refuses it: ImErrorStoreFailed, and the service
    // holds none of it either). An exception from `changes` undoes them all
    // and goes on to the caller.
    //
    // Every call below that changes the service answers the same way when
    // the store refuses what it changed (nothing when it was kept, or when
    // there was nothing to do).
    ImErrorOpt keepTogether(const std::function<void()>& changes);

    const std::string& folder() const { return folder_; }

    // ---- Accounts
    ImErrorOpt registerAccount(const std::string& name, const std::string& password);
    bool hasAccount(const std::string& name) const;
    // Whether the account has had its first login (and what the service does
    // at that login only, such as joining the demo's groups).
    bool hasLoggedInBefore(const std::string& name) const;
    bool isOnline(const std::string& name) const;
    std::size_t offlineMessageCount(const std::string& name) const;

    // ---- Injection: messages and receipts
    // Routes `message` as if `message.from` had sent it (bodies with local
    // files are uploaded first). With `offline` the message waits in the
    // receiver's offline queue until its next login, even when online.
    ImErrorOpt injectMessage(const ImMessage& message, bool offline = false);
    // The next `times` sends of `account` are refused with `error` (for
    // example 1015, forbidden words).
    ImErrorOpt forceSendResult(const std::string& account, const ImError& error, int times = 1);
    // `reader` has read message `messageId` that `sender` sent.
    ImErrorOpt injectReadReceipt(const std::string& reader, const std::string& sender, const std::string& messageId);

    // ---- Injection: attachments
    // The next `count` downloads fail.
    ImErrorOpt failNextDownloads(int count);
    // Progress values reported before a download completes (default 0.5, 1.0).
    ImErrorOpt setDownloadProgressSteps(std::vector<float> steps);

    // ---- Injection: logoff and push options
    // The next logoff of `account` fails (its session stays, its client stays logged in).
    ImErrorOpt failNextLogoff(const std::string& account);
    // Every push-options update the clients of `account` sent, oldest first.
    std::vector<ImPushOptions> pushOptionsUpdates(const std::string& account) const;

    // ---- Injection: account and connection events
    ImErrorOpt setConnectionState(const std::string& account, ImConnectionState state);
    // Another device logged in with the account: its session ends.
    ImErrorOpt injectLoggedInElsewhere(const std::string& account);
    // The account is deleted on the service: its session ends.
    ImErrorOpt removeAccount(const std::string& account);
    void injectServersChanged();
    void injectAppKeyChanged();
    void injectRemoteNotification(const std::string& account, const JsonPtr& userInfo);

    // ---- Injection: groups, buddies, rooms, robots
    // A group made by `owner` (who need not be online); answers its id.
    std::string createGroupAs(const std::string& owner, const std::string& subject,
                              const std::vector<std::string>& members, const ImGroupSetting& setting,
                              const std::string& description = {});
    // The owner removes members (each is told with reason 1).
    ImErrorOpt removeGroupMembers(const std::string& groupId, const std::vector<std::string>& names);
    ImErrorOpt banGroupMembers(const std::string& groupId, const std::vector<std::string>& names);
    ImErrorOpt changeGroupSubjectAs(const std::string& groupId, const std::string& subject);
    // The owner dissolves the group (each other member is told with reason 2).
    ImErrorOpt destroyGroupAs(const std::string& owner, const std::string& groupId);
    void sendBuddyRequestAs(const std::string& from, const std::string& to, const std::string& message);
    ImErrorOpt createChatRoom(const std::string& roomId, const std::string& subject);
    void joinChatRoomAs(const std::string& roomId, const std::string& name);
    void leaveChatRoomAs(const std::string& roomId, const std::string& name);
    ImErrorOpt removeFromChatRoom(const std::string& roomId, const std::string& name);
    ImErrorOpt addRobot(const std::string& name, const std::string& nickname);
    // `name` puts `other` on its blacklist (as its client would).
    void blockAs(const std::string& name, const std::string& other);
    // Runs when an account logs in for the first time on this service, on the
    // thread of that login, before its client reads its lists: a handler may
    // give the new account its groups, contacts or blacklist, and what it
    // changes is kept with the login, or none of it.
    ImErrorOpt setFirstLoginHandler(std::function<void(const std::string& name)> handler);
    // Runs `handler` at first logins too, after the handlers set before it.
    ImErrorOpt addFirstLoginHandler(std::function<void(const std::string& name)> handler);
    // `applicant` applies to join the group, whatever its style (the owner is
    // told as by an application from the applicant's client).
    ImErrorOpt applyToJoinGroupAs(const std::string& applicant, const std::string& groupId, const std::string& message);
    // The ids of the groups `owner` owns.
    std::vector<std::string> groupIdsOwnedBy(const std::string& owner) const;
    // The oldest group `owner` owns with that subject; empty when there is none.
    std::string groupOwnedBy(const std::string& owner, const std::string& subject) const;
    // The owner puts `names` into her group (each is told as by an invitation).
    ImErrorOpt addGroupMembersAs(const std::string& owner, const std::string& groupId,
                                 const std::vector<std::string>& names);

    // ---- Injection: public pages on a slow network
    // While held, the answers to public-page fetches wait (in request order)
    // instead of reaching their clients.
    ImErrorOpt holdPublicPages(bool hold);
    std::size_t heldPublicPageCount() const;
    // Lets the held answers go, the newest first when `newestFirst`.
    ImErrorOpt releasePublicPages(bool newestFirst = false);

    // ---- Measuring
    // How many writes the changes so far recorded to be able to undo them
    // (one an entry of an account, a group or a queue, or a setting): what
    // one change costs is the count it adds, whatever the service holds.
    std::size_t recordedWrites() const;

private:
    friend class ImClient;

    struct Relation {
        ImFollowState state = ImFollowStateNotFollowed;
        bool pending = false;
    };
    struct Group {
        std::string id;
        std::string subject;
        std::string description;
        std::string owner;
        std::vector<std::string> members;  // owner first
        ImGroupSetting setting;
        std::set<std::string> bans;
        std::set<std::string> blockedBy;
        std::set<std::string> pushDisabled;
        std::set<std::string> applicants;
    };
    struct Room {
        std::string id;
        std::string subject;
        std::vector<std::string> members;
    };
    struct Session {
        std::weak_ptr<ImClient> client;
        ImConnectionState state = ImConnectionConnected;
    };
    using ClientEvent = std::function<void(ImClient&)>;
    // A message waiting for an account that is not logged in, and the row
    // of the store it is kept in (one a message: one more costs one row).
    struct OfflineMessage {
        uint64_t row = 0;
        JsonPtr message;
    };
    // An event waiting for an account that is not logged in, as it is kept:
    // its kind and its arguments, and its row.
    struct OfflineEvent {
        std::string kind;
        JsonPtr args;
        uint64_t row = 0;
    };
    // The waiting events as they are told at a login: a group's join that a
    // later removal of the member from that group overtook is left out.
    static std::vector<OfflineEvent> withoutStaleJoins(const std::vector<OfflineEvent>& events);

    explicit ImService(std::string folder);

    // The service's lock for one call that changes it, as a database's
    // transaction guard: nothing the call changes is kept unless it says it
    // is done. done() writes all the call changed in the store together (all
    // or none) and sends what the call sends to clients. A change that ends
    // without done() (a refusal's early return, an exception), or whose
    // writes the store refuses, is undone whole, with a store or without
    // one: the service's memory is as it was when the change began, the
    // store's writes are rolled back, nothing it would send goes out. The
    // undo puts back only what the change wrote (journal_ records it), so
    // it costs by the change's own size, and it cannot throw. Calls made
    // inside another (keepTogether's changes, a first login's handler) join
    // it: what such a call keeps is written when the outer change is done,
    // and one that is undone undoes its own changes only. The id counter is
    // never taken back: an id handed out once is not handed out again.
    class Change {
    public:
        explicit Change(ImService& service);
        // Undoes the change unless done() kept it.
        ~Change();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

        // Keeps what the call changed and ends the change: answers `answer`
        // when it was kept (a change inside another: when its writes went
        // well so far), or else ImErrorStoreFailed, the change undone. The
        // caller answers it on, or acts on it.
        [[nodiscard]] ImErrorOpt done(ImErrorOpt answer = std::nullopt);

    private:
        void undo() noexcept;

        ImService& service_;
        std::unique_lock<std::recursive_mutex> lock_;
        std::optional<JsonRowStore::Batch> batch_;
        std::size_t unsentBefore_ = 0;
        std::size_t mark_ = 0;  // the journal's length when the change began
        bool ended_ = false;
    };
    // The service's lock for a call that only reads it.
    class Reading {
    public:
        explicit Reading(const ImService& service) : lock_(service.mutex_) {}

    private:
        std::unique_lock<std::recursive_mutex> lock_;
    };

    // Calls of the clients
    ImErrorOpt login(const std::string& name, const std::string& password, const std::shared_ptr<ImClient>& client);
    ImErrorOpt logout(const std::string& name, const ImClient* client);
    // The logoff a client asks for: fails once after failNextLogoff, else logs out.
    ImErrorOpt logoff(const std::string& name, const ImClient* client);
    ImErrorOpt checkSession(const std::string& name, const ImClient* client) const;
    // The connection of `client`'s session changes from the client's side
    // (its device's network went, or came back): nothing is sent while it is
    // cut off, and nothing is told to the client, which knows. Refused when
    // the session is not the client's (ended, or another device's).
    ImErrorOpt switchConnection(const std::string& name, const ImClient* client, ImConnectionState state);
    // Sends the messages and events that waited for `name`.
    void flushOffline(const std::string& name);
    ImErrorOpt routeMessage(const std::string& from, const Json& message);
    ImErrorOpt routeReceipt(const ImReadReceipt& receipt);
    // Copies a local file into the service; answers its remote path ("" on failure).
    std::string upload(const std::string& localPath);
    // Copies a served file to `destination`; a path that leaves the
    // service's files folder names none.
    ImErrorOpt download(const std::string& remotePath, const std::string& destination);
    // Whether every attachment path of a message's bodies names a file
    // inside the service's files folder; a message with any other is refused.
    bool attachmentsInsideFiles(const Json& message) const;
    // Whether every text of a message's bodies a member reads (a text's,
    // a place's address, a file's name) is plain text (isPlainText) of at
    // most kLongestText UTF-16 units; a message with any other is refused
    // (ImErrorInvalidArgument), so the sender sees it fail.
    static bool textsPlain(const Json& message);
    std::vector<float> downloadProgressSteps() const;

    ImErrorOpt buddyRequest(const std::string& from, const std::string& to, const std::string& message);
    ImErrorOpt acceptBuddy(const std::string& name, const std::string& requester);
    ImErrorOpt rejectBuddy(const std::string& name, const std::string& requester, const std::string& reason);
    ImErrorOpt removeBuddy(const std::string& name, const std::string& buddy);
    std::vector<ImBuddy> buddies(const std::string& name) const;
    std::vector<std::string> blocked(const std::string& name) const;
    ImErrorOpt block(const std::string& name, const std::string& other, bool blocking);

    ImGroup::Fields groupFields(const Group& group, const std::string& viewer, bool withOccupants) const;
    std::vector<std::pair<std::string, ImGroup::Fields>> groupsOf(const std::string& name) const;
    ImErrorOpt groupInfo(const std::string& groupId, const std::string& viewer, bool withOccupants,
                         ImGroup::Fields& out) const;
    ImErrorOpt createGroup(const std::string& owner, const std::string& subject, const std::string& description,
                           const std::vector<std::string>& invitees, const std::string& welcome,
                           const ImGroupSetting& setting, std::string& groupId);
    ImErrorOpt changeSubject(const std::string& name, const std::string& groupId, const std::string& subject);
    ImErrorOpt setGroupPush(const std::string& name, const std::string& groupId, bool ignore);
    ImErrorOpt setGroupBlocked(const std::string& name, const std::string& groupId, bool blocked);
    ImErrorOpt destroyGroup(const std::string& name, const std::string& groupId);
    ImErrorOpt leaveGroup(const std::string& name, const std::string& groupId);
    ImErrorOpt addMembers(const std::string& name, const std::string& groupId,
                          const std::vector<std::string>& names, const std::string& welcome);
    ImErrorOpt unban(const std::string& name, const std::string& groupId, const std::vector<std::string>& names);
    ImErrorOpt publicGroups(const std::string& cursor, int pageSize, const std::string& viewer,
                            std::vector<std::pair<std::string, ImGroup::Fields>>& page, std::string& next) const;
    // Delivers a public-page answer now, or keeps it while pages are held.
    void answerPublicPage(std::function<void()> answer);
    ImErrorOpt joinPublic(const std::string& name, const std::string& groupId);
    ImErrorOpt applyToJoin(const std::string& name, const std::string& groupId, const std::string& message);
    // Notes the applicant and tells the owner (mutex_ held).
    void applyLocked(const std::string& groupId, const std::string& applicant, const std::string& message);
    ImErrorOpt answerApplication(const std::string& name, const std::string& groupId, const std::string& applicant,
                                 bool accept, const std::string& reason);
    ImErrorOpt rejectInvitation(const std::string& name, const std::string& groupId, const std::string& inviter);

    ImErrorOpt joinRoom(const std::string& name, const std::string& roomId, ImChatRoom& out);
    ImErrorOpt leaveRoom(const std::string& name, const std::string& roomId, ImChatRoom& out);
    void takeOutOfRoomLocked(const std::string& roomId, const std::string& name);

    ImPushOptions pushOptions(const std::string& name) const;
    ImErrorOpt setPushOptions(const std::string& name, const ImPushOptions& options);
    // An update a client sends: set and recorded.
    ImErrorOpt updatePushOptions(const std::string& name, const ImPushOptions& options);
    std::vector<ImRobot> robots() const;

    // Runs `task` on the main run loop once the change that sends it is
    // kept, or now from a call that changes nothing (mutex_ held); hands
    // `event` to the client, while it lives.
    void post(std::function<void()> task);
    void postToClient(const std::weak_ptr<ImClient>& client, ClientEvent event);
    // The waiting messages and events handed to `name`'s client by
    // flushOffline: they leave the queue (and the store) when the client
    // took them, and wait for the next login when it did not.
    void offlineHandedOver(const std::string& name, const std::vector<JsonPtr>& messages,
                           const std::vector<JsonPtr>& events, bool taken);

    // Delivery (mutex_ held): to the online session through the run loop, or
    // (a kept event) into the offline queue, kept with the rest.
    void sendEvent(const std::string& name, ClientEvent event);
    void sendKeptEvent(const std::string& name, const std::string& kind, const Json& args);
    // The call of `name`'s client a kept event makes (nothing for a kind it does not know).
    static ClientEvent clientEvent(const std::string& name, const OfflineEvent& event);
    void deliverMessage(const std::string& name, const Json& message, bool forceOffline);
    void memberAdded(const Group& group, const std::string& name, const std::string& inviter,
                     const std::string& welcome);
    void groupRemoved(const std::string& name, const std::string& groupId, const ImGroup::Fields& fields,
                      ImGroupLeaveReason reason);
    // Tells the group's members (but `except`) of its fields as they are now.
    void sendGroupInfoChanged(const Group& group, const std::string& except = {});
    // Takes `name` out of the group's members and keeps the group.
    void takeOutMemberLocked(const std::string& groupId, const std::string& name);
    ImErrorOpt routeLocked(const std::string& from, const Json& message, bool forceOffline);
    // Whether either account has the other on its blacklist.
    bool blockedBetweenLocked(const std::string& a, const std::string& b) const;
    // Whether a buddy request of `from` waits for `to`'s answer.
    bool hasBuddyRequestLocked(const std::string& to, const std::string& from) const;
    // Whether `name` has kMostBuddies names on its list, `other` not among them.
    bool buddyListFullLocked(const std::string& name, const std::string& other) const;
    // Group look-ups that also check the caller's standing: the owner, a
    // member, or someone who may join. They change nothing: a call writes
    // the group (state_.groups.in(id, &Group::members), say) once it is
    // past its refusals.
    ImErrorOpt ownedGroupLocked(const std::string& name, const std::string& groupId, const char* ownerOnly,
                                const Group*& group) const;
    ImErrorOpt memberGroupLocked(const std::string& name, const std::string& groupId, const Group*& group) const;
    ImErrorOpt newcomerGroupLocked(const std::string& name, const std::string& groupId, const Group*& group) const;

    // What lasts, in the store of an opened service (mutex_ held); nothing
    // without one.
    void loadKeptLocked();
    void loadAccountsLocked();
    void loadGroupsLocked();
    // The waiting messages and events, one row each; an older store's (one
    // row an account) converted to rows.
    void loadWaitingLocked();
    void convertOlderWaitingLocked();
    void keepAccountLocked(const std::string& name) const;
    void keepGroupLocked(const Group& group) const;
    void forgetGroupLocked(const std::string& groupId) const;
    void keepCounterLocked() const;
    // A message or event queued for `name`, written as a row of its own;
    // one that leaves the queue, its row erased.
    void keepWaitingLocked(const std::string& name, const OfflineMessage& message) const;
    void keepWaitingLocked(const std::string& name, const OfflineEvent& event) const;
    void forgetWaitingLocked(const OfflineMessage& message) const;
    void forgetWaitingLocked(const OfflineEvent& event) const;

    std::string folder_;
    // The store (set once, at the open). Outside State: it is the other half
    // of each change, undone by its own batch (a change's writes roll back
    // with it), not by the journal.
    std::shared_ptr<JsonRowStore> kept_;
    bool restored_ = false;
    // Every store write happens under it, so no call waits for another
    // thread's batch while holding it.
    mutable std::recursive_mutex mutex_;
    // What the open change sends once it is kept. Outside State: it lives
    // only while a change is open, and the change itself empties it (sent
    // when kept, cut back to where it began when undone).
    std::vector<std::function<void()>> unsent_;
    // Outside State: never taken back, so an id (or a waiting row's number)
    // handed out by a change that was undone is not handed out again; a
    // file named after it may be there already. The ids are kept with the
    // changes that use them (keepCounterLocked); the row numbers start
    // after the rows the store holds.
    uint64_t nextId_ = 1;
    uint64_t nextWaitingRow_ = 1;

    // Everything a change may alter. Each member is an undoable container
    // (ImServiceUndo.h) bound to journal_: a change's writes record what
    // they replace, and an undone change puts that back. A member of any
    // other type does not compile (bindToJournal), so a member added here is
    // covered by the undo by being declared. A write outside a change (and
    // outside the restoring of an opened service) is a fault that stops a
    // debug build: nothing could undo it.
    struct State {
        UndoableMap<std::string, std::string> accounts;  // name -> password
        UndoableSet<std::string> loggedInBefore;         // accounts that have had a session
        UndoableValue<std::function<void(const std::string& name)>> firstLoginHandler;
        UndoableMap<std::string, Session> sessions;
        UndoableMap<std::string, std::vector<OfflineMessage>> offlineMessages;
        UndoableMap<std::string, std::vector<OfflineEvent>> offlineEvents;
        // Waiting messages and events (by their kept value) handed to a client, not yet taken.
        UndoableSet<const Json*> handedOver;
        UndoableMap<std::string, std::vector<ImError>> forcedResults;
        UndoableMap<std::string, std::map<std::string, Relation>> relations;
        UndoableMap<std::string, std::map<std::string, std::string>> buddyRequests;  // to -> from -> message
        UndoableMap<std::string, std::set<std::string>> blacklists;
        UndoableMap<std::string, Group> groups;
        UndoableVector<std::string> groupOrder;
        UndoableMap<std::string, Room> rooms;
        UndoableMap<std::string, ImPushOptions> pushOptions;
        UndoableMap<std::string, std::vector<ImPushOptions>> pushOptionsUpdates;
        UndoableSet<std::string> failingLogoffs;
        UndoableVector<ImRobot> robots;
        UndoableValue<bool> holdPublicPages;
        UndoableVector<std::function<void()>> heldPublicPages;
        UndoableValue<int> failDownloads;
        UndoableValue<std::vector<float>> progressSteps;
    };
    UndoJournal journal_;
    State state_;
};

}  // namespace platform
