#include "chat/screen/ChatViewController.h"

#include "chat/read/MessageReadManager.h"
#include "chat/send/ChatSendHelper.h"
#include "chat/views/EMChatViewCell.h"
#include "foundation/text/Localized.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/BarItemFactory.h"
#include <filesystem>
#include <random>

#include "chat/model/MessageModelManager.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MediaExport.h"
#include "platform/ui/Application.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationController.h"

using platform::ImClient;
using platform::ImMessagePtr;

namespace {

const platform::Color kChatBackground = platform::Color::rgbf(248 / 255.0, 248 / 255.0, 248 / 255.0);

int64_t nowMilliseconds()
{
    return static_cast<int64_t>(platform::RunLoop::main().now() * 1000.0);
}

// The sender display data of a row from the member's profile.
void fillSender(MessageModel& model, const FriendData& record)
{
    const std::string name = record.userName.value_or("");
    model.nickName = name.empty() ? model.username : name;
    model.headImageURL = record.userImg.value_or("");
    model.headImage = record.userImg.value_or("");
    model.pomar = record.pomar.value_or("");
    model.gender = record.gender.value_or("");
}

bool applicationInBackground()
{
    return ui::Application::shared().applicationState() == ui::ApplicationState::Background;
}

}  // namespace

ChatViewController::ChatViewController(const std::string& chatter, bool isGroup)
    : ChatViewController(chatter, isGroup ? platform::ImConversationTypeGroupChat : platform::ImConversationTypeChat)
{
}

ChatViewController::ChatViewController(const std::string& chatter, platform::ImConversationType conversationType)
    : chatter_(chatter), conversationType_(conversationType)
{
    isPlayingAudio = false;
    conversation_ = ImClient::shared().openImConversation(chatter_, conversationType_);
    history_ = std::make_shared<ChatHistory>(conversation_);
    if (conversation_) {
        conversation_->markImMessagesRead();
    }
}

ChatViewController::~ChatViewController()
{
    if (tableView_) {
        tableView_->setDataSource(static_cast<ui::TableViewDataSource*>(nullptr));
        tableView_->setDelegate(static_cast<ui::TableViewDelegate*>(nullptr));
    }
    if (slimView_) {
        slimView_->setDelegate(static_cast<ui::ElasticRefreshViewDelegate*>(nullptr));
    }
    if (chatToolBar_) {
        chatToolBar_->setDelegate(std::weak_ptr<DXMessageToolBarDelegate>());
    }
    if (imagePicker_) {
        imagePicker_->setPickerDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>());
    }
    auto& device = EMCDDeviceManager::sharedInstance();
    device.stopPlaying();
    device.setDelegate(std::weak_ptr<EMCDDeviceManagerDelegate>());
    observers_.clear();
    ImClient::shared().removeImListener(static_cast<const platform::ImChatDelegate*>(this));
    if (conversationType_ == platform::ImConversationTypeChatRoom && !isKicked) {
        const std::string room = chatter_;
        ImClient::shared().leaveImChatRoom(room, [room](const platform::ImChatRoomPtr&, const platform::ImErrorOpt&) {
            ImClient::shared().removeImConversation(room, true, true);
        });
    }
}

std::weak_ptr<ChatViewController> ChatViewController::weakSelf()
{
    return std::static_pointer_cast<ChatViewController>(sharedController());
}

// ---- Views ------------------------------------------------------------------------------------

const std::shared_ptr<DXMessageToolBar>& ChatViewController::chatToolBar()
{
    if (!chatToolBar_) {
        const ui::Rect bounds = view()->bounds();
        const double height = DXMessageToolBar::defaultHeight();
        chatToolBar_ = std::make_shared<DXMessageToolBar>(ui::Rect(0, bounds.height() - height, bounds.width(), height));
        chatToolBar_->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleRightMargin);
        chatToolBar_->setDelegate(std::static_pointer_cast<DXMessageToolBarDelegate>(weakSelf().lock()));
        auto more = std::make_shared<DXChatBarMoreView>(ui::Rect(0, 46, chatToolBar_->frame().width(), 80),
                                                        isChatGroup() ? 1 : 0);
        more->setBackgroundColor(platform::Color::rgbf(249 / 255.0, 249 / 255.0, 249 / 255.0));
        more->setAutoresizingMask(ui::FlexibleTopMargin);
        chatToolBar_->setMoreView(more);
    }
    return chatToolBar_;
}

