// Messages: sending (pictures encoded, files uploaded, delivery reported),
// local inserts, read receipts, attachment downloads, and the messages and
// receipts the service delivers.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SafeFiles.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImClientPrivate.h"
#include "platform/im/ImService.h"
#include "platform/im/ImStore.h"
#include "platform/im/ImWire.h"
#include "platform/video/Movie.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Guards the transcoder slot shared by every client in the process. prepareOutgoing copies the
// transcoder out under this lock and then calls the copy without holding it.
std::mutex transcoderMutex;
ImImageTranscoder& transcoderSlot()
{
    static ImImageTranscoder transcoder;
    return transcoder;
}

int64_t nowMilliseconds()
{
    // Run-loop time is in seconds; it is multiplied by 1000 and rounded to the nearest
    // millisecond, e.g. 12.3456 s gives 12346.
    return static_cast<int64_t>(std::llround(RunLoop::main().now() * 1000.0));
}

// Makes the parent folder with files::makePrivateFolder, then writes atomically. A failed write is
// logged with its error text and answers false; the folder step's result is not checked.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    files::makePrivateFolder(fs::path(path).parent_path().string());
    std::string error;
    if (!files::writeAtomically(path, std::string(bytes.begin(), bytes.end()), &error)) {
        debugLog("ImClient: %s", error.c_str());
        return false;
    }
    return true;
}

// Answers the first body as a file body only for image, video, voice and file bodies; any other
// type, or no body, gives nullptr. The pointer does not own the body.
ImFileBody* fileBodyOf(const ImMessage& message)
{
    auto body = message.firstBody();
    if (!body) {
        return nullptr;
    }
    switch (body->type()) {
    case ImMessageBodyTypeImage:
    case ImMessageBodyTypeVideo:
    case ImMessageBodyTypeVoice:
    case ImMessageBodyTypeFile:
        return static_cast<ImFileBody*>(body.get());
    default:
        return nullptr;
    }
}

}  // namespace

// Replaces the transcoder for every client; an encoding already under way keeps the copy it took.
void ImClient::setImageTranscoder(ImImageTranscoder transcoder)
{
    std::lock_guard lock(transcoderMutex);
    transcoderSlot() = std::move(transcoder);
}

// ---------------------------------------------------------------------------
// Sending

bool ImClient::prepareOutgoing(ImMessage& message)
{
    // Only the first body counts. Videos always answer true, and other non-image types pass
    // unchanged. Images answer false when encoding or writing fails, or when they have neither a
    // pending picture nor a local path.
    auto body = message.firstBody();
    if (body && body->type() == ImMessageBodyTypeVideo) {
        prepareOutgoingVideo(message, static_cast<ImVideoBody&>(*body));
        return true;
    }
    if (!body || body->type() != ImMessageBodyTypeImage) {
        return true;
    }
    auto& image = static_cast<ImImageBody&>(*body);
    // Without a pending picture the image is already a file: it serves as its own thumbnail, with
    // its own size, when no thumbnail was given.
    if (!image.pendingPicture) {
        if (image.thumbnailLocalPath.empty()) {
            image.thumbnailLocalPath = image.localPath;
            image.thumbnailSize = image.size;
        }
        return !image.localPath.empty();
    }
    // Quality is 0.6 unless image options give one; video thumbnails use the same 0.6.
    double quality = image.imageOptions ? image.imageOptions->compressionQuality : 0.6;
    std::vector<uint8_t> jpeg;
    std::vector<uint8_t> thumbnail;
    // Starts at the picture's full size. The transcoder may set the thumbnail's real size; without
    // a transcoder it stays full size, because the thumbnail is then the picture itself.
    Size thumbnailSize = image.pendingPicture->size;
    // Copied out under the lock and called without it, so a slow encoding does not hold
    // transcoderMutex against setImageTranscoder or other clients.
    ImImageTranscoder transcoder;
    {
        std::lock_guard lock(transcoderMutex);
        transcoder = transcoderSlot();
    }
    if (transcoder) {
        if (!transcoder(*image.pendingPicture, quality, jpeg, thumbnail, thumbnailSize)) {
            return false;
        }
    } else {
        // Without a transcoder the picture's bytes are written unchanged to both files, under .jpg
        // names whatever their format.
        jpeg = image.pendingPicture->data;
        thumbnail = image.pendingPicture->data;
    }
    if (jpeg.empty()) {
        return false;
    }
    std::string folder;
    {
        std::lock_guard lock(mutex_);
        folder = filesFolderLocked();
    }
    // Names come from the message id, e.g. id m1 gives <folder>/m1.jpg and <folder>/m1-thumb.jpg,
    // so encoding the same message again replaces its files.
    image.localPath = folder + "/" + message.messageId + ".jpg";
    image.thumbnailLocalPath = folder + "/" + message.messageId + "-thumb.jpg";
    // An empty thumbnail from the transcoder falls back to the full JPEG. The body's paths are
    // already set if either write fails, while pendingPicture is kept.
    if (!writeFile(image.localPath, jpeg) || !writeFile(image.thumbnailLocalPath, thumbnail.empty() ? jpeg : thumbnail)) {
        return false;
    }
    image.fileLength = static_cast<int64_t>(jpeg.size());
    image.thumbnailSize = thumbnailSize;
    // Both are marked downloaded because the sender's own files are on disk, so fetchFile is not
    // needed for them.
    image.attachmentDownloadStatus = ImAttachmentDownloaded;
    image.thumbnailDownloadStatus = ImAttachmentDownloaded;
    image.pendingPicture.reset();
    return true;
}

