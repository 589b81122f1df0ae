/*
 * Keeps a group's last seen name in its conversation's extension and reads it back. keepWith is
 * the only writer, keepSubject applies it to every conversation of a group id, and keptName is the
 * only reader; kept and lastName search the conversations and the live groups. Keeper remembers
 * the current account and an id-to-subject map of its groups. On each group or login event it
 * compares the new list with the map and keeps the names of groups that went away.
 */
#include "foundation/account/KeptGroupNames.h"

#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImConversation.h"

namespace kept_group_names {

namespace {

constexpr const char* kSubjectKey = "groupSubject";
constexpr const char* kPublicKey = "isPublic";

// Any conversation type other than the one-to-one chat counts as a group.
bool isGroupConversation(const platform::ImConversation& conversation)
{
    return conversation.conversationType() != platform::ImConversationTypeChat;
}

// Writes into every conversation whose chatter is the group id; when there is none, nothing is
// written.
void keepSubject(const std::string& groupId, const std::string& subject, bool isPublic)
{
    for (auto& conversation : platform::ImClient::shared().allImConversations()) {
        if (conversation && conversation->chatter() == groupId) {
            keepWith(*conversation, subject, isPublic);
        }
    }
}

}  // namespace

std::string keptName(const platform::ImConversation& conversation)
{
    if (!isGroupConversation(conversation)) {
        return {};
    }
    // No extension, a non-object extension, or a non-text "groupSubject" all give "".
    auto ext = conversation.imConversationExt();
    if (!ext || !ext->is_object()) {
        return {};
    }
    auto found = ext->find(kSubjectKey);
    return found != ext->end() && found->is_string() ? found->get<std::string>() : std::string();
}

void keepWith(platform::ImConversation& conversation, const std::string& subject, bool isPublic)
{
    if (subject.empty() || !isGroupConversation(conversation)) {
        return;
    }
    auto ext = conversation.imConversationExt();
    const bool hasExt = ext && ext->is_object();
    // An unchanged subject and public flag skip the write, so repeated follow passes for the same
    // group do not rewrite the extension.
    if (hasExt && ext->value(kSubjectKey, platform::Json()) == subject &&
        ext->value(kPublicKey, platform::Json()) == isPublic) {
        return;
    }
    // The copy keeps the extension's other keys, and a new object is set rather than editing the
    // shared one in place.
    auto copy = std::make_shared<platform::Json>(hasExt ? *ext : platform::Json::object());
    (*copy)[kSubjectKey] = subject;
    (*copy)[kPublicKey] = isPublic;
    conversation.setImConversationExt(copy);
}

platform::ImGroupPtr myGroup(const std::string& groupId)
{
    for (auto& group : platform::ImClient::shared().myImGroups()) {
        if (group && group->groupId() == groupId) {
            return group;
        }
    }
    return nullptr;
}

void keep(const platform::ImGroup& group)
{
    keepSubject(group.groupId(), group.groupSubject(), group.isPublic());
}

std::string kept(const std::string& groupId)
{
    for (auto& conversation : platform::ImClient::shared().allImConversations()) {
        if (conversation && conversation->chatter() == groupId) {
            if (std::string name = keptName(*conversation); !name.empty()) {
                return name;
            }
        }
    }
    return {};
}

// The live subject wins over the kept one, so a rename of a group she still has shows at once.
std::string lastName(const std::string& groupId)
{
    if (auto group = myGroup(groupId); group && !group->groupSubject().empty()) {
        return group->groupSubject();
    }
    return kept(groupId);
}

std::string lastName(const platform::ImConversation& conversation)
{
    if (!isGroupConversation(conversation)) {
        return {};
    }
    if (auto group = myGroup(conversation.chatter()); group && !group->groupSubject().empty()) {
        return group->groupSubject();
    }
    return keptName(conversation);
}

// Learns the current account and its groups at once, so a group that leaves later is found missing
// from the map.
Keeper::Keeper()
{
    follow();
}

void Keeper::follow()
{
    auto& im = platform::ImClient::shared();
    const std::string account = im.currentImAccountName();
    std::map<std::string, std::string> now;
    for (auto& group : im.myImGroups()) {
        if (group) {
            now[group->groupId()] = group->groupSubject();
        }
    }
    // Another account's groups are not hers to keep.
    if (account == account_) {
        for (const auto& [id, subject] : known_) {
            if (now.count(id)) {
                continue;
            }
            // Example: known {"g1":"Hikers","g2":"Books"} with only g1 in the list now. g2 is kept
            // as "Books" unless the lookup returns a non-empty subject, and the public flag is
            // false when the lookup finds no group. An empty subject is dropped by keepWith.
            auto group = im.lookUpImGroup(id);
            const std::string last = group && !group->groupSubject().empty() ? group->groupSubject() : subject;
            keepSubject(id, last, group && group->isPublic());
        }
    }
    account_ = account;
    known_ = std::move(now);
}

void Keeper::onImGroupListChanged(const std::vector<platform::ImGroupPtr>&, const platform::ImErrorOpt& error)
{
    // A list change that came with an error is ignored, so a failed fetch does not read as leaving
    // every group.
    if (!error) {
        follow();
    }
}

void Keeper::onImGroupInfoChanged(const platform::ImGroupPtr&, const platform::ImErrorOpt&)
{
    follow();
}

void Keeper::onImGroupLeft(const platform::ImGroupPtr& group, platform::ImGroupLeaveReason, const platform::ImErrorOpt&)
{
    // Keeps the name at once, using the remembered subject when the group object has none. The
    // follow after it finds the group gone and writes again only when the subject or flag differ.
    if (group) {
        auto it = known_.find(group->groupId());
        const std::string subject = !group->groupSubject().empty() ? group->groupSubject()
                                    : it != known_.end()            ? it->second
                                                                    : std::string();
        keepSubject(group->groupId(), subject, group->isPublic());
    }
    follow();
}

void Keeper::onImGroupInvitationAccepted(const platform::ImGroupPtr&, const platform::ImErrorOpt&)
{
    follow();
}

void Keeper::onImLoginFinished(const platform::ImLoginInfo&, const platform::ImErrorOpt&)
{
    follow();
}

void Keeper::onImAutoLoginFinished(const platform::ImLoginInfo&, const platform::ImErrorOpt&)
{
    follow();
}

}  // namespace kept_group_names
