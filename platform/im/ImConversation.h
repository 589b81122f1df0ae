#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/im/ImTypes.h"

namespace platform {

class ImClient;

// One conversation of the logged-in account: a partner account, a group or a
// chat room. Its messages live in the client's store; the conversation object
// is the one the client hands out for its chatter until it is removed.
// Main thread.
class ImConversation {
public:
    ImConversation(std::weak_ptr<ImClient> client, std::string chatter, ImConversationType type);

    const std::string& chatter() const { return chatter_; }
    ImConversationType conversationType() const { return type_; }

    // The newest message, nothing for an empty conversation.
    ImMessagePtr imLatestMessage() const;
    // Received messages not yet read.
    int imUnreadCount() const;
    // The application's own values kept with the conversation (persisted).
    JsonPtr imConversationExt() const { return ext_; }
    void setImConversationExt(JsonPtr ext);

    // Up to `count` messages older than `beforeTimestamp` (milliseconds),
    // oldest first.
    std::vector<ImMessagePtr> loadEarlierImMessages(int64_t beforeTimestamp, int count) const;
    // Marks every message read (persisted); answers whether anything changed.
    bool markImMessagesRead();
    bool markImMessageRead(const std::string& messageId);
    void removeImMessage(const std::string& messageId);
    void removeAllImMessages();

private:
    friend class ImClient;
    std::weak_ptr<ImClient> client_;
    std::string chatter_;
    ImConversationType type_;
    JsonPtr ext_;
    mutable ImMessagePtr latest_;
    mutable bool latestKnown_ = false;
};
using ImConversationPtr = std::shared_ptr<ImConversation>;

}  // namespace platform
