// What the service keeps between runs when it is opened on a folder: the
// accounts with their contacts, blacklists, friend requests and push
// options, the groups, and the messages waiting for an account that is not
// logged in, read at the open and written as they change.

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/im/ImService.h"

namespace platform {

namespace {

constexpr const char* kKeptAccounts = "accounts";
constexpr const char* kKeptGroups = "groups";
constexpr const char* kKeptCounters = "counters";
constexpr const char* kKeptOffline = "offlineMessages";

std::set<std::string> keptNameSet(const Json& row, const char* key)
{
    const auto names = keptTexts(row, key);
    return {names.begin(), names.end()};
}

}  // namespace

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
    // The store is set at the open, before the service is shared, and never changes.
    JsonRowStore::Batch batch(kept_);
    changes();
}

void ImService::loadKeptLocked()
{
    for (const auto& [name, row] : kept_->rows(kKeptAccounts)) {
        if (name.empty() || !row.is_object()) {
            continue;
        }
        if (auto password = row.find("password"); password != row.end() && password->is_string()) {
            accounts_[name] = password->get<std::string>();
        }
        if (auto before = row.find("loggedInBefore");
            before != row.end() && before->is_boolean() && before->get<bool>()) {
            loggedInBefore_.insert(name);
        }
        if (auto relations = row.find("relations"); relations != row.end() && relations->is_object()) {
            for (const auto& [other, relation] : relations->items()) {
                auto& kept = relations_[name][other];
                kept.state = static_cast<ImFollowState>(keptNumber(relation, "state", ImFollowStateNotFollowed));
                kept.pending = relation.is_object() && relation.value("pending", false);
            }
        }
        if (auto requests = row.find("buddyRequests"); requests != row.end() && requests->is_object()) {
            for (const auto& [from, message] : requests->items()) {
                buddyRequests_[name][from] = message.is_string() ? message.get<std::string>() : std::string();
            }
        }
        if (auto blocked = keptNameSet(row, "blacklist"); !blocked.empty()) {
            blacklists_[name] = std::move(blocked);
        }
        if (auto push = row.find("pushOptions"); push != row.end() && push->is_object()) {
            ImPushOptions options;
            options.nickname = keptText(*push, "nickname");
            options.displayStyle = static_cast<int>(keptNumber(*push, "displayStyle", 0));
            options.noDisturbing = push->value("noDisturbing", false);
            options.noDisturbingStartHour = static_cast<int>(keptNumber(*push, "noDisturbingStartHour", -1));
            options.noDisturbingEndHour = static_cast<int>(keptNumber(*push, "noDisturbingEndHour", -1));
            pushOptions_[name] = options;
        }
    }
    for (const auto& [id, row] : kept_->rows(kKeptGroups)) {
        Group group;
        group.id = id;
        group.owner = keptText(row, "owner");
        group.members = keptTexts(row, "members");
        if (id.empty() || group.owner.empty() || groups_.count(id)) {
            continue;
        }
        group.subject = keptText(row, "subject");
        group.description = keptText(row, "description");
        group.setting.maxUsersCount = static_cast<int>(keptNumber(row, "maxUsersCount", 200));
        const int style = static_cast<int>(keptNumber(row, "groupStyle", ImGroupStylePrivateMemberCanInvite));
        group.setting.groupStyle = style >= ImGroupStylePrivateOnlyOwnerInvite && style <= ImGroupStylePublicOpenJoin
                                       ? static_cast<ImGroupStyle>(style)
                                       : ImGroupStylePrivateMemberCanInvite;
        group.bans = keptNameSet(row, "bans");
        group.blockedBy = keptNameSet(row, "blockedBy");
        group.pushDisabled = keptNameSet(row, "pushDisabled");
        group.applicants = keptNameSet(row, "applicants");
        groupOrder_.push_back(id);
        groups_[id] = std::move(group);
    }
    for (const auto& [name, row] : kept_->rows(kKeptOffline)) {
        if (name.empty() || !row.is_array()) {
            continue;
        }
        auto& waiting = offlineMessages_[name];
        for (const auto& message : row) {
            if (message.is_object()) {
                waiting.push_back(std::make_shared<Json>(message));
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
    if (auto account = accounts_.find(name); account != accounts_.end()) {
        row["password"] = account->second;
    }
    row["loggedInBefore"] = loggedInBefore_.count(name) > 0;
    Json relations = Json::object();
    if (auto it = relations_.find(name); it != relations_.end()) {
        for (const auto& [other, relation] : it->second) {
            relations[other] = {{"state", static_cast<int>(relation.state)}, {"pending", relation.pending}};
        }
    }
    row["relations"] = std::move(relations);
    Json requests = Json::object();
    if (auto it = buddyRequests_.find(name); it != buddyRequests_.end()) {
        for (const auto& [from, message] : it->second) {
            requests[from] = message;
        }
    }
    row["buddyRequests"] = std::move(requests);
    auto blocked = blacklists_.find(name);
    row["blacklist"] = blocked == blacklists_.end() ? Json::array() : Json(blocked->second);
    if (auto push = pushOptions_.find(name); push != pushOptions_.end()) {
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
    auto it = offlineMessages_.find(name);
    if (it == offlineMessages_.end() || it->second.empty()) {
        kept_->erase(kKeptOffline, name);
        return;
    }
    Json messages = Json::array();
    for (const auto& message : it->second) {
        messages.push_back(*message);
    }
    kept_->put(kKeptOffline, name, messages);
}

void ImService::keepCounterLocked() const
{
    if (kept_ && kept_->keeps()) {
        kept_->put(kKeptCounters, "nextId", nextId_);
    }
}

}  // namespace platform
