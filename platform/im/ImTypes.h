#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/JsonFwd.h"

namespace platform {

// ---------------------------------------------------------------------------
// Errors

// Error codes of the instant-messaging client. Callers rely on 1015 (held back
// for forbidden words) and 1044 (already in the chat room); the rest are ours.
enum ImErrorCode : int {
    ImErrorGeneral = 1,
    ImErrorNotLoggedIn = 1002,
    ImErrorNotConnected = 1003,
    ImErrorInvalidPassword = 1004,
    ImErrorNotFound = 1005,
    ImErrorPermissionDenied = 1006,
    ImErrorGroupFull = 1007,
    ImErrorAlreadyMember = 1008,
    ImErrorNeedsApproval = 1009,
    ImErrorAttachmentFailed = 1010,
    ImErrorStoreFailed = 1011,
    ImErrorInvalidArgument = 1012,
    ImErrorBanned = 1013,
    ImErrorBlocked = 1016,  // one of the two has the other on the blacklist
    ImErrorForbiddenWords = 1015,
    ImErrorAlreadyInChatRoom = 1044,
};

struct ImError {
    int code = ImErrorGeneral;
    std::string description;

    static ImError make(int code, std::string description) { return ImError{code, std::move(description)}; }
};

// No value means success.
using ImErrorOpt = std::optional<ImError>;

// ---------------------------------------------------------------------------
// Plain values

enum ImConversationType : int {
    ImConversationTypeChat = 0,
    ImConversationTypeGroupChat = 1,
    ImConversationTypeChatRoom = 2,
};

enum ImDeliveryState : int {
    ImDeliveryStatePending = 0,
    ImDeliveryStateDelivering = 1,
    ImDeliveryStateDelivered = 2,
    ImDeliveryStateFailed = 3,
};

enum ImAttachmentStatus : int {
    ImAttachmentDownloading = 0,
    ImAttachmentDownloaded = 1,
    ImAttachmentFailed = 2,
    ImAttachmentNotStarted = 3,
};

enum ImMessageBodyType : int {
    ImMessageBodyTypeText = 1,
    ImMessageBodyTypeImage = 2,
    ImMessageBodyTypeVideo = 3,
    ImMessageBodyTypeLocation = 4,
    ImMessageBodyTypeVoice = 5,
    ImMessageBodyTypeFile = 6,
    ImMessageBodyTypeCommand = 7,
};

enum ImConnectionState : int {
    ImConnectionConnected = 0,
    ImConnectionDisconnected = 1,
};

// 0 private, only the owner invites; 1 private, members invite;
// 2 public, joining needs the owner's approval; 3 public and open.
enum ImGroupStyle : int {
    ImGroupStylePrivateOnlyOwnerInvite = 0,
    ImGroupStylePrivateMemberCanInvite = 1,
    ImGroupStylePublicJoinNeedApproval = 2,
    ImGroupStylePublicOpenJoin = 3,
};

enum ImGroupLeaveReason : int {
    ImGroupLeaveUserInitiated = 0,
    ImGroupLeaveBeRemoved = 1,
    ImGroupLeaveDestroyed = 2,
};

enum ImChatRoomLeaveReason : int {
    ImChatRoomLeaveBeRemoved = 1,
    ImChatRoomLeaveDestroyed = 2,
};

// 0: no relation yet (a sent request is pending approval); 1 I follow;
// 2 the other follows me; 3 both (friends).
enum ImFollowState : int {
    ImFollowStateNotFollowed = 0,
    ImFollowStateFollowed = 1,
    ImFollowStateFollowedBy = 2,
    ImFollowStateFollowedBoth = 3,
};

enum class ImAppEvent {
    DidFinishLaunching,
    DidEnterBackground,
    WillEnterForeground,
    DidBecomeActive,
    WillResignActive,
    DidReceiveMemoryWarning,
    WillTerminate,
    ProtectedDataWillBecomeUnavailable,
    ProtectedDataDidBecomeAvailable,
};

struct ImLoginInfo {
    std::string username;
    std::string token;
};

// Push display options of an account. displayStyle 1 shows sender and text,
// 0 a plain summary.
struct ImPushOptions {
    std::string nickname;
    int displayStyle = 0;
    bool noDisturbing = false;
    int noDisturbingStartHour = -1;
    int noDisturbingEndHour = -1;
};

struct ImReadReceipt {
    std::string messageId;
    std::string conversationChatter;
    std::string from;
    std::string to;
    int64_t timestamp = 0;
};

struct ImRobot {
    std::string username;
    std::string nickname;
};
using ImRobotPtr = std::shared_ptr<ImRobot>;

// ---------------------------------------------------------------------------
// Message bodies

class ImMessageBody {
public:
    virtual ~ImMessageBody() = default;
    ImMessageBodyType type() const { return type_; }

protected:
    explicit ImMessageBody(ImMessageBodyType type) : type_(type) {}

private:
    ImMessageBodyType type_;
};
using ImMessageBodyPtr = std::shared_ptr<ImMessageBody>;

class ImTextBody : public ImMessageBody {
public:
    explicit ImTextBody(std::string text = {}) : ImMessageBody(ImMessageBodyTypeText), text(std::move(text)) {}
    std::string text;
};

class ImCommandBody : public ImMessageBody {
public:
    explicit ImCommandBody(std::string action = {}) : ImMessageBody(ImMessageBodyTypeCommand), action(std::move(action)) {}
    std::string action;
};

class ImLocationBody : public ImMessageBody {
public:
    ImLocationBody(double latitude = 0, double longitude = 0, std::string address = {})
        : ImMessageBody(ImMessageBodyTypeLocation), latitude(latitude), longitude(longitude), address(std::move(address))
    {
    }
    double latitude;
    double longitude;
    std::string address;
};

// A body with a file: the local copy, the address on the service (empty until
// uploaded) and the download state of the local copy.
class ImFileBody : public ImMessageBody {
public:
    ImFileBody() : ImMessageBody(ImMessageBodyTypeFile) {}
    std::string displayName;
    std::string localPath;
    std::string remotePath;
    int64_t fileLength = 0;
    ImAttachmentStatus attachmentDownloadStatus = ImAttachmentDownloaded;

protected:
    explicit ImFileBody(ImMessageBodyType type) : ImMessageBody(type) {}
};

// How an outgoing picture is encoded.
class ImImageOptions {
public:
    virtual ~ImImageOptions() = default;
    double compressionQuality = 0.6;
};

// A picture for an outgoing image: the encoded bytes as they stand (JPEG or
// PNG) and its size in pixels. The client writes the JPEG file and its
// thumbnail through the image transcoder (ImClient::setImageTranscoder).
struct ImPicture {
    std::vector<uint8_t> data;
    Size size;
};

class ImImageBody : public ImFileBody {
public:
    ImImageBody() : ImFileBody(ImMessageBodyTypeImage) {}
    Size size;
    std::string thumbnailLocalPath;
    std::string thumbnailRemotePath;
    Size thumbnailSize;
    ImAttachmentStatus thumbnailDownloadStatus = ImAttachmentDownloaded;
    std::shared_ptr<ImImageOptions> imageOptions;
    // The picture still to be encoded (outgoing only; emptied once written).
    std::shared_ptr<ImPicture> pendingPicture;
};

// The content of a voice message as the recorder makes it.
struct ImVoiceContent {
    std::string displayName;
    std::string localPath;
    std::string remotePath;
    int duration = 0;  // seconds
};
using ImVoiceContentPtr = std::shared_ptr<ImVoiceContent>;

class ImVoiceBody : public ImFileBody {
public:
    ImVoiceBody() : ImFileBody(ImMessageBodyTypeVoice) {}
    int duration = 0;  // seconds
    // The body's voice content (its local path is what playback opens).
    ImVoiceContentPtr content() const;
};

// The content of a video message: the file and its display name; a thumbnail
// picture file when the caller has one.
struct ImVideoContent {
    std::string displayName;
    std::string localPath;
    std::string thumbnailPath;
    Size size;
    int duration = 0;
};
using ImVideoContentPtr = std::shared_ptr<ImVideoContent>;

class ImVideoBody : public ImFileBody {
public:
    ImVideoBody() : ImFileBody(ImMessageBodyTypeVideo) {}
    Size size;
    int duration = 0;
    std::string thumbnailLocalPath;
    std::string thumbnailRemotePath;
    ImAttachmentStatus thumbnailDownloadStatus = ImAttachmentDownloaded;
};

std::shared_ptr<ImTextBody> makeImTextBody(const std::string& text);
std::shared_ptr<ImCommandBody> makeImCommandBody(const std::string& action);
std::shared_ptr<ImLocationBody> makeImLocationBody(double latitude, double longitude, const std::string& address);
std::shared_ptr<ImImageBody> makeImImageBody(ImPicture picture, const std::string& displayName = "image.jpg",
                                             std::shared_ptr<ImImageOptions> options = nullptr);
std::shared_ptr<ImVoiceBody> makeImVoiceBody(const ImVoiceContent& content);
std::shared_ptr<ImVideoBody> makeImVideoBody(const ImVideoContent& content);
std::shared_ptr<ImFileBody> makeImFileBody(const std::string& localPath, const std::string& displayName);

// ---------------------------------------------------------------------------
// Messages

// A message. The object a client hands out is live: the client changes its
// delivery state, read flags and attachment states in place (on the main
// thread).
class ImMessage {
public:
    std::string messageId;
    std::string conversationChatter;
    std::string from;
    std::string to;
    std::string groupSenderName;
    int64_t timestamp = 0;  // milliseconds since 1970
    ImConversationType messageType = ImConversationTypeChat;
    bool isRead = false;
    bool isReadAcked = false;
    bool isDeliveryAcked = false;
    bool requireEncryption = false;
    ImDeliveryState deliveryState = ImDeliveryStatePending;
    JsonPtr ext;  // nothing when the message has no extension dictionary
    std::vector<ImMessageBodyPtr> bodies;