void ImClient::prepareOutgoingVideo(const ImMessage& message, ImVideoBody& video)
{
    std::error_code ec;
    if (video.localPath.empty() || !fs::is_regular_file(video.localPath, ec)) {
        return;  // nothing to upload: the sending fails there
    }
    video.fileLength = static_cast<int64_t>(fs::file_size(video.localPath, ec));
    video.attachmentDownloadStatus = ImAttachmentDownloaded;
    video.thumbnailDownloadStatus = ImAttachmentDownloaded;
    std::optional<MovieInfo> movie;
    // A thumbnail is made only when none exists on disk. Otherwise the movie is probed only when
    // the width or the duration is unknown.
    if (video.thumbnailLocalPath.empty() || !fs::is_regular_file(video.thumbnailLocalPath, ec)) {
        // The first picture, written beside the pictures' files, as a picture's thumbnail is.
        std::string folder;
        {
            std::lock_guard lock(mutex_);
            folder = filesFolderLocked();
        }
        files::makePrivateFolder(folder);
        const std::string path = folder + "/" + message.messageId + "-thumb.jpg";
        std::string error;
        if (auto thumbnail = writeMovieThumbnail(video.localPath, path, kVideoThumbnailSide, 0.6, &error)) {
            video.thumbnailLocalPath = path;
            movie = thumbnail->movie;
        } else {
            // Sent without one: the bubble shows its placeholder.
            video.thumbnailLocalPath.clear();
            debugLog("ImClient: no thumbnail for %s: %s", video.localPath.c_str(), error.c_str());
        }
    } else if (video.size.width <= 0 || video.duration <= 0) {
        movie = probeMovie(video.localPath);
    }
    // Only unknown values are filled: size when either side is zero or less, duration when it is
    // zero or less and the movie reports one. Duration rounds to whole seconds with a floor of 1,
    // e.g. 0.4 s gives 1.
    if (movie) {
        if (video.size.width <= 0 || video.size.height <= 0) {
            video.size = {static_cast<double>(movie->width), static_cast<double>(movie->height)};
        }
        if (video.duration <= 0 && movie->duration > 0) {
            video.duration = std::max(1, static_cast<int>(std::lround(movie->duration)));
        }
    }
}

