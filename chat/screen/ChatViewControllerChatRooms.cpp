// The chat screen of a chat room: joining it and remembering it, members
// coming and going, and closing when removed from it.

#include "chat/screen/ChatViewController.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/text/Localized.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/ui/NavigationController.h"

using platform::ImClient;

// Shows a joining HUD, then asks the client to join the room. The callback holds only a weak
// reference, so it can tell whether the screen is still there when the answer comes.
void ChatViewController::joinChatroom(const std::string& chatroomId)
{
    showHudInView(*this, *view(), Localized("chatroom.joining"));
    std::weak_ptr<ChatViewController> weak = weakSelf();
    ImClient::shared().joinImChatRoom(
        chatroomId, [weak, chatroomId](const platform::ImChatRoomPtr& room, const platform::ImErrorOpt& error) {
            // Being already in the room counts as a successful join, so the room is still saved
            // and no failure hint is shown.
            const bool joined = !error || error->code == platform::ImErrorAlreadyInChatRoom;
            auto self = weak.lock();
            // If the screen is gone but the join went through, the room is left again and its
            // conversation removed, so no membership remains for a screen nobody sees.
            if (!self) {
                if (joined) {
                    ImClient::shared().leaveImChatRoom(
                        chatroomId, [chatroomId](const platform::ImChatRoomPtr&, const platform::ImErrorOpt&) {
                            ImClient::shared().removeImConversation(chatroomId, true, true);
                        });
                }
                return;
            }
            hideHud(*self);
            if (joined) {
                // The client may hand back no room object; one built from the id alone is saved
                // instead, with whatever subject that constructor gives.
                saveChatroom(room ? *room : platform::ImChatRoom(chatroomId));
            } else {
                showHint(*self, formatWithText(Localized("chatroom.joinFailed"), chatroomId));
            }
        });
}

// Keeps a per-account dictionary in user defaults that maps room id to subject. The key is the
// fixed prefix plus the current account name, so each account has its own list.
void ChatViewController::saveChatroom(const platform::ImChatRoom& chatroom)
{
    auto& defaults = platform::UserDefaults::standard();
    const std::string key = "OnceJoinedChatrooms_" + ImClient::shared().currentImAccountName();
    platform::Json rooms = defaults.dictionaryForKey(key);
    // A missing or non-dictionary stored value is replaced with an empty object rather than
    // failing.
    if (!rooms.is_object()) {
        rooms = platform::Json::object();
    }
    // A room already listed is left as it is, so its first saved subject stays and nothing is
    // written or synchronized.
    if (rooms.contains(chatroom.chatroomId)) {
        return;
    }
    rooms[chatroom.chatroomId] = chatroom.chatroomSubject;
    defaults.setObject(key, rooms);
    defaults.synchronize();
}

void ChatViewController::onImChatRoomMemberJoined(const platform::ImChatRoomPtr& room, const std::string& username)
{
    const std::string roomId = room ? room->chatroomId : std::string();
    // The format is filled twice, first with the username and then with the room id. A null room
    // gives an empty id.
    showBarHint(formatWithText(formatWithText(Localized("chatroom.join"), username), roomId));
}

void ChatViewController::onImChatRoomMemberLeft(const platform::ImChatRoomPtr& room, const std::string& username)
{
    const std::string roomId = room ? room->chatroomId : std::string();
    showBarHint(formatWithText(formatWithText(Localized("chatroom.leave"), username), roomId));
}

void ChatViewController::onImRemovedFromChatRoom(const platform::ImChatRoomPtr& room, platform::ImChatRoomLeaveReason)
{
    // Only removal from the room this screen is chatting in matters; other rooms and a null room
    // are ignored.
    if (!room || room->chatroomId != chatter_) {
        return;
    }
    isKicked = true;
    showBarHint(formatWithText(Localized("chatroom.remove"), room->chatroomId));
    // Holds a strong reference while the screen pops itself, so popping cannot end the
    // controller's life before this method returns.
    auto keep = sharedController();
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}
