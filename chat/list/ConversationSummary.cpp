/*
 * Derives what a conversation row shows from the conversation's latest message and its unread
 * count, orders conversations by that message's timestamp, and picks the conversations a list
 * clean-up removes. A conversation without a latest message gives an empty text or 0, so callers
 * need no special case for empty conversations.
 */
#include "chat/list/ConversationSummary.h"

#include <algorithm>

#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/text/Localized.h"
#include "foundation/text/NSDate.h"

namespace conversation_summary {

using namespace platform;

std::string subTitleMessageByConversation(const ImConversation& conversation)
{
    auto latest = conversation.imLatestMessage();
    // A latest message without a last body gives an empty summary, just as a missing latest
    // message does.
    auto body = latest ? latest->lastBody() : nullptr;
    if (!body) {
        return {};
    }
    switch (body->type()) {
    case ImMessageBodyTypeText:
        // The cast relies on type() reporting Text only for ImTextBody bodies.
        return ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(static_cast<const ImTextBody&>(*body).text);
    case ImMessageBodyTypeImage:
        return Localized("message.image1");
    case ImMessageBodyTypeVideo:
        return Localized("message.video1");
    case ImMessageBodyTypeLocation:
        return Localized("message.location1");
    case ImMessageBodyTypeVoice:
        return Localized("message.voice1");
    default:
        return {};
    }
}

std::string lastMessageTimeByConversation(const ImConversation& conversation)
{
    auto latest = conversation.imLatestMessage();
    return latest ? NSDate::formattedTimeFromTimeInterval(latest->timestamp) : std::string();
}

int64_t unreadMessageCountByConversation(const ImConversation& conversation)
{
    return conversation.imUnreadCount();
}

int64_t latestTimestamp(const ImConversation& conversation)
{
    auto latest = conversation.imLatestMessage();
    return latest ? latest->timestamp : 0;
}

void sortNewestFirst(std::vector<ImConversationPtr>& conversations)
{
    // Each latest message is read once, not at every comparison.
    std::vector<std::pair<int64_t, ImConversationPtr>> keyed;
    keyed.reserve(conversations.size());
    for (auto& conversation : conversations) {
        keyed.emplace_back(latestTimestamp(*conversation), conversation);
    }
    // stable_sort keeps equal timestamps, including every empty conversation at 0, in their
    // incoming order. For example, timestamps 5, 0, 9, 0 become 9, 5, 0, 0, with the two zeros
    // still in their old order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // keyed holds exactly as many entries as conversations, so every slot is overwritten.
    for (size_t i = 0; i < keyed.size(); ++i) {
        conversations[i] = std::move(keyed[i].second);
    }
}

std::vector<std::string> emptyConversationChatters(const std::vector<ImConversationPtr>& conversations,
                                                   bool keepGroups)
{
    std::vector<std::string> marked;
    for (const auto& conversation : conversations) {
        const auto type = conversation->conversationType();
        // With keepGroups, group chats are skipped before the emptiness test, so an empty group is
        // never marked.
        if (keepGroups && type == ImConversationTypeGroupChat) {
            continue;
        }
        // Chat rooms are marked even when they hold messages.
        if (!conversation->imLatestMessage() || type == ImConversationTypeChatRoom) {
            marked.push_back(conversation->chatter());
        }
    }
    return marked;
}

}  // namespace conversation_summary
