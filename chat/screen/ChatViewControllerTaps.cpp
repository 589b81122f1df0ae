// What the chat screen does when a message is touched: links, voice playback
// with the proximity sensor, videos, pictures in the gallery, locations on
// the map, sending again, and the long-press menu with copy and delete.

#include <algorithm>
#include <filesystem>
#include <utility>

#include "chat/location/LocationViewController.h"
#include "chat/read/MessageReadManager.h"
#include "chat/screen/ChatViewController.h"
#include "chat/views/ChatRouterEvents.h"
#include "chat/views/EMChatViewCell.h"
#include "foundation/text/Localized.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Log.h"
#include "platform/im/ImClient.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MoviePlayerViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"

using platform::ImClient;
using platform::ImMessagePtr;

namespace {

// The model a router event carries under "message", or null.
MessageModelPtr modelOf(const ui::RouterUserInfo& userInfo)
{
    // A missing key and a value of another type both give null. The pointer form of any_cast
    // returns null on a type mismatch instead of throwing.
    auto it = userInfo.find("message");
    if (it == userInfo.end()) {
        return nullptr;
    }
    if (auto model = std::any_cast<MessageModelPtr>(&it->second)) {
        return *model;
    }
    return nullptr;
}

// The first body of the model's message, or the model's own body without a message.
platform::ImMessageBodyPtr bodyOf(const MessageModel& model)
{
    if (model.message) {
        return model.message->firstBody();
    }
    return model.messageBody;
}

platform::ImAttachmentStatus attachmentStatusOf(const platform::ImMessageBodyPtr& body)
{
    // A null body or any body that is not a file body counts as downloaded, so callers carry on as
    // if the attachment were present.
    if (auto file = std::dynamic_pointer_cast<platform::ImFileBody>(body)) {
        return file->attachmentDownloadStatus;
    }
    return platform::ImAttachmentDownloaded;
}

}  // namespace

// ---- Router events ---------------------------------------------------------------------------

void ChatViewController::routerEventWithName(const std::string& name, const ui::RouterUserInfo& userInfo)
{
    // The resend event carries a cell, not a model, so it is handled before the model lookup.
    if (name == kResendButtonTapEventName) {
        auto it = userInfo.find(kShouldResendCell);
        if (it != userInfo.end()) {
            if (auto cell = std::any_cast<std::shared_ptr<EMChatViewCell>>(&it->second)) {
                resendCell(*cell);
            }
        }
        return;
    }
    auto model = modelOf(userInfo);
    // A URL tap needs no model, so it is handled before the model check below.
    if (name == kRouterEventTextURLTapEventName) {
        auto url = userInfo.find("url");
        if (url != userInfo.end()) {
            if (auto text = std::any_cast<std::string>(&url->second)) {
                chatTextCellUrlPressed(*text);
            }
        }
        return;
    }
    // Every remaining event needs a model. Event names not listed below are ignored.
    if (!model) {
        return;
    }
    if (name == kRouterEventAudioBubbleTapEventName) {
        chatAudioCellBubblePressed(model);
    } else if (name == kRouterEventImageBubbleTapEventName) {
        chatImageCellBubblePressed(model);
    } else if (name == kRouterEventLocationBubbleTapEventName) {
        chatLocationCellBubblePressed(model);
    } else if (name == kRouterEventChatCellVideoTapEventName) {
        chatVideoCellPressed(model);
    }
}

void ChatViewController::chatTextCellUrlPressed(const std::string& url)
{
    if (!url.empty()) {
        ui::Application::shared().openURL(url);
    }
}

// ---- Voice -----------------------------------------------------------------------------------