const std::shared_ptr<ui::TableView>& ChatViewController::tableView()
{
    if (!tableView_) {
        const ui::Rect bounds = view()->bounds();
        tableView_ = std::make_shared<ui::TableView>(
            ui::Rect(0, 0, bounds.width(), bounds.height() - chatToolBar()->frame().height()), ui::TableViewStyle::Plain);
        tableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        tableView_->setDataSource(static_cast<ui::TableViewDataSource*>(this));
        tableView_->setDelegate(static_cast<ui::TableViewDelegate*>(this));
        tableView_->setBackgroundColor(kChatBackground);
        tableView_->setTableFooterView(std::make_shared<ui::View>());
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        std::weak_ptr<ChatViewController> weak = weakSelf();
        auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
            if (auto self = weak.lock()) {
                self->handleLongPress(recognizer);
            }
        });
        press->setMinimumPressDuration(0.5);
        tableView_->addGestureRecognizer(press);
    }
    return tableView_;
}

const std::shared_ptr<ui::ElasticRefreshView>& ChatViewController::slimView()
{
    if (!slimView_) {
        slimView_ = std::make_shared<ui::ElasticRefreshView>();
        slimView_->setDelegate(static_cast<ui::ElasticRefreshViewDelegate*>(this));
        slimView_->topInset = 0;
        slimView_->vanishesWhenPulledBack = true;
        slimView_->bodyColor = platform::Color::gray();
        slimView_->skinColor = platform::Color::gray();
        slimView_->shadowColor = platform::Color::gray();
        slimView_->lineWidth = 1.0;
        slimView_->shadowBlur = 4.0;
    }
    return slimView_;
}

MessageReadManager& ChatViewController::messageReadManager()
{
    return MessageReadManager::defaultManager();
}

void ChatViewController::setupBarButtonItem()
{
    std::weak_ptr<ChatViewController> weak = weakSelf();
    // A screen pushed through the navigation container already shows the
    // container's back button, which its wrapper mirrors; leaving that way
    // removes an empty conversation just the same (viewDidDisappear).
    if (!navigationItem().leftBarButtonItem()) {
        navigationItem().setLeftBarButtonItem(barItemWithImages(
            [weak] {
                if (auto self = weak.lock()) {
                    self->back();
                }
            },
            "community_back_pressed", "community_back"));
    }
    if (isChatGroup()) {
        navigationItem().setRightBarButtonItem(barItemWithImages(
            [weak] {
                if (auto self = weak.lock()) {
                    self->showRoomContact();
                }
            },
            "msg_navbar_groupsetting", "msg_navbar_groupsetting_pressed"));
    } else {
        navigationItem().setRightBarButtonItem(barItemWithImages(
            [weak] {
                if (auto self = weak.lock()) {
                    self->showAlbum();
                }
            },
            "msg_dialog_single_navbar_details", "msg_dialog_single_navbar_details_pressed"));
    }
}

// showRoomContact, showAlbum, the clearing and the leaving: ChatViewControllerDetails.cpp.

// ---- Life cycle ---------------------------------------------------------------------------------

void ChatViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    chatCounts = 0;
    std::weak_ptr<ChatViewController> weak = weakSelf();
    auto& center = platform::NotificationCenter::defaultCenter();
    observers_.push_back(center.observe(this, ui::kApplicationDidBecomeActiveNotification,
                                        [weak](const platform::Notification&) {
                                            if (auto self = weak.lock()) {
                                                self->reloadData();
                                            }
                                        }));
    view()->setBackgroundColor(kChatBackground);
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    EMCDDeviceManager::sharedInstance().setDelegate(std::static_pointer_cast<EMCDDeviceManagerDelegate>(weak.lock()));
    auto& im = ImClient::shared();
    im.removeImListener(static_cast<const platform::ImChatDelegate*>(this));
    im.addImListener(std::static_pointer_cast<platform::ImChatDelegate>(weak.lock()));
    observeDetails();
    observers_.push_back(center.observe(this, "insertCallMessage", [weak](const platform::Notification& note) {
        auto self = weak.lock();
        auto message = note.objectAs<ImMessagePtr>();
        if (!self || !message) {
            return;
        }
        self->addMessage(message);
        ImClient::shared().insertLocalImMessage(message);
    }));
    observers_.push_back(
        center.observe(this, "applicationDidEnterBackground", [weak](const platform::Notification&) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (self->chatToolBar_) {
                self->chatToolBar_->cancelTouchRecord();
            }
            if (self->conversation_) {
                self->conversation_->markImMessagesRead();
            }
        }));
    messageQueue_ = platform::DispatchQueue::createSerial("chat.messageQueue");
    isScrollToBottom = true;
    setupBarButtonItem();
    view()->addSubview(tableView());
    tableView()->addSubview(slimView());
    view()->addSubview(chatToolBar());
    if (auto more = std::dynamic_pointer_cast<DXChatBarMoreView>(chatToolBar()->moreView)) {
        more->setDelegate(std::static_pointer_cast<DXChatBarMoreViewDelegate>(weak.lock()));
    }
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) {
            self->keyBoardHidden();
        }
    });
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);
    loadMoreMessagesFrom(nowMilliseconds() + 1, kPageSize, false);
    for (const char* name : {"callOutWithChatter", "callControllerClose"}) {
        observers_.push_back(center.observe(this, name, [weak](const platform::Notification& note) {
            if (auto self = weak.lock()) {
                self->handleCallNotification(note);
            }
        }));
    }
    if (conversationType_ == platform::ImConversationTypeChatRoom) {
        joinChatroom(chatter_);
    }
}

