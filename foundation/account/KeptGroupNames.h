#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/im/ImChatDelegate.h"
#include "platform/im/ImConversation.h"

// The names of the account's groups kept with their conversations, so that a
// group that is no longer hers (she left it, dissolved it, was removed, or
// it was dissolved) still shows the name she last saw in its row, its chat's
// title and its details, over a relaunch too. The name lives in the
// conversation's extension: "groupSubject" (text) with "isPublic".
namespace kept_group_names {

// The one rule of a kept name: a group conversation (never a one-to-one
// chat) keeps the extension's "groupSubject" when it is a text that is not
// empty; anything else keeps no name.
std::string keptName(const platform::ImConversation& conversation);
// Keeps `subject` (with the group's public flag) in the group conversation's
// extension: an empty subject, a one-to-one chat or an unchanged name writes
// nothing.
void keepWith(platform::ImConversation& conversation, const std::string& subject, bool isPublic);

// The account's group with the id, null when it is not hers (now).
platform::ImGroupPtr myGroup(const std::string& groupId);
// Keeps the group's subject with its conversations.
void keep(const platform::ImGroup& group);
// The name kept with the group's conversation, "" when none.
std::string kept(const std::string& groupId);
// The name of the group as she last saw it: the subject of her group now
// when it has one, else the kept one, else "".
std::string lastName(const std::string& groupId);
std::string lastName(const platform::ImConversation& conversation);

// Follows the account's group list and keeps the last name of every group
// that leaves it, whichever way it goes (her own leave or dissolution
// included). Listen with it before any screen that draws the rows.
class Keeper : public platform::ImChatDelegate {
public:
    Keeper();

    void onImGroupListChanged(const std::vector<platform::ImGroupPtr>& groups,
                              const platform::ImErrorOpt& error) override;
    void onImGroupInfoChanged(const platform::ImGroupPtr& group, const platform::ImErrorOpt& error) override;
    void onImGroupLeft(const platform::ImGroupPtr& group, platform::ImGroupLeaveReason reason,
                       const platform::ImErrorOpt& error) override;
    void onImGroupInvitationAccepted(const platform::ImGroupPtr& group, const platform::ImErrorOpt& error) override;
    void onImLoginFinished(const platform::ImLoginInfo& info, const platform::ImErrorOpt& error) override;
    void onImAutoLoginFinished(const platform::ImLoginInfo& info, const platform::ImErrorOpt& error) override;

private:
    // Keeps the names of the groups known before that are no longer the
    // account's, then knows the list as it is now.
    void follow();

    std::string account_;
    std::map<std::string, std::string> known_;  // group id -> subject, as last seen
};

}  // namespace kept_group_names