ImMessagePtr ImClient::sendImMessage(const ImMessagePtr& message,
                                     Completion<const ImMessagePtr&, const ImErrorOpt&> completion)
{
    if (!message) {
        return message;
    }
    std::string account;
    {
        std::lock_guard lock(mutex_);
        // When logged out the account is empty: the message is not stored, and transmit fails it
        // as not logged in.
        account = loggedIn_ ? account_ : std::string();
    }
    message->from = account;
    message->groupSenderName = message->messageType == ImConversationTypeChat ? std::string() : account;
    message->conversationChatter = message->to;
    message->timestamp = nowMilliseconds();
    message->isRead = true;
    message->isReadAcked = false;
    message->isDeliveryAcked = false;
    message->deliveryState = ImDeliveryStateDelivering;
    // Runs before mutex_ is taken here, because it locks mutex_ itself to read the files folder.
    bool prepared = prepareOutgoing(*message);
    // Stays true when nothing is stored at all (no store or no account), so only a failed commit
    // fails the send early.
    bool stored = true;
    CarryToken carry;
    {
        std::lock_guard lock(mutex_);
        // Carried before it is stored as delivering: a store opened meanwhile leaves it so.
        carry = carryLocked(message);
        if (store_ && !account.empty()) {
            ImStore::Transaction transaction(*store_);
            store_->saveMessage(*message, false);
            bool made = false;
            // Creates the conversation if missing. made reports whether this call created it, so a
            // failed commit removes exactly that one.
            auto conversation = conversationLocked(message->conversationChatter, message->messageType, true, &made);
            stored = transaction.commit();
            if (!stored && made) {
                conversations_.erase(message->conversationChatter);  // as the store forgot it
            } else if (stored) {
                if (conversation) {
                    conversation->latest_ = message;
                    conversation->latestKnown_ = true;
                }
                // A weak entry, locked later, through which receipts and failLeftBehindLocked
                // reach the live object.
                liveMessages_[message->messageId] = message;
            }
        }
    }
    ImErrorOpt early;
    if (!prepared) {
        // An encoding failure takes precedence over a store failure. Either way the early error
        // still goes through scheduleTransmit, so callers hear of it on a later turn.
        early = imclient::makeError(ImErrorAttachmentFailed, "the picture cannot be encoded");
    } else if (!stored) {
        // A message the chat could not keep is not sent: it fails where it is.
        early = imclient::makeError(ImErrorStoreFailed, "the message could not be stored");
    }
    // The carry token moves into the scheduled closure; the carried_ entry lasts until transmit
    // releases it or the closure is destroyed unrun.
    scheduleTransmit(message, account, std::move(carry), std::move(completion), early);
    return message;
}

ImMessagePtr ImClient::resendImMessage(const ImMessagePtr& message,
                                       Completion<const ImMessagePtr&, const ImErrorOpt&> completion)
{
    if (!message) {
        return message;
    }
    std::string account;
    CarryToken carry;
    {
        std::lock_guard lock(mutex_);
        account = loggedIn_ ? account_ : std::string();
        // A resend while an earlier send is still carried raises the same entry's count to two;
        // the entry is erased only when both sends have ended.
        carry = carryLocked(message);
        // Nothing is re-prepared or re-stored: timestamp and bodies stay, so transmit uploads only
        // what still lacks a remote path.
        message->deliveryState = ImDeliveryStateDelivering;
        if (store_) {
            store_->updateDelivery(message->messageId, ImDeliveryStateDelivering);
        }
    }
    scheduleTransmit(message, account, std::move(carry), std::move(completion));
    return message;
}

ImClient::CarryToken ImClient::carryLocked(const ImMessagePtr& message)
{
    auto& carried = carried_[message->messageId];
    ++carried.sends;
    carried.message = message;
    // Released when the send has written how it ended, or when it is dropped
    // without running (the client gone, the program ending with it held).
    return CarryToken(static_cast<void*>(this), [weak = weakSelf(), id = message->messageId](void*) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        std::lock_guard lock(self->mutex_);
        auto it = self->carried_.find(id);
        if (it != self->carried_.end() && --it->second.sends <= 0) {
            self->carried_.erase(it);
        }
    });
}

