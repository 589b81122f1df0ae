// What the service keeps between runs when it is opened on a folder: the
// accounts with their contacts, blacklists, friend requests and push
// options, the groups, and the messages and events waiting for an account
// that is not logged in, read at the open and written as they change.

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/core/Log.h"
#include "platform/im/ImService.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImServicePrivate.h"

namespace platform {

namespace {

// Names of the tables in the JsonRowStore. The accounts table has one row per account, keyed by
// its name, and whether it holds anything at open decides whether the service is restored.
constexpr const char* kKeptAccounts = "accounts";
constexpr const char* kKeptGroups = "groups";
// Holds a single row, "nextId", written by keepCounterLocked and read back by loadKeptLocked.
constexpr const char* kKeptCounters = "counters";
// One row a waiting message (or event), its number the id: {"to", "message"}
// ({"to", "kind", "args"}).
constexpr const char* kKeptWaitingMessages = "waitingMessages";
// Rows here are keyed by the same decimal row numbers as the waiting messages. On load, messages
// and events both raise nextWaitingRow_, so their numbers never collide.
constexpr const char* kKeptWaitingEvents = "waitingEvents";
// An older store's: one row an account, the array of what waits for it.
constexpr const char* kOlderOffline = "offlineMessages";
// Each array element is an object with "kind" and "args". convertOlderWaitingLocked moves these
// elements into waitingEvents rows and erases the older row.
constexpr const char* kOlderOfflineEvents = "offlineEvents";

// A waiting row's number (0: not one).
uint64_t waitingRowNumber(const std::string& id)
{
    // Only a nonempty string of decimal digits yields a number: "42" reads as 4, then 42, while
    // "4a" and "" read as 0. Because of the bound checked before each digit, the multiply-add can
    // never wrap past UINT64_MAX.
    uint64_t number = 0;
    for (char c : id) {
        if (c < '0' || c > '9' || number > (UINT64_MAX - 9) / 10) {
            return 0;
        }
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    return number;
}

// Reads a stored array of names as a set, so a name written twice comes back once.
std::set<std::string> keptNameSet(const Json& row, const char* key)
{
    const auto names = textsMember(row, key);
    return {names.begin(), names.end()};
}

// A kept group's style; one of another value or type reads as the default.
ImGroupStyle keptGroupStyle(const Json& row)
{
    const int style = intMember(row, "groupStyle", ImGroupStylePrivateMemberCanInvite);
    // The check relies on the style values running from PrivateOnlyOwnerInvite through
    // PublicOpenJoin. A stored number past that range, or below it, falls back to
    // PrivateMemberCanInvite.
    return style >= ImGroupStylePrivateOnlyOwnerInvite && style <= ImGroupStylePublicOpenJoin
               ? static_cast<ImGroupStyle>(style)
               : ImGroupStylePrivateMemberCanInvite;
}

}  // namespace

// The JSON shape in which ImGroup::Fields travel inside a waiting event's args under "fields",
// read back by fieldsFromKept. Its keys differ from the group rows that keepGroupLocked writes
// (for example "occupants" here, "members" there).
Json keptFields(const ImGroup::Fields& fields)
{
    return {{"subject", fields.subject},
            {"description", fields.description},
            {"owner", fields.owner},
            {"occupants", fields.occupants},
            {"occupantsCount", fields.occupantsCount},
            {"maxUsersCount", fields.setting.maxUsersCount},
            {"groupStyle", static_cast<int>(fields.setting.groupStyle)},
            {"pushEnabled", fields.isPushNotificationEnabled},
            {"blocked", fields.isBlocked},
            {"bans", fields.bans},
            {"hasOccupants", fields.hasOccupants}};
}

// Missing members read as the helpers' defaults. maxUsersCount falls back to 200, and push is
// enabled unless the object says otherwise.
ImGroup::Fields fieldsFromKept(const Json& kept)
{
    ImGroup::Fields fields;
    fields.subject = textMember(kept, "subject");
    fields.description = textMember(kept, "description");
    fields.owner = textMember(kept, "owner");
    fields.occupants = textsMember(kept, "occupants");
    fields.occupantsCount = intMember(kept, "occupantsCount");
    fields.setting.maxUsersCount = intMember(kept, "maxUsersCount", 200);
    fields.setting.groupStyle = keptGroupStyle(kept);
    // value() is only called on an object. Any other JSON, such as null, reads as push enabled.
    fields.isPushNotificationEnabled = !kept.is_object() || kept.value("pushEnabled", true);
    fields.isBlocked = boolMember(kept, "blocked");
    fields.bans = textsMember(kept, "bans");
    fields.hasOccupants = boolMember(kept, "hasOccupants");
    return fields;
}

// Turns a waiting event into a callable run later on an ImClient. Every value it needs is read
// from args now and captured by copy, so the callable does not depend on the event staying alive.
// The buddy kinds return before the group and fields are parsed.
ImService::ClientEvent ImService::clientEvent(const std::string& name, const OfflineEvent& event)
{
    // An event with no args reads as an empty object, so every member read below yields its
    // default.
    const Json& args = event.args ? *event.args : Json::object();
    const std::string& kind = event.kind;
    if (kind == "buddyRequest") {
        return [name, from = textMember(args, "from"), message = textMember(args, "message")](ImClient& c) {
            c.receiveBuddyEvent(name, [from, message](ImChatDelegate& d) { d.onImBuddyRequest(from, message); });
        };
    }
    // The three kinds share one closure. The captured kind picks the delegate call when it runs,
    // and "reason" is only used for a rejection.
    if (kind == "buddyAccepted" || kind == "buddyRejected" || kind == "removedByBuddy") {
        return [name, kind, by = textMember(args, "by"), reason = textMember(args, "reason")](ImClient& c) {
            c.receiveBuddyEvent(name, [kind, by, reason](ImChatDelegate& d) {
                if (kind == "buddyAccepted") {
                    d.onImBuddyAccepted(by);
                } else if (kind == "buddyRejected") {
                    d.onImBuddyRejected(by, reason);
                } else {
                    d.onImRemovedByBuddy(by);
                }
            });
        };
    }
    // Group and fields are parsed once for every remaining kind, including the join and receipt
    // kinds that do not use them.
    const std::string group = textMember(args, "group");
    // find is only used on an object. Otherwise the fields read as an empty object, which gives
    // fieldsFromKept's defaults.
    const auto fieldsIt = args.is_object() ? args.find("fields") : args.end();
    const ImGroup::Fields fields = fieldsFromKept(fieldsIt != args.end() ? *fieldsIt : Json::object());
    if (kind == "groupInvitation") {
        return [name, group, fields, inviter = textMember(args, "inviter"),
                welcome = textMember(args, "welcome")](ImClient& c) {
            // The delegate first hears of the invitation and then that it was accepted, with the
            // group g that receiveGroupUpdate passes in.
            c.receiveGroupUpdate(name, group, fields,
                                 [group, inviter, welcome](ImChatDelegate& d, const ImGroupPtr& g) {
                                     d.onImGroupInvitation(group, inviter, welcome);
                                     d.onImGroupInvitationAccepted(g, std::nullopt);
                                 });
        };
    }
    if (kind == "groupUpdate") {
        return [name, group, fields](ImClient& c) { c.receiveGroupUpdate(name, group, fields, nullptr); };
    }
    if (kind == "groupRemoved") {
        // A missing reason reads as ImGroupLeaveBeRemoved.
        const auto reason = static_cast<ImGroupLeaveReason>(int64Member(args, "reason", ImGroupLeaveBeRemoved));
        return [name, group, fields, reason](ImClient& c) { c.receiveGroupRemoved(name, group, fields, reason); };
    }
    if (kind == "joinApplication") {
        return [name, group, subject = textMember(args, "subject"), applicant = textMember(args, "applicant"),
                message = textMember(args, "message")](ImClient& c) {
            c.receiveAccountEvent(name, [group, subject, applicant, message](ImChatDelegate& d) {
                d.onImJoinApplication(group, subject, applicant, message, std::nullopt);
            });
        };
    }
    if (kind == "joinApplicationRejected") {
        return [name, group, subject = textMember(args, "subject"), reason = textMember(args, "reason")](ImClient& c) {
            c.receiveAccountEvent(name, [group, subject, reason](ImChatDelegate& d) {
                d.onImJoinApplicationRejected(group, subject, reason, std::nullopt);
            });
        };
    }
    if (kind == "receipt") {
        ImReadReceipt receipt;
        receipt.messageId = textMember(args, "messageId");
        receipt.conversationChatter = textMember(args, "chatter");
        receipt.from = textMember(args, "from");
        receipt.to = textMember(args, "to");
        receipt.timestamp = int64Member(args, "timestamp");
        return [name, receipt](ImClient& c) { c.receiveReceipt(name, receipt); };
    }
    // Any other kind yields a callable that does nothing, so an unknown stored kind is dropped
    // when it is delivered.
    return [](ImClient&) {};
}

std::shared_ptr<ImService> ImService::open(const std::string& folder)
{
    auto service = create(folder);
    // The store is always the file service.db inside the given folder.
    auto store = JsonRowStore::open(folder + "/service.db");
    // The service mutex is held for the whole load, because the load functions end in "Locked" and
    // write state_ directly.
    std::lock_guard lock(service->mutex_);
    // What the store holds is the state changes start from.
    const UndoJournal::Restoring restoring(service->journal_);
    // kept_ must be set before loading, since every load function reads through it.
    service->kept_ = store;
    // A store is treated as written before only if its accounts table was filled. Groups or
    // waiting rows without an accounts table are not read.
    service->restored_ = store->filled(kKeptAccounts);
    if (service->restored_) {
        service->loadKeptLocked();
    } else {
        // Filling the accounts table with no rows marks the store, so the next open on this folder
        // takes the restored path even if no account was ever added.
        store->fill(kKeptAccounts, {});
    }
    return service;
}

ImErrorOpt ImService::keepTogether(const std::function<void()>& changes)
{
    // The calls of `changes` join this one.
    Change change(*this);
    changes();
    return change.done();
}

void ImService::loadKeptLocked()
{
    loadAccountsLocked();
    loadGroupsLocked();
    loadWaitingLocked();
    // Only an unsigned number is taken. Because of std::max, a stored counter can raise nextId_
    // but never lower it.
    if (auto next = kept_->row(kKeptCounters, "nextId"); next && next->is_number_unsigned()) {
        nextId_ = std::max(nextId_, next->get<uint64_t>());
    }
}

void ImService::loadAccountsLocked()
{
    for (const auto& [name, row] : kept_->rows(kKeptAccounts)) {
        // Rows with an empty name or a non-object value are skipped whole.
        if (name.empty() || !row.is_object()) {
            continue;
        }
        // An account only exists in state_.accounts if its row has a string password. The other
        // parts below are loaded either way.
        if (auto password = row.find("password"); password != row.end() && password->is_string()) {
            state_.accounts.edit(name) = password->get<std::string>();
        }
        if (auto before = row.find("loggedInBefore");
            before != row.end() && before->is_boolean() && before->get<bool>()) {
            state_.loggedInBefore.insert(name);
        }
        if (auto relations = row.find("relations"); relations != row.end() && relations->is_object()) {
            auto& mine = state_.relations.edit(name);
            for (const auto& [other, relation] : relations->items()) {
                auto& kept = mine[other];
                // A relation missing "state" reads as ImFollowStateNotFollowed. A relation missing
                // "pending" reads as false.
                kept.state = static_cast<ImFollowState>(intMember(relation, "state", ImFollowStateNotFollowed));
                kept.pending = boolMember(relation, "pending", false);
            }
        }
        if (auto requests = row.find("buddyRequests"); requests != row.end() && requests->is_object()) {
            auto& waiting = state_.buddyRequests.edit(name);
            for (const auto& [from, message] : requests->items()) {
                // A request whose message is not a string is still kept, with an empty message.
                waiting[from] = message.is_string() ? message.get<std::string>() : std::string();
            }
        }
        // An empty or missing blacklist leaves no entry for the account, matching one that never
        // blocked anyone.
        if (auto blocked = keptNameSet(row, "blacklist"); !blocked.empty()) {
            state_.blacklists.edit(name) = std::move(blocked);
        }
        if (auto push = row.find("pushOptions"); push != row.end() && push->is_object()) {
            ImPushOptions options;
            options.nickname = textMember(*push, "nickname");
            options.displayStyle = intMember(*push, "displayStyle", 0);
            options.noDisturbing = boolMember(*push, "noDisturbing", false);
            // Missing hours read as -1, and a missing display style reads as 0.
            options.noDisturbingStartHour = intMember(*push, "noDisturbingStartHour", -1);
            options.noDisturbingEndHour = intMember(*push, "noDisturbingEndHour", -1);
            state_.pushOptions.edit(name) = options;
        }
    }
}

void ImService::loadGroupsLocked()
{
    for (const auto& [id, row] : kept_->rows(kKeptGroups)) {
        Group group;
        group.id = id;
        group.owner = textMember(row, "owner");
        group.members = textsMember(row, "members");
        // A row with an empty id or owner is dropped, and so is a second row for an id already
        // loaded.
        if (id.empty() || group.owner.empty() || state_.groups.count(id)) {
            continue;
        }
        group.subject = textMember(row, "subject");
        group.description = textMember(row, "description");
        group.setting.maxUsersCount = intMember(row, "maxUsersCount", 200);
        group.setting.groupStyle = keptGroupStyle(row);
        group.bans = keptNameSet(row, "bans");
        group.blockedBy = keptNameSet(row, "blockedBy");
        group.pushDisabled = keptNameSet(row, "pushDisabled");
        group.applicants = keptNameSet(row, "applicants");
        // groupOrder follows the order in which the store yields the rows.
        state_.groupOrder.push_back(id);
        state_.groups.edit(id) = std::move(group);
    }
}

void ImService::loadWaitingLocked()
{
    // In the order they were queued: each row was written once, when its message was.
    for (const auto& [id, row] : kept_->rows(kKeptWaitingMessages)) {
        // A number of 0 means the id is not a decimal row number, so the row is skipped below.
        const uint64_t number = waitingRowNumber(id);
        const std::string to = textMember(row, "to");
        const auto message = row.is_object() ? row.find("message") : row.end();
        if (number == 0 || to.empty() || message == row.end() || !message->is_object()) {
            continue;
        }
        // nextWaitingRow_ ends one past the highest number loaded. For rows "3" and "7", it
        // becomes at least 8, so a new row never reuses a kept id.
        nextWaitingRow_ = std::max(nextWaitingRow_, number + 1);
        state_.offlineMessages.in(to).push_back({number, std::make_shared<const Json>(*message)});
    }
    for (const auto& [id, row] : kept_->rows(kKeptWaitingEvents)) {
        const uint64_t number = waitingRowNumber(id);
        const std::string to = textMember(row, "to");
        const std::string kind = textMember(row, "kind");
        // args may be any JSON value but must be present. keepWaitingLocked always writes it, as
        // an empty object if the event had none.
        if (number == 0 || to.empty() || kind.empty() || !row.contains("args")) {
            continue;
        }
        nextWaitingRow_ = std::max(nextWaitingRow_, number + 1);
        state_.offlineEvents.in(to).push_back({kind, std::make_shared<const Json>(row.at("args")), number});
    }
    // Runs after the new-style rows, so converted entries are numbered past every kept row and
    // queue after them.
    convertOlderWaitingLocked();
}

void ImService::convertOlderWaitingLocked()
{
    const auto olderMessages = kept_->rows(kOlderOffline);
    const auto olderEvents = kept_->rows(kOlderOfflineEvents);
    if (olderMessages.empty() && olderEvents.empty()) {
        return;
    }
    // All of it or none: an older row goes only with its messages written
    // as rows, and the service holds them once they are.
    std::vector<std::pair<std::string, OfflineMessage>> messages;
    std::vector<std::pair<std::string, OfflineEvent>> events;
    // Puts and erases made through kept_ while batch lives are applied together by batch.commit().
    JsonRowStore::Batch batch(kept_);
    for (const auto& [name, row] : olderMessages) {
        // A row with an empty name, or one that is not an array, adds nothing but is still erased
        // below. Non-object elements are dropped: ["a" object, 5, "a" object] yields two messages,
        // numbered n and n+1.
        for (std::size_t i = 0; !name.empty() && row.is_array() && i < row.size(); ++i) {
            if (row[i].is_object()) {
                messages.emplace_back(name, OfflineMessage{nextWaitingRow_++, std::make_shared<const Json>(row[i])});
                keepWaitingLocked(name, messages.back().second);
            }
        }
        kept_->erase(kOlderOffline, name);
    }
    for (const auto& [name, row] : olderEvents) {
        for (std::size_t i = 0; !name.empty() && row.is_array() && i < row.size(); ++i) {
            const std::string kind = textMember(row[i], "kind");
            if (!kind.empty() && row[i].contains("args")) {
                auto args = std::make_shared<const Json>(row[i].at("args"));
                events.emplace_back(name, OfflineEvent{kind, std::move(args), nextWaitingRow_++});
                keepWaitingLocked(name, events.back().second);
            }
        }
        kept_->erase(kOlderOfflineEvents, name);
    }
    // On failure, none of the converted entries reach the service. The older rows stay in the
    // store, so the next open tries again.
    if (!batch.commit()) {
        debugLog(LogLevel::Warning,
                 "ImService: the waiting messages of an older store could not be converted; "
                 "they wait there for a later run");
        return;
    }
    // Entries reach the in-memory queues only after commit, each appended after that account's
    // existing entries.
    for (auto& [name, message] : messages) {
        state_.offlineMessages.in(name).push_back(std::move(message));
    }
    for (auto& [name, event] : events) {
        state_.offlineEvents.in(name).push_back(std::move(event));
    }
}

void ImService::keepAccountLocked(const std::string& name) const
{
    // Without a store, or with one that does not keep, nothing is written. An empty name is never
    // written.
    if (!kept_ || !kept_->keeps() || name.empty()) {
        return;
    }
    // Each call rebuilds and replaces the account's whole row, so every part must be read from
    // state_ here, not just the one that changed.
    Json row = Json::object();
    if (auto account = state_.accounts.find(name); account != state_.accounts.end()) {
        row["password"] = account->second;
    }
    row["loggedInBefore"] = state_.loggedInBefore.count(name) > 0;
    Json relations = Json::object();
    if (auto it = state_.relations.find(name); it != state_.relations.end()) {
        for (const auto& [other, relation] : it->second) {
            relations[other] = {{"state", static_cast<int>(relation.state)}, {"pending", relation.pending}};
        }
    }
    row["relations"] = std::move(relations);
    Json requests = Json::object();
    if (auto it = state_.buddyRequests.find(name); it != state_.buddyRequests.end()) {
        for (const auto& [from, message] : it->second) {
            requests[from] = message;
        }
    }
    row["buddyRequests"] = std::move(requests);
    auto blocked = state_.blacklists.find(name);
    // The blacklist is always written, as an empty array when the account has none, which
    // loadAccountsLocked reads as no entry.
    row["blacklist"] = blocked == state_.blacklists.end() ? Json::array() : Json(blocked->second);
    // pushOptions is left out when the account has none, and the load then creates none.
    if (auto push = state_.pushOptions.find(name); push != state_.pushOptions.end()) {
        const ImPushOptions& options = push->second;
        row["pushOptions"] = {{"nickname", options.nickname},
                              {"displayStyle", options.displayStyle},
                              {"noDisturbing", options.noDisturbing},
                              {"noDisturbingStartHour", options.noDisturbingStartHour},
                              {"noDisturbingEndHour", options.noDisturbingEndHour}};
    }
    kept_->put(kKeptAccounts, name, row);
}

void ImService::keepGroupLocked(const Group& group) const
{
    if (!kept_ || !kept_->keeps()) {
        return;
    }
    // The keys match what loadGroupsLocked reads. The group id is the row key, and the sets are
    // written as arrays.
    kept_->put(kKeptGroups, group.id,
               Json{{"subject", group.subject},
                    {"description", group.description},
                    {"owner", group.owner},
                    {"members", group.members},
                    {"maxUsersCount", group.setting.maxUsersCount},
                    {"groupStyle", static_cast<int>(group.setting.groupStyle)},
                    {"bans", group.bans},
                    {"blockedBy", group.blockedBy},
                    {"pushDisabled", group.pushDisabled},
                    {"applicants", group.applicants}});
}

void ImService::forgetGroupLocked(const std::string& groupId) const
{
    if (kept_ && kept_->keeps()) {
        kept_->erase(kKeptGroups, groupId);
    }
}

void ImService::keepWaitingLocked(const std::string& name, const OfflineMessage& message) const
{
    if (kept_ && kept_->keeps()) {
        // The row key is the decimal row number, which waitingRowNumber parses back on load.
        kept_->put(kKeptWaitingMessages, std::to_string(message.row),
                   Json{{"to", name}, {"message", *message.message}});
    }
}

void ImService::keepWaitingLocked(const std::string& name, const OfflineEvent& event) const
{
    if (kept_ && kept_->keeps()) {
        kept_->put(kKeptWaitingEvents, std::to_string(event.row),
                   Json{{"to", name}, {"kind", event.kind}, {"args", event.args ? *event.args : Json::object()}});
    }
}

void ImService::forgetWaitingLocked(const OfflineMessage& message) const
{
    if (kept_ && kept_->keeps()) {
        // Erases by row number alone, so this and the event version need only the entry's row.
        kept_->erase(kKeptWaitingMessages, std::to_string(message.row));
    }
}

void ImService::forgetWaitingLocked(const OfflineEvent& event) const
{
    if (kept_ && kept_->keeps()) {
        kept_->erase(kKeptWaitingEvents, std::to_string(event.row));
    }
}

void ImService::keepCounterLocked() const
{
    if (kept_ && kept_->keeps()) {
        // Must be called whenever nextId_ advances, or the next open starts from the last value
        // written here.
        kept_->put(kKeptCounters, "nextId", nextId_);
    }
}

}  // namespace platform
