/*
 * Builds the conversation-list screen: one shared instance per logged-in account, which loads
 * every IM conversation, sorts it newest first and serves it to its own table as data source and
 * delegate. The views are made lazily by their getters, so the fields stay null until a getter is
 * first called. viewDidLoad builds the bar buttons and menu rows and loads the conversations.
 * viewWillAppear reloads the list, registers the screen as an IM listener and updates the badge,
 * and viewWillDisappear unregisters it and hides the badge. IM callbacks and pull-to-refresh all
 * lead to refreshDataSource, while a row tap, the bar menu and the contact picker open other
 * screens through routes.
 */
#include "chat/list/ChatListViewController.h"

#include <algorithm>
#include <mutex>

#include "chat/MessageViewController.h"
#include "chat/list/ChatListCell.h"
#include "chat/list/ConversationRows.h"
#include "chat/list/ConversationSummary.h"
#include "foundation/controls/ButtonExtension.h"
#include "foundation/controls/ChatListTableView.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/text/Localized.h"
#include "foundation/controls/QvEmptyView.h"
#include "foundation/menus/TvDropDownMenuWithImageVc.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

using platform::Color;
using platform::ImClient;
using platform::ImConversationPtr;

namespace {

// Guards the shared instance, and is taken only by shareIntance and resetSharedForTesting; no
// other method here takes it.
std::mutex chatListMutex;

// Keeps the shared instance in a function-local static, so the slot is created on first use rather
// than during static initialization.
std::shared_ptr<ChatListViewController>& sharedChatList()
{
    static std::shared_ptr<ChatListViewController> one;
    return one;
}

const platform::Font kBadgeFont = platform::Font::systemFont(11);

struct MenuRow {
    const char* title;
    const char* picture;
};
// Rows of the right bar menu, in index order: the callback in moreFunc treats index 0 as the
// contact picker and index 1 as the friend search, so reordering these rows changes which entry
// opens which screen.
constexpr MenuRow kMenuRows[] = {{"发起群聊", "msg_navbar_dropdown_groupchat"},
                                 {"添加好友", "msg_navbar_dropdown_addfriends"}};

}  // namespace

std::shared_ptr<ChatListViewController> ChatListViewController::shareIntance()
{
    std::lock_guard lock(chatListMutex);
    auto& one = sharedChatList();
    // One per account: after another account logged in, the screen (with the
    // list it holds) is made anew for it.
    const std::string owner = TvuserInfoTool::loginPomar();
    // An empty slot, or a different logged-in account, replaces the instance. The old screen is
    // released here unless another holder keeps it, and its destructor removes it from the IM
    // listeners.
    if (!one || one->owner_ != owner) {
        one = std::make_shared<ChatListViewController>();
        one->owner_ = owner;
        // The login observer captures only a weak pointer, so the notification center holds no
        // strong reference that would keep a replaced screen alive. A notification that arrives
        // after the screen is released does nothing.
        std::weak_ptr<ChatListViewController> weak = one;
        auto& center = platform::NotificationCenter::defaultCenter();
        one->loginObserver_ =
            center.observe(one.get(), app_notifications::kLoginStateChange, [weak](const platform::Notification& note) {
                if (auto self = weak.lock()) {
                    self->loginStateChanged(note);
                }
            });
    }
    return one;
}

// Clears the slot so that the next shareIntance call builds a new screen, even for the same
// account.
void ChatListViewController::resetSharedForTesting()
{
    std::lock_guard lock(chatListMutex);
    sharedChatList().reset();
}

ChatListViewController::ChatListViewController() = default;

ChatListViewController::~ChatListViewController()
{
    // Removes this object, by its address, from ImClient's listeners before it is destroyed.
    unregisterNotifications();
    // The badge is added to the navigation bar, not to this screen's view, so it has to be removed
    // explicitly or it stays on the bar after the screen is gone.
    if (unapplyCountLabel_) {
        unapplyCountLabel_->removeFromSuperview();
    }
}

std::shared_ptr<ChatListViewController> ChatListViewController::self()
{
    // Casts the base controller's sharedController() to this type, giving callbacks and listener
    // registration a shared or weak handle to this screen.
    return std::static_pointer_cast<ChatListViewController>(sharedController());
}

