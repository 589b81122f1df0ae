/*
 * Declares the listener interface of the instant-messaging client: each virtual has an empty
 * default body, so a listener overrides only the events it needs. The client holds listeners as
 * weak pointers and, for each event, posts one task to the main run loop that visits a snapshot of
 * them in registration order, passing the call on to a listener's own queue when it gave one other
 * than the main queue. An automatic login reports onImAutoLoginStarting and later
 * onImAutoLoginFinished, a manual one only onImLoginFinished. Either, when it succeeds, is
 * followed by onImConnectionChanged with the connected state.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/im/ImTypes.h"

namespace platform {

// Listener of the instant-messaging client. Every callback is optional; the
// client calls them on the main run loop (or on the queue given at
// registration), in registration order.
class ImChatDelegate {
public:
    // Virtual, so a listener owned through a pointer to this base is destroyed as its own type.
    virtual ~ImChatDelegate() = default;

    // Messages
    virtual void onImMessageReceived(const ImMessagePtr& message) {}
    virtual void onImCommandReceived(const ImMessagePtr& message) {}
    virtual void onImMessageSent(const ImMessagePtr& message, const ImErrorOpt& error) {}
    virtual void onImDeliveryResult(const std::string& messageId, const std::string& chatter, const ImErrorOpt& error) {}
    virtual void onImReadReceipt(const ImReadReceipt& receipt) {}
    virtual void onImAttachmentStatusChanged(const ImMessagePtr& message, const ImErrorOpt& error) {}
    virtual void onImAttachmentProgress(const ImMessagePtr& message, float progress) {}
    virtual void onImOfflineMessagesStarting() {}
    virtual void onImOfflineMessagesReceived(const std::vector<ImMessagePtr>& messages) {}
    virtual void onImOfflineMessagesDone(const std::vector<ImMessagePtr>& messages) {}
    virtual void onImOfflineCommandsDone(const std::vector<ImMessagePtr>& commands) {}

    // Conversations
    virtual void onImConversationsChanged() {}
    virtual void onImUnreadCountChanged() {}

    // Account and connection
    virtual void onImLoginFinished(const ImLoginInfo& info, const ImErrorOpt& error) {}
    // Carries a failure when the device is offline or the service refuses the logoff; the account
    // then stays open.
    virtual void onImLogoffFinished(const ImErrorOpt& error) {}
    // Sent once the local store is open and before the service is asked; the client sends it with
    // no error.
    virtual void onImAutoLoginStarting(const ImLoginInfo& info, const ImErrorOpt& error) {}
    // Sent with the service's refusal, after which the account is closed, or with success once the
    // session is up.
    virtual void onImAutoLoginFinished(const ImLoginInfo& info, const ImErrorOpt& error) {}
    // The client marks itself disconnected for this and for onImAccountRemoved, but sends no
    // onImConnectionChanged with them, and the account stays open.
    virtual void onImLoggedInElsewhere() {}
    virtual void onImAccountRemoved() {}
    virtual void onImServersChanged() {}
    virtual void onImAppKeyChanged() {}
    // Also sent with the disconnected state when an automatic login finds no network, and with
    // each state the device network or the service switches to.
    virtual void onImConnectionChanged(ImConnectionState state) {}
    // Sent with the error when the platform fails to give a token, and without one when a token
    // arrives while logged in or a login succeeds with a token known.
    virtual void onImPushDeviceBound(const ImErrorOpt& error) {}
    virtual void onImRemoteNotification(const JsonPtr& userInfo) {}

    // Buddies and blacklist
    virtual void onImBuddyRequest(const std::string& username, const std::string& message) {}
    virtual void onImBuddyAccepted(const std::string& username) {}
    virtual void onImBuddyAcceptSucceeded(const std::string& username) {}
    virtual void onImBuddyRejected(const std::string& username, const std::string& reason) {}
    virtual void onImRemovedByBuddy(const std::string& username) {}
    // Sent after a successful login only while automatic buddy fetching is on, with the list just
    // synced.
    virtual void onImBuddyListChanged(const std::vector<ImBuddyPtr>& buddies) {}
    virtual void onImBlockedListChanged(const std::vector<std::string>& names) {}

    // Groups
    virtual void onImGroupListChanged(const std::vector<ImGroupPtr>& groups, const ImErrorOpt& error) {}
    virtual void onImGroupInfoChanged(const ImGroupPtr& group, const ImErrorOpt& error) {}
    virtual void onImGroupLeft(const ImGroupPtr& group, ImGroupLeaveReason reason, const ImErrorOpt& error) {}
    virtual void onImGroupInvitation(const std::string& groupId, const std::string& inviter, const std::string& message) {}
    virtual void onImGroupInvitationAccepted(const ImGroupPtr& group, const ImErrorOpt& error) {}
    virtual void onImJoinApplication(const std::string& groupId, const std::string& groupName,
                                     const std::string& applicant, const std::string& reason, const ImErrorOpt& error)
    {
    }
    virtual void onImJoinApplicationRejected(const std::string& groupId, const std::string& groupName,
                                             const std::string& reason, const ImErrorOpt& error)
    {
    }

    // Chat rooms
    virtual void onImChatRoomMemberJoined(const ImChatRoomPtr& room, const std::string& username) {}
    virtual void onImChatRoomMemberLeft(const ImChatRoomPtr& room, const std::string& username) {}
    virtual void onImRemovedFromChatRoom(const ImChatRoomPtr& room, ImChatRoomLeaveReason reason) {}
};

}  // namespace platform
