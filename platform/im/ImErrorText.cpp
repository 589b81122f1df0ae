/*
 * Maps the fixed English error texts of the chat client and its service to keys of interface
 * strings. kErrorTexts pairs each text with a key. imErrorDescription looks a text up and passes
 * that key to localizedString. imErrorDevelopmentTexts lists every text in the table. Lookup
 * compares whole strings exactly and is case-sensitive, so a text the table lacks, or one spelled
 * even slightly differently, comes back unchanged.
 */
#include "platform/im/ImErrorText.h"

#include "platform/core/LocalizedStrings.h"

namespace platform {
namespace {

// Each error text of the chat client and its service, and the key of the
// member's words for it.
struct ErrorText {
    // Must equal the error text character for character as the client or service produces it, or
    // the lookup never finds the entry.
    const char* text;
    // Several texts may share a key: two texts each lead to ImError.notGroupMember and to
    // ImError.fileNotOnServer.
    const char* key;
};

// Scanned in order, and the scan stops at the first equal text. The texts are all distinct, so
// order does not change any result. A new error text needs its own entry here, or members read the
// development text.
constexpr ErrorText kErrorTexts[] = {
    // The account and its session
    {"not logged in", "ImError.notLoggedIn"},
    {"not connected to the server", "ImError.notConnected"},
    {"empty account name", "ImError.emptyAccountName"},
    {"invalid user name or password", "ImError.invalidPassword"},
    {"logoff failed", "ImError.logoffFailed"},
    {"the service could not keep the change", "ImError.changeNotKept"},
    // Friends and the blacklist
    {"cannot add yourself", "ImError.cannotAddYourself"},
    {"already a buddy", "ImError.alreadyBuddy"},
    {"blocked", "ImError.blocked"},
    {"no such buddy request", "ImError.noBuddyRequest"},
    {"not a buddy", "ImError.notBuddy"},
    {"the buddy list is full", "ImError.buddyListFull"},
    {"cannot block this name", "ImError.cannotBlock"},
    {"not on the blacklist", "ImError.notBlocked"},
    // Groups
    {"no such group", "ImError.noGroup"},
    {"no such public group", "ImError.noPublicGroup"},
    {"too many members", "ImError.tooManyMembers"},
    {"not a member of this group", "ImError.notGroupMember"},
    {"not a member of the group", "ImError.notGroupMember"},
    {"already a member", "ImError.alreadyGroupMember"},
    {"banned from this group", "ImError.bannedFromGroup"},
    {"a member is banned from this group", "ImError.memberBannedFromGroup"},
    {"the owner cannot block the group", "ImError.ownerCannotBlockGroup"},
    {"the owner cannot leave the group", "ImError.ownerCannotLeaveGroup"},
    {"only the owner invites", "ImError.onlyOwnerInvites"},
    {"only the owner changes the subject", "ImError.onlyOwnerRenames"},
    {"only the owner destroys the group", "ImError.onlyOwnerDestroys"},
    {"only the owner lifts bans", "ImError.onlyOwnerLiftsBans"},
    {"only the owner answers applications", "ImError.onlyOwnerAnswersApplications"},
    {"the group is full", "ImError.groupFull"},
    {"joining needs the owner's approval", "ImError.joinNeedsApproval"},
    {"not a public group", "ImError.notPublicGroup"},
    {"no such application", "ImError.noApplication"},
    {"no such invitation", "ImError.noInvitation"},
    {"bad cursor", "ImError.badCursor"},
    {"bad page size", "ImError.badPageSize"},
    // Chat rooms
    {"no chat room id", "ImError.noChatRoomId"},
    {"no such chat room", "ImError.noChatRoom"},
    {"already in the chat room", "ImError.alreadyInChatRoom"},
    {"not in the chat room", "ImError.notInChatRoom"},
    // Messages and their files
    {"no receiver", "ImError.noReceiver"},
    {"the picture cannot be encoded", "ImError.pictureNotEncoded"},
    {"the message could not be stored", "ImError.messageNotStored"},
    {"the file cannot be uploaded", "ImError.uploadFailed"},
    {"an attachment outside the service's files", "ImError.attachmentOutside"},
    {"a text with control characters, broken UTF-8 or past its length", "ImError.textNotPlain"},
    {"the message has no file", "ImError.noFile"},
    {"the message has no thumbnail", "ImError.noThumbnail"},
    {"the file is not on the server", "ImError.fileNotOnServer"},
    {"no such file on the server", "ImError.fileNotOnServer"},
    {"download failed", "ImError.downloadFailed"},
    {"cannot write the downloaded file", "ImError.downloadNotWritten"},
};

}  // namespace

std::string imErrorDescription(const char* developmentText)
{
    // A null pointer is read as an empty text. No entry has an empty text, so the answer is empty.
    const std::string text = developmentText ? developmentText : "";
    // A linear scan over the whole table on each call.
    for (const auto& entry : kErrorTexts) {
        if (text == entry.text) {
            // localizedString gets the key together with the development text.
            return localizedString(entry.key, text);
        }
    }
    // Unknown texts pass through unchanged.
    return text;
}

std::vector<std::string> imErrorDevelopmentTexts()
{
    std::vector<std::string> texts;
    // One string for each entry, in table order, so texts that share a key are both listed.
    for (const auto& entry : kErrorTexts) {
        texts.emplace_back(entry.text);
    }
    return texts;
}

}  // namespace platform
