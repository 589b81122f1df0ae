#pragma once

#include <functional>
#include <memory>
#include <string>

#include "chat/list/ChatListCell.h"
#include "foundation/account/FriendData.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/im/ImConversation.h"
#include "platform/ui/ElasticRefreshView.h"
#include "platform/ui/TableView.h"

// What the conversation lists share: their table and pull view, the profile
// look-up they answer for themselves and the chat screens they open, the
// filling of a one-to-one row, and opening a chat.
namespace conversation_rows {

using Lookup = std::function<void(const std::string& chatter, std::function<void(const FriendDataPtr&)> success,
                                  std::function<void(const platform::HttpError&)> failed)>;

// The profile of an account name from the followed-user cache, the strangers'
// cache or the service; a service reply without success answers null.
void lookUpProfile(const std::string& chatter, std::function<void(const FriendDataPtr&)> success,
                   std::function<void(const platform::HttpError&)> failed);

// A plain list of 68-point rows on the lists' grey, cells of "chatListCell".
std::shared_ptr<ui::TableView> makeListTable(const ui::Rect& frame);
// Gives `table` the look of the lists (as makeListTable does).
void styleListTable(ui::TableView& table);
std::shared_ptr<ui::ElasticRefreshView> makeRefreshView();

// Binds the cell to the conversation `key`: a cell that showed another
// conversation forgets its name and avatar, so a stale name never stands in a
// new row. Answers whether the cell changed hands.
bool bind(ChatListCell& cell, const std::string& key);
// Runs `fill` with the cell when it still shows `key`.
std::function<void(const FriendDataPtr&)> whileBound(const std::shared_ptr<ChatListCell>& cell, const std::string& key,
                                                     std::function<void(ChatListCell&, const FriendData&)> fill);

// A one-to-one row: the placeholder, the subtitle, the time and the badge at
// once, with the name the conversation kept; the partner's avatar and name
// once the look-up delivers them (that name kept with the conversation), or,
// when her profile cannot be found, the kept name or else her account.
void fillOneToOneRow(const std::shared_ptr<ChatListCell>& cell, const platform::ImConversationPtr& conversation,
                     const platform::ImagePtr& placeholder, const Lookup& lookup);
// The partner's name kept with a one-to-one conversation ("userName" in its extension), "" when none.
std::string keptPartnerName(const platform::ImConversation& conversation);

// A group row, named as its chat's title is (groupTitle), the subject of the
// account's group as it is now kept with the conversation
// (kept_group_names); the placeholder `cachedPicture` when a name was kept,
// else "group_headportrai" for one of the account's groups, else
// "group_headportrait". Then the subtitle, time and badge.
void fillGroupRow(const std::shared_ptr<ChatListCell>& cell, platform::ImConversation& conversation,
                  const std::string& cachedPicture);
// A group chat's title: the group's last name (kept_group_names::lastName),
// else the group id.
std::string groupTitle(const platform::ImConversation& conversation);

// Creates the chat of a stored conversation for `delegate`; a one-to-one chat
// gets its title and member number when the look-up delivers the profile.
std::shared_ptr<ui::ViewController> makeChat(const platform::ImConversation& conversation,
                                             std::weak_ptr<ChatViewControllerDelegate> delegate, const Lookup& lookup);

}  // namespace conversation_rows