void ChatViewController::handleCallNotification(const platform::Notification& notification)
{
    const bool isDictionary = notification.userInfo && notification.userInfo->is_object();
    setIsInvisible(isDictionary);
}

void ChatViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    platform::UserDefaults::standard().setBool("isShowPicker", false);
    setIsInvisible(false);
}

void ChatViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    if (conversation_) {
        conversation_->markImMessagesRead();
    }
    EMCDDeviceManager::sharedInstance().disableProximitySensor();
    setIsInvisible(true);
}

void ChatViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    removeEmptyConversation();
}

void ChatViewController::removeEmptyConversation()
{
    if (conversationType_ == platform::ImConversationTypeGroupChat || !conversation_) {
        return;
    }
    if (!conversation_->imLatestMessage()) {
        ImClient::shared().removeImConversation(chatter_, false, true);
    }
}

void ChatViewController::back()
{
    if (conversationType_ != platform::ImConversationTypeGroupChat) {
        removeEmptyConversation();
    }
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}

void ChatViewController::keyBoardHidden()
{
    if (chatToolBar_) {
        chatToolBar_->endEditing(true);
    }
}

void ChatViewController::didChangeFrameToHeight(double toHeight)
{
    if (!tableView_) {
        return;
    }
    ui::Rect frame = tableView_->frame();
    tableView_->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), view()->bounds().height() - toHeight));
    scrollViewToBottom(false);
}

// ---- Queues ---------------------------------------------------------------------------------------

void ChatViewController::onMain(std::weak_ptr<ChatViewController> weak, std::function<void(ChatViewController&)> work)
{
    platform::DispatchQueue::main().async([weak = std::move(weak), work = std::move(work)] {
        if (auto self = weak.lock()) {
            work(*self);
        }
    });
}

void ChatViewController::onQueue(std::function<void(ChatHistory&)> work)
{
    if (!messageQueue_) {
        return;
    }
    std::weak_ptr<ChatViewController> weak = weakSelf();
    messageQueue_->async([weak, history = history_, work = std::move(work)] {
        // Only the main thread may free the screen: the queue never holds it.
        if (weak.expired()) {
            return;
        }
        work(*history);
    });
}

void ChatViewController::publish(std::vector<ImMessagePtr> messages, std::vector<ChatRow> rows)
{
    messages_ = std::move(messages);
    dataSource_ = std::move(rows);
    if (tableView_) {
        tableView_->reloadData();
    }
}

void ChatViewController::lookUpSenders(const std::vector<MessageModelPtr>& models, bool reload)
{
    auto delegate = delelgate();
    std::weak_ptr<ChatViewController> weak = weakSelf();
    // Answers given at once are shown by one reload after the loop; later ones reload each.
    auto inLoop = std::make_shared<bool>(true);
    auto answeredInLoop = std::make_shared<bool>(false);
    for (const auto& model : models) {
        if (!delegate) {
            model->nickName = model->username;
            continue;
        }
        std::weak_ptr<MessageModel> weakModel = model;
        delegate->avatarWithChatter(
            model->username,
            [weak, weakModel, reload, inLoop, answeredInLoop](const FriendDataPtr& record) {
                auto model = weakModel.lock();
                if (!model || !record) {
                    return;
                }
                fillSender(*model, *record);
                if (!reload) {
                    return;
                }
                if (*inLoop) {
                    *answeredInLoop = true;
                    return;
                }
                auto self = weak.lock();
                if (self && self->tableView_) {
                    self->tableView_->reloadData();
                }
            },
            [](const platform::HttpError&) {});
    }
    *inLoop = false;
    if (*answeredInLoop && tableView_) {
        tableView_->reloadData();
    }
}

// ---- History ----------------------------------------------------------------------------------------

