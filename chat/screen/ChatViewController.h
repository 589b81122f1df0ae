#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/device/EMCDDeviceManager.h"
#include "chat/location/LocationViewController.h"
#include "chat/model/topicModel.h"
#include "chat/screen/ChatHistory.h"
#include "chat/views/DXChatInputPanels.h"
#include "chat/views/DXMessageToolBar.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/im/ImConversation.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ElasticRefreshView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class EMChatViewCell;
class MessageReadManager;

// The chat screen of one conversation: one-to-one, group or chat room. It
// shows the history in pages of 20 with time rows between the messages,
// loads earlier pages on a pull, keeps the input bar at the bottom, joins and
// leaves chat rooms, and listens to the instant-messaging client while it
// exists.
//
// Threads: the history (messages, rows, the time-row date) is read and
// formatted on the screen's own serial `messageQueue`; the table shows lists
// of the main thread's own, to which each change hands over only what it made
// (a page's rows go in front, an added message's at the end) together with
// the table's update, so the table never reads a list that is being changed
// and a page costs its own size. Work queued for a screen that is gone does
// nothing.
class ChatViewController : public ui::ViewController,
                           public routes::ChatViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public platform::ImChatDelegate,
                           public DXMessageToolBarDelegate,
                           public DXChatBarMoreViewDelegate,
                           public EMCDDeviceManagerDelegate,
                           public ui::ImagePickerControllerDelegate,
                           public ui::ElasticRefreshViewDelegate,
                           public LocationViewDelegate {
public:
    static constexpr int kPageSize = 20;

    ChatViewController(const std::string& chatter, bool isGroup);
    ChatViewController(const std::string& chatter, platform::ImConversationType conversationType);
    ~ChatViewController() override;
    std::string className() const override { return "ChatViewController"; }

    const std::string& chatter() const { return chatter_; }
    platform::ImConversationType conversationType() const { return conversationType_; }
    bool isChatGroup() const { return conversationType_ != platform::ImConversationTypeChat; }
    const std::string& pomar() const { return pomar_; }
    void setPomar(const std::string& pomar) override { pomar_ = pomar; }
    std::shared_ptr<ChatViewControllerDelegate> delelgate() const { return delelgate_.lock(); }
    void setDelelgate(std::weak_ptr<ChatViewControllerDelegate> delegate) override { delelgate_ = std::move(delegate); }
    const platform::ImConversationPtr& conversation() const { return conversation_; }
    // What the table shows (main thread).
    const std::deque<platform::ImMessagePtr>& messages() const { return messages_; }
    const std::deque<ChatRow>& dataSource() const { return dataSource_; }
    // The history as the message queue keeps it (read it on the queue).
    ChatHistory& history() { return *history_; }
    const platform::DispatchQueuePtr& messageQueue() const { return messageQueue_; }

    bool isInvisible() const { return isInvisible_; }
    void setIsInvisible(bool isInvisible);
    bool isPlayingAudio = false;
    bool isKicked = false;
    bool isScrollToBottom = false;

    const std::shared_ptr<ui::TableView>& tableView();
    const std::shared_ptr<DXMessageToolBar>& chatToolBar();
    const std::shared_ptr<ui::ElasticRefreshView>& slimView();
    MessageReadManager& messageReadManager();

    // History
    void loadMoreMessagesFrom(int64_t timestamp, int count, bool append);
    void reloadData();
    void reloadTableViewDataWithMessage(const platform::ImMessagePtr& message);
    void downloadMessageAttachments(const platform::ImMessagePtr& message);
    void scrollViewToBottom(bool animated);
    void keyBoardHidden();

    // Sending and receiving
    platform::ImConversationType messageType() const;
    void sendTextMessage(const std::string& text);
    void sendImageMessage(const platform::ImagePtr& image);
    void sendAudioMessage(const platform::ImVoiceContentPtr& voice);
    void sendVideoMessage(const platform::ImVideoContentPtr& video);
    // A text travelling with {"Hint": hint} as its extension.
    void sendTopicMessage(const std::string& text, const std::string& hint);
    void sendLocationLatitude(double latitude, double longitude, const std::string& address) override;
    // Counted, formatted on the message queue, then appended and scrolled into view.
    void addMessage(const platform::ImMessagePtr& message);
    int64_t chatCount() const { return chatCounts; }

    // Voice: whether the microphone may be used, and the name of a new recording.
    bool canRecord();
    static std::string recordFileName();

    // Pictures and videos
    // The largest movie sent: a larger one picked is refused with a hint
    // before it is converted.
    static constexpr uintmax_t kLargestSentMovieBytes = 50 * 1024 * 1024;
    const std::shared_ptr<ui::ImagePickerController>& imagePicker();
    void hideImagePicker();
    // Exports a picked movie to an MPEG-4 file of its own, off the main
    // thread; the completion runs on the main queue with the new file's path,
    // or nothing when the movie cannot be converted. The picked file is left
    // as it is.
    void convert2Mp4(const std::string& movieURL, std::function<void(const std::optional<std::string>&)> completion);

    // Receipts and read marks
    bool shouldAckMessage(const platform::ImMessage& message, bool read) const;
    bool shouldMarkMessageAsRead() const;
    void sendHasReadResponseForMessages(const std::vector<platform::ImMessagePtr>& messages);
    void markMessagesAsRead(const std::vector<platform::ImMessagePtr>& messages);

    // Chat rooms
    void joinChatroom(const std::string& chatroomId);
    static void saveChatroom(const platform::ImChatRoom& chatroom);

    // Bar buttons and the life cycle
    void back();
    void showRoomContact();
    void showAlbum();
    // Clears the history: from "RemoveAllMessages" when it names this chat
    // (a group id or the partner's member number), or after a confirmation
    // when called directly (a null notification).
    void removeAllMessages(const platform::Notification* sender);
    // From "ExitGroup" naming this chat's group: closes this chat.
    void exitGroup(const platform::Notification& notification);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Table
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void onElasticRefresh(ui::ElasticRefreshView& view) override;

    // Input bar and more panel
    void didChangeFrameToHeight(double toHeight) override;
    void inputTextViewWillBeginEditing(XHMessageTextView& messageInputTextView) override;
    void didSendText(const std::string& text) override;
    void didStartRecordingVoiceAction(ui::View* recordView) override;
    void didCancelRecordingVoiceAction(ui::View* recordView) override;
    void didFinishRecoingVoiceAction(ui::View* recordView) override;
    void moreViewTakePicAction(DXChatBarMoreView& moreView) override;
    void moreViewPhotoAction(DXChatBarMoreView& moreView) override;
    void moreViewTopicAction(DXChatBarMoreView& moreView) override;
    void moreViewGameAction(DXChatBarMoreView& moreView) override;

    // Topic and game cards (ChatViewControllerCards.cpp). The last question
    // fetched, null before the first.
    const topicModelPtr& tModel() const { return tModel_; }
    // The answer check, after every added message.
    void sendAnswer();
    // Sends the pending answer once.
    void sendAnswerTo();

    // Taps, menus and playback (ChatViewControllerTaps.cpp)
    void routerEventWithName(const std::string& name, const ui::RouterUserInfo& userInfo) override;
    void chatTextCellUrlPressed(const std::string& url);
    void chatAudioCellBubblePressed(const MessageModelPtr& model);
    void chatImageCellBubblePressed(const MessageModelPtr& model);
    void chatVideoCellPressed(const MessageModelPtr& model);
    void chatLocationCellBubblePressed(const MessageModelPtr& model);
    // Sends the cell's message again when it is pending or failed.
    void resendCell(const std::shared_ptr<EMChatViewCell>& cell);
    void handleLongPress(ui::GestureRecognizer& recognizer);
    void showMenuViewController(const std::shared_ptr<ui::View>& showInView, const ui::IndexPath& indexPath,
                                int64_t messageType);
    void copyMenuAction();
    void deleteMenuAction();
    const std::optional<ui::IndexPath>& longPressIndexPath() const { return longPressIndexPath_; }
    void playVideoWithVideoPath(const std::string& videoPath);
    void proximitySensorChanged(bool isCloseToUser) override;
    void stopAudioPlayingWithChangeCategory(bool isChange);
    void didInterruptionRecordAudio();

    // Image picker
    void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerMedia& media) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

    // Instant-messaging events
    void onImMessageReceived(const platform::ImMessagePtr& message) override;
    void onImCommandReceived(const platform::ImMessagePtr& message) override;
    void onImMessageSent(const platform::ImMessagePtr& message, const platform::ImErrorOpt& error) override;
    void onImDeliveryResult(const std::string& messageId, const std::string& chatter,
                            const platform::ImErrorOpt& error) override;
    void onImReadReceipt(const platform::ImReadReceipt& receipt) override;
    void onImAttachmentStatusChanged(const platform::ImMessagePtr& message, const platform::ImErrorOpt& error) override;
    void onImAttachmentProgress(const platform::ImMessagePtr& message, float progress) override;
    void onImOfflineMessagesReceived(const std::vector<platform::ImMessagePtr>& messages) override;
    void onImOfflineMessagesDone(const std::vector<platform::ImMessagePtr>& messages) override;
    void onImGroupLeft(const platform::ImGroupPtr& group, platform::ImGroupLeaveReason reason,
                       const platform::ImErrorOpt& error) override;
    void onImGroupInfoChanged(const platform::ImGroupPtr& group, const platform::ImErrorOpt& error) override;
    void onImLoggedInElsewhere() override;
    void onImAccountRemoved() override;
    void onImChatRoomMemberJoined(const platform::ImChatRoomPtr& room, const std::string& username) override;
    void onImChatRoomMemberLeft(const platform::ImChatRoomPtr& room, const std::string& username) override;
    void onImRemovedFromChatRoom(const platform::ImChatRoomPtr& room, platform::ImChatRoomLeaveReason reason) override;