void ImClient::failLeftBehindLocked()
{
    if (!store_) {
        return;
    }
    auto left = store_->outgoingDelivering();
    // Carried ids have a send scheduled or running, which will write its outcome itself.
    std::erase_if(left, [&](const std::string& id) { return carried_.count(id) > 0; });
    if (left.empty()) {
        return;
    }
    ImStore::Transaction transaction(*store_);
    for (const auto& id : left) {
        auto it = liveMessages_.find(id);
        auto live = it == liveMessages_.end() ? nullptr : it->second.lock();
        if (live && live->deliveryState != ImDeliveryStateDelivering) {
            // Its send ended in this process, but the store did not take the outcome then.
            store_->saveMessage(*live, false);
            continue;
        }
        if (live) {
            live->deliveryState = ImDeliveryStateFailed;
        }
        store_->updateDelivery(id, ImDeliveryStateFailed);
    }
    if (!transaction.commit()) {
        // Tried again at the next opening or reload.
        debugLog(LogLevel::Warning, "ImClient: %zu messages left sending could not be marked failed", left.size());
    }
}

void ImClient::scheduleTransmit(const ImMessagePtr& message, const std::string& account, CarryToken carry,
                                Completion<const ImMessagePtr&, const ImErrorOpt&> completion, ImErrorOpt early)
{
    // The closure holds the client weakly and owns the carry token, so a closure dropped without
    // running still releases its carry.
    auto transmit = [weak = weakSelf(), message, account, carry = std::move(carry), completion = std::move(completion),
                     early]() mutable {
        if (auto self = weak.lock()) {
            self->transmit(message, account, carry, completion, early);
        }
    };
    {
        std::lock_guard lock(mutex_);
        // While sends are held, closures queue in order and run only after holdSends(false).
        if (sendsHeld_) {
            heldSends_.push_back(std::move(transmit));
            return;
        }
    }
    // Delivery starts on a later turn, as a network would answer.
    RunLoop::main().post([transmit = std::move(transmit), work = beginWork()]() mutable { transmit(); });
}

void ImClient::holdSends(bool hold)
{
    // Released closures are swapped out under the lock and posted after it, in held order. A later
    // hold does not recall those already posted.
    std::vector<std::function<void()>> released;
    {
        std::lock_guard lock(mutex_);
        sendsHeld_ = hold;
        if (!hold) {
            released.swap(heldSends_);
        }
    }
    for (auto& transmit : released) {
        RunLoop::main().post([transmit = std::move(transmit), work = beginWork()] { transmit(); });
    }
}

bool ImClient::sendsHeld() const
{
    std::lock_guard lock(mutex_);
    return sendsHeld_;
}

