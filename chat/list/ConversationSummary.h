#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/im/ImConversation.h"

// What the conversation lists show of a conversation: the one-line summary of
// its latest message, that message's time and the unread count.
namespace conversation_summary {

// From the last body of the latest message: the text with its emoji codes
// turned back into emoji, a fixed word for pictures, videos, locations and
// voices, an empty text for anything else or an empty conversation.
std::string subTitleMessageByConversation(const platform::ImConversation& conversation);
// The display text of the latest message's time; empty without one.
std::string lastMessageTimeByConversation(const platform::ImConversation& conversation);
int64_t unreadMessageCountByConversation(const platform::ImConversation& conversation);
// The latest message's timestamp, 0 for an empty conversation.
int64_t latestTimestamp(const platform::ImConversation& conversation);
// Newest first; empty conversations count as timestamp 0.
void sortNewestFirst(std::vector<platform::ImConversationPtr>& conversations);
// The partner ids of the conversations the clean-up removes: every empty one
// and every chat room, groups included or kept by `keepGroups`.
std::vector<std::string> emptyConversationChatters(const std::vector<platform::ImConversationPtr>& conversations,
                                                   bool keepGroups);

}  // namespace conversation_summary