void ChatViewController::chatAudioCellBubblePressed(const MessageModelPtr& model)
{
    auto body = bodyOf(*model);
    const auto status = attachmentStatusOf(body);
    // A failed download is retried with a new fetch, while a download still in progress only shows
    // the hint. In both cases nothing is played on this tap.
    if (status == platform::ImAttachmentFailed) {
        showHint(*this, Localized("message.downloadingAudio"));
        if (model->message) {
            ImClient::shared().fetchImAttachment(model->message);
        }
        return;
    }
    if (status == platform::ImAttachmentDownloading) {
        showHint(*this, Localized("message.downloadingAudio"));
        return;
    }
    // Only voice models go on to playback.
    if (model->type != platform::ImMessageBodyTypeVoice) {
        return;
    }
    // Passing read as true is what lets a voice message be acked once it is actually played.
    if (model->message && shouldAckMessage(*model->message, true)) {
        ImClient::shared().sendImReadReceipt(model->message);
    }
    std::weak_ptr<ChatViewController> weak = weakSelf();
    // The table is reloaded whenever the manager reports a previous or a current model, so both
    // the old and the new playing marks are redrawn.
    const bool play = messageReadManager().prepareMessageAudioModel(
        model, [weak](const MessageModelPtr& previous, const MessageModelPtr& current) {
            auto self = weak.lock();
            if (self && (previous || current) && self->tableView_) {
                self->tableView_->reloadData();
            }
        });
    // A false answer starts no playback here, and isPlayingAudio is cleared to match.
    if (!play) {
        isPlayingAudio = false;
        return;
    }
    isPlayingAudio = true;
    auto& device = EMCDDeviceManager::sharedInstance();
    // The proximity sensor stays on during playback; proximitySensorChanged switches the audio
    // route as the phone nears or leaves the ear.
    device.enableProximitySensor();
    // The voice content's local path is preferred. The model's own localPath is used only when
    // there is no chatVoice.
    const std::string path = model->chatVoice ? model->chatVoice->localPath : model->localPath;
    device.asyncPlayingWithPath(path, [weak](const DeviceErrorOpt&) {
        // Played to the end, or failed: the playing mark goes, the rows follow.
        MessageReadManager::defaultManager().stopMessageAudioModel();
        // Table and flag updates go through onMain with the weak pointer, so they reach the screen
        // on the main thread only if it still exists.
        onMain(weak, [](ChatViewController& self) {
            if (self.tableView_) {
                self.tableView_->reloadData();
            }
            self.isPlayingAudio = false;
            EMCDDeviceManager::sharedInstance().disableProximitySensor();
        });
    });
}

// Near the ear the category is PlayAndRecord; away from it, Playback. The sensor is turned off on
// moving away only when nothing is playing, so it keeps working for the rest of a playback. The
// session is reactivated on every change.
void ChatViewController::proximitySensorChanged(bool isCloseToUser)
{
    auto& session = platform::AudioSession::shared();
    if (isCloseToUser) {
        session.setCategory(platform::kAudioSessionCategoryPlayAndRecord);
    } else {
        session.setCategory(platform::kAudioSessionCategoryPlayback);
        if (!isPlayingAudio) {
            EMCDDeviceManager::sharedInstance().disableProximitySensor();
        }
    }
    session.setActive(true, 0);
}

// The bool argument is unused. This stops playback, turns off the sensor and clears the device
// delegate with an empty weak pointer.
void ChatViewController::stopAudioPlayingWithChangeCategory(bool)
{
    auto& device = EMCDDeviceManager::sharedInstance();
    device.stopPlaying();
    device.disableProximitySensor();
    device.setDelegate(std::weak_ptr<EMCDDeviceManagerDelegate>());
    auto stopped = messageReadManager().stopMessageAudioModel();
    if (!stopped) {
        return;
    }
    onMain(weakSelf(), [stopped](ChatViewController& self) {
        // Only the first row whose model is the stopped one is reloaded. If that model is no
        // longer in dataSource_, nothing is reloaded.
        for (size_t i = 0; i < self.dataSource_.size(); ++i) {
            if (self.dataSource_[i].model == stopped) {
                if (self.tableView_) {
                    self.tableView_->reloadRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<int>(i), 0)},
                                                            ui::TableViewRowAnimation::None);
                }
                return;
            }
        }
    });
}

// An interruption cancels any recording in progress, stops playback, and marks the whole
// conversation read, regardless of isInvisible_.
void ChatViewController::didInterruptionRecordAudio()
{
    if (chatToolBar_) {
        chatToolBar_->cancelTouchRecord();
    }
    stopAudioPlayingWithChangeCategory(true);
    if (conversation_) {
        conversation_->markImMessagesRead();
    }
}

// ---- Video -----------------------------------------------------------------------------------

std::string ChatViewController::localPathOf(const MessageModelPtr& model, const ImMessagePtr& message)
{
    // Without a message, the model's own localPath is used. With one, the path comes from its
    // first body only if that body is a file body; otherwise the result is empty.
    if (!message) {
        return model ? model->localPath : std::string();
    }
    auto file = std::dynamic_pointer_cast<platform::ImFileBody>(message->firstBody());
    return file ? file->localPath : std::string();
}