private:
    std::weak_ptr<ChatViewController> weakSelf();
    // The first message row of the message id, or null.
    MessageModelPtr rowOfMessage(const std::string& messageId) const;
    void setupBarButtonItem();
    // Queues `work` with the history; it runs only while the screen exists.
    void onQueue(std::function<void(ChatHistory&)> work);
    // Runs `work` on the main queue with the screen, when it still exists.
    static void onMain(std::weak_ptr<ChatViewController> weak, std::function<void(ChatViewController&)> work);
    // Shows the history's lists in place of what was shown (main thread).
    void publish(std::vector<platform::ImMessagePtr> messages, std::deque<ChatRow> rows);
    // Shows a page the queue read: a first page in place of everything, an
    // earlier one in front, the table keeping the rows in view (main thread).
    void showPage(ChatHistory::Page page);
    // Shows an added message's rows at the end (main thread).
    void showAddedRows(const platform::ImMessagePtr& message, std::vector<ChatRow> rows);
    // Fills the sender display data of rows through the delegate before they
    // are shown; an answer that comes later refreshes the row when it is in view
    // (main thread).
    void lookUpSenders(const std::vector<MessageModelPtr>& models);
    void refreshRowOf(const MessageModelPtr& model);
    // The receipts due on display for every loaded message.
    void sendHasReadResponseForLoadedMessages();
    // Sends the receipts of `due` on the message queue.
    void queueReadResponses(std::vector<platform::ImMessagePtr> due);
    void removeEmptyConversation();
    // Observes "RemoveAllMessages" and "ExitGroup" (while the screen exists).
    void observeDetails();
    // Empties the store, the lists and the time-row date of this chat.
    void clearHistory();
    void handleCallNotification(const platform::Notification& notification);
    // Opens the image picker on `source` offering `mediaTypes`.
    void presentImagePicker(ui::ImagePickerSourceType source, std::vector<std::string> mediaTypes);
    void sendPickedMovie(const std::string& movieURL);
    // A chat-room or forbidden-words hint, moved by 50 minus the input bar's height.
    void showBarHint(const std::string& text);
    void stopVideoCaptureOfPicker();

    std::string chatter_;
    platform::ImConversationType conversationType_;
    std::string pomar_;
    std::weak_ptr<ChatViewControllerDelegate> delelgate_;
    platform::ImConversationPtr conversation_;
    std::deque<platform::ImMessagePtr> messages_;
    std::deque<ChatRow> dataSource_;
    std::shared_ptr<ChatHistory> history_;
    platform::DispatchQueuePtr messageQueue_;
    bool isInvisible_ = false;
    int64_t chatCounts = 0;
    // Cards and the long-press menu.
    topicModelPtr tModel_;
    std::optional<ui::IndexPath> longPressIndexPath_;
    std::optional<ui::MenuItem> copyMenuItem_;
    std::optional<ui::MenuItem> deleteMenuItem_;
    // Takes the message row the menu was opened for, while the screen shows
    // it (none once the screen has gone: its menu acts on nothing).
    std::optional<size_t> takeLongPressRow();
    // Fetches a card question from `path` and sends it with `prefix`; a game
    // card starts the count for its answer again.
    void requestCard(const std::string& path, const std::string& prefix, bool game);
    // Helpers of the picture taps.
    void fetchPictureThenShow(const MessageModelPtr& model);
    void showPictureOfMessage(const MessageModelPtr& model);
    void fetchThumbnailOf(const MessageModelPtr& model);
    static std::string localPathOf(const MessageModelPtr& model, const platform::ImMessagePtr& message);

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<DXMessageToolBar> chatToolBar_;
    std::shared_ptr<ui::ElasticRefreshView> slimView_;
    std::shared_ptr<ui::ImagePickerController> imagePicker_;
    std::shared_ptr<bool> recordPermission_;
    std::vector<platform::ObserverToken> observers_;
};