// ---- Views ----------------------------------------------------------------------------

const std::shared_ptr<ChatListTableView>& ChatListViewController::tableView()
{
    // Built on first call. The frame is the screen size less 113 points of height, so a 375×812
    // screen gives a 375×699 table.
    if (!tableView_) {
        const ui::Rect screen = ui::Screen::bounds();
        tableView_ = std::make_shared<ChatListTableView>(ui::Rect(0, 0, screen.width(), screen.height() - 113),
                                                         ui::TableViewStyle::Plain);
        conversation_rows::styleListTable(*tableView_);
        // A clear 10-point header spaces the first row; isConnect and networkChanged later replace
        // it with the network banner or with no header at all.
        auto header = std::make_shared<ui::View>(ui::Rect(0, 0, screen.width(), 10));
        header->setBackgroundColor(Color::clear());
        tableView_->setTableHeaderView(header);
        // The screen acts as its own data source and delegate; the casts choose the matching base
        // among the several it inherits.
        tableView_->setDataSource(static_cast<ui::TableViewDataSource*>(this));
        tableView_->setDelegate(static_cast<ui::TableViewDelegate*>(this));
    }
    return tableView_;
}

const std::shared_ptr<ui::ElasticRefreshView>& ChatListViewController::slimView()
{
    if (!slimView_) {
        slimView_ = conversation_rows::makeRefreshView();
        slimView_->setDelegate(static_cast<ui::ElasticRefreshViewDelegate*>(this));
    }
    return slimView_;
}

const std::shared_ptr<ui::View>& ChatListViewController::networkStateView()
{
    // Built on first call. viewDidLoad calls this once so the banner exists early, because
    // networkChanged and isConnect do nothing while it is null.
    if (!networkStateView_) {
        // Reads tableView()'s width, so calling this first also creates the table.
        const double width = tableView()->width();
        networkStateView_ = std::make_shared<ui::View>(ui::Rect(0, 0, width, 44));
        networkStateView_->setBackgroundColor(Color::rgb(255, 199, 199, 0.5));
        networkStateView_->addSubview(std::make_shared<ui::ImageView>(ui::Rect(10, 12, 20, 20)));
        auto label = std::make_shared<ui::Label>(ui::Rect(35, 0, width - 45, 44));
        label->setFont(platform::Font::systemFont(15));
        label->setTextColor(Color::gray());
        label->setBackgroundColor(Color::clear());
        label->setText(Localized("network.disconnection"));
        networkStateView_->addSubview(label);
    }
    return networkStateView_;
}

const std::shared_ptr<ui::Label>& ChatListViewController::unapplyCountLabel()
{
    if (!unapplyCountLabel_) {
        // The badge starts hidden as an 18×18 red circle, with a corner radius of half its height;
        // reloadApplyView widens it for longer counts and shows it.
        unapplyCountLabel_ = std::make_shared<ui::Label>(ui::Rect(45, 10, kBadgeHeight, kBadgeHeight));
        unapplyCountLabel_->setFont(kBadgeFont);
        unapplyCountLabel_->setTextAlignment(platform::TextAlignment::Center);
        unapplyCountLabel_->setTextColor(Color::white());
        unapplyCountLabel_->setBackgroundColor(Color::rgb(255, 0, 0));
        unapplyCountLabel_->setCornerRadius(kBadgeHeight / 2);
        unapplyCountLabel_->setClipsToBounds(true);
        unapplyCountLabel_->setHidden(true);
    }
    return unapplyCountLabel_;
}

const std::shared_ptr<QvEmptyView>& ChatListViewController::emptyView()
{
    if (!emptyView_) {
        // Sized to the bounds of the screen's view as they are at first use.
        emptyView_ = std::make_shared<QvEmptyView>(ui::Rect(0, 0, view()->width(), view()->height()),
                                                   platform::Image::named("emptyChat"));
    }
    return emptyView_;
}