void ImClient::transmit(const ImMessagePtr& message, const std::string& account, CarryToken& carry,
                        Completion<const ImMessagePtr&, const ImErrorOpt&> completion, ImErrorOpt early)
{
    // An early error skips the login check, uploads and routing, yet still records the failure and
    // notifies like any other send.
    ImErrorOpt error = early;
    if (!error) {
        std::lock_guard lock(mutex_);
        // The account taken at send time must still be the logged-in one; a logout or a switch of
        // account fails the send as not logged in.
        if (account.empty() || account_ != account) {
            error = imclient::makeError(ImErrorNotLoggedIn, "not logged in");
        } else {
            error = onlineErrorLocked();
        }
    }
    if (!error) {
        // Upload the files first, as a real client does.
        auto body = message->firstBody();
        if (auto file = fileBodyOf(*message)) {
            // Uploads only what has no remote path yet, so a resend skips finished uploads. A
            // failed thumbnail upload is not an error: the message goes without a thumbnail path.
            if (file->remotePath.empty()) {
                file->remotePath = service_->upload(file->localPath);
                if (file->remotePath.empty()) {
                    error = imclient::makeError(ImErrorAttachmentFailed, "the file cannot be uploaded");
                }
            }
            if (body->type() == ImMessageBodyTypeImage) {
                auto& image = static_cast<ImImageBody&>(*body);
                if (image.thumbnailRemotePath.empty() && !image.thumbnailLocalPath.empty()) {
                    image.thumbnailRemotePath = service_->upload(image.thumbnailLocalPath);
                }
            } else if (body->type() == ImMessageBodyTypeVideo) {
                auto& video = static_cast<ImVideoBody&>(*body);
                if (video.thumbnailRemotePath.empty() && !video.thumbnailLocalPath.empty()) {
                    video.thumbnailRemotePath = service_->upload(video.thumbnailLocalPath);
                }
            }
        }
    }
    if (!error) {
        // The wire JSON is built after the uploads, so it carries the remote paths just obtained.
        error = service_->routeMessage(account, imwire::messageToJson(*message));
    }
    message->deliveryState = error ? ImDeliveryStateFailed : ImDeliveryStateDelivered;
    message->isDeliveryAcked = !error;
    {
        std::lock_guard lock(mutex_);
        // A send whose account logged out meanwhile writes nothing: no longer
        // carried, its message fails when the account's store opens again.
        if (store_ && account_ == account && store_->hasMessage(message->messageId)) {
            store_->saveMessage(*message, false);
        }
        // Released under the lock and only after the outcome is saved, so failLeftBehindLocked
        // never finds the message uncarried while the store still says delivering.
        carry.reset();
    }
    if (completion) {
        // The completion runs through complete with no queue. onImMessageSent goes out for success
        // and failure alike; failures also get onImDeliveryResult.
        complete(nullptr, [completion, message, error] { completion(message, error); });
    }
    notify([message, error](ImChatDelegate& d) { d.onImMessageSent(message, error); });
    if (error) {
        auto id = message->messageId;
        auto chatter = message->conversationChatter;
        notify([id, chatter, error](ImChatDelegate& d) { d.onImDeliveryResult(id, chatter, error); });
    }
}

bool ImClient::insertLocalImMessage(const ImMessagePtr& message)
{
    if (!message) {
        return false;
    }
    bool unread = false;
    {
        std::lock_guard lock(mutex_);
        if (!store_) {
            return false;
        }
        if (message->messageType == ImConversationTypeChat) {
            // A chat message with no sender, or sent by this account, is filed under its receiver;
            // any other is filed under its sender. Other types keep a given chatter, else use the
            // receiver.
            bool mine = message->from.empty() || message->from == account_;
            message->conversationChatter = mine ? message->to : message->from;
        } else if (message->conversationChatter.empty()) {
            message->conversationChatter = message->to;
        }
        if (message->timestamp == 0) {
            message->timestamp = nowMilliseconds();
        }
        bool incoming = !message->from.empty() && message->from != account_;
        unread = incoming && !message->isRead;
        ImStore::Transaction transaction(*store_);
        bool saved = store_->saveMessage(*message, incoming);
        bool made = false;
        auto conversation = conversationLocked(message->conversationChatter, message->messageType, true, &made);
        // The commit is reached only when both the save and the conversation succeeded. On any
        // failure, a conversation this call created is dropped again.
        if (!saved || !conversation || !transaction.commit()) {
            if (made) {
                conversations_.erase(message->conversationChatter);  // as the store forgot it
            }
            return false;
        }
        // Marked unknown rather than set, since an inserted message may be older than the current
        // latest; imLatestMessage asks the client next time.
        conversation->latestKnown_ = false;
        liveMessages_[message->messageId] = message;
    }
    notify([](ImChatDelegate& d) { d.onImConversationsChanged(); });
    if (unread) {
        notify([](ImChatDelegate& d) { d.onImUnreadCountChanged(); });
    }
    return true;
}

bool ImClient::saveImMessageExt(const ImMessagePtr& message)
{
    std::lock_guard lock(mutex_);
    return message && store_ && store_->updateExt(message->messageId, message->ext);
}