void ChatViewController::loadMoreMessagesFrom(int64_t timestamp, int count, bool append)
{
    std::weak_ptr<ChatViewController> weak = weakSelf();
    onQueue([weak, timestamp, count, append](ChatHistory& history) {
        auto page = history.loadMoreMessagesFrom(timestamp, count, append);
        if (!page) {
            return;
        }
        onMain(weak, [page = std::move(*page), messages = history.messages(),
                      rows = history.rows()](ChatViewController& self) mutable {
            self.publish(std::move(messages), std::move(rows));
            self.lookUpSenders(page.models, true);
            const int target = static_cast<int>(self.dataSource_.size()) - static_cast<int>(page.earlierRows) - 1;
            if (self.tableView_ && target >= 0) {
                self.tableView_->scrollToRowAtIndexPath(ui::IndexPath::forRow(target, 0),
                                                        ui::TableViewScrollPosition::Top, false);
            }
            for (const auto& message : page.messages) {
                self.downloadMessageAttachments(message);
            }
            self.sendHasReadResponseForMessages(page.messages);
        });
    });
}

void ChatViewController::reloadData()
{
    std::weak_ptr<ChatViewController> weak = weakSelf();
    onQueue([weak](ChatHistory& history) {
        auto models = history.reformatAll();
        onMain(weak, [models = std::move(models), messages = history.messages(),
                      rows = history.rows()](ChatViewController& self) mutable {
            self.publish(std::move(messages), std::move(rows));
            self.lookUpSenders(models, true);
            if (!self.isInvisible_) {
                self.sendHasReadResponseForMessages(self.messages_);
                if (self.conversation_) {
                    self.conversation_->markImMessagesRead();
                }
            }
        });
    });
}

void ChatViewController::reloadTableViewDataWithMessage(const ImMessagePtr& message)
{
    std::weak_ptr<ChatViewController> weak = weakSelf();
    onQueue([weak, message](ChatHistory& history) {
        auto replacement = history.rebuildRow(message);
        if (!replacement) {
            return;
        }
        onMain(weak, [replacement = *replacement](ChatViewController& self) {
            if (replacement.index >= self.dataSource_.size() ||
                self.dataSource_[replacement.index].model != replacement.oldModel) {
                return;
            }
            auto& model = replacement.newModel;
            if (auto delegate = self.delelgate()) {
                std::weak_ptr<MessageModel> weakModel = model;
                delegate->avatarWithChatter(
                    replacement.oldModel->username,
                    [weakModel](const FriendDataPtr& record) {
                        auto model = weakModel.lock();
                        if (!model || !record) {
                            return;
                        }
                        fillSender(*model, *record);
                    },
                    [](const platform::HttpError&) {});
            } else {
                model->nickName = model->username;
            }
            self.dataSource_[replacement.index].model = model;
            if (self.tableView_) {
                const auto path = ui::IndexPath::forRow(static_cast<int>(replacement.index), 0);
                self.tableView_->beginUpdates();
                self.tableView_->reloadRowsAtIndexPaths({path}, ui::TableViewRowAnimation::None);
                self.tableView_->endUpdates();
            }
        });
    });
}

void ChatViewController::downloadMessageAttachments(const ImMessagePtr& message)
{
    auto body = message ? message->firstBody() : nullptr;
    if (!body) {
        return;
    }
    std::weak_ptr<ChatViewController> weak = weakSelf();
    auto type = body->type();
    if (type == platform::ImMessageBodyTypeImage || type == platform::ImMessageBodyTypeVideo) {
        auto status = type == platform::ImMessageBodyTypeImage
                          ? static_cast<platform::ImImageBody&>(*body).thumbnailDownloadStatus
                          : static_cast<platform::ImVideoBody&>(*body).thumbnailDownloadStatus;
        if (status >= platform::ImAttachmentFailed) {
            ImClient::shared().fetchImThumbnail(message,
                                                [weak](const ImMessagePtr& fetched, const platform::ImErrorOpt& error) {
                                                    auto self = weak.lock();
                                                    if (!self) {
                                                        return;
                                                    }
                                                    if (!error) {
                                                        self->reloadTableViewDataWithMessage(fetched);
                                                    } else {
                                                        showHint(*self, Localized("message.thumImageFail"));
                                                    }
                                                });
        }
    } else if (type == platform::ImMessageBodyTypeVoice) {
        if (static_cast<platform::ImVoiceBody&>(*body).attachmentDownloadStatus >= platform::ImAttachmentFailed) {
            ImClient::shared().fetchImAttachment(message);
        }
    }
}

void ChatViewController::scrollViewToBottom(bool animated)
{
    if (!tableView_ || dataSource_.empty()) {
        return;
    }
    tableView_->scrollToRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(dataSource_.size()) - 1, 0),
                                       ui::TableViewScrollPosition::Bottom, animated);
}

void ChatViewController::onElasticRefresh(ui::ElasticRefreshView& view)
{
    onQueue([](ChatHistory& history) { history.setChatTagDate(std::nullopt); });
    if (!messages_.empty()) {
        loadMoreMessagesFrom(messages_.front()->timestamp, kPageSize, true);
    }
    view.endRefresh();
}