// The badge sits on the navigation bar of the screen's own navigation controller.
void ChatListViewController::attachBadge()
{
    // When the screen is not yet in a navigation controller nothing happens; viewWillAppear calls
    // this again.
    auto* nav = navigationController();
    if (!nav) {
        return;
    }
    auto& bar = nav->navigationBar();
    // The superview check keeps the calls from viewDidLoad and from each viewWillAppear from
    // adding the label again.
    if (bar && unapplyCountLabel()->superview() != bar.get()) {
        bar->addSubview(unapplyCountLabel());
    }
}

// ---- Life cycle -------------------------------------------------------------------------

void ChatListViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Bar button and menu callbacks capture this weak handle, so buttons owned by the screen do
    // not keep it alive through a cycle.
    std::weak_ptr<ChatListViewController> weak = self();
    navigationItem().setLeftBarButtonItem(button_extension::itemWithAction(
        [weak] {
            if (auto screen = weak.lock()) {
                screen->MyFriends();
            }
        },
        "msg_nav_friendlist", "msg_nav_friendlist_pressed"));
    attachBadge();
    // Cleared first so that a second load does not duplicate the menu rows.
    menuTitleArr.clear();
    menuHeadImageArr.clear();
    for (const auto& row : kMenuRows) {
        menuTitleArr.push_back(row.title);
        menuHeadImageArr.push_back(platform::Image::named(row.picture));
    }
    view()->setBackgroundColor(Color::rgb(242, 242, 242));
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    // Made with an empty action; the real action is attached below, because it needs the button
    // itself as the menu's anchor.
    auto right = button_extension::itemWithAction({}, "msgNavBarAddFunc", "msgNavBarAddFunc_pressed");
    rightButton_ = right->customView();
    // The button is held weakly inside its own handler, so it does not own itself through that
    // handler.
    std::weak_ptr<ui::View> sender = rightButton_;
    if (auto button = std::dynamic_pointer_cast<ui::Control>(rightButton_)) {
        button->addAction(ui::ControlEventTouchUpInside, [weak, sender](ui::Control&) {
            auto screen = weak.lock();
            auto from = sender.lock();
            if (screen && from) {
                screen->moreFunc(from);
            }
        });
    }
    navigationItem().setRightBarButtonItem(right);
    // Conversations are loaded and empty ones removed before the table is added and first asks for
    // rows.
    ImClient::shared().loadImConversations(false);
    removeEmptyConversationsFromDB();
    view()->addSubview(tableView());
    tableView()->addSubview(slimView());
    // Called only to create the banner early; its result is not used here.
    networkStateView();
}

void ChatListViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    attachBadge();
    // Reloads the list before registering for IM callbacks. registerNotifications first removes
    // any earlier registration, so showing the screen again leaves a single registration.
    refreshDataSource();
    registerNotifications();
    reloadApplyView();
}

void ChatListViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // IM updates stop while another screen covers this one; the reload in viewWillAppear catches
    // up on them.
    unregisterNotifications();
    // The badge sits on a bar that other screens may show.
    unapplyCountLabel()->setHidden(true);
}

void ChatListViewController::registerNotifications()
{
    // Unregistering first makes repeated calls leave only one listener entry for this screen.
    unregisterNotifications();
    ImClient::shared().addImListener(std::static_pointer_cast<platform::ImChatDelegate>(self()));
}

void ChatListViewController::unregisterNotifications()
{
    ImClient::shared().removeImListener(static_cast<const platform::ImChatDelegate*>(this));
}

// ---- List ---------------------------------------------------------------------------------

void ChatListViewController::removeEmptyConversationsFromDB()
{
    auto& im = ImClient::shared();
    // Collects the chatters of the conversations that emptyConversationChatters judges empty and
    // deletes them in one call, which is skipped when none qualify.
    auto marked = conversation_summary::emptyConversationChatters(im.allImConversations(), false);
    if (!marked.empty()) {
        im.removeImConversations(marked, true, false);
    }
}