bool ImClient::sendImReadReceipt(const ImMessagePtr& message)
{
    ImReadReceipt receipt;
    {
        std::lock_guard lock(mutex_);
        if (!message || !loggedIn_ || message->messageType != ImConversationTypeChat || message->from.empty() ||
            message->from == account_) {
            return false;
        }
        // Not acknowledged while no receipt can leave: it is due again when the message shows next.
        if (offlineError()) {
            return false;
        }
        // For the partner the conversation is with this account, so chatter and sender are both
        // account_.
        receipt.messageId = message->messageId;
        receipt.conversationChatter = account_;
        receipt.from = account_;
        receipt.to = message->from;
        receipt.timestamp = nowMilliseconds();
        // Marked acknowledged, here and in the store, before the receipt is routed outside the
        // lock; the routing result is not checked.
        message->isReadAcked = true;
        if (store_) {
            store_->updateReadAcked(message->messageId, true);
        }
    }
    service_->routeReceipt(receipt);
    return true;
}

void ImClient::fetchImThumbnail(const ImMessagePtr& message, Completion<const ImMessagePtr&, const ImErrorOpt&> completion,
                                DispatchQueue* queue)
{
    fetchFile(message, true, std::move(completion), queue);
}

void ImClient::fetchImAttachment(const ImMessagePtr& message, Completion<const ImMessagePtr&, const ImErrorOpt&> completion,
                                 DispatchQueue* queue)
{
    fetchFile(message, false, std::move(completion), queue);
}

void ImClient::fetchFile(const ImMessagePtr& message, bool thumbnail,
                         Completion<const ImMessagePtr&, const ImErrorOpt&> completion, DispatchQueue* queue)
{
    // Failures go to the completion on the caller's queue. Without a completion they are silent,
    // with no status change or delegate call.
    auto fail = [&](ImError error) {
        if (completion) {
            complete(queue, [completion, message, error] { completion(message, error); });
        }
    };
    ImFileBody* file = message ? fileBodyOf(*message) : nullptr;
    if (!file) {
        fail(imclient::makeError(ImErrorInvalidArgument, "the message has no file"));
        return;
    }
    std::string remote;
    // These point at the main attachment's fields and are switched to the thumbnail's fields for
    // images and videos. Both are raw pointers into the body, used later on the main loop.
    ImAttachmentStatus* status = &file->attachmentDownloadStatus;
    std::string* local = &file->localPath;
    if (thumbnail) {
        if (file->type() == ImMessageBodyTypeImage) {
            auto* image = static_cast<ImImageBody*>(file);
            remote = image->thumbnailRemotePath;
            status = &image->thumbnailDownloadStatus;
            local = &image->thumbnailLocalPath;
        } else if (file->type() == ImMessageBodyTypeVideo) {
            auto* video = static_cast<ImVideoBody*>(file);
            remote = video->thumbnailRemotePath;
            status = &video->thumbnailDownloadStatus;
            local = &video->thumbnailLocalPath;
        } else {
            fail(imclient::makeError(ImErrorInvalidArgument, "the message has no thumbnail"));
            return;
        }
    } else {
        remote = file->remotePath;
    }
    // No remote path means nothing to download; the status is left as it was.
    if (remote.empty()) {
        fail(imclient::makeError(ImErrorNotFound, "the file is not on the server"));
        return;
    }
    std::string destination;
    {
        std::lock_guard lock(mutex_);
        if (!store_) {
            fail(imclient::makeError(ImErrorNotLoggedIn, "not logged in"));
            return;
        }
        // Both parts are made path-safe, e.g. message a/b with file x y.png gives a_b-x_y.png, or
        // a_b-thumb-x_y.png for the thumbnail; no display name gives file.
        std::string name = file->displayName.empty() ? std::string("file") : imclient::pathComponent(file->displayName);
        destination = filesFolderLocked() + "/" + imclient::pathComponent(message->messageId) +
                      (thumbnail ? "-thumb-" : "-") + name;
    }
    *status = ImAttachmentDownloading;
    auto weak = weakSelf();
    // Progress steps are posted before the download closure, so they all run before it. Only main
    // attachments report progress, and only when online at this moment.
    if (!thumbnail && !offlineError()) {
        for (float step : service_->downloadProgressSteps()) {
            RunLoop::main().post([weak, message, step, work = beginWork()] {
                if (auto self = weak.lock()) {
                    self->notify([message, step](ImChatDelegate& d) { d.onImAttachmentProgress(message, step); });
                }
            });
        }
    }
    // The body is captured so the raw status and local pointers stay valid until the closure runs.
    RunLoop::main().post([weak, message, body = message->firstBody(), remote, destination, status, local, completion,
                          queue, work = beginWork()] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Connectivity is checked again when the download runs, since it may have changed since
        // fetchFile.
        auto error = self->offlineError();
        if (!error) {
            error = self->service_->download(remote, destination);
        }
        *status = error ? ImAttachmentFailed : ImAttachmentDownloaded;
        if (!error) {
            *local = destination;
        }
        {
            std::lock_guard lock(self->mutex_);
            if (self->store_) {
                // The new status, and the path on success, are written back to the store for
                // failures as well.
                self->store_->updateBodies(*message);
            }
        }
        self->notify([message, error](ImChatDelegate& d) { d.onImAttachmentStatusChanged(message, error); });
        if (completion) {
            complete(queue, [completion, message, error] { completion(message, error); });
        }
    });
}

