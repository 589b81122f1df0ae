/*
 * Drives the list of one-to-one conversations whose partner is not among the followed people.
 * viewDidLoad registers the screen as an IM listener, loads the client's conversations, deletes
 * empty ones and chat rooms from storage, and then fills dataSource through refreshDataSource. The
 * table reads its rows from dataSource, while cell filling, chat opening and profile look-ups go
 * through conversation_rows with a lookup that holds the screen weakly. Pull-to-refresh,
 * unread-count changes and offline messages each rebuild dataSource from the client, and a swipe
 * deletion removes the conversation from the client and from dataSource before the table row goes.
 */
#include "chat/list/QvUnFollwingMsgViewController.h"

#include "chat/list/ChatListCell.h"
#include "chat/list/ConversationRows.h"
#include "chat/list/ConversationSummary.h"
#include "foundation/account/TvTools.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/im/ImClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

using platform::ImClient;
using platform::ImConversationPtr;

// Unregisters through the ImChatDelegate base pointer, the same object that viewDidLoad adds.
QvUnFollwingMsgViewController::~QvUnFollwingMsgViewController()
{
    ImClient::shared().removeImListener(static_cast<const platform::ImChatDelegate*>(this));
}

const std::shared_ptr<ui::TableView>& QvUnFollwingMsgViewController::tableView()
{
    // Built on the first call. The table is 64 points shorter than the screen; for example, a
    // 667-point screen gives a 603-point table.
    if (!tableView_) {
        const ui::Rect screen = ui::Screen::bounds();
        tableView_ = conversation_rows::makeListTable(ui::Rect(0, 0, screen.width(), screen.height() - 64));
        tableView_->setDataSource(static_cast<ui::TableViewDataSource*>(this));
        tableView_->setDelegate(static_cast<ui::TableViewDelegate*>(this));
    }
    return tableView_;
}

const std::shared_ptr<ui::ElasticRefreshView>& QvUnFollwingMsgViewController::slimView()
{
    if (!slimView_) {
        slimView_ = conversation_rows::makeRefreshView();
        slimView_->setDelegate(static_cast<ui::ElasticRefreshViewDelegate*>(this));
    }
    return slimView_;
}

void QvUnFollwingMsgViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    setTitle("未关注人消息");
    view()->setBackgroundColor(platform::Color::white());
    dataSource.clear();
    auto& im = ImClient::shared();
    // Removing before adding keeps the screen registered only once if viewDidLoad runs again.
    im.removeImListener(static_cast<const platform::ImChatDelegate*>(this));
    im.addImListener(std::static_pointer_cast<QvUnFollwingMsgViewController>(sharedController()));
    view()->addSubview(tableView());
    // Conversations are loaded before the clean-up and the refresh, because both read
    // allImConversations.
    im.loadImConversations(false);
    removeEmptyConversationsFromDB();
    tableView()->addSubview(slimView());
    refreshDataSource();
}

void QvUnFollwingMsgViewController::removeEmptyConversationsFromDB()
{
    auto& im = ImClient::shared();
    // With false, group chats are not spared, so empty groups are deleted as well; this list never
    // shows groups in any case.
    auto marked = conversation_summary::emptyConversationChatters(im.allImConversations(), false);
    if (!marked.empty()) {
        im.removeImConversations(marked, true, false);
    }
}

std::vector<ImConversationPtr> QvUnFollwingMsgViewController::loadDataSource()
{
    std::vector<ImConversationPtr> rows;
    for (auto& conversation : ImClient::shared().allImConversations()) {
        // Followed partners are skipped, and of the rest only ImConversationTypeChat conversations
        // become rows.
        if (TvTools::isMemberOfFollowingPeopleWithHxKey(conversation->chatter())) {
            continue;
        }
        if (conversation->conversationType() == platform::ImConversationTypeChat) {
            rows.push_back(conversation);
        }
    }
    conversation_summary::sortNewestFirst(rows);
    return rows;
}

void QvUnFollwingMsgViewController::refreshDataSource()
{
    dataSource = loadDataSource();
    tableView()->reloadData();
    // Hides this screen's HUD after every rebuild, whichever path triggered it.
    hideHud(*this);
}

