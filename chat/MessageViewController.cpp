/*
 * The messages screen is kept as one shared instance per logged-in account, and shareIntance
 * builds a new one when the member number changes. Its views are built on first use by their
 * accessors. viewDidLoad registers it as a chat listener, loads the conversations and prunes the
 * empty ones once. Each refresh splits every conversation into followed ones (groups included) and
 * unfollowed ones, each sorted newest first. The table shows the followed ones below a first row
 * that sums up the newest unfollowed conversation. The two segment buttons swap the table for a
 * forum-notice child screen that is opened on first use, and the chat callbacks all lead back to
 * refreshDataSource.
 */
#include "chat/MessageViewController.h"

#include <mutex>

#include "chat/list/ChatListCell.h"
#include "chat/list/ConversationRows.h"
#include "chat/list/ConversationSummary.h"
#include "chat/list/QvUnFollwingMsgViewController.h"
#include "chat/screen/ChatViewController.h"
#include "foundation/text/IsolatedText.h"
#include "foundation/text/Localized.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

using platform::Color;
using platform::ImClient;
using platform::ImConversation;
using platform::ImConversationPtr;

namespace {

// Guards the shared pointer: shareIntance and resetSharedForTesting both take it before reading or
// replacing the instance.
std::mutex messagesScreenMutex;

// A function-local static, so it is made on the first call, and every caller gets the same slot to
// read or replace.
std::shared_ptr<MessageViewController>& sharedMessagesScreen()
{
    static std::shared_ptr<MessageViewController> one;
    return one;
}

// Title colours of the selected and the plain segment button; both click handlers swap them
// between the two buttons.
const Color kSelectedTitle = Color::rgb(33, 33, 33);
const Color kPlainTitle = Color::rgb(148, 148, 148);

}  // namespace

// Example: the first call while member "100" is logged in makes a screen owned by "100". A later
// call after "200" logged in replaces the stored pointer. The old screen then lives on only as
// long as something else holds it.
std::shared_ptr<MessageViewController> MessageViewController::shareIntance()
{
    std::lock_guard lock(messagesScreenMutex);
    auto& one = sharedMessagesScreen();
    // One per account: after another account logged in, the screen (with its
    // conversations and the reply notices it holds) is made anew for it.
    const std::string owner = TvuserInfoTool::loginPomar();
    if (!one || one->owner_ != owner) {
        one = std::make_shared<MessageViewController>();
        one->owner_ = owner;
    }
    return one;
}

void MessageViewController::resetSharedForTesting()
{
    std::lock_guard lock(messagesScreenMutex);
    sharedMessagesScreen().reset();
}

MessageViewController::MessageViewController() = default;

// Removes the screen from the chat client by its address, because unregisterNotifications needs no
// shared pointer to itself.
MessageViewController::~MessageViewController()
{
    unregisterNotifications();
}

// The shared pointer that callbacks capture weakly, so a pending lookup or button action does not
// keep the screen alive.
std::shared_ptr<MessageViewController> MessageViewController::self()
{
    return std::static_pointer_cast<MessageViewController>(sharedController());
}

// ---- Views ----------------------------------------------------------------------------

const std::shared_ptr<ui::TableView>& MessageViewController::tableView()
{
    // The table sits 45 points down, below the segment bar, and is screen height minus 109 tall.
    // replyBtnClick gives the forum notices the same frame, so both segments fill the same area.
    if (!tableView_) {
        tableView_ = conversation_rows::makeListTable(ui::Rect(0, 45, ui::Screen::width(), ui::Screen::height() - 109));
        tableView_->setDataSource(static_cast<ui::TableViewDataSource*>(this));
        tableView_->setDelegate(static_cast<ui::TableViewDelegate*>(this));
    }
    return tableView_;
}

const std::shared_ptr<ui::ElasticRefreshView>& MessageViewController::slimView()
{
    // Built once; its pull-to-refresh reaches onElasticRefresh through the delegate set here.
    if (!slimView_) {
        slimView_ = conversation_rows::makeRefreshView();
        slimView_->setDelegate(static_cast<ui::ElasticRefreshViewDelegate*>(this));
    }
    return slimView_;
}