std::vector<ImConversationPtr> ChatListViewController::loadDataSource()
{
    // The placeholder is added when there are no conversations and removed otherwise. emptyView_
    // is tested directly, so a non-empty list never creates the placeholder.
    auto conversations = ImClient::shared().allImConversations();
    if (conversations.empty()) {
        view()->addSubview(emptyView());
    } else if (emptyView_) {
        emptyView_->removeFromSuperview();
    }
    // The sorted vector is exactly what the table rows index into.
    conversation_summary::sortNewestFirst(conversations);
    return conversations;
}

void ChatListViewController::refreshDataSource()
{
    // Replaces the whole list. The table reloads only if it already exists, so a call before
    // viewDidLoad just fills dataSource. The call then hides any HUD shown on this screen.
    dataSource = loadDataSource();
    if (tableView_) {
        tableView_->reloadData();
    }
    hideHud(*this);
}

void ChatListViewController::networkChanged(uint64_t connectionState)
{
    // Before the table and the banner exist there is nothing to show, so the state is dropped
    // rather than building the views here.
    if (!tableView_ || !networkStateView_) {
        return;
    }
    // Only the disconnected state shows the banner. Any other state clears the header, which also
    // removes the 10-point spacer set in tableView().
    tableView_->setTableHeaderView(connectionState == platform::ImConnectionDisconnected ? networkStateView_ : nullptr);
}

void ChatListViewController::isConnect(bool connected)
{
    if (!tableView_ || !networkStateView_) {
        return;
    }
    // Same as networkChanged, but driven by a boolean: false shows the banner and true clears the
    // header.
    tableView_->setTableHeaderView(connected ? nullptr : networkStateView_);
}

void ChatListViewController::avatarWithChatter(const std::string& chatter,
                                               std::function<void(const FriendDataPtr&)> successBlock,
                                               std::function<void(const platform::HttpError&)> failedBlock)
{
    // Fetches a profile by chatter, passing both callbacks unchanged to GetUserDetailInfo.
    TvHttpTool::GetUserDetailInfo(chatter, false, std::move(successBlock), std::move(failedBlock));
}

// ---- Badge ------------------------------------------------------------------------------------

double ChatListViewController::badgeWidth(const std::string& text)
{
    // Never narrower than the 18-point height, so a single digit gives a circle, while text that
    // measures 26 points gives a 26-wide pill.
    return std::max(kBadgeHeight, TvCaculateWidthOrHeight::getWidth(text, kBadgeFont, float(kBadgeHeight)));
}

void ChatListViewController::reloadApplyView()
{
    // The count comes from the application screen's own list, opened through routes; a count of 0
    // hides the badge.
    const size_t count = routes::open<routes::ApplyViewController>()->dataSourceCount();
    auto& badge = unapplyCountLabel();
    if (count == 0) {
        badge->setHidden(true);
        return;
    }
    const std::string text = std::to_string(count);
    badge->setText(text);
    const ui::Rect frame = badge->frame();
    // Only the width changes. For example, a count of 120 gives the text "120" and a width of
    // badgeWidth("120"), while x, y and the 18-point height stay the same.
    badge->setFrame(ui::Rect(frame.x(), frame.y(), badgeWidth(text), frame.height()));
    badge->setHidden(false);
}

// ---- Rows -------------------------------------------------------------------------------------

int ChatListViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(dataSource.size());
}

double ChatListViewController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    return ChatListCell::tableViewHeightForRowAtIndexPath(&tableView, indexPath);
}

std::shared_ptr<ui::TableViewCell> ChatListViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ChatListCell>(tableView.dequeueReusableCell(ChatListCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<ChatListCell>(ui::TableViewCellStyle::Default, ChatListCell::kReuseIdentifier);
    }
    // A row outside dataSource gets the cell back unfilled rather than indexing past the end of
    // the vector.
    if (indexPath.row < 0 || size_t(indexPath.row) >= dataSource.size()) {
        return cell;
    }
    auto conversation = dataSource[size_t(indexPath.row)];
    // Every type other than one-to-one chat is drawn as a group row.
    if (conversation->conversationType() != platform::ImConversationTypeChat) {
        conversation_rows::fillGroupRow(cell, *conversation, "group_headportrait");
    } else {
        // Each answer is bound to its conversation: a cell given to another row
        // meanwhile takes nothing from it.
        std::weak_ptr<ChatListViewController> weak = self();
        conversation_rows::fillOneToOneRow(cell, conversation, platform::Image::named("AvatarPlaceHolder"),
                                           [weak](const std::string& chatter, auto success, auto failed) {
                                               if (auto screen = weak.lock()) {
                                                   screen->avatarWithChatter(chatter, std::move(success),
                                                                             std::move(failed));
                                               }
                                           });
    }
    cell->contentView()->setBackgroundColor(Color::white());
    return cell;
}

