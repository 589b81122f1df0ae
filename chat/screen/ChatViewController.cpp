// The chat screen's core: construction, the controls and bar buttons it
// builds, its life cycle, and the queues its history work runs on.

#include "chat/screen/ChatViewController.h"

#include <iterator>

#include "chat/read/MessageReadManager.h"
#include "chat/screen/ChatViewControllerPrivate.h"
#include "foundation/screens/BarItemFactory.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"

using chat_screen::nowMilliseconds;
using platform::ImClient;
using platform::ImMessagePtr;

namespace {

const platform::Color kChatBackground = platform::Color::rgbf(248 / 255.0, 248 / 255.0, 248 / 255.0);

}  // namespace

// Delegates to the type-based constructor: true opens a group chat and false a one-to-one chat, so
// a chat room can only come through the other constructor.
ChatViewController::ChatViewController(const std::string& chatter, bool isGroup)
    : ChatViewController(chatter, isGroup ? platform::ImConversationTypeGroupChat : platform::ImConversationTypeChat)
{
}

ChatViewController::ChatViewController(const std::string& chatter, platform::ImConversationType conversationType)
    : chatter_(chatter), conversationType_(conversationType)
{
    isPlayingAudio = false;
    // The conversation may come back null; the later steps here, the destructor and
    // removeEmptyConversation all check for that.
    conversation_ = ImClient::shared().openImConversation(chatter_, conversationType_);
    // The history wraps the conversation even when it is null, and onQueue hands this shared
    // object to queued work, so it can outlive the screen while that work runs.
    history_ = std::make_shared<ChatHistory>(conversation_);
    if (conversation_) {
        // Opening the screen marks what is already stored as read. Leaving the screen and going to
        // the background do the same again.
        conversation_->markImMessagesRead();
    }
}

ChatViewController::~ChatViewController()
{
    // The table, refresh view, input bar and picker were all given this screen as delegate or data
    // source, so each is detached before the screen goes, in case one of them outlives it.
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
    // The device manager is a shared instance, so any playback this screen started is stopped
    // here. Its delegate is cleared only at this point, so it stays set to whichever screen loaded
    // last.
    auto& device = EMCDDeviceManager::sharedInstance();
    device.stopPlaying();
    device.setDelegate(std::weak_ptr<EMCDDeviceManagerDelegate>());
    // Drops the observer tokens collected in viewDidLoad and observeDetails.
    observers_.clear();
    ImClient::shared().removeImListener(static_cast<const platform::ImChatDelegate*>(this));
    // A kicked member is already out of the room, so only a room left normally is left here. The
    // id is copied because `this` is gone by the time the answer arrives.
    if (conversationType_ == platform::ImConversationTypeChatRoom && !isKicked) {
        const std::string room = chatter_;
        // Both the room and the error are ignored: the local conversation is removed whatever the
        // answer.
        ImClient::shared().leaveImChatRoom(room, [room](const platform::ImChatRoomPtr&, const platform::ImErrorOpt&) {
            ImClient::shared().removeImConversation(room, true, true);
        });
    }
}

std::weak_ptr<ChatViewController> ChatViewController::weakSelf()
{
    // Requires the screen to be owned by a shared pointer. The cast narrows the base controller
    // that sharedController returns.
    return std::static_pointer_cast<ChatViewController>(sharedController());
}

// ---- Views ------------------------------------------------------------------------------------