// ---- Sending and receiving ------------------------------------------------------------------------

platform::ImConversationType ChatViewController::messageType() const
{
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
    if (!text.empty()) {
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
    if (!message) {
        return;
    }
    ++chatCounts;
    std::weak_ptr<ChatViewController> weak = weakSelf();
    onQueue([weak, message](ChatHistory& history) {
        auto model = history.appendMessage(message);
        if (!model) {
            return;
        }
        onMain(weak, [model, messages = history.messages(), rows = history.rows()](ChatViewController& self) mutable {
            self.publish(std::move(messages), std::move(rows));
            self.lookUpSenders({model}, true);
            self.scrollViewToBottom(true);
        });
    });
    sendAnswer();
}

MessageModelPtr ChatViewController::rowOfMessage(const std::string& messageId) const
{
    for (const auto& row : dataSource_) {
        if (!row.isTime() && row.model->messageId() == messageId) {
            return row.model;
        }
    }
    return nullptr;
}

void ChatViewController::onImMessageReceived(const ImMessagePtr& message)
{
    if (!message || !conversation_ || message->conversationChatter != conversation_->chatter()) {
        return;
    }
    addMessage(message);
    sendHasReadResponseForMessages({message});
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
    if (!model || !model->message) {
        return;
    }
    model->message->isReadAcked = true;
    if (tableView_) {
        tableView_->reloadData();
    }
}

void ChatViewController::onImOfflineMessagesReceived(const std::vector<ImMessagePtr>& messages)
{
    if (messages.empty()) {
        return;
    }
    if (shouldMarkMessageAsRead() && conversation_) {
        conversation_->markImMessagesRead();
    }
    onQueue([](ChatHistory& history) { history.setChatTagDate(std::nullopt); });
    loadMoreMessagesFrom(nowMilliseconds() + 1, static_cast<int>(messages_.size() + messages.size()), false);
}

// ---- Receipts and read marks --------------------------------------------------------------------------

bool ChatViewController::shouldAckMessage(const platform::ImMessage& message, bool read) const
{
    if (message.messageType != platform::ImConversationTypeChat || message.isReadAcked ||
        message.from == ImClient::shared().currentImAccountName() || applicationInBackground() || isInvisible_) {
        return false;
    }
    auto body = message.firstBody();
    if (!body) {
        return true;
    }
    switch (body->type()) {
    case platform::ImMessageBodyTypeImage:
    case platform::ImMessageBodyTypeVideo:
    case platform::ImMessageBodyTypeVoice:
        return read;
    default:
        return true;
    }
}

bool ChatViewController::shouldMarkMessageAsRead() const
{
    return !applicationInBackground() && !isInvisible_;
}

void ChatViewController::sendHasReadResponseForMessages(const std::vector<ImMessagePtr>& messages)
{
    std::vector<ImMessagePtr> due;
    for (const auto& message : messages) {
        if (message && shouldAckMessage(*message, false)) {
            due.push_back(message);
        }
    }
    if (due.empty()) {
        return;
    }
    onQueue([due = std::move(due)](ChatHistory&) {
        for (const auto& message : due) {
            // Queued twice before the first ran (shown, then visible again): sent once.
            if (!message->isReadAcked) {
                ImClient::shared().sendImReadReceipt(message);
            }
        }
    });
}

void ChatViewController::markMessagesAsRead(const std::vector<ImMessagePtr>& messages)
{
    auto conversation = conversation_;
    onQueue([conversation, messages](ChatHistory&) {
        for (const auto& message : messages) {
            if (conversation && message) {
                conversation->markImMessageRead(message->messageId);
            }
        }
    });
}

void ChatViewController::setIsInvisible(bool isInvisible)
{
    isInvisible_ = isInvisible;
    if (!isInvisible_) {
        sendHasReadResponseForMessages(messages_);
        if (conversation_) {
            conversation_->markImMessagesRead();
        }
    }
}

// ---- Chat rooms ----------------------------------------------------------------------------------------

void ChatViewController::joinChatroom(const std::string& chatroomId)
{
    showHudInView(*this, *view(), Localized("chatroom.joining"));
    std::weak_ptr<ChatViewController> weak = weakSelf();
    ImClient::shared().joinImChatRoom(
        chatroomId, [weak, chatroomId](const platform::ImChatRoomPtr& room, const platform::ImErrorOpt& error) {
            const bool joined = !error || error->code == platform::ImErrorAlreadyInChatRoom;
            auto self = weak.lock();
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
                saveChatroom(room ? *room : platform::ImChatRoom(chatroomId));
            } else {
                showHint(*self, formatWithText(Localized("chatroom.joinFailed"), chatroomId));
            }
        });
}

