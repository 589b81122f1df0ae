// The chat screen's read receipts and read marks, held back while the screen
// is hidden or the application is in the background.

#include "chat/screen/ChatViewController.h"
#include "platform/im/ImClient.h"
#include "platform/ui/Application.h"

using platform::ImClient;
using platform::ImMessagePtr;

namespace {

bool applicationInBackground()
{
    return ui::Application::shared().applicationState() == ui::ApplicationState::Background;
}

}  // namespace

// An ack is refused for anything other than a one-to-one chat message, for a message already
// acked, for the user's own messages, and for any message while the app is in the background or
// the screen is invisible. A message with no body is acked.
bool ChatViewController::shouldAckMessage(const platform::ImMessage& message, bool read) const
{
    if (message.messageType != platform::ImConversationTypeChat || message.isReadAcked ||
        message.from == ImClient::shared().currentImAccountName() || applicationInBackground() || isInvisible_) {
        return false;
    }
    auto body = message.firstBody();
    if (!body) {
        return true;
    }
    switch (body->type()) {
    case platform::ImMessageBodyTypeImage:
    case platform::ImMessageBodyTypeVideo:
    case platform::ImMessageBodyTypeVoice:
        // Image, video and voice bodies are acked only when read is true, which the tap handlers
        // pass. A voice message that is merely shown (read false) gets no receipt until its bubble
        // is played.
        return read;
    default:
        return true;
    }
}

bool ChatViewController::shouldMarkMessageAsRead() const
{
    // Uses the same background and visibility tests as shouldAckMessage.
    return !applicationInBackground() && !isInvisible_;
}

void ChatViewController::sendHasReadResponseForMessages(const std::vector<ImMessagePtr>& messages)
{
    std::vector<ImMessagePtr> due;
    for (const auto& message : messages) {
        if (message && shouldAckMessage(*message, false)) {
            due.push_back(message);
        }
    }
    // Null entries and messages that must not be acked were filtered out above. Only the remainder
    // is handed to the queue.
    queueReadResponses(std::move(due));
}

void ChatViewController::sendHasReadResponseForLoadedMessages()
{
    std::vector<ImMessagePtr> due;
    for (const auto& message : messages_) {
        if (message && shouldAckMessage(*message, false)) {
            due.push_back(message);
        }
    }
    queueReadResponses(std::move(due));
}

void ChatViewController::queueReadResponses(std::vector<ImMessagePtr> due)
{
    if (due.empty()) {
        return;
    }
    // The receipts are sent from the onQueue task, so isReadAcked is checked again at that point
    // rather than when the messages were chosen.
    onQueue([due = std::move(due)](ChatHistory&) {
        for (const auto& message : due) {
            // Queued twice before the first ran (shown, then visible again): sent once.
            if (!message->isReadAcked) {
                ImClient::shared().sendImReadReceipt(message);
            }
        }
    });
}

void ChatViewController::markMessagesAsRead(const std::vector<ImMessagePtr>& messages)
{
    // conversation_ is copied when the call is made, so if it changes before the queued task runs,
    // the marks still go to the conversation that was current then.
    auto conversation = conversation_;
    onQueue([conversation, messages](ChatHistory&) {
        for (const auto& message : messages) {
            if (conversation && message) {
                conversation->markImMessageRead(message->messageId);
            }
        }
    });
}

void ChatViewController::setIsInvisible(bool isInvisible)
{
    isInvisible_ = isInvisible;
    // Only becoming visible does work here: it acks the loaded messages and marks every message in
    // the conversation as read, not just the loaded ones. Becoming invisible only sets the flag.
    if (!isInvisible_) {
        sendHasReadResponseForLoadedMessages();
        if (conversation_) {
            conversation_->markImMessagesRead();
        }
    }
}