const std::shared_ptr<DXMessageToolBar>& ChatViewController::chatToolBar()
{
    // Built on first use and pinned to the bottom of the view: a 600-high view with a 50-high bar
    // puts the bar at y 550.
    if (!chatToolBar_) {
        const ui::Rect bounds = view()->bounds();
        const double height = DXMessageToolBar::defaultHeight();
        chatToolBar_ = std::make_shared<DXMessageToolBar>(ui::Rect(0, bounds.height() - height, bounds.width(), height));
        // The flexible top margin keeps the bar against the bottom edge when the view's height
        // changes.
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
        // Calling chatToolBar() here creates the bar first if needed, so the table fills what the
        // bar leaves: a 600-high view and a 50-high bar give a 550-high table.
        tableView_ = std::make_shared<ui::TableView>(
            ui::Rect(0, 0, bounds.width(), bounds.height() - chatToolBar()->frame().height()), ui::TableViewStyle::Plain);
        tableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        tableView_->setDataSource(static_cast<ui::TableViewDataSource*>(this));
        tableView_->setDelegate(static_cast<ui::TableViewDelegate*>(this));
        tableView_->setBackgroundColor(kChatBackground);
        tableView_->setTableFooterView(std::make_shared<ui::View>());
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        std::weak_ptr<ChatViewController> weak = weakSelf();
        // The recognizer captures only a weak pointer, so the table it is attached to does not
        // keep the screen alive through it.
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
        // Added inside the table by viewDidLoad, so it scrolls with the rows. Its delegate
        // callback is onElasticRefresh.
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
    // Returns the process-wide manager, shared by every chat screen.
    return MessageReadManager::defaultManager();
}

void ChatViewController::setupBarButtonItem()
{
    // Each button captures a weak pointer, so the navigation item does not keep the screen alive.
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
    // Groups and chat rooms both get the room-contact button; only a one-to-one chat gets the
    // album button.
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
    // Restarts the message count that sendAnswer compares against kAnswerAfterMessages.
    chatCounts = 0;
    std::weak_ptr<ChatViewController> weak = weakSelf();
    auto& center = platform::NotificationCenter::defaultCenter();
    observers_.push_back(center.observe(this, ui::kApplicationDidBecomeActiveNotification,
                                        [weak](const platform::Notification&) {
                                            if (auto self = weak.lock()) {
                                                // Returning to the foreground reloads the table.
                                                self->reloadData();
                                            }
                                        }));
    view()->setBackgroundColor(kChatBackground);
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    EMCDDeviceManager::sharedInstance().setDelegate(std::static_pointer_cast<EMCDDeviceManagerDelegate>(weak.lock()));
    auto& im = ImClient::shared();
    // Removing before adding leaves exactly one registration of this screen with the client.
    im.removeImListener(static_cast<const platform::ImChatDelegate*>(this));
    im.addImListener(std::static_pointer_cast<platform::ImChatDelegate>(weak.lock()));
    observeDetails();
    observers_.push_back(center.observe(this, "insertCallMessage", [weak](const platform::Notification& note) {
        auto self = weak.lock();
        auto message = note.objectAs<ImMessagePtr>();
        // A note without a message, or one arriving after the screen is gone, is ignored.
        // Otherwise the message is shown first and then stored locally.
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
                // A recording in progress is cancelled when the app goes to the background, and
                // what was read is marked.
                self->chatToolBar_->cancelTouchRecord();
            }
            if (self->conversation_) {
                self->conversation_->markImMessagesRead();
            }
        }));
    // Must exist before the first load below: onQueue drops any work while messageQueue_ is null.
    messageQueue_ = platform::DispatchQueue::createSerial("chat.messageQueue");
    isScrollToBottom = true;
    setupBarButtonItem();
    // The table goes in before the bar, so the bar is drawn above it.
    view()->addSubview(tableView());
    tableView()->addSubview(slimView());
    view()->addSubview(chatToolBar());
    // The more panel gets this screen as delegate only when it really is a DXChatBarMoreView.
    if (auto more = std::dynamic_pointer_cast<DXChatBarMoreView>(chatToolBar()->moreView)) {
        more->setDelegate(std::static_pointer_cast<DXChatBarMoreViewDelegate>(weak.lock()));
    }
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) {
            self->keyBoardHidden();
        }
    });
    // The tap only hides the keyboard; touches still reach the cells and buttons beneath it.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);
    // Starts one millisecond past now, so a message stamped this very millisecond still falls
    // before the start point. It asks for a page of kPageSize (20) with append false.
    loadMoreMessagesFrom(nowMilliseconds() + 1, kPageSize, false);
    // Both call notifications share one handler, which sets the screen's visibility from the note.
    for (const char* name : {"callOutWithChatter", "callControllerClose"}) {
        observers_.push_back(center.observe(this, name, [weak](const platform::Notification& note) {
            if (auto self = weak.lock()) {
                self->handleCallNotification(note);
            }
        }));
    }
    if (conversationType_ == platform::ImConversationTypeChatRoom) {
        // A chat room is joined only after its stored history has been asked for.
        joinChatroom(chatter_);
    }
}

void ChatViewController::handleCallNotification(const platform::Notification& notification)
{
    // Invisible only when the note carries a JSON object as userInfo; a missing or non-object
    // userInfo makes the screen visible again.
    const bool isDictionary = notification.userInfo && notification.userInfo->is_object();
    setIsInvisible(isDictionary);
}

void ChatViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Each appearance resets the "isShowPicker" default to false.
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
    // Leaving marks messages read, turns off the proximity sensor and flags the screen invisible.
    setIsInvisible(true);
}

void ChatViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    // Covers every way out, including the container's back button that bypasses back().
    removeEmptyConversation();
}

void ChatViewController::removeEmptyConversation()
{
    // Group conversations are always kept. A one-to-one chat or chat room with no latest message
    // is deleted.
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
    // Without a navigation controller nothing is popped.
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}

// ---- Queues ---------------------------------------------------------------------------------------

void ChatViewController::onMain(std::weak_ptr<ChatViewController> weak, std::function<void(ChatViewController&)> work)
{
    // Static and weak, so work posted from another thread never keeps the screen alive; it is
    // dropped when the screen is already gone.
    platform::DispatchQueue::main().async([weak = std::move(weak), work = std::move(work)] {
        if (auto self = weak.lock()) {
            work(*self);
        }
    });
}

void ChatViewController::onQueue(std::function<void(ChatHistory&)> work)
{
    // Before viewDidLoad creates the queue, work is dropped without running.
    if (!messageQueue_) {
        return;
    }
    std::weak_ptr<ChatViewController> weak = weakSelf();
    // Counted as chat work in flight until it has run (and posted its answer to the main loop).
    messageQueue_->async([weak, history = history_, work = std::move(work), inFlight = ImClient::beginWork()] {
        // Only the main thread may free the screen: the queue never holds it.
        if (weak.expired()) {
            return;
        }
        // The history is the one captured when queuing, so it stays valid even if the screen is
        // released while the work runs.
        work(*history);
    });
}

void ChatViewController::publish(std::vector<ImMessagePtr> messages, std::deque<ChatRow> rows)
{
    // Replaces both lists wholesale by moving the given elements in; the table reloads only if it
    // has been built.
    messages_.assign(std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()));
    dataSource_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    if (tableView_) {
        tableView_->reloadData();
    }
}
