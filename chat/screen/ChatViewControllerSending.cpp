// How the chat screen sends: each kind of message built for this chat's type,
// then counted, added to the history and scrolled into view.

#include "chat/screen/ChatViewController.h"
#include "chat/send/ChatSendHelper.h"
#include "foundation/text/BlankText.h"
#include "platform/core/Json.h"

using platform::ImMessagePtr;

platform::ImConversationType ChatViewController::messageType() const
{
    // Group chats and chat rooms keep their own type. Any other conversation type is sent as a
    // one-to-one chat.
    switch (conversationType_) {
    case platform::ImConversationTypeChat:
    case platform::ImConversationTypeGroupChat:
    case platform::ImConversationTypeChatRoom:
        return conversationType_;
    default:
        return platform::ImConversationTypeChat;
    }
}

void ChatViewController::didSendText(const std::string& text)
{
    // Text that isBlankText rejects is dropped without sending anything.
    if (!isBlankText(text)) {
        sendTextMessage(text);
    }
}

void ChatViewController::sendTextMessage(const std::string& text)
{
    addMessage(ChatSendHelper::sendTextMessageWithString(text, chatter_, messageType(), false, nullptr));
}

void ChatViewController::sendImageMessage(const platform::ImagePtr& image)
{
    addMessage(ChatSendHelper::sendImageMessageWithImage(image, chatter_, messageType(), false, nullptr));
}

void ChatViewController::sendAudioMessage(const platform::ImVoiceContentPtr& voice)
{
    addMessage(ChatSendHelper::sendVoice(voice, chatter_, messageType(), false, nullptr));
}

void ChatViewController::sendVideoMessage(const platform::ImVideoContentPtr& video)
{
    addMessage(ChatSendHelper::sendVideo(video, chatter_, messageType(), false, nullptr));
}

void ChatViewController::sendTopicMessage(const std::string& text, const std::string& hint)
{
    // A topic message is ordinary text whose ext carries the hint under the "Hint" key.
    auto ext = std::make_shared<platform::Json>(platform::Json{{"Hint", hint}});
    addMessage(ChatSendHelper::sendTextMessageWithString(text, chatter_, messageType(), false, ext));
}

void ChatViewController::sendLocationLatitude(double latitude, double longitude, const std::string& address)
{
    addMessage(
        ChatSendHelper::sendLocationLatitude(latitude, longitude, address, chatter_, messageType(), false, nullptr));
}

void ChatViewController::addMessage(const ImMessagePtr& message)
{
    // A null message from the send helper means nothing is counted, added or answered.
    if (!message) {
        return;
    }
    // chatCounts goes up on the calling thread before the queued append has run, so it counts
    // messages handed over, not rows shown.
    ++chatCounts;
    std::weak_ptr<ChatViewController> weak = weakSelf();
    onQueue([weak, message](ChatHistory& history) {
        auto rows = history.appendMessage(message);
        // If appendMessage yields no rows, nothing is shown. Otherwise the rows are passed to the
        // main thread through the weak pointer, so a closed screen is skipped.
        if (rows.empty()) {
            return;
        }
        onMain(weak, [message, rows = std::move(rows)](ChatViewController& self) mutable {
            self.showAddedRows(message, std::move(rows));
        });
    });
    // sendAnswer runs right after queuing, without waiting for the append or the row display.
    sendAnswer();
}