void ChatViewController::chatVideoCellPressed(const MessageModelPtr& model)
{
    auto body = bodyOf(*model);
    // The video plays straight away only when it is downloaded and has a non-empty path. Any other
    // case falls through to a fetch.
    if (attachmentStatusOf(body) == platform::ImAttachmentDownloaded) {
        const std::string path = localPathOf(model, model->message);
        if (!path.empty()) {
            if (model->message && shouldAckMessage(*model->message, true)) {
                ImClient::shared().sendImReadReceipt(model->message);
            }
            playVideoWithVideoPath(path);
            return;
        }
    }
    // The HUD is shown before the message check, so the no-message case hides it again immediately
    // and shows the failure hint.
    showHudInView(*this, *view(), Localized("message.downloadingVideo"));
    if (!model->message) {
        hideHud(*this);
        showHint(*this, Localized("message.videoFail"));
        return;
    }
    std::weak_ptr<ChatViewController> weak = weakSelf();
    ImClient::shared().fetchImAttachment(
        model->message, [weak, model](const ImMessagePtr& message, const platform::ImErrorOpt& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            hideHud(*self);
            if (error) {
                showHint(*self, Localized("message.videoFail"));
                return;
            }
            if (message && self->shouldAckMessage(*message, true)) {
                ImClient::shared().sendImReadReceipt(message);
            }
            const std::string path = localPathOf(model, message);
            if (!path.empty()) {
                self->playVideoWithVideoPath(path);
            }
        });
}

void ChatViewController::playVideoWithVideoPath(const std::string& videoPath)
{
    std::error_code ec;
    // An error from exists is treated the same as a missing file.
    if (!std::filesystem::exists(videoPath, ec)) {
        // The file went away since it was downloaded: nothing to play.
        showHint(*this, Localized("message.videoFail"));
        return;
    }
    // isScrollToBottom is cleared before the player is presented, as it also is before the picture
    // browser and the location screen.
    isScrollToBottom = false;
    auto player = std::make_shared<ui::MoviePlayerViewController>(ui::MoviePlayerViewController::fileURLWithPath(videoPath));
    player->moviePlayer().prepareToPlay();
    player->moviePlayer().setMovieSourceType(ui::MovieSourceType::File);
    presentViewController(player, true);
}

// ---- Pictures --------------------------------------------------------------------------------

void ChatViewController::chatImageCellBubblePressed(const MessageModelPtr& model)
{
    auto body = bodyOf(*model);
    if (!body) {
        return;
    }
    // The static_cast relies on type() matching the body's class: image bodies are treated as
    // ImImageBody here, and video bodies as ImVideoBody below.
    if (body->type() == platform::ImMessageBodyTypeImage) {
        auto& image = static_cast<platform::ImImageBody&>(*body);
        // While the thumbnail is missing, a tap only fetches the thumbnail and does not open the
        // picture. Only a later tap goes on to the full image.
        if (image.thumbnailDownloadStatus != platform::ImAttachmentDownloaded) {
            fetchThumbnailOf(model);
            return;
        }
        // The full picture is shown at once only when it is downloaded and has a path. Otherwise
        // it is fetched first and shown afterwards.
        if (image.attachmentDownloadStatus == platform::ImAttachmentDownloaded &&
            !localPathOf(model, model->message).empty()) {
            showPictureOfMessage(model);
            return;
        }
        fetchPictureThenShow(model);
        return;
    }
    // A video bubble that reaches this handler gets only its missing thumbnail fetched. Once the
    // thumbnail is present, the tap does nothing.
    if (body->type() == platform::ImMessageBodyTypeVideo &&
        static_cast<platform::ImVideoBody&>(*body).thumbnailDownloadStatus != platform::ImAttachmentDownloaded) {
        fetchThumbnailOf(model);
    }
}