bool ChatListViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return true;
}

void ChatListViewController::commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                const ui::IndexPath& indexPath)
{
    if (style != ui::TableViewCellEditingStyle::Delete || indexPath.row < 0 ||
        size_t(indexPath.row) >= dataSource.size()) {
        return;
    }
    auto conversation = dataSource[size_t(indexPath.row)];
    // The conversation is removed from IM first, then from dataSource, and only then is the row
    // animated away. dataSource has to shrink before deleteRowsAtIndexPaths so that
    // numberOfRowsInSection matches the table's new row count.
    ImClient::shared().removeImConversation(conversation->chatter(), true, true);
    dataSource.erase(dataSource.begin() + indexPath.row);
    tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
}

void ChatListViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Deselects before the range check, so even an out-of-range tap clears the highlight.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || size_t(indexPath.row) >= dataSource.size()) {
        return;
    }
    auto conversation = dataSource[size_t(indexPath.row)];
    std::weak_ptr<ChatListViewController> weak = self();
    // The chat receives this screen as its delegate, and a lookup that goes through
    // avatarWithChatter and holds the screen only weakly.
    auto chat = conversation_rows::makeChat(
        *conversation, std::static_pointer_cast<ChatViewControllerDelegate>(self()),
        [weak](const std::string& chatter, auto success, auto failed) {
            if (auto screen = weak.lock()) {
                screen->avatarWithChatter(chatter, std::move(success), std::move(failed));
            }
        });
    if (conversation->conversationType() != platform::ImConversationTypeChat) {
        // Group chats take their kept title here; a one-to-one title is filled in later by
        // makeChat's profile lookup.
        chat->setTitle(conversation_rows::groupTitle(*conversation));
    }
    // Without a navigation controller the chat is built but never shown.
    if (auto* nav = navigationController()) {
        nav->pushViewController(chat, true);
    }
}

void ChatListViewController::scrollViewDidScroll(ui::ScrollView&)
{
    // Forwards scrolling so the pull view tracks the drag; slimView() creates the pull view if
    // needed.
    slimView()->scrollViewDidScroll();
}

void ChatListViewController::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    slimView()->scrollViewDidEndDragging();
}

void ChatListViewController::onElasticRefresh(ui::ElasticRefreshView& view)
{
    // The reload runs before endRefresh, so the list is already refreshed when the pull view ends.
    refreshDataSource();
    view.endRefresh();
}

// ---- Bar buttons --------------------------------------------------------------------------------

void ChatListViewController::MyFriends()
{
    platform::AnalyticsClient::shared().logAnalyticsEvent("friend", "好友");
    auto contacts = routes::open<routes::ContactsViewController>();
    // screen() may be null, in which case the title is skipped, but push is still called.
    if (contacts.screen()) {
        contacts.screen()->setTitle("通讯录");
    }
    contacts.push(navigationController(), true);
}