void ChatViewController::saveChatroom(const platform::ImChatRoom& chatroom)
{
    auto& defaults = platform::UserDefaults::standard();
    const std::string key = "OnceJoinedChatrooms_" + ImClient::shared().currentImAccountName();
    platform::Json rooms = defaults.dictionaryForKey(key);
    if (!rooms.is_object()) {
        rooms = platform::Json::object();
    }
    if (rooms.contains(chatroom.chatroomId)) {
        return;
    }
    rooms[chatroom.chatroomId] = chatroom.chatroomSubject;
    defaults.setObject(key, rooms);
    defaults.synchronize();
}

// ---- Table ------------------------------------------------------------------------------------------------

int ChatViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(dataSource_.size());
}

std::shared_ptr<ui::TableViewCell> ChatViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& indexPath)
{
    const auto index = static_cast<size_t>(indexPath.row);
    if (index >= dataSource_.size()) {
        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    }
    const auto& row = dataSource_[index];
    if (row.isTime()) {
        auto cell = std::dynamic_pointer_cast<EMChatTimeCell>(tableView.dequeueReusableCell("MessageCellTime"));
        if (!cell) {
            cell = std::make_shared<EMChatTimeCell>(ui::TableViewCellStyle::Default, "MessageCellTime");
        }
        cell->setBackgroundColor(platform::Color::clear());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->textLabel()->setText(row.time);
        return cell;
    }
    const std::string identifier = EMChatViewBaseCell::cellIdentifierForMessageModel(*row.model);
    auto cell = std::dynamic_pointer_cast<EMChatViewCell>(tableView.dequeueReusableCell(identifier));
    if (!cell) {
        cell = EMChatViewCell::create(row.model, identifier);
    }
    cell->setBackgroundColor(platform::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setMessageModel(row.model);
    return cell;
}

double ChatViewController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    const auto index = static_cast<size_t>(indexPath.row);
    if (index >= dataSource_.size()) {
        return 0;
    }
    const auto& row = dataSource_[index];
    if (row.isTime()) {
        return 40;
    }
    return EMChatViewCell::tableViewHeightForRowAtIndexPath(&tableView, indexPath, *row.model);
}

void ChatViewController::scrollViewDidScroll(ui::ScrollView&)
{
    if (slimView_) {
        slimView_->scrollViewDidScroll();
    }
}

void ChatViewController::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    if (slimView_) {
        slimView_->scrollViewDidEndDragging();
    }
}

// ---- Composing ------------------------------------------------------------------------------------------

void ChatViewController::inputTextViewWillBeginEditing(XHMessageTextView&)
{
    ui::MenuController::sharedMenuController().setMenuItems({});
}

std::string ChatViewController::recordFileName()
{
    static std::mt19937 random{std::random_device{}()};
    const auto seconds = static_cast<int32_t>(static_cast<int64_t>(platform::RunLoop::main().now()));
    const int suffix = std::uniform_int_distribution<int>(0, 99999)(random);
    return std::to_string(seconds) + std::to_string(suffix);
}

bool ChatViewController::canRecord()
{
    if (!recordPermission_) {
        recordPermission_ = std::make_shared<bool>(true);
    }
    auto& session = platform::AudioSession::shared();
    if (platform::Device::systemVersionNumber() >= 7.0 && session.respondsToRequestRecordPermission()) {
        // Only an answer given before the request returns counts for this press.
        *recordPermission_ = true;
        std::weak_ptr<bool> answer = recordPermission_;
        session.requestRecordPermission([answer](bool granted) {
            if (auto stored = answer.lock()) {
                *stored = granted;
            }
        });
    }
    return *recordPermission_;
}

void ChatViewController::didStartRecordingVoiceAction(ui::View* recordView)
{
    if (!canRecord()) {
        return;
    }
    if (recordView) {
        const ui::Rect bounds = view()->bounds();
        recordView->setCenter({bounds.midX(), bounds.midY()});
        view()->addSubview(recordView->sharedView());
        view()->bringSubviewToFront(recordView);
    }
    EMCDDeviceManager::sharedInstance().asyncStartRecordingWithFileName(recordFileName(), [](const DeviceErrorOpt& error) {
        if (error) {
            platform::debugLog("%s", Localized("message.startRecordFail").c_str());
        }
    });
}

void ChatViewController::didCancelRecordingVoiceAction(ui::View*)
{
    EMCDDeviceManager::sharedInstance().cancelCurrentRecording();
}