// ---------------------------------------------------------------------------
// Arrivals

ImMessagePtr ImClient::acceptIncomingLocked(const Json& wire, std::vector<std::string>& made)
{
    // Rebuilds the message from wire JSON, then resets what belongs to this side: unread,
    // unacknowledged, delivered, and filed under the sender for chats or the target otherwise.
    auto message = imwire::messageFromJson(wire);
    if (!message) {
        debugLog("ImClient: dropping a malformed message");
        return nullptr;
    }
    message->isRead = false;
    message->isReadAcked = false;
    message->deliveryState = ImDeliveryStateDelivered;
    message->conversationChatter =
        message->messageType == ImConversationTypeChat ? message->from : message->to;
    // The sender's local paths are cleared. A file with a remote path waits to be fetched; one
    // without fails at once. A thumbnail with a remote path is marked downloading already, which
    // is what wantsThumbnail looks for.
    if (auto file = fileBodyOf(*message)) {
        file->localPath.clear();
        file->attachmentDownloadStatus = file->remotePath.empty() ? ImAttachmentFailed : ImAttachmentNotStarted;
        auto body = message->firstBody();
        if (body->type() == ImMessageBodyTypeImage) {
            auto& image = static_cast<ImImageBody&>(*body);
            image.thumbnailLocalPath.clear();
            image.thumbnailDownloadStatus =
                image.thumbnailRemotePath.empty() ? ImAttachmentFailed : ImAttachmentDownloading;
        } else if (body->type() == ImMessageBodyTypeVideo) {
            auto& video = static_cast<ImVideoBody&>(*body);
            video.thumbnailLocalPath.clear();
            video.thumbnailDownloadStatus =
                video.thumbnailRemotePath.empty() ? ImAttachmentFailed : ImAttachmentDownloading;
        }
    }
    auto first = message->firstBody();
    // Commands are returned before any store or duplicate check, so a repeated command is
    // delivered again and none is kept.
    if (first && first->type() == ImMessageBodyTypeCommand) {
        return message;
    }
    // No store, or an id already stored, drops the message, so a second arrival of the same
    // message is ignored.
    if (!store_ || store_->hasMessage(message->messageId)) {
        return nullptr;
    }
    if (!store_->saveMessage(*message, true)) {
        return nullptr;
    }
    bool madeNow = false;
    // Left unknown rather than set, since an offline message may be older than the latest. A
    // conversation created here is reported through made so a failed commit can undo it.
    if (auto conversation = conversationLocked(message->conversationChatter, message->messageType, true, &madeNow)) {
        conversation->latestKnown_ = false;
    }
    if (madeNow) {
        made.push_back(message->conversationChatter);
    }
    liveMessages_[message->messageId] = message;
    return message;
}

