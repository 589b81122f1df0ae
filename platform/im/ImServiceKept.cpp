// What the service keeps between runs when it is opened on a folder: the
// accounts with their contacts, blacklists, friend requests and push
// options, the groups, and the messages and events waiting for an account
// that is not logged in, read at the open and written as they change.

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/im/ImService.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImServicePrivate.h"

namespace platform {

namespace {

constexpr const char* kKeptAccounts = "accounts";
constexpr const char* kKeptGroups = "groups";
constexpr const char* kKeptCounters = "counters";
constexpr const char* kKeptOffline = "offlineMessages";
constexpr const char* kKeptOfflineEvents = "offlineEvents";

std::set<std::string> keptNameSet(const Json& row, const char* key)
{
    const auto names = textsMember(row, key);
    return {names.begin(), names.end()};
}

// A kept group's style; one of another value or type reads as the default.
ImGroupStyle keptGroupStyle(const Json& row)
{
    const int style = intMember(row, "groupStyle", ImGroupStylePrivateMemberCanInvite);
    return style >= ImGroupStylePrivateOnlyOwnerInvite && style <= ImGroupStylePublicOpenJoin
               ? static_cast<ImGroupStyle>(style)
               : ImGroupStylePrivateMemberCanInvite;
}

}  // namespace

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
    fields.isPushNotificationEnabled = !kept.is_object() || kept.value("pushEnabled", true);
    fields.isBlocked = boolMember(kept, "blocked");
    fields.bans = textsMember(kept, "bans");
    fields.hasOccupants = boolMember(kept, "hasOccupants");
    return fields;
}

ImService::ClientEvent ImService::clientEvent(const std::string& name, const OfflineEvent& event)
{
    const Json& args = event.args ? *event.args : Json::object();
    const std::string& kind = event.kind;
    if (kind == "buddyRequest") {
        return [name, from = textMember(args, "from"), message = textMember(args, "message")](ImClient& c) {
            c.receiveBuddyEvent(name, [from, message](ImChatDelegate& d) { d.onImBuddyRequest(from, message); });
        };
    }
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
    const std::string group = textMember(args, "group");
    const auto fieldsIt = args.is_object() ? args.find("fields") : args.end();
    const ImGroup::Fields fields = fieldsFromKept(fieldsIt != args.end() ? *fieldsIt : Json::object());
    if (kind == "groupInvitation") {
        return [name, group, fields, inviter = textMember(args, "inviter"),
                welcome = textMember(args, "welcome")](ImClient& c) {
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
    return [](ImClient&) {};
}

std::shared_ptr<ImService> ImService::open(const std::string& folder)
{
    auto service = create(folder);
    auto store = JsonRowStore::open(folder + "/service.db");
    std::lock_guard lock(service->mutex_);
    service->kept_ = store;
    service->restored_ = store->filled(kKeptAccounts);
    if (service->restored_) {
        service->loadKeptLocked();
    } else {
        store->fill(kKeptAccounts, {});
    }
    return service;
}

void ImService::keepTogether(const std::function<void()>& changes)
{
    // The calls of `changes` join this one.
    Change change(*this);
    changes();
    change.done();
}

void ImService::loadKeptLocked()
{
    for (const auto& [name, row] : kept_->rows(kKeptAccounts)) {
        if (name.empty() || !row.is_object()) {
            continue;
        }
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
                kept.state = static_cast<ImFollowState>(intMember(relation, "state", ImFollowStateNotFollowed));
                kept.pending = boolMember(relation, "pending", false);
            }
        }
        if (auto requests = row.find("buddyRequests"); requests != row.end() && requests->is_object()) {
            auto& waiting = state_.buddyRequests.edit(name);
            for (const auto& [from, message] : requests->items()) {
                waiting[from] = message.is_string() ? message.get<std::string>() : std::string();
            }
        }
        if (auto blocked = keptNameSet(row, "blacklist"); !blocked.empty()) {
            state_.blacklists.edit(name) = std::move(blocked);
        }
        if (auto push = row.find("pushOptions"); push != row.end() && push->is_object()) {
            ImPushOptions options;
            options.nickname = textMember(*push, "nickname");
            options.displayStyle = intMember(*push, "displayStyle", 0);
            options.noDisturbing = boolMember(*push, "noDisturbing", false);
            options.noDisturbingStartHour = intMember(*push, "noDisturbingStartHour", -1);
            options.noDisturbingEndHour = intMember(*push, "noDisturbingEndHour", -1);
            state_.pushOptions.edit(name) = options;
        }
    }
    for (const auto& [id, row] : kept_->rows(kKeptGroups)) {
        Group group;
        group.id = id;
        group.owner = textMember(row, "owner");
        group.members = textsMember(row, "members");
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
        state_.groupOrder.push_back(id);
        state_.groups.edit(id) = std::move(group);
    }
    for (const auto& [name, row] : kept_->rows(kKeptOffline)) {
        if (name.empty() || !row.is_array()) {
            continue;
        }
        auto& waiting = state_.offlineMessages.edit(name);
        for (const auto& message : row) {
            if (message.is_object()) {
                waiting.push_back(std::make_shared<Json>(message));
            }
        }
    }
    for (const auto& [name, row] : kept_->rows(kKeptOfflineEvents)) {
        if (name.empty() || !row.is_array()) {
            continue;
        }
        auto& waiting = state_.offlineEvents.edit(name);
        for (const auto& event : row) {
            const std::string kind = textMember(event, "kind");
            if (!kind.empty() && event.contains("args")) {
                waiting.push_back({kind, std::make_shared<const Json>(event.at("args"))});
            }
        }
    }
    if (auto next = kept_->row(kKeptCounters, "nextId"); next && next->is_number_unsigned()) {
        nextId_ = std::max(nextId_, next->get<uint64_t>());
    }
}

void ImService::keepAccountLocked(const std::string& name) const
{
    if (!kept_ || !kept_->keeps() || name.empty()) {
        return;
    }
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
    row["blacklist"] = blocked == state_.blacklists.end() ? Json::array() : Json(blocked->second);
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

void ImService::keepOfflineLocked(const std::string& name) const
{
    if (!kept_ || !kept_->keeps() || name.empty()) {
        return;
    }
    auto messages = state_.offlineMessages.find(name);
    if (messages == state_.offlineMessages.end() || messages->second.empty()) {
        kept_->erase(kKeptOffline, name);
    } else {
        Json list = Json::array();
        for (const auto& message : messages->second) {
            list.push_back(*message);
        }
        kept_->put(kKeptOffline, name, list);
    }
    auto events = state_.offlineEvents.find(name);
    if (events == state_.offlineEvents.end() || events->second.empty()) {
        kept_->erase(kKeptOfflineEvents, name);
    } else {
        Json list = Json::array();
        for (const auto& event : events->second) {
            list.push_back({{"kind", event.kind}, {"args", event.args ? *event.args : Json::object()}});
        }
        kept_->put(kKeptOfflineEvents, name, list);
    }
}

void ImService::keepCounterLocked() const
{
    if (kept_ && kept_->keeps()) {
        kept_->put(kKeptCounters, "nextId", nextId_);
    }
}

}  // namespace platform