void ChatViewController::didFinishRecoingVoiceAction(ui::View*)
{
    std::weak_ptr<ChatViewController> weak = weakSelf();
    // The completion may come from the recorder's thread.
    EMCDDeviceManager::sharedInstance().asyncStopRecordingWithCompletion(
        [weak](const std::optional<std::string>& recordPath, int64_t aDuration, const DeviceErrorOpt& error) {
            onMain(weak, [recordPath, aDuration, error](ChatViewController& self) {
                if (!error && recordPath) {
                    auto voice = std::make_shared<platform::ImVoiceContent>();
                    voice->displayName = "audio";
                    voice->localPath = *recordPath;
                    voice->duration = static_cast<int>(aDuration);
                    self.sendAudioMessage(voice);
                    return;
                }
                showHudInView(self, *self.view(), Localized("media.timeShort"));
                auto button = self.chatToolBar()->recordButton;
                if (button) {
                    button->setEnabled(false);
                }
                std::weak_ptr<ChatViewController> later = self.weakSelf();
                platform::DispatchQueue::main().asyncAfter(1.0, [later] {
                    auto screen = later.lock();
                    if (!screen) {
                        return;
                    }
                    hideHud(*screen);
                    if (auto button = screen->chatToolBar()->recordButton) {
                        button->setEnabled(true);
                    }
                });
            });
        });
}

const std::shared_ptr<ui::ImagePickerController>& ChatViewController::imagePicker()
{
    if (!imagePicker_) {
        imagePicker_ = std::make_shared<ui::ImagePickerController>();
        imagePicker_->setPickerDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(weakSelf().lock()));
    }
    return imagePicker_;
}

void ChatViewController::presentImagePicker(ui::ImagePickerSourceType source, std::vector<std::string> mediaTypes)
{
    platform::UserDefaults::standard().setBool("isShowPicker", true);
    keyBoardHidden();
    auto picker = imagePicker();
    picker->setSourceType(source);
    picker->setMediaTypes(std::move(mediaTypes));
    presentViewController(picker, true);
    setIsInvisible(true);
}

void ChatViewController::moreViewPhotoAction(DXChatBarMoreView&)
{
    presentImagePicker(ui::ImagePickerSourceType::PhotoLibrary, {ui::kMediaTypeImage});
}

void ChatViewController::moreViewTakePicAction(DXChatBarMoreView&)
{
    presentImagePicker(ui::ImagePickerSourceType::Camera, {ui::kMediaTypeImage, ui::kMediaTypeMovie});
}

void ChatViewController::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                    const ui::ImagePickerMedia& media)
{
    auto dismissed = [] { platform::UserDefaults::standard().setBool("isShowPicker", false); };
    if (media.mediaType == ui::kMediaTypeMovie) {
        picker.dismissViewController(true, dismissed);
        sendPickedMovie(media.mediaURL);
    } else {
        auto image = media.originalImage;
        picker.dismissViewController(true, dismissed);
        if (image) {
            sendImageMessage(image);
        }
    }
    setIsInvisible(false);
}

void ChatViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    platform::UserDefaults::standard().setBool("isShowPicker", false);
    picker.dismissViewController(true);
    setIsInvisible(false);
}

void ChatViewController::hideImagePicker()
{
    if (imagePicker_) {
        imagePicker_->dismissViewController(true);
    }
    setIsInvisible(false);
}

void ChatViewController::sendPickedMovie(const std::string& movieURL)
{
    std::weak_ptr<ChatViewController> weak = weakSelf();
    convert2Mp4(movieURL, [weak, movieURL](const std::optional<std::string>& mp4) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!mp4) {
            // Nothing is sent; the picked movie stays where the camera put it.
            showHint(*self, Localized("message.videoSendFail"));
            return;
        }
        std::error_code ec;
        if (std::filesystem::exists(movieURL, ec)) {
            if (!std::filesystem::remove(movieURL, ec)) {
                platform::debugLog("failed to remove file, error:%s.", ec.message().c_str());
            }
        }
        auto video = std::make_shared<platform::ImVideoContent>();
        video->displayName = "video.mp4";
        video->localPath = *mp4;
        self->sendVideoMessage(video);
    });
}