void QvUnFollwingMsgViewController::avatarWithChatter(const std::string& chatter,
                                                      std::function<void(const FriendDataPtr&)> successBlock,
                                                      std::function<void(const platform::HttpError&)> failedBlock)
{
    conversation_rows::lookUpProfile(chatter, std::move(successBlock), std::move(failedBlock));
}

std::function<void(const std::string&, std::function<void(const FriendDataPtr&)>,
                   std::function<void(const platform::HttpError&)>)>
QvUnFollwingMsgViewController::lookup()
{
    std::weak_ptr<QvUnFollwingMsgViewController> weak =
        std::static_pointer_cast<QvUnFollwingMsgViewController>(sharedController());
    // The lambda holds the screen weakly. A look-up made after the screen is gone does nothing and
    // calls neither callback.
    return [weak](const std::string& chatter, std::function<void(const FriendDataPtr&)> success,
                  std::function<void(const platform::HttpError&)> failed) {
        if (auto screen = weak.lock()) {
            screen->avatarWithChatter(chatter, std::move(success), std::move(failed));
        }
    };
}

int QvUnFollwingMsgViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(dataSource.size());
}

double QvUnFollwingMsgViewController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    return ChatListCell::tableViewHeightForRowAtIndexPath(&tableView, indexPath);
}

std::shared_ptr<ui::TableViewCell> QvUnFollwingMsgViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                        const ui::IndexPath& indexPath)
{
    // A dequeued cell that is not a ChatListCell casts to null and is replaced by a new one.
    auto cell = std::dynamic_pointer_cast<ChatListCell>(tableView.dequeueReusableCell(ChatListCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<ChatListCell>(ui::TableViewCellStyle::Default, ChatListCell::kReuseIdentifier);
    }
    const auto index = static_cast<size_t>(indexPath.row);
    // An out-of-range row returns the cell unfilled rather than reading past dataSource.
    if (index < dataSource.size()) {
        conversation_rows::fillOneToOneRow(cell, dataSource[index], platform::Image::named("AvatarPlaceHolder"),
                                           lookup());
    }
    return cell;
}

std::string QvUnFollwingMsgViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                                            const ui::IndexPath&)
{
    return "删除";
}

void QvUnFollwingMsgViewController::commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                       const ui::IndexPath& indexPath)
{
    const auto index = static_cast<size_t>(indexPath.row);
    if (style != ui::TableViewCellEditingStyle::Delete || index >= dataSource.size()) {
        return;
    }
    ImClient::shared().removeImConversation(dataSource[index]->chatter(), true, true);
    // dataSource is erased before deleteRowsAtIndexPaths, so the row count already matches when
    // the table animates.
    dataSource.erase(dataSource.begin() + static_cast<std::ptrdiff_t>(index));
    tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
}

void QvUnFollwingMsgViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto index = static_cast<size_t>(indexPath.row);
    if (index >= dataSource.size()) {
        return;
    }
    // The screen becomes the chat's delegate, and the look-up fills in a one-to-one chat's title
    // and member number later.
    auto chat = conversation_rows::makeChat(
        *dataSource[index],
        std::static_pointer_cast<QvUnFollwingMsgViewController>(sharedController()), lookup());
    if (auto* nav = navigationController()) {
        nav->pushViewController(chat, true);
    }
}

void QvUnFollwingMsgViewController::scrollViewDidScroll(ui::ScrollView&)
{
    slimView()->scrollViewDidScroll();
}

void QvUnFollwingMsgViewController::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    slimView()->scrollViewDidEndDragging();
}

void QvUnFollwingMsgViewController::onElasticRefresh(ui::ElasticRefreshView& view)
{
    refreshDataSource();
    // The rebuild is synchronous, so the pull view's refresh ends at once.
    view.endRefresh();
}

void QvUnFollwingMsgViewController::onImUnreadCountChanged()
{
    refreshDataSource();
}

void QvUnFollwingMsgViewController::onImOfflineMessagesReceived(const std::vector<platform::ImMessagePtr>&)
{
    refreshDataSource();
}
