// Messages between accounts: routing to a person, a group or a chat room, read
// receipts and the files of the bodies; the other side's sends and failures.

#include "platform/im/ImService.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/PlainText.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Utf16.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImServicePrivate.h"
#include "platform/im/ImWire.h"
#include "platform/im/NameLists.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Answers the string under `key`, or an empty string when the key is absent or holds another type,
// so a numeric "to" reads as no receiver.
std::string text(const Json& j, const char* key)
{
    auto it = j.find(key);
    return (it != j.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Whether `path` names something inside `folder`: both made absolute, with
// "." and ".." and links resolved, then compared component by component (so
// "<folder>/../X" and "<folder>-other/X" are outside).
bool insideFolder(const std::string& path, const std::string& folder)
{
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(fs::absolute(path, ec), ec);
    // An empty path would otherwise resolve to the current directory, so it is refused here.
    if (ec || path.empty()) {
        return false;
    }
    const fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) {
        return false;
    }
    // Every component of the folder must match in order, and the path must go on with a non-empty
    // one: for folder "/s/files", "/s/files/7-a.png" is inside, while "/s/files" itself and
    // "/s/files/" (whose last component is empty) are not.
    auto [rootAt, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return rootAt == root.end() && fileAt != file.end() && !fileAt->empty();
}

}  // namespace

// ---------------------------------------------------------------------------
// Messages

ImErrorOpt ImService::routeMessage(const std::string& from, const Json& message)
{
    Change change(*this);
    // Its refusals change nothing but the forced result they use up, which is kept.
    return change.done(routeLocked(from, message, false));
}

ImErrorOpt ImService::routeLocked(const std::string& from, const Json& message, bool forceOffline)
{
    // Each send from an account uses up the front of that account's forced queue and answers it
    // before any check. For example, after forceSendResult(a, E, 2), the next two sends from a
    // answer E even when malformed.
    auto forced = state_.forcedResults.find(from);
    if (forced != state_.forcedResults.end() && !forced->second.empty()) {
        ImError result = forced->second.front();
        state_.forcedResults.in(from).eraseFront();
        return result;
    }
    // The receiver's fields are set on a copy first; a refusal below drops the copy.
    Json wire = message;
    std::string to = text(message, "to");
    auto type = message.find("chatType");
    // A missing or non-integer type reads as 0, and any value other than group chat or chat room
    // is routed one-to-one.
    int chatType = (type != message.end() && type->is_number_integer()) ? type->get<int>() : 0;
    wire["from"] = from;
    wire["isRead"] = false;
    wire["isReadAcked"] = false;
    wire["state"] = static_cast<int>(ImDeliveryStateDelivered);
    if (to.empty()) {
        return error(ImErrorInvalidArgument, "no receiver");
    }
    if (!attachmentsInsideFiles(message)) {
        return error(ImErrorInvalidArgument, "an attachment outside the service's files");
    }
    if (!textsPlain(message)) {
        return error(ImErrorInvalidArgument, "a text with control characters, broken UTF-8 or past its length");
    }
    if (chatType == ImConversationTypeGroupChat) {
        auto group = state_.groups.find(to);
        if (group == state_.groups.end()) {
            return error(ImErrorNotFound, "no such group");
        }
        // Only a member may send. Each other member gets the message unless listed in the group's
        // blockedBy, and forceOffline passes through.
        if (!containsName(group->second.members, from)) {
            return error(ImErrorPermissionDenied, "not a member of the group");
        }
        // The group id is the chatter, so receivers file the message under the group; groupSender
        // keeps who wrote it.
        wire["chatter"] = to;
        wire["groupSender"] = from;
        for (const auto& member : group->second.members) {
            if (member != from && !group->second.blockedBy.count(member)) {
                deliverMessage(member, wire, forceOffline);
            }
        }
        return std::nullopt;
    }
    if (chatType == ImConversationTypeChatRoom) {
        auto room = state_.rooms.find(to);
        if (room == state_.rooms.end()) {
            return error(ImErrorNotFound, "no such chat room");
        }
        if (!containsName(room->second.members, from)) {
            return error(ImErrorPermissionDenied, "not in the chat room");
        }
        wire["chatter"] = to;
        wire["groupSender"] = from;
        // Chat rooms keep nothing for members who are away.
        for (const auto& member : room->second.members) {
            // Only members with a session in the connected state receive it, and never forced
            // offline.
            auto session = state_.sessions.find(member);
            if (member != from && session != state_.sessions.end() && session->second.state == ImConnectionConnected) {
                deliverMessage(member, wire, false);
            }
        }
        return std::nullopt;
    }
    // One-to-one: the chatter is the sender, so the receiver files it under the sender.
    wire["chatter"] = from;
    if (blockedBetweenLocked(from, to)) {
        // Not delivered between blocked accounts, now or later: the send fails.
        return error(ImErrorBlocked, "blocked");
    }
    deliverMessage(to, wire, forceOffline);
    return std::nullopt;
}

ImErrorOpt ImService::routeReceipt(const ImReadReceipt& receipt)
{
    Change change(*this);
    // The receipt goes to the account whose message was read (`to`).
    sendKeptEvent(receipt.to, "receipt",
                  Json{{"messageId", receipt.messageId},
                       {"chatter", receipt.conversationChatter},
                       {"from", receipt.from},
                       {"to", receipt.to},
                       {"timestamp", receipt.timestamp}});
    return change.done();
}

std::string ImService::upload(const std::string& localPath)
{
    std::error_code ec;
    // A missing path, a directory or an unreadable path answers an empty string, and no id is
    // spent.
    if (localPath.empty() || !fs::is_regular_file(localPath, ec)) {
        return {};
    }
    uint64_t id;
    {
        Change change(*this);
        // The counter is taken and kept inside a change. If that change fails, the name is never
        // used, since a next run could hand it out again.
        id = nextId_++;
        keepCounterLocked();
        if (change.done()) {
            // A name the next run could hand out again: no file is uploaded under it.
            return {};
        }
    }
    // The id prefix keeps two uploads of the same file name apart: id 7 and "/tmp/a.png" give
    // folder_/files/7-a.png.
    std::string remote = folder_ + "/files/" + std::to_string(id) + "-" + fs::path(localPath).filename().string();
    // A failure here is left to copy_file, whose error code alone decides the result.
    fs::create_directories(folder_ + "/files", ec);
    fs::copy_file(localPath, remote, fs::copy_options::overwrite_existing, ec);
    return ec ? std::string() : remote;
}

ImErrorOpt ImService::download(const std::string& remotePath, const std::string& destination)
{
    {
        // Only a failure asked for changes the service (it is used up).
        const Reading reading(*this);
        // A positive count fails this download before the path is looked at, and uses one up.
        if (state_.failDownloads.get() > 0) {
            Change change(*this);
            --state_.failDownloads.edit();
            return change.done(error(ImErrorAttachmentFailed, "download failed"));
        }
    }
    std::error_code ec;
    // Only regular files under folder_/files are served, so "folder_/files/../x" answers NotFound.
    if (!insideFolder(remotePath, folder_ + "/files") || !fs::is_regular_file(remotePath, ec)) {
        return error(ImErrorNotFound, "no such file on the server");
    }
    // The destination's folders are made first; the result rests on copy_file's error code.
    fs::create_directories(fs::path(destination).parent_path(), ec);
    fs::copy_file(remotePath, destination, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        return error(ImErrorAttachmentFailed, "cannot write the downloaded file");
    }
    return std::nullopt;
}

bool ImService::attachmentsInsideFiles(const Json& message) const
{
    auto bodies = message.find("bodies");
    if (bodies == message.end() || !bodies->is_array()) {
        return true;
    }
    for (const auto& body : *bodies) {
        // Only the two remote paths of each body are checked. A message without a bodies array
        // passes.
        for (const char* key : {"remotePath", "thumbnailRemotePath"}) {
            const std::string path = text(body, key);
            if (!path.empty() && !insideFolder(path, folder_ + "/files")) {
                return false;
            }
        }
    }
    return true;
}

bool ImService::textsPlain(const Json& message)
{
    auto bodies = message.find("bodies");
    if (bodies == message.end() || !bodies->is_array()) {
        return true;
    }
    for (const auto& body : *bodies) {
        // A body that is not an object carries no text to check.
        if (!body.is_object()) {
            continue;
        }
        for (const char* key : {"text", "address", "displayName"}) {
            auto value = body.find(key);
            if (value == body.end()) {
                continue;
            }
            // A present key holding a non-string is refused, while an absent key is skipped.
            if (!value->is_string()) {
                return false;
            }
            const std::string& said = value->get_ref<const std::string&>();
            // A UTF-16 unit takes at most 3 UTF-8 bytes, so a text longer than kLongestText * 3
            // bytes cannot be within kLongestText units. It is refused before either scan.
            if (said.size() > kLongestText * 3 || !isPlainText(said) || utf16Length(said) > kLongestText) {
                return false;
            }
        }
    }
    return true;
}

std::vector<float> ImService::downloadProgressSteps() const
{
    const Reading reading(*this);
    // Answers a copy of the steps.
    return state_.progressSteps.get();
}

// ---------------------------------------------------------------------------
// Injection: messages, receipts and attachments

ImErrorOpt ImService::injectMessage(const ImMessage& message, bool offline)
{
    Json wire = imwire::messageToJson(message);
    if (wire.contains("bodies")) {
        for (auto& body : wire["bodies"]) {
            // A body with a local file but no remote path gets the file uploaded. A failed upload
            // leaves an empty remote path.
            for (auto [local, remote] : {std::pair{"localPath", "remotePath"},
                                         std::pair{"thumbnailLocalPath", "thumbnailRemotePath"}}) {
                std::string path = text(body, local);
                if (!path.empty() && text(body, remote).empty()) {
                    body[remote] = upload(path);
                }
                // The injector's local paths are blanked, so receivers see only the remote copy.
                if (body.contains(local)) {
                    body[local] = "";
                }
            }
        }
    }
    // The uploads above each keep their own counter change before this one opens.
    Change change(*this);
    // `offline` is passed as forceOffline.
    auto result = routeLocked(message.from, wire, offline);
    if (result) {
        debugLog("ImService: injected message %s not routed: %s", message.messageId.c_str(),
                 result->description.c_str());
    }
    return change.done(result);
}

ImErrorOpt ImService::forceSendResult(const std::string& account, const ImError& result, int times)
{
    Change change(*this);
    // Appends behind any results already queued; a count of zero or less queues nothing.
    for (int i = 0; i < times; ++i) {
        state_.forcedResults.in(account).push_back(result);
    }
    return change.done();
}

ImErrorOpt ImService::injectReadReceipt(const std::string& reader, const std::string& sender,
                                        const std::string& messageId)
{
    ImReadReceipt receipt;
    receipt.messageId = messageId;
    // The reader is both the sender of the receipt and the conversation it is filed under on the
    // other side.
    receipt.conversationChatter = reader;
    receipt.from = reader;
    receipt.to = sender;
    // now() scaled by 1000 and truncated to an integer.
    receipt.timestamp = static_cast<int64_t>(RunLoop::main().now() * 1000);
    return routeReceipt(receipt);
}

ImErrorOpt ImService::failNextDownloads(int count)
{
    Change change(*this);
    // Replaces any count left rather than adding to it; zero or less fails nothing, since download
    // checks for a count above zero.
    state_.failDownloads.edit() = count;
    return change.done();
}

ImErrorOpt ImService::setDownloadProgressSteps(std::vector<float> steps)
{
    Change change(*this);
    state_.progressSteps.edit() = std::move(steps);
    return change.done();
}

}  // namespace platform
