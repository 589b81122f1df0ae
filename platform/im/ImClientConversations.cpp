// The account's conversations and the stored messages they page through:
// opening, listing and removing them, unread counts and read marks.

#include <algorithm>
#include <map>

#include "platform/im/ImClient.h"
#include "platform/im/ImStore.h"
#include "platform/im/ImWire.h"

namespace platform {

// ---------------------------------------------------------------------------
// Conversations

ImConversationPtr ImClient::conversationLocked(const std::string& chatter, ImConversationType type, bool create,
                                               bool* made)
{
    // An entry already in the map is returned whatever type is asked for, and *made is then left
    // as the caller set it.
    auto it = conversations_.find(chatter);
    if (it != conversations_.end()) {
        return it->second;
    }
    // Without create, or for an empty chatter, nothing is made and null comes back, so an empty
    // chatter never gets a map entry or a store row.
    if (!create || chatter.empty()) {
        return nullptr;
    }
    auto conversation = std::make_shared<ImConversation>(weakSelf(), chatter, type);
    // The store row is written with an empty ext before the map entry exists; with no store the
    // conversation lives only in memory until the next load.
    if (store_) {
        store_->saveConversation({chatter, type, {}});
    }
    conversations_[chatter] = conversation;
    if (made) {
        *made = true;
    }
    return conversation;
}

// Only the live-message index and the conversation map are touched here; store rows for these
// messages and chatters stay as they are.
void ImClient::forgetUnkeptLocked(const std::vector<ImMessagePtr>& messages,
                                  const std::vector<std::string>& conversations)
{
    for (const auto& message : messages) {
        liveMessages_.erase(message->messageId);
    }
    for (const auto& chatter : conversations) {
        conversations_.erase(chatter);
    }
}

// Since create is true, the only way to get null here is an empty chatter.
ImConversationPtr ImClient::openImConversation(const std::string& chatter, ImConversationType type)
{
    std::lock_guard lock(mutex_);
    return conversationLocked(chatter, type, true);
}

std::vector<ImConversationPtr> ImClient::allImConversations() const
{
    // The map is copied under the lock and the latest messages are asked for after the lock is
    // released.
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
        // A conversation with no latest message is keyed -1, so it sorts after every one with a
        // timestamp. Example: timestamps 5, none, 9 come out as 9, 5, none. The stable sort keeps
        // equal keys in the map's chatter order.
        keyed.emplace_back(latest ? latest->timestamp : -1, conversation);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first > b.first; });
    list.clear();
    for (auto& [time, conversation] : keyed) {
        list.push_back(conversation);
    }
    return list;
}

// The map is rebuilt from the store rows. Objects already in memory are reused, so holders keep
// the same pointer. Each one gets its ext parsed again from the row, and latestKnown_ is cleared
// so its latest message is looked up afresh. With no store the map is left as it is.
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
            // Swapping in the rebuilt map drops every in-memory conversation that has no store
            // row.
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
            // Out of the store first: what it does not take out stays, in memory too.
            ImStore::Transaction transaction(*store_);
            for (auto& chatter : chatters) {
                store_->deleteConversation(chatter);
                if (deleteMessages) {
                    store_->deleteMessagesOf(chatter);
                }
            }
            if (!transaction.commit()) {
                return false;
            }
        }
        for (auto& chatter : chatters) {
            // erase runs before the ||, so every chatter is erased even after one hit. Example:
            // chatters a and b with only b in the map give true.
            removed = conversations_.erase(chatter) > 0 || removed;
        }
    }
    // These notifications go out after the lock is released, and they go out even when nothing was
    // in the map.
    if (updateConversationList) {
        notify([](ImChatDelegate& d) { d.onImConversationsChanged(); });
        notify([](ImChatDelegate& d) { d.onImUnreadCountChanged(); });
    }
    return removed;
}

int ImClient::imUnreadCount() const
{
    int total = 0;
    // The total is the sum of each conversation's own count over the sorted list.
    for (auto& conversation : allImConversations()) {
        total += conversation->imUnreadCount();
    }
    return total;
}

// Makes sure one message id maps to one live object. If a copy registered earlier is still alive,
// that copy is returned and the passed one is dropped. Otherwise the passed one is recorded
// weakly. Null passes straight through.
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
    // Expired entries are swept only once the index outgrows pruneAt_. The new threshold is twice
    // the survivors, but at least 1024. Example: 300 alive gives 1024, and 700 alive gives 1400.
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
    // Each message of the page is swapped for its live copy, so the same id always yields the same
    // object as elsewhere.
    for (auto& message : page) {
        message = adoptLocked(message);
    }
    return page;
}

ImMessagePtr ImClient::latestOf(const std::string& chatter)
{
    std::lock_guard lock(mutex_);
    // A null latest from the store passes through adoptLocked as null.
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
        // The live flags are set on every held message of this chatter even when the store reports
        // no rows changed; only the notification depends on that count.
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
        // As with markAllRead, a live copy is flagged read even if the store reports no change.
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
    // Resetting latest_ with latestKnown_ false makes the next latest lookup go back to the store,
    // since the removed message may have been the latest.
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
    // After everything is deleted there is no latest message. So latestKnown_ is set with an empty
    // latest_, and no store lookup is needed.
    conversation.latest_.reset();
    conversation.latestKnown_ = true;
}

void ImClient::saveConversationExt(const ImConversation& conversation)
{
    std::lock_guard lock(mutex_);
    // The ext is saved only for a conversation still in the map, so one already removed does not
    // get its store row back.
    if (store_ && conversations_.count(conversation.chatter())) {
        store_->saveConversation({conversation.chatter(), conversation.conversationType(),
                                  imwire::dumpJson(conversation.imConversationExt())});
    }
}

}  // namespace platform