void ChatViewController::showPictureOfMessage(const MessageModelPtr& model)
{
    // The ack is sent before the path check, so a message is acked even when there is no picture
    // to show.
    if (model->message && shouldAckMessage(*model->message, true)) {
        ImClient::shared().sendImReadReceipt(model->message);
    }
    const std::string path = localPathOf(model, model->message);
    if (path.empty()) {
        return;
    }
    auto picture = platform::Image::fromFile(path);
    isScrollToBottom = false;
    // An unreadable file is only logged; no hint is shown.
    if (picture) {
        messageReadManager().showBrowserWithImages({picture}, *this);
    } else {
        platform::debugLog("Read %s failed!", path.c_str());
    }
}

void ChatViewController::fetchPictureThenShow(const MessageModelPtr& model)
{
    showHudInView(*this, *view(), Localized("message.downloadingImage"));
    if (!model->message) {
        hideHud(*this);
        showHint(*this, Localized("message.imageFail"));
        return;
    }
    std::weak_ptr<ChatViewController> weak = weakSelf();
    ImClient::shared().fetchImAttachment(
        model->message, [weak, model](const ImMessagePtr& message, const platform::ImErrorOpt& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            hideHud(*self);
            // Success needs both no error and a non-empty path for the fetched message.
            // showPictureOfMessage then reads the path again from model->message.
            if (!error && !localPathOf(model, message).empty()) {
                self->showPictureOfMessage(model);
            } else {
                showHint(*self, Localized("message.imageFail"));
            }
        });
}

void ChatViewController::fetchThumbnailOf(const MessageModelPtr& model)
{
    // With no message there is nothing to fetch, so the tap has no effect.
    if (!model->message) {
        return;
    }
    std::weak_ptr<ChatViewController> weak = weakSelf();
    ImClient::shared().fetchImThumbnail(model->message,
                                        [weak](const ImMessagePtr& message, const platform::ImErrorOpt& error) {
                                            auto self = weak.lock();
                                            if (!self) {
                                                return;
                                            }
                                            if (error) {
                                                showHint(*self, Localized("message.thumImageFail"));
                                            } else {
                                                // After a successful fetch, the rows of the returned
                                                // message are reloaded to show the thumbnail.
                                                self->reloadTableViewDataWithMessage(message);
                                            }
                                        });
}

// ---- Location and sending again ----------------------------------------------------------------

void ChatViewController::chatLocationCellBubblePressed(const MessageModelPtr& model)
{
    // isScrollToBottom is cleared even when there is no navigation controller and so nothing is
    // pushed.
    isScrollToBottom = false;
    auto screen = std::make_shared<LocationViewController>(ui::LocationCoordinate2D{model->latitude, model->longitude});
    if (auto* nav = navigationController()) {
        nav->pushViewController(screen, true);
    }
}

void ChatViewController::resendCell(const std::shared_ptr<EMChatViewCell>& cell)
{
    auto model = cell ? cell->messageModel() : nullptr;
    if (!model || !model->message) {
        return;
    }
    const auto status = model->status();
    // Only failed or pending messages are sent again. A tap on any other state does nothing.
    if (status != platform::ImDeliveryStateFailed && status != platform::ImDeliveryStatePending) {
        return;
    }
    ImClient::shared().resendImMessage(model->message);
    if (!tableView_) {
        return;
    }
    // The cell's row is reloaded to show the new state. If the table no longer has the cell, the
    // message is still resent but nothing is reloaded.
    auto path = tableView_->indexPathForCell(cell.get());
    if (!path) {
        return;
    }
    tableView_->beginUpdates();
    tableView_->reloadRowsAtIndexPaths({*path}, ui::TableViewRowAnimation::None);
    tableView_->endUpdates();
}

// ---- Long-press menu ---------------------------------------------------------------------------

void ChatViewController::handleLongPress(ui::GestureRecognizer& recognizer)
{
    // Acting only in the Began state makes one press open the menu once, not again on each
    // movement.
    if (recognizer.state() != ui::GestureState::Began || dataSource_.empty() || !tableView_) {
        return;
    }
    const auto indexPath = tableView_->indexPathForRowAtPoint(recognizer.locationInView(tableView_.get()));
    // Rows outside dataSource_ and time rows get no menu.
    if (!indexPath || indexPath->row < 0 || static_cast<size_t>(indexPath->row) >= dataSource_.size() ||
        dataSource_[static_cast<size_t>(indexPath->row)].isTime()) {
        return;
    }
    auto cell = std::dynamic_pointer_cast<EMChatViewCell>(tableView_->cellForRowAtIndexPath(*indexPath));
    if (!cell || !cell->bubbleView) {
        return;
    }
    cell->becomeFirstResponder();
    // This index is kept for copy and delete, which take it through takeLongPressRow.
    longPressIndexPath_ = *indexPath;
    const auto& model = dataSource_[static_cast<size_t>(indexPath->row)].model;
    showMenuViewController(cell->bubbleView, *indexPath, model->type);
}