const std::shared_ptr<ui::View>& MessageViewController::networkStateView()
{
    // Built once and reused: isNetworkHeaderShown compares the table header with this exact
    // object, so the header must not be rebuilt.
    if (!networkStateView_) {
        const double width = ui::Screen::width();
        networkStateView_ = std::make_shared<ui::View>(ui::Rect(0, 0, width, 44));
        networkStateView_->setBackgroundColor(Color::rgb(255, 199, 199, 0.5));
        auto picture = std::make_shared<ui::ImageView>(ui::Rect(10, 12, 20, 20));
        networkStateView_->addSubview(picture);
        auto label = std::make_shared<ui::Label>(ui::Rect(35, 0, width - 45, 44));
        label->setFont(platform::Font::systemFont(15));
        label->setTextColor(Color::rgb(128, 128, 128));
        label->setBackgroundColor(Color::clear());
        label->setText(Localized("network.disconnection"));
        networkStateView_->addSubview(label);
    }
    return networkStateView_;
}

std::shared_ptr<ui::View> MessageViewController::forumReplyView() const
{
    // Null until the replies segment has been opened once.
    return forumNotices_ ? forumNotices_->view() : nullptr;
}

const std::shared_ptr<ui::View>& MessageViewController::segementView()
{
    // Each button is width/2 - 1 wide, which leaves a 2-point gap for the divider. With a width of
    // 375, the conversation button ends at 186.5, the divider spans 186.5 to 188.5 and the reply
    // button starts at 188.5.
    if (!segementView_) {
        const double width = ui::Screen::width();
        segementView_ = std::make_shared<ui::View>(ui::Rect(0, 0, width, 45));
        segementView_->setBackgroundColor(Color::white());
        segementView_->setUserInteractionEnabled(true);

        auto makeButton = [](const std::string& title, const ui::Rect& frame, bool selected) {
            auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
            button->setTitle(title);
            button->titleLabel()->setFont(platform::Font::systemFont(16));
            button->setTitleColor(selected ? kSelectedTitle : kPlainTitle);
            return button;
        };
        conversationBtn = makeButton("会话", ui::Rect(0, 0, width / 2 - 1, 43), true);
        replyBtn = makeButton("回复", ui::Rect(width / 2 + 1, 0, width / 2 - 1, 43), false);
        // Weak captures keep the buttons, which the screen owns, from keeping the screen alive.
        std::weak_ptr<MessageViewController> weak = self();
        conversationBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto screen = weak.lock()) {
                screen->conversationBtnClick();
            }
        });
        replyBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto screen = weak.lock()) {
                screen->replyBtnClick();
            }
        });
        segementView_->addSubview(conversationBtn);
        segementView_->addSubview(replyBtn);

        auto divider = std::make_shared<ui::View>(ui::Rect(width / 2 - 1, 8, 2, 29));
        divider->setBackgroundColor(Color::rgb(221, 221, 221));
        segementView_->addSubview(divider);
        // The slider starts under the conversation button; moveSlider later shifts only its x.
        sliderView = std::make_shared<ui::View>(ui::Rect(0, 42, width / 2 - 1, 2));
        sliderView->setBackgroundColor(Color::rgb(255, 218, 68));
        segementView_->addSubview(sliderView);
        auto bottomLine = std::make_shared<ui::View>(ui::Rect(0, 44, width, 1));
        bottomLine->setBackgroundColor(Color::rgb(230, 230, 230));
        segementView_->addSubview(bottomLine);
    }
    return segementView_;
}

// ---- Life cycle -------------------------------------------------------------------------

void MessageViewController::viewDidLoad()
{
    // Registration comes before the load, so chat events raised while loading already refresh the
    // lists. The conversations are loaded before the empty ones are pruned from the store.
    ui::ViewController::viewDidLoad();
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    setTitle("消息");
    view()->setBackgroundColor(Color::rgb(242, 242, 242));
    registerNotifications();
    view()->addSubview(segementView());
    view()->addSubview(tableView());
    ImClient::shared().loadImConversations(false);
    removeEmptyConversationsFromDB();
    tableView()->addSubview(slimView());
    // Built here ahead of time; it shows only when networkChanged or isConnect reports a lost
    // connection.
    networkStateView();
}

void MessageViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // The lists are rebuilt on every appearance, and then a pending request to open the replies is
    // honoured.
    refreshDataSource();
    openRepliesIfAsked();
}

void MessageViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // A container that gives the tab bar only once shown.
    if (!showingReplies_) {
        openRepliesIfAsked();
    }
}

void MessageViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // Clears the request, so a later appearance does not open the replies again unless
    // setIsDragToReply is called anew.
    isDragToReply_ = false;
}