    ImMessageBodyPtr firstBody() const { return bodies.empty() ? nullptr : bodies.front(); }
    ImMessageBodyPtr lastBody() const { return bodies.empty() ? nullptr : bodies.back(); }
};
using ImMessagePtr = std::shared_ptr<ImMessage>;

// A new message to `receiver` (account name, group id or chat-room id) with a
// fresh id; the client fills sender, time and conversation when sending.
ImMessagePtr makeImMessage(const std::string& receiver, std::vector<ImMessageBodyPtr> bodies);
std::string makeImMessageId();

// ---------------------------------------------------------------------------
// Buddies, groups, chat rooms

class ImBuddy {
public:
    explicit ImBuddy(std::string username = {}, ImFollowState state = ImFollowStateNotFollowed, bool pending = false)
        : username(std::move(username)), followState(state), isPendingApproval(pending)
    {
    }
    std::string username;
    ImFollowState followState;
    bool isPendingApproval;
};
using ImBuddyPtr = std::shared_ptr<ImBuddy>;

struct ImGroupSetting {
    int maxUsersCount = 200;
    ImGroupStyle groupStyle = ImGroupStylePrivateMemberCanInvite;
};

// A group as this client knows it: one object per group id, updated in place.
// Reads and updates are safe from any thread.
class ImGroup {
public:
    explicit ImGroup(std::string groupId) : groupId_(std::move(groupId)) {}