void ChatViewController::showMenuViewController(const std::shared_ptr<ui::View>& showInView, const ui::IndexPath&,
                                                int64_t messageType)
{
    if (!showInView) {
        return;
    }
    std::weak_ptr<ChatViewController> weak = weakSelf();
    // Each menu item is created once and reused. Its action holds only a weak pointer, so an item
    // stored in the controller does not keep the controller alive.
    if (!copyMenuItem_) {
        copyMenuItem_ = ui::MenuItem{Localized("copy"), [weak] {
                                         if (auto self = weak.lock()) {
                                             self->copyMenuAction();
                                         }
                                     }};
    }
    if (!deleteMenuItem_) {
        deleteMenuItem_ = ui::MenuItem{Localized("delete"), [weak] {
                                           if (auto self = weak.lock()) {
                                               self->deleteMenuAction();
                                           }
                                       }};
    }
    auto& menu = ui::MenuController::sharedMenuController();
    // Text messages get copy and delete. Every other type gets delete only.
    if (messageType == platform::ImMessageBodyTypeText) {
        menu.setMenuItems({*copyMenuItem_, *deleteMenuItem_});
    } else {
        menu.setMenuItems({*deleteMenuItem_});
    }
    auto* parent = showInView->superview();
    // The target rect is the bubble's frame, given in its superview's coordinates. Without a
    // superview, the bubble itself is passed.
    menu.setTargetRect(showInView->frame(), parent ? parent->sharedView() : showInView);
    menu.setMenuVisible(true, true);
}

std::optional<size_t> ChatViewController::takeLongPressRow()
{
    // The stored index is cleared whether or not it turns out to be usable, so each long press
    // serves at most one menu action.
    const auto path = std::exchange(longPressIndexPath_, std::nullopt);
    const ui::View* shown = viewIfLoaded();
    // The view must be loaded and on screen, and row must be above 0, so row 0 is refused here
    // even though handleLongPress accepts it.
    if (!path || !shown || !shown->window() || path->row <= 0) {
        return std::nullopt;
    }
    const auto row = static_cast<size_t>(path->row);
    if (row >= dataSource_.size() || dataSource_[row].isTime()) {
        return std::nullopt;
    }
    return row;
}

void ChatViewController::copyMenuAction()
{
    if (const auto row = takeLongPressRow()) {
        ui::Pasteboard::generalPasteboard().setString(dataSource_[*row].model->content);
    }
}

void ChatViewController::deleteMenuAction()
{
    const auto taken = takeLongPressRow();
    if (!taken) {
        return;
    }
    const size_t row = *taken;
    // The id is read before any rows are erased. It is then removed from the conversation, from
    // messages_, from dataSource_, from the queue's history and from the table, in that order.
    const std::string messageId = dataSource_[row].model->messageId();
    if (conversation_) {
        conversation_->removeImMessage(messageId);
    }
    messages_.erase(std::remove_if(messages_.begin(), messages_.end(),
                                   [&](const ImMessagePtr& m) { return m && m->messageId == messageId; }),
                    messages_.end());

    // Walking rows backwards erases higher indices first when the list is ascending, which keeps
    // lower indices valid. For example, with {3, 4}, row 4 goes before row 3; in forward order,
    // row 4 would have shifted to 3. The paths keep the indices from before the erase.
    std::vector<size_t> rows = ChatHistory::rowsToRemove(dataSource_, row);
    std::vector<ui::IndexPath> paths;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        dataSource_.erase(dataSource_.begin() + static_cast<std::ptrdiff_t>(*it));
        paths.push_back(ui::IndexPath::forRow(static_cast<int>(*it), 0));
    }
    // The history the message queue keeps loses the same message.
    onQueue([messageId](ChatHistory& history) { history.removeMessage(messageId); });
    if (tableView_) {
        tableView_->beginUpdates();
        tableView_->deleteRowsAtIndexPaths(paths, ui::TableViewRowAnimation::Fade);
        tableView_->endUpdates();
    }
}
