/*
 * Helpers that build and fill conversation-list rows and open chats from them. bind tags each cell
 * with a key, "chat:" or "group:" followed by the chatter. Profile answers are accepted only while
 * that key still matches, so a reused cell never shows another row's data. One-to-one rows show
 * the kept partner name at once, then switch to the looked-up profile and store its name in the
 * conversation's extension JSON. Group rows take their title from kept group names, and makeChat
 * fills a one-to-one chat's title through the same kind of lookup.
 */
#include "chat/list/ConversationRows.h"

#include "chat/list/ConversationSummary.h"
#include "chat/screen/ChatViewController.h"
#include "foundation/account/KeptGroupNames.h"
#include "foundation/account/TvTools.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "platform/ui/Label.h"

namespace conversation_rows {

using platform::Color;

void lookUpProfile(const std::string& chatter, std::function<void(const FriendDataPtr&)> success,
                   std::function<void(const platform::HttpError&)> failed)
{
    // Adapts the HxKey lookup to the success/failure shape: its second argument is dropped, and
    // null callbacks are skipped.
    TvTools::getOneUserInfomationByHxKey(
        chatter,
        [success](const FriendDataPtr& record, const std::optional<std::string>&) {
            if (success) {
                success(record);
            }
        },
        [failed](const platform::HttpError& error) {
            if (failed) {
                failed(error);
            }
        });
}

std::shared_ptr<ui::TableView> makeListTable(const ui::Rect& frame)
{
    auto table = std::make_shared<ui::TableView>(frame, ui::TableViewStyle::Plain);
    styleListTable(*table);
    return table;
}

void styleListTable(ui::TableView& table)
{
    table.setBackgroundColor(Color::rgb(242, 242, 242));
    table.setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table.setTableFooterView(std::make_shared<ui::View>());
    // Registers ChatListCell under its identifier so that dequeue can return one.
    table.registerClass<ChatListCell>(ChatListCell::kReuseIdentifier);
}

std::shared_ptr<ui::ElasticRefreshView> makeRefreshView()
{
    auto slim = std::make_shared<ui::ElasticRefreshView>();
    slim->topInset = 0;
    slim->vanishesWhenPulledBack = true;
    slim->bodyColor = Color::gray();
    slim->skinColor = Color::gray();
    slim->shadowColor = Color::gray();
    slim->lineWidth = 1;
    slim->shadowBlur = 4;
    slim->setBackgroundColor(Color::rgb(242, 242, 242));
    return slim;
}

// Returns false when the cell already shows this key, so refilling the same row keeps its name and
// image. A new key clears the name and returns true.
bool bind(ChatListCell& cell, const std::string& key)
{
    if (cell.representedConversation == key) {
        return false;
    }
    cell.representedConversation = key;
    cell.setName("");
    return true;
}

std::function<void(const FriendDataPtr&)> whileBound(const std::shared_ptr<ChatListCell>& cell, const std::string& key,
                                                     std::function<void(ChatListCell&, const FriendData&)> fill)
{
    std::weak_ptr<ChatListCell> weak = cell;
    // The callback drops the answer when the cell is gone, the record is null, or the cell has
    // been rebound to another key.
    return [weak, key, fill](const FriendDataPtr& record) {
        auto cell = weak.lock();
        if (!cell || !record || cell->representedConversation != key) {
            return;
        }
        fill(*cell, *record);
        cell->setNeedsLayout();
    };
}

std::string keptPartnerName(const platform::ImConversation& conversation)
{
    auto ext = conversation.imConversationExt();
    // userName is read only from an object extension that holds a string; anything else gives an
    // empty name.
    if (ext && ext->is_object() && ext->contains("userName") && (*ext)["userName"].is_string()) {
        return (*ext)["userName"].get<std::string>();
    }
    return {};
}

void keepPartnerName(platform::ImConversation& conversation, const std::string& name)
{
    // Empty and unchanged names are skipped, so repeated lookups do not rewrite the extension.
    if (name.empty() || keptPartnerName(conversation) == name) {
        return;
    }
    auto ext = conversation.imConversationExt();
    // Edits a copy, started from the existing object or from an empty one, and sets it back; other
    // keys are kept.
    auto copy = std::make_shared<platform::Json>(ext && ext->is_object() ? *ext : platform::Json::object());
    (*copy)["userName"] = name;
    conversation.setImConversationExt(copy);
}

void fillOneToOneRow(const std::shared_ptr<ChatListCell>& cell, const platform::ImConversationPtr& conversation,
                     const platform::ImagePtr& placeholder, const Lookup& lookup)
{
    const std::string key = "chat:" + conversation->chatter();
    cell->setPlaceholderImage(placeholder);
    // The image and name are reset only on a newly bound cell. For example, a cell that moves from
    // chat:a to chat:b first shows b's kept name, or nothing.
    if (bind(*cell, key)) {
        cell->setImageURL("");
        cell->setName(keptPartnerName(*conversation));
    }
    cell->setDetailMsg(conversation_summary::subTitleMessageByConversation(*conversation));
    cell->setTime(conversation_summary::lastMessageTimeByConversation(*conversation));
    cell->setUnreadCount(conversation_summary::unreadMessageCountByConversation(*conversation));
    std::weak_ptr<platform::ImConversation> weakConversation = conversation;
    std::weak_ptr<ChatListCell> weakCell = cell;
    // A profile that cannot be found leaves the name the conversation kept,
    // else its partner's account.
    auto notFound = [weakCell, weakConversation, key] {
        auto row = weakCell.lock();
        auto kept = weakConversation.lock();
        // Fills only a blank name, so neither a kept nor a looked-up name is replaced by the
        // account.
        if (row && kept && row->representedConversation == key && row->name().empty()) {
            row->setName(kept->chatter());
            row->setNeedsLayout();
        }
    };
    lookup(
        conversation->chatter(),
        [weakCell, weakConversation, key, notFound](const FriendDataPtr& record) {
            if (!record) {
                notFound();
                return;
            }
            if (auto kept = weakConversation.lock()) {
                // The found name is stored with the conversation even if the cell has since moved
                // to another row.
                keepPartnerName(*kept, record->userName.value_or(""));
            }
            // Builds the key-checked filler and applies it to this record at once.
            whileBound(weakCell.lock(), key, [](ChatListCell& row, const FriendData& found) {
                row.setImageURL(found.userImg.value_or(""));
                row.setName(found.userName.value_or(""));
            })(record);
        },
        [notFound](const platform::HttpError&) { notFound(); });
}

void fillGroupRow(const std::shared_ptr<ChatListCell>& cell, platform::ImConversation& conversation,
                  const std::string& cachedPicture)
{
    // Group rows are filled in full every time; bind here only updates the key and clears the name
    // when the key changes.
    conversation_rows::bind(*cell, "group:" + conversation.chatter());
    const bool kept = !kept_group_names::keptName(conversation).empty();
    auto found = kept_group_names::myGroup(conversation.chatter());
    // The placeholder depends on whether a name was kept and on whether the group is found among
    // the user's groups.
    if (kept) {
        cell->setPlaceholderImage(platform::Image::named(cachedPicture));
    } else if (found) {
        cell->setPlaceholderImage(platform::Image::named("group_headportrai"));
    } else {
        cell->setPlaceholderImage(platform::Image::named("group_headportrait"));
    }
    // The group's own subject as it is now (a renamed group shows its new
    // name), kept with the conversation for when the group is gone.
    if (found) {
        kept_group_names::keepWith(conversation, found->groupSubject(), found->isPublic());
    }
    cell->setName(groupTitle(conversation));
    cell->setImageURL("");
    cell->setDetailMsg(conversation_summary::subTitleMessageByConversation(conversation));
    cell->setTime(conversation_summary::lastMessageTimeByConversation(conversation));
    cell->setUnreadCount(conversation_summary::unreadMessageCountByConversation(conversation));
}

std::string groupTitle(const platform::ImConversation& conversation)
{
    const std::string name = kept_group_names::lastName(conversation);
    // Falls back to the chatter when no name was kept.
    return name.empty() ? conversation.chatter() : name;
}

std::shared_ptr<ui::ViewController> makeChat(const platform::ImConversation& conversation,
                                             std::weak_ptr<ChatViewControllerDelegate> delegate, const Lookup& lookup)
{
    auto chat = std::make_shared<ChatViewController>(conversation.chatter(), conversation.conversationType());
    chat->setDelelgate(delegate);
    // Only one-to-one chats look up a title, and no failure callback is passed, so a failed lookup
    // leaves the title unset.
    if (conversation.conversationType() == platform::ImConversationTypeChat) {
        std::weak_ptr<ChatViewController> weakChat = chat;
        lookup(
            conversation.chatter(),
            [weakChat](const FriendDataPtr& record) {
                auto chat = weakChat.lock();
                // Nothing is set when the chat has already been released or no record came back.
                if (!chat || !record) {
                    return;
                }
                chat->setTitle(record->userName.value_or(""));
                chat->setPomar(record->pomar.value_or(""));
            },
            nullptr);
    }
    return chat;
}

}  // namespace conversation_rows
