/*
 * Forwards each read or change of a conversation to the client that made it, holding that client
 * weakly: once the client is gone, reads answer nothing, zero or false and changes reach no store.
 * Besides the ext value, only the latest message is cached here; it is refreshed from the client
 * whenever latestKnown_ is false, which the client sets when a stored message may change it.
 */
#include "platform/im/ImConversation.h"

#include "platform/im/ImClient.h"

namespace platform {

ImConversation::ImConversation(std::weak_ptr<ImClient> client, std::string chatter, ImConversationType type)
    : client_(std::move(client)), chatter_(std::move(chatter)), type_(type)
{
}

ImMessagePtr ImConversation::imLatestMessage() const
{
    if (latestKnown_) {
        return latest_;
    }
    auto client = client_.lock();
    if (!client) {
        // Without a client the cached value, possibly stale, is returned and stays unknown.
        return latest_;
    }
    latest_ = client->latestOf(chatter_);
    latestKnown_ = true;
    return latest_;
}

int ImConversation::imUnreadCount() const
{
    auto client = client_.lock();
    return client ? client->unreadOf(chatter_) : 0;
}

void ImConversation::setImConversationExt(JsonPtr ext)
{
    // Kept on the object first, so the value holds even when no client is left to persist it.
    ext_ = std::move(ext);
    if (auto client = client_.lock()) {
        client->saveConversationExt(*this);
    }
}

std::vector<ImMessagePtr> ImConversation::loadEarlierImMessages(int64_t beforeTimestamp, int count) const
{
    auto client = client_.lock();
    return client ? client->loadEarlier(chatter_, beforeTimestamp, count) : std::vector<ImMessagePtr>();
}

bool ImConversation::markImMessagesRead()
{
    auto client = client_.lock();
    return client && client->markAllRead(chatter_);
}

bool ImConversation::markImMessageRead(const std::string& messageId)
{
    auto client = client_.lock();
    return client && client->markRead(chatter_, messageId);
}

void ImConversation::removeImMessage(const std::string& messageId)
{
    if (auto client = client_.lock()) {
        client->removeMessage(*this, messageId);
    }
}

void ImConversation::removeAllImMessages()
{
    if (auto client = client_.lock()) {
        client->removeAllMessages(*this);
    }
}

}  // namespace platform