void ChatListViewController::moreFunc(const std::shared_ptr<ui::View>& sender)
{
    auto menu = TvDropdownMenu::menu();
    menu->setOrendation(2);
    menu->setBackGroundImage(platform::Image::named("msg_navbar_dropdownlist"));
    auto list = std::make_shared<TvDropDownMenuWithImageVc>();
    list->titleDataSourceArr = menuTitleArr;
    list->imageDataSourceArr = menuHeadImageArr;
    list->setMenu(menu);
    std::weak_ptr<ChatListViewController> weak = self();
    // The index follows kMenuRows order; any other index does nothing.
    list->TvMenuBlock = [weak](int index) {
        auto screen = weak.lock();
        if (!screen) {
            return;
        }
        if (index == 0) {
            auto picker = routes::open<routes::ContactSelectionViewController>();
            // The picker reports its choice back to this screen's viewController(), which creates
            // the group.
            picker->setDelegate(std::static_pointer_cast<EMChooseViewDelegate>(screen));
            picker->setIsSecretFrdsChoose(false);
            picker.push(screen->navigationController(), true);
        } else if (index == 1) {
            // Titled with its entry, as the discover menu titles the same form.
            auto search = routes::open<routes::SearchFriendsViewController>();
            if (search.screen()) {
                search.screen()->setTitle("添加好友");
            }
            search.push(screen->navigationController(), true);
        }
    };
    // The height is 44 points per row, so two rows give 130×88.
    list->view()->setFrame(ui::Rect(0, 0, 130, 44.0 * double(menuTitleArr.size())));
    menu->setContentController(list);
    // Without a sender (called from code) the menu hangs under the right bar button.
    std::shared_ptr<ui::View> from = sender ? sender : rightButton_;
    // Falls back to the screen's view when the right button was never made.
    menu->showFrom(from ? from : view());
}

// ---- Group creation ------------------------------------------------------------------------------

std::string ChatListViewController::groupSubject(const std::string& ownName, const std::vector<FriendDataPtr>& chosen)
{
    std::string subject = ownName;
    // Appends at most the first two chosen names after the own name, separated by commas. A null
    // entry or a missing name adds an empty part, so "Me" with [Ann, Bo, Cy] gives "Me,Ann,Bo" and
    // "Me" with [null] gives "Me,".
    for (size_t i = 0; i < chosen.size() && i < 2; ++i) {
        subject += "," + (chosen[i] ? chosen[i]->userName.value_or("") : std::string());
    }
    return subject;
}

bool ChatListViewController::viewController(ui::ViewController&, const std::vector<FriendDataPtr>& selectedSources)
{
    showHudInView(*this, *view(), kCreatingHint);
    std::string ownName;
    auto user = TvuserInfoTool::GetUserInfo();
    // The own name stays empty unless the stored user info is an object holding a string userName.
    if (user.is_object() && user.contains("userName") && user["userName"].is_string()) {
        ownName = user["userName"].get<std::string>();
    }
    platform::ImGroupSetting setting;
    setting.maxUsersCount = 200;
    setting.groupStyle = platform::ImGroupStylePrivateMemberCanInvite;
    std::vector<std::string> invitees;
    // Null choices are skipped, and a choice without an hxKey is invited as an empty string.
    for (const auto& chosen : selectedSources) {
        if (chosen) {
            invitees.push_back(chosen->hxKey.value_or(""));
        }
    }
    std::weak_ptr<ChatListViewController> weak = self();
    ImClient::shared().createImGroup(
        groupSubject(ownName, selectedSources), "", invitees, ownName + "邀请你加入群组", setting,
        [weak](const platform::ImGroupPtr& group, const platform::ImErrorOpt& error) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            if (!group || error) {
                showHint(*screen, kCreateFailedHint);
                hideHud(*screen);
                return;
            }
            showHint(*screen, Localized("group.create.success"));
            hideHud(*screen);
            ImClient::shared().openImConversation(group->groupId(), platform::ImConversationTypeGroupChat);
        });
    // Returns true before the group exists; the outcome is handled only in the callback.
    return true;
}

// ---- Instant messaging ----------------------------------------------------------------------------

void ChatListViewController::onImUnreadCountChanged()
{
    // Each of these IM events reloads the whole list.
    refreshDataSource();
}

void ChatListViewController::onImGroupListChanged(const std::vector<platform::ImGroupPtr>&, const platform::ImErrorOpt&)
{
    refreshDataSource();
}

void ChatListViewController::onImOfflineMessagesReceived(const std::vector<platform::ImMessagePtr>&)
{
    refreshDataSource();
}

void ChatListViewController::onImBuddyRequest(const std::string&, const std::string&)
{
    // A buddy request only updates the badge, not the list.
    reloadApplyView();
}