void ChatViewController::convert2Mp4(const std::string& movieURL,
                                     std::function<void(const std::optional<std::string>&)> completion)
{
    namespace fs = std::filesystem;
    auto asset = platform::MediaAsset::assetWithURL(movieURL);
    const auto presets = platform::MediaExportSession::exportPresetsCompatibleWithAsset(*asset);
    if (std::find(presets.begin(), presets.end(), platform::kExportPresetHighestQuality) == presets.end()) {
        platform::DispatchQueue::main().async([completion] { completion(std::nullopt); });
        return;
    }
    // A file of its own next to the picked one, never the picked file itself.
    const fs::path source(movieURL);
    fs::path output = fs::path(source).replace_extension("mp4");
    std::error_code ec;
    for (int n = 1; output == source || fs::exists(output, ec); ++n) {
        output = source.parent_path() / (source.stem().string() + "-" + std::to_string(n) + ".mp4");
    }
    auto session = platform::MediaExportSession::create(asset, platform::kExportPresetHighestQuality);
    session->outputURL = output.string();
    session->outputFileType = platform::kFileTypeMPEG4;
    session->shouldOptimizeForNetworkUse = true;
    // The export thread only logs; the answer goes back through the main queue.
    session->exportAsynchronouslyWithCompletionHandler([session, completion] {
        std::optional<std::string> result;
        switch (session->status()) {
        case platform::MediaExportSession::Status::Completed:
            platform::debugLog("completed.");
            result = session->outputURL;
            break;
        case platform::MediaExportSession::Status::Failed:
            platform::debugLog("failed, error:%s.", session->error().c_str());
            break;
        case platform::MediaExportSession::Status::Cancelled:
            platform::debugLog("cancelled.");
            break;
        default:
            platform::debugLog("others.");
            break;
        }
        platform::DispatchQueue::main().async([completion, result] { completion(result); });
    });
}

// ---- Instant-messaging events -------------------------------------------------------------------------

void ChatViewController::showBarHint(const std::string& text)
{
    showHintYOffset(text, static_cast<float>(50 - chatToolBar()->frame().height()));
}

void ChatViewController::onImDeliveryResult(const std::string& messageId, const std::string& chatter,
                                            const platform::ImErrorOpt& error)
{
    if (!error || chatter != chatter_) {
        return;
    }
    auto oldModel = rowOfMessage(messageId);
    if (oldModel && oldModel->message) {
        oldModel->message->deliveryState = platform::ImDeliveryStateFailed;
        auto newModel = MessageModelManager::modelWithMessage(oldModel->message);
        if (newModel) {
            // The rebuilt row keeps who sent it.
            newModel->nickName = oldModel->nickName;
            newModel->headImageURL = oldModel->headImageURL;
            newModel->headImage = oldModel->headImage;
            newModel->pomar = oldModel->pomar;
            newModel->gender = oldModel->gender;
            std::weak_ptr<ChatViewController> weak = weakSelf();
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
    if (error->code == platform::ImErrorForbiddenWords) {
        showBarHint(Localized("message.forbiddenWords"));
    }
}

void ChatViewController::onImAttachmentStatusChanged(const ImMessagePtr& message, const platform::ImErrorOpt& error)
{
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
    if (downloaded) {
        reloadTableViewDataWithMessage(message);
    }
}

void ChatViewController::onImAttachmentProgress(const ImMessagePtr&, float progress)
{
    platform::debugLog("didFetchingMessageAttachment: %f", static_cast<double>(progress));
}

void ChatViewController::onImOfflineMessagesDone(const std::vector<ImMessagePtr>& messages)
{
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
    if (!isChatGroup() || !group || group->groupId() != chatter_) {
        return;
    }
    auto keep = sharedController();
    if (auto* nav = navigationController()) {
        nav->popToViewController(this, false);
        nav->popViewController(false);
    }
}

void ChatViewController::onImGroupInfoChanged(const platform::ImGroupPtr& group, const platform::ImErrorOpt& error)
{
    if (error || !isChatGroup() || !group || group->groupId() != chatter_) {
        return;
    }
    setTitle(group->groupSubject());
}

void ChatViewController::stopVideoCaptureOfPicker()
{
    if (imagePicker_ && !imagePicker_->mediaTypes().empty() &&
        imagePicker_->mediaTypes().front() == ui::kMediaTypeMovie) {
        imagePicker_->stopVideoCapture();
    }
}

void ChatViewController::onImLoggedInElsewhere()
{
    stopVideoCaptureOfPicker();
}

void ChatViewController::onImAccountRemoved()
{
    stopVideoCaptureOfPicker();
}

void ChatViewController::onImChatRoomMemberJoined(const platform::ImChatRoomPtr& room, const std::string& username)
{
    const std::string roomId = room ? room->chatroomId : std::string();
    showBarHint(formatWithText(formatWithText(Localized("chatroom.join"), username), roomId));
}

void ChatViewController::onImChatRoomMemberLeft(const platform::ImChatRoomPtr& room, const std::string& username)
{
    const std::string roomId = room ? room->chatroomId : std::string();
    showBarHint(formatWithText(formatWithText(Localized("chatroom.leave"), username), roomId));
}

void ChatViewController::onImRemovedFromChatRoom(const platform::ImChatRoomPtr& room, platform::ImChatRoomLeaveReason)
{
    if (!room || room->chatroomId != chatter_) {
        return;
    }
    isKicked = true;
    showBarHint(formatWithText(Localized("chatroom.remove"), room->chatroomId));
    auto keep = sharedController();
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}
