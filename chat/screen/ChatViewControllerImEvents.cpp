// What the chat screen does with the instant-messaging client's events:
// messages received, sent and read, attachments, offline messages, groups.

#include "chat/model/MessageModelManager.h"
#include "chat/screen/ChatViewController.h"
#include "chat/screen/ChatViewControllerPrivate.h"
#include "foundation/account/TvTools.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/text/Localized.h"
#include "platform/core/Log.h"
#include "platform/im/ImClient.h"
#include "platform/ui/NavigationController.h"

using chat_screen::nowMilliseconds;
using platform::ImMessagePtr;

void ChatViewController::showBarHint(const std::string& text)
{
    // The hint sits 50 points minus the toolbar height from its base position. A 44-point toolbar
    // gives 6; a 60-point toolbar gives -10.
    showHintYOffset(text, static_cast<float>(50 - chatToolBar()->frame().height()));
}

void ChatViewController::onImMessageReceived(const ImMessagePtr& message)
{
    // Messages are ignored when there is no open conversation or they belong to another chatter.
    if (!message || !conversation_ || message->conversationChatter != conversation_->chatter()) {
        return;
    }
    addMessage(message);
    sendHasReadResponseForMessages({message});
    // A read response is always sent for the new message, but it is marked as read only when
    // shouldMarkMessageAsRead allows it.
    if (shouldMarkMessageAsRead()) {
        markMessagesAsRead({message});
    }
}

void ChatViewController::onImCommandReceived(const ImMessagePtr& message)
{
    if (message && message->conversationChatter == chatter_) {
        showHint(*this, Localized("receiveCmd"));
    }
}

void ChatViewController::onImMessageSent(const ImMessagePtr& message, const platform::ImErrorOpt&)
{
    if (message) {
        // If the row holds a different message object with the same id, the new delivery state is
        // copied into it. The whole table is reloaded even when no row matched.
        if (auto model = rowOfMessage(message->messageId); model && model->message && model->message != message) {
            model->message->deliveryState = message->deliveryState;
        }
    }
    if (tableView_) {
        tableView_->reloadData();
    }
}

void ChatViewController::onImReadReceipt(const platform::ImReadReceipt& receipt)
{
    auto model = rowOfMessage(receipt.messageId);
    // A receipt for a message with no row is ignored and causes no reload.
    if (!model || !model->message) {
        return;
    }
    model->message->isReadAcked = true;
    if (tableView_) {
        tableView_->reloadData();
    }
}

void ChatViewController::onImDeliveryResult(const std::string& messageId, const std::string& chatter,
                                            const platform::ImErrorOpt& error)
{
    // Only failed deliveries in this chat are handled; successes and other chats return at once.
    if (!error || chatter != chatter_) {
        return;
    }
    auto oldModel = rowOfMessage(messageId);
    if (oldModel && oldModel->message) {
        oldModel->message->deliveryState = platform::ImDeliveryStateFailed;
        // The row is rebuilt from its message, now marked as failed, so the cell can show the new
        // state.
        auto newModel = MessageModelManager::modelWithMessage(oldModel->message);
        if (newModel) {
            // The rebuilt row keeps who sent it.
            newModel->nickName = oldModel->nickName;
            newModel->headImageURL = oldModel->headImageURL;
            newModel->headImage = oldModel->headImage;
            newModel->pomar = oldModel->pomar;
            newModel->gender = oldModel->gender;
            std::weak_ptr<ChatViewController> weak = weakSelf();
            // The queue swaps the model first, and then the main thread replaces the first row
            // holding the old model. If that row is gone by then, nothing is reloaded.
            onQueue([weak, oldModel, newModel](ChatHistory& history) {
                history.replaceModel(oldModel, newModel);
                onMain(weak, [oldModel, newModel](ChatViewController& self) {
                    for (size_t i = 0; i < self.dataSource_.size(); ++i) {
                        if (self.dataSource_[i].model != oldModel) {
                            continue;
                        }
                        self.dataSource_[i].model = newModel;
                        if (self.tableView_) {
                            const auto path = ui::IndexPath::forRow(static_cast<int>(i), 0);
                            self.tableView_->beginUpdates();
                            self.tableView_->reloadRowsAtIndexPaths({path}, ui::TableViewRowAnimation::None);
                            self.tableView_->endUpdates();
                        }
                        return;
                    }
                });
            });
        }
    }
    // The hint depends on the error code and comes after any row update. Codes not listed here
    // show no hint.
    if (error->code == platform::ImErrorForbiddenWords) {
        showBarHint(Localized("message.forbiddenWords"));
    } else if (error->code == platform::ImErrorBlocked) {
        // A block error picks its text from whether the chatter is on the user's own blacklist.
        showBarHint(Localized(TvTools::isOnOwnBlacklist(chatter_) ? "message.blockedByMe" : "message.blockedByOther"));
    } else if (conversationType_ == platform::ImConversationTypeGroupChat && error->code == platform::ImErrorNotFound) {
        showBarHint(Localized("group.dissolved"));
    } else if (conversationType_ == platform::ImConversationTypeGroupChat &&
               error->code == platform::ImErrorPermissionDenied) {
        showBarHint(Localized("group.notMember"));
    }
}