namespace {

bool isCommand(const ImMessagePtr& message)
{
    auto body = message->firstBody();
    return body && body->type() == ImMessageBodyTypeCommand;
}

bool wantsThumbnail(const ImMessagePtr& message)
{
    auto body = message->firstBody();
    if (!body) {
        return false;
    }
    if (body->type() == ImMessageBodyTypeImage) {
        return static_cast<ImImageBody&>(*body).thumbnailDownloadStatus == ImAttachmentDownloading;
    }
    if (body->type() == ImMessageBodyTypeVideo) {
        return static_cast<ImVideoBody&>(*body).thumbnailDownloadStatus == ImAttachmentDownloading;
    }
    return false;
}

}  // namespace

void ImClient::receiveMessage(const std::string& account, const Json& wire)
{
    ImMessagePtr message;
    {
        std::lock_guard lock(mutex_);
        if (!loggedIn_ || account_ != account) {
            return;
        }
        ImStore::Transaction transaction(*store_);
        std::vector<std::string> made;
        message = acceptIncomingLocked(wire, made);
        if (message && !transaction.commit()) {
            debugLog(LogLevel::Warning, "ImClient: message %s could not be stored; dropped",
                     message->messageId.c_str());
            forgetUnkeptLocked({message}, made);
            return;
        }
    }
    if (!message) {
        return;
    }
    // Commands only reach onImCommandReceived; unread counts and conversations are untouched.
    if (isCommand(message)) {
        notify([message](ImChatDelegate& d) { d.onImCommandReceived(message); });
        return;
    }
    notify([message](ImChatDelegate& d) { d.onImMessageReceived(message); });
    notify([](ImChatDelegate& d) { d.onImUnreadCountChanged(); });
    notify([](ImChatDelegate& d) { d.onImConversationsChanged(); });
    // The thumbnail fetch starts after the delegates hear of the message, with no completion and
    // no queue.
    if (wantsThumbnail(message)) {
        fetchFile(message, true, {}, nullptr);
    }
}

bool ImClient::receiveOffline(const std::string& account, const std::vector<JsonPtr>& wires)
{
    std::vector<ImMessagePtr> messages;
    std::vector<ImMessagePtr> commands;
    {
        std::lock_guard lock(mutex_);
        if (!loggedIn_ || account_ != account) {
            return false;
        }
        ImStore::Transaction transaction(*store_);
        std::vector<std::string> made;
        for (auto& wire : wires) {
            // One transaction covers the whole batch, so a failed commit drops all of it; only the
            // non-command messages go to forgetUnkeptLocked.
            if (auto message = acceptIncomingLocked(*wire, made)) {
                (isCommand(message) ? commands : messages).push_back(message);
            }
        }
        if (!transaction.commit()) {
            forgetUnkeptLocked(messages, made);
            return false;
        }
    }
    // These three go out even for an empty batch, each with the list of non-command messages,
    // possibly empty.
    notify([](ImChatDelegate& d) { d.onImOfflineMessagesStarting(); });
    notify([messages](ImChatDelegate& d) { d.onImOfflineMessagesReceived(messages); });
    notify([messages](ImChatDelegate& d) { d.onImOfflineMessagesDone(messages); });
    if (!commands.empty()) {
        notify([commands](ImChatDelegate& d) { d.onImOfflineCommandsDone(commands); });
    }
    if (!messages.empty()) {
        notify([](ImChatDelegate& d) { d.onImUnreadCountChanged(); });
        notify([](ImChatDelegate& d) { d.onImConversationsChanged(); });
    }
    for (auto& message : messages) {
        if (wantsThumbnail(message)) {
            fetchFile(message, true, {}, nullptr);
        }
    }
    return true;
}

void ImClient::receiveReceipt(const std::string& account, const ImReadReceipt& receipt)
{
    {
        std::lock_guard lock(mutex_);
        if (!loggedIn_ || account_ != account) {
            return;
        }
        // The stored flag is set even when no live object exists; a live one is updated too, so
        // open views see it.
        store_->updateReadAcked(receipt.messageId, true);
        auto it = liveMessages_.find(receipt.messageId);
        if (it != liveMessages_.end()) {
            if (auto live = it->second.lock()) {
                live->isReadAcked = true;
            }
        }
    }
    notify([receipt](ImChatDelegate& d) { d.onImReadReceipt(receipt); });
}

}  // namespace platform