void MessageViewController::setIsDragToReply(bool drag)
{
    isDragToReply_ = drag;
    // When hidden, only the flag is stored; viewWillAppear or viewDidAppear acts on it later.
    if (isVisible()) {
        openRepliesIfAsked();
    }
}

void MessageViewController::openRepliesIfAsked()
{
    auto* tabs = tabBarController();
    // Switches only while the tab bar exists and its selected index is 1.
    if (isDragToReply_ && tabs && tabs->selectedIndex() == 1) {
        replyBtnClick();
    }
}

void MessageViewController::registerNotifications()
{
    // Removing first means that repeated calls leave a single registration.
    unregisterNotifications();
    ImClient::shared().addImListener(std::static_pointer_cast<platform::ImChatDelegate>(self()));
}

void MessageViewController::unregisterNotifications()
{
    ImClient::shared().removeImListener(static_cast<const platform::ImChatDelegate*>(this));
}

// ---- Lists ----------------------------------------------------------------------------------

void MessageViewController::removeEmptyConversationsFromDB()
{
    // Runs at most once per instance; a new account gets a new instance, so its store is pruned
    // again.
    if (cleanedUp_) {
        return;
    }
    cleanedUp_ = true;
    auto& im = ImClient::shared();
    auto marked = conversation_summary::emptyConversationChatters(im.allImConversations(), true);
    if (!marked.empty()) {
        im.removeImConversations(marked, true, false);
    }
}

void MessageViewController::loadDataSource()
{
    std::vector<ImConversationPtr> following;
    std::vector<ImConversationPtr> unfollowing;
    // Group chats and conversations whose chatter is followed go into the first list, and every
    // other conversation goes into the second.
    for (auto& conversation : ImClient::shared().allImConversations()) {
        if (conversation->conversationType() == platform::ImConversationTypeGroupChat ||
            TvTools::isMemberOfFollowingPeopleWithHxKey(conversation->chatter())) {
            following.push_back(conversation);
        } else {
            unfollowing.push_back(conversation);
        }
    }
    conversation_summary::sortNewestFirst(following);
    conversation_summary::sortNewestFirst(unfollowing);
    // The members are replaced only after both lists are sorted, so the table never sees a
    // half-built list.
    followingDataSource = std::move(following);
    unFollowingDataSource = std::move(unfollowing);
}

void MessageViewController::refreshDataSource()
{
    loadDataSource();
    // Refreshing before the screen is loaded only updates the data and never builds the table. Any
    // progress HUD is dismissed either way.
    if (tableView_) {
        tableView_->reloadData();
    }
    hideHud(*this);
}

void MessageViewController::networkChanged(uint64_t connectionState)
{
    // Only the disconnected state shows the header; any other state removes it.
    tableView()->setTableHeaderView(connectionState == platform::ImConnectionDisconnected ? networkStateView()
                                                                                          : nullptr);
}

// Example: a "connected" report before viewDidLoad returns here without building views, while a
// "disconnected" report builds both the table and the header.
void MessageViewController::isConnect(bool connected)
{
    // A failed login reports the lost connection before the screen was ever
    // shown: the header is built for it, as networkChanged does.
    if (connected && !tableView_) {
        return;
    }
    tableView()->setTableHeaderView(connected ? nullptr : networkStateView());
}

void MessageViewController::avatarWithChatter(const std::string& chatter,
                                              std::function<void(const FriendDataPtr&)> successBlock,
                                              std::function<void(const platform::HttpError&)> failedBlock)
{
    conversation_rows::lookUpProfile(chatter, std::move(successBlock), std::move(failedBlock));
}

// ---- Rows -------------------------------------------------------------------------------------

int MessageViewController::numberOfRowsInSection(ui::TableView&, int)
{
    // One row for each followed conversation plus the strangers row: 3 followed conversations give
    // 4 rows, and none give 1.
    return static_cast<int>(followingDataSource.size()) + 1;
}

double MessageViewController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    return ChatListCell::tableViewHeightForRowAtIndexPath(&tableView, indexPath);
}