void ChatViewController::onImAttachmentStatusChanged(const ImMessagePtr& message, const platform::ImErrorOpt& error)
{
    // Errors and messages without a body are ignored.
    auto body = message && !error ? message->firstBody() : nullptr;
    if (!body) {
        return;
    }
    bool downloaded = false;
    switch (body->type()) {
    case platform::ImMessageBodyTypeImage:
        downloaded = static_cast<platform::ImImageBody&>(*body).thumbnailDownloadStatus == platform::ImAttachmentDownloaded;
        break;
    case platform::ImMessageBodyTypeVideo:
        downloaded = static_cast<platform::ImVideoBody&>(*body).thumbnailDownloadStatus == platform::ImAttachmentDownloaded;
        break;
    case platform::ImMessageBodyTypeVoice:
        downloaded = static_cast<platform::ImVoiceBody&>(*body).attachmentDownloadStatus == platform::ImAttachmentDownloaded;
        break;
    default:
        break;
    }
    // Only a finished download rebuilds the row. Other statuses, and body types other than image,
    // video and voice, leave it alone.
    if (downloaded) {
        reloadTableViewDataWithMessage(message);
    }
}

void ChatViewController::onImAttachmentProgress(const ImMessagePtr&, float progress)
{
    // Progress is only logged.
    platform::debugLog("didFetchingMessageAttachment: %f", static_cast<double>(progress));
}

void ChatViewController::onImOfflineMessagesReceived(const std::vector<ImMessagePtr>& messages)
{
    if (messages.empty()) {
        return;
    }
    // Unlike onImOfflineMessagesDone, an empty batch returns before anything is marked as read.
    if (shouldMarkMessageAsRead() && conversation_) {
        conversation_->markImMessagesRead();
    }
    onQueue([](ChatHistory& history) { history.setChatTagDate(std::nullopt); });
    // Reloads the newest messages, enough to cover both what is loaded and the new batch. With 20
    // loaded and 5 arriving, 25 are requested, and append is false.
    loadMoreMessagesFrom(nowMilliseconds() + 1, static_cast<int>(messages_.size() + messages.size()), false);
}

void ChatViewController::onImOfflineMessagesDone(const std::vector<ImMessagePtr>& messages)
{
    // Marks the conversation read even when the batch is empty; only the reload needs messages.
    if (shouldMarkMessageAsRead() && conversation_) {
        conversation_->markImMessagesRead();
    }
    if (messages.empty()) {
        return;
    }
    onQueue([](ChatHistory& history) { history.setChatTagDate(std::nullopt); });
    loadMoreMessagesFrom(nowMilliseconds() + 1, static_cast<int>(messages_.size() + messages.size()), false);
}

void ChatViewController::onImGroupLeft(const platform::ImGroupPtr& group, platform::ImGroupLeaveReason,
                                       const platform::ImErrorOpt&)
{
    // Acts only when this screen is a group chat and the group left is this screen's own chatter_.
    if (!isChatGroup() || !group || group->groupId() != chatter_) {
        return;
    }
    auto keep = sharedController();
    if (auto* nav = navigationController()) {
        // Drops the screens above this one, then this one, both without animation and through the
        // same navigation controller.
        nav->popToViewController(this, false);
        nav->popViewController(false);
    }
}

void ChatViewController::onImGroupInfoChanged(const platform::ImGroupPtr& group, const platform::ImErrorOpt& error)
{
    if (error || !isChatGroup() || !group || group->groupId() != chatter_) {
        return;
    }
    // The title follows the group subject whenever a change arrives for this group without an
    // error.
    setTitle(group->groupSubject());
}

void ChatViewController::onImLoggedInElsewhere()
{
    // Losing the session here only stops the picker's video capture; onImAccountRemoved does the
    // same.
    stopVideoCaptureOfPicker();
}

void ChatViewController::onImAccountRemoved()
{
    stopVideoCaptureOfPicker();
}