    const std::string& groupId() const { return groupId_; }
    std::string groupSubject() const;
    std::string groupDescription() const;
    std::string owner() const;
    // Owner first, then the members in the order they joined.
    std::vector<std::string> occupants() const;
    int groupOccupantsCount() const;
    ImGroupSetting groupSetting() const;
    bool isPublic() const;
    bool isPushNotificationEnabled() const;
    bool isBlocked() const;
    std::vector<std::string> bans() const;

    struct Fields {
        std::string subject;
        std::string description;
        std::string owner;
        std::vector<std::string> occupants;
        int occupantsCount = 0;
        ImGroupSetting setting;
        bool isPushNotificationEnabled = true;
        bool isBlocked = false;
        std::vector<std::string> bans;
        bool hasOccupants = false;
    };
    Fields fields() const;
    // Used by the client: replaces the fields (keeps the occupant list when
    // the update carries none).
    void update(const Fields& fields);
    void setSubject(const std::string& subject);
    void setBans(std::vector<std::string> bans);
    void setPushNotificationEnabled(bool enabled);
    void setBlocked(bool blocked);

private:
    std::string groupId_;
    mutable std::mutex mutex_;
    Fields fields_;
};
using ImGroupPtr = std::shared_ptr<ImGroup>;

struct ImPublicGroupPage {
    std::vector<ImGroupPtr> groups;
    std::string cursor;  // empty: no more pages
};

class ImChatRoom {
public:
    explicit ImChatRoom(std::string chatroomId, std::string subject = {})
        : chatroomId(std::move(chatroomId)), chatroomSubject(std::move(subject))
    {
    }
    std::string chatroomId;
    std::string chatroomSubject;
    std::vector<std::string> occupants;
};
using ImChatRoomPtr = std::shared_ptr<ImChatRoom>;

}  // namespace platform