std::shared_ptr<ui::TableViewCell> MessageViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath)
{
    // A reused cell is taken when one is available; otherwise a new one is made with the same
    // identifier.
    auto cell = std::dynamic_pointer_cast<ChatListCell>(tableView.dequeueReusableCell(ChatListCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<ChatListCell>(ui::TableViewCellStyle::Default, ChatListCell::kReuseIdentifier);
    }
    if (indexPath.row == 0) {
        fillUnfollowedRow(cell);
        return cell;
    }
    // Row 1 maps to index 0. A row past the list returns the cell unfilled.
    const size_t index = static_cast<size_t>(indexPath.row - 1);
    if (index >= followingDataSource.size()) {
        return cell;
    }
    auto conversation = followingDataSource[index];
    std::weak_ptr<MessageViewController> weak = self();
    // A generic lambda holding the screen weakly, so a profile answer that comes after the screen
    // is gone is dropped.
    auto lookup = [weak](const std::string& chatter, auto success, auto failed) {
        if (auto screen = weak.lock()) {
            screen->avatarWithChatter(chatter, std::move(success), std::move(failed));
        }
    };
    // Any conversation type other than a one-to-one chat is drawn as a group row.
    if (conversation->conversationType() != platform::ImConversationTypeChat) {
        conversation_rows::fillGroupRow(cell, *conversation, "friendslist_groups-1");
    } else {
        conversation_rows::fillOneToOneRow(cell, conversation, platform::Image::named("AvatarPlaceHolder"), lookup);
    }
    return cell;
}

void MessageViewController::fillUnfollowedRow(const std::shared_ptr<ChatListCell>& cell)
{
    cell->setPlaceholderImage(platform::Image::named("home_msg_stranger"));
    cell->setName("未关注人消息");
    // With no unfollowed conversations, the row is bound to the bare "strangers:" key and shows
    // fixed texts with no count.
    if (unFollowingDataSource.empty()) {
        conversation_rows::bind(*cell, "strangers:");
        cell->setName("未关注人消息");
        cell->setImageURL("");
        cell->setDetailMsg("暂无消息");
        cell->setTime("");
        cell->setUnreadCount(0);
        return;
    }
    // The front entry is the newest, because loadDataSource sorted the list newest first.
    auto newest = unFollowingDataSource.front();
    // The key ties the cell to this chatter. Name and image are reset only when bind reports true,
    // and the later profile answer goes through whileBound with the same key.
    const std::string key = "strangers:" + newest->chatter();
    if (conversation_rows::bind(*cell, key)) {
        cell->setName("未关注人消息");
        cell->setImageURL("");
    }
    const std::string subtitle = conversation_summary::subTitleMessageByConversation(*newest);
    auto latest = newest->imLatestMessage();
    const std::string sender = latest ? latest->from : std::string();
    auto user = TvuserInfoTool::GetUserInfo();
    std::string pomar;
    if (user.is_object() && user.contains("pomar") && user["pomar"].is_string()) {
        pomar = user["pomar"].get<std::string>();
    }
    // Example: the latest sender equals GetHxKey of the logged-in member's number, so the summary
    // reads "我:" followed by the subtitle, whatever name is found.
    const bool mine = !pomar.empty() && sender == TvTools::GetHxKey(pomar);
    // The newest message at once, under the name the conversation kept;
    // the sender's name once her profile is found.
    auto summary = [subtitle, mine](const std::string& name) {
        if (mine) {
            return "我:" + isolatedText(subtitle);
        }
        return name.empty() ? isolatedText(subtitle) : isolatedText(name) + ":" + isolatedText(subtitle);
    };
    cell->setDetailMsg(summary(conversation_rows::keptPartnerName(*newest)));
    cell->setTime(conversation_summary::lastMessageTimeByConversation(*newest));
    cell->setUnreadCount(conversation_summary::unreadMessageCountByConversation(*newest));
    // When the profile arrives, the summary is redone with the profile's user name, or with the
    // bare subtitle if the profile has no name.
    auto fill = conversation_rows::whileBound(cell, key, [summary](ChatListCell& row, const FriendData& record) {
        row.setDetailMsg(summary(record.userName.value_or("")));
    });
    // No failure handler is given: on failure the summary keeps the name the conversation stored.
    avatarWithChatter(newest->chatter(), fill, nullptr);
}

bool MessageViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // The strangers row cannot be deleted.
    return indexPath.row > 0;
}

std::string MessageViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                                    const ui::IndexPath&)
{
    return "删除";
}

void MessageViewController::commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                               const ui::IndexPath& indexPath)
{
    // For row 0 the index would wrap, but it is used only after rows below 1 have been rejected.
    const size_t index = static_cast<size_t>(indexPath.row - 1);
    if (style != ui::TableViewCellEditingStyle::Delete || indexPath.row < 1 || index >= followingDataSource.size()) {
        return;
    }
    auto conversation = followingDataSource[index];
    // The conversation is removed from the chat client, then from the list and then from the
    // table. The list shrinks before the row is deleted, so the row count the table reads
    // afterwards is one less.
    ImClient::shared().removeImConversation(conversation->chatter(), true, true);
    followingDataSource.erase(followingDataSource.begin() + static_cast<std::ptrdiff_t>(index));
    tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
}

void MessageViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Row 0 opens the screen for unfollowed conversations instead of a chat.
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto* nav = navigationController();
    if (indexPath.row == 0) {
        if (nav) {
            nav->pushViewController(std::make_shared<QvUnFollwingMsgViewController>(), true);
        }
        return;
    }
    const size_t index = static_cast<size_t>(indexPath.row - 1);
    if (index >= followingDataSource.size()) {
        return;
    }
    auto conversation = followingDataSource[index];
    std::weak_ptr<MessageViewController> weak = self();
    // The chat screen gets this screen as its delegate and looks up profiles through a weak
    // capture.
    auto chat = conversation_rows::makeChat(
        *conversation, std::static_pointer_cast<ChatViewControllerDelegate>(self()),
        [weak](const std::string& chatter, auto success, auto failed) {
            if (auto screen = weak.lock()) {
                screen->avatarWithChatter(chatter, std::move(success), std::move(failed));
            }
        });
    if (conversation->conversationType() != platform::ImConversationTypeChat) {
        // Group conversations get their title from groupTitle; one-to-one chats keep the title
        // makeChat gave them.
        chat->setTitle(conversation_rows::groupTitle(*conversation));
    }
    if (nav) {
        nav->pushViewController(chat, true);
    }
}

void MessageViewController::scrollViewDidScroll(ui::ScrollView&)
{
    // Scroll events are passed on so the refresh view can follow the pull.
    slimView()->scrollViewDidScroll();
}

void MessageViewController::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    slimView()->scrollViewDidEndDragging();
}

void MessageViewController::onElasticRefresh(ui::ElasticRefreshView& view)
{
    // The reload runs synchronously, so the refresh view can end right after it.
    refreshDataSource();
    view.endRefresh();
}

// ---- Segments ---------------------------------------------------------------------------------

void MessageViewController::moveSlider(double x)
{
    // The slider pointer is copied into the animation; if the bar was never built, nothing moves.
    auto slider = sliderView;
    if (!slider) {
        return;
    }
    ui::animate(0.3, [slider, x] {
        ui::Rect frame = slider->frame();
        slider->setFrame(ui::Rect(x, frame.y(), frame.width(), frame.height()));
    });
}

void MessageViewController::conversationBtnClick()
{
    showingReplies_ = false;
    // Makes sure the segment bar and its buttons exist before they are touched.
    segementView();
    moveSlider(0);
    conversationBtn->setTitleColor(kSelectedTitle);
    replyBtn->setTitleColor(kPlainTitle);
    // Takes the replies view out, if one was made, and puts the table back.
    if (auto replies = forumReplyView()) {
        replies->removeFromSuperview();
    }
    view()->addSubview(tableView());
}

void MessageViewController::replyBtnClick()
{
    // Set first; viewDidAppear checks it to avoid opening the replies twice.
    showingReplies_ = true;
    segementView();
    const double width = ui::Screen::width();
    // x = width/2 + 1 is where the reply button starts.
    moveSlider(width / 2 + 1);
    replyBtn->setTitleColor(kSelectedTitle);
    conversationBtn->setTitleColor(kPlainTitle);
    tableView()->removeFromSuperview();
    // The forum notices screen is made once and kept as a child, with the same frame as the table.
    if (!forumNotices_) {
        forumNotices_ = routes::open<routes::ForumNoticeViewController>().screen();
        if (forumNotices_) {
            addChildViewController(forumNotices_);
            forumNotices_->view()->setFrame(ui::Rect(0, 45, width, ui::Screen::height() - 109));
        }
    }
    if (auto replies = forumReplyView()) {
        view()->addSubview(replies);
    }
}

// ---- Instant messaging ----------------------------------------------------------------------------

void MessageViewController::onImUnreadCountChanged()
{
    // Every chat event handled here rebuilds both lists in full.
    refreshDataSource();
}

void MessageViewController::onImGroupListChanged(const std::vector<platform::ImGroupPtr>&, const platform::ImErrorOpt&)
{
    refreshDataSource();
}

void MessageViewController::onImOfflineMessagesReceived(const std::vector<platform::ImMessagePtr>&)
{
    refreshDataSource();
}
