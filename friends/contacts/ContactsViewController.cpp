/*
 * Shows a sectioned contacts list fed by the instant-messaging client. reloadDataSource takes the
 * client's buddies, drops blocked names, appends the signed-in account and asks the server for
 * their profiles. fillLists then sorts the answer into pinyin sections. Section 0 holds two fixed
 * rows (the applications inbox with a count badge, and groups), so table section s reads
 * dataSource[s − 1]. Each client event either rebuilds the list or refreshes the badge and the
 * groups screen. A generation counter lets only the newest reload fill the lists, and the shared
 * instance is remade whenever the signed-in member changes.
 */
#include "friends/contacts/ContactsViewController.h"

#include <algorithm>

#include "foundation/controls/BaseTableViewCell.h"
#include "foundation/alerts/EMAlertView.h"
#include "foundation/search/EMSearchBar.h"
#include "foundation/search/EMSearchDisplayController.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/text/Localized.h"
#include "foundation/controls/LoginEmptyView.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/applications/ApplyViewController.h"
#include "friends/groups/GroupListViewController.h"
#include "friends/lists/ListSearchParts.h"
#include "friends/lists/PinyinSections.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImClient.h"
#include "platform/ui/IndexedCollation.h"
#include "platform/ui/Window.h"

namespace {

// A function-local static, created on first use; shareInstance and resetSharedForTesting both work
// on this one pointer.
std::shared_ptr<ContactsViewController>& sharedContactsScreen()
{
    static std::shared_ptr<ContactsViewController> one;
    return one;
}

const platform::Font kBadgeFont = platform::Font::systemFont(11);
constexpr double kBadgeHeight = 20;

// Gives the account name used for chat, deletion and the self check; a null user and a missing
// hxKey both give an empty string.
std::string accountOf(const FriendDataPtr& user)
{
    return user ? user->hxKey.value_or("") : std::string();
}

}  // namespace

std::shared_ptr<ContactsViewController> ContactsViewController::shareInstance()
{
    auto& one = sharedContactsScreen();
    // One per account: after another account logged in, the screen (with the
    // list it holds) is made anew for it.
    const std::string owner = TvuserInfoTool::loginPomar();
    // An empty slot fails the first test, so the first call, and the first call after
    // resetSharedForTesting, both create a screen.
    if (!one || one->owner_ != owner) {
        one = create();
        one->owner_ = owner;
    }
    return one;
}

void ContactsViewController::resetSharedForTesting()
{
    sharedContactsScreen().reset();
}

std::shared_ptr<ContactsViewController> ContactsViewController::create()
{
    auto screen = std::make_shared<ContactsViewController>();
    // Listening starts here, before any view is loaded, so client events reach a screen not yet
    // shown; viewDidLoad calls listenToImClient again.
    screen->listenToImClient();
    return screen;
}

ContactsViewController::ContactsViewController() = default;

ContactsViewController::~ContactsViewController()
{
    // Takes this screen's ImChatDelegate part off the client's listeners as the screen is
    // destroyed.
    platform::ImClient::shared().removeImListener(static_cast<const platform::ImChatDelegate*>(this));
}

// ---- Lazily made parts ----------------------------------------------------------

const std::shared_ptr<ui::Label>& ContactsViewController::unapplyCountLabel()
{
    // Built once and kept, starting hidden until reloadApplyView finds a non-zero count. Its
    // corner radius is half its 20-point height, so a 20-wide badge is a circle and a wider one is
    // pill-shaped.
    if (!unapplyCountLabel_) {
        unapplyCountLabel_ = std::make_shared<ui::Label>(ui::Rect(36, 5, 20, kBadgeHeight));
        unapplyCountLabel_->setTextAlignment(ui::TextAlignment::Center);
        unapplyCountLabel_->setFont(kBadgeFont);
        unapplyCountLabel_->setTextColor(platform::Color::white());
        unapplyCountLabel_->setBackgroundColor(platform::Color::red());
        unapplyCountLabel_->setCornerRadius(kBadgeHeight / 2);
        unapplyCountLabel_->setClipsToBounds(true);
        unapplyCountLabel_->setHidden(true);
    }
    return unapplyCountLabel_;
}

const std::shared_ptr<EMSearchDisplayController>& ContactsViewController::searchController()
{
    if (!searchController_) {
        searchController_ = EMSearchDisplayController::create(searchBar(), this);
        searchController_->searchResultsTableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        // Every callback stored on the search controller captures weak pointers, to this screen
        // and to the controller itself. This screen owns the controller, so strong captures would
        // keep both alive.
        std::weak_ptr<ui::ViewController> weak = sharedController();
        auto self = [weak] { return std::static_pointer_cast<ContactsViewController>(weak.lock()); };
        std::weak_ptr<EMSearchDisplayController> weakSearch = searchController_;
        // Maps a search-result row to its user, or to null when the row is out of range or the
        // search controller is gone.
        auto resultAt = [weakSearch](const ui::IndexPath& path) -> FriendDataPtr {
            auto search = weakSearch.lock();
            if (!search || path.row < 0 || size_t(path.row) >= search->resultsSource.size()) {
                return nullptr;
            }
            return userOf(search->resultsSource[size_t(path.row)]);
        };
        searchController_->cellForRowAtIndexPathCompletion = [self, resultAt](ui::TableView& table,
                                                                              const ui::IndexPath& path) {
            auto me = self();
            // If the screen is gone the table still needs a cell, so a blank one is returned.
            // Otherwise the row gets the same cell as the main list; a null user shows an empty
            // name and the placeholder avatar.
            return me ? me->userCell(table, resultAt(path), path)
                      : std::shared_ptr<ui::TableViewCell>(std::make_shared<BaseTableViewCell>());
        };
        searchController_->heightForRowAtIndexPathCompletion = [](ui::TableView&, const ui::IndexPath&) {
            return kRowHeight;
        };
        searchController_->didSelectRowAtIndexPathCompletion = [self, resultAt](ui::TableView& table,
                                                                                const ui::IndexPath& path) {
            table.deselectRowAtIndexPath(path, true);
            auto me = self();
            FriendDataPtr user = resultAt(path);
            // Tapping oneself shows the alert instead of a chat; for anyone else the keyboard is
            // dismissed before the chat is opened.
            if (!me || !user || me->alertIfSelf(user, "friend.notChatSelf")) {
                return;
            }
            me->searchBar()->resignFirstResponder();
            me->openChatWith(user);
        };
    }
    return searchController_;
}

const std::shared_ptr<LoginEmptyView>& ContactsViewController::emptyView()
{
    if (!emptyView_) {
        const ui::Rect screen = ui::Screen::bounds();
        emptyView_ = std::make_shared<LoginEmptyView>(ui::Rect(0, 0, screen.width(), screen.height() - 49 - 64),
                                                      platform::Image::named("LoggoutContacts"));
    }
    return emptyView_;
}

// ---- Life cycle -------------------------------------------------------------------

void ContactsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    listenToImClient();
    // Called for its side effect: it builds the search display controller and its callbacks before
    // the bar is added to the view.
    searchController();
    auto& root = view();
    root->setBackgroundColor(platform::Color::white());
    setEdgesForExtendedLayout(ui::RectEdgeNone);

    auto& bar = searchBar();
    bar->setFrame(ui::Rect(0, 0, ui::Screen::bounds().width(), 44));
    root->addSubview(bar);

    auto& table = tableView();
    // The table fills the view under the 44-point search bar, and FlexibleHeight keeps it filling
    // the view as the view resizes.
    table->setFrame(ui::Rect(0, bar->height(), root->width(), root->height() - bar->height()));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(platform::Color::white());
    table->setAutoresizingMask(ui::FlexibleHeight);
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setSectionIndexColor(platform::Color::rgbf(76 / 255.0, 76 / 255.0, 76 / 255.0));
    table->setSectionIndexBackgroundColor(platform::Color::clear());
    // The pull-to-refresh view lives inside the table; its pulls arrive at onElasticRefresh.
    table->addSubview(slimeView());
    root->addSubview(table);

    // When signed out, the lists stay empty, and viewWillAppear covers the view with the empty
    // view.
    if (TvuserInfoTool::isLogin()) {
        reloadDataSource();
    }
}

void ContactsViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Checked on every appearance, so signing in or out on another screen shows or removes the
    // empty view here.
    if (TvuserInfoTool::isLogin()) {
        emptyView()->removeFromSuperview();
    } else {
        view()->addSubview(emptyView());
        view()->bringSubviewToFront(emptyView().get());
    }
    // The badge is recounted from the shared inbox each time the screen appears.
    reloadApplyView();
}

// ---- Loading ----------------------------------------------------------------------

void ContactsViewController::reloadDataSource()
{
    // The counter goes up first, so the reply to any earlier call, even one still in flight, now
    // fails the check in `mine`. If reloads 1 and 2 are both pending, only generation 2's reply
    // fills the lists.
    const uint64_t generation = ++reloadGeneration_;
    // Both lists are emptied here because fillLists only appends; without the clear, a second
    // reload would duplicate every user.
    dataSource.clear();
    contactsSource.clear();
    // The table must not ask for rows of the emptied lists until the answer comes.
    if (tableView_) {
        tableView_->reloadData();
    }
    auto& im = platform::ImClient::shared();
    // The blocked names are read once and every buddy is tested against that copy; null buddies
    // are skipped.
    const std::vector<std::string> blocked = im.imBlockedNames();
    std::vector<std::string> entries;
    for (const auto& buddy : im.imBuddies()) {
        if (buddy && std::find(blocked.begin(), blocked.end(), buddy->username) == blocked.end()) {
            entries.push_back(buddy->username);
        }
    }
    // The signed-in account is appended after the buddies so the member appears in the list; it is
    // skipped when the client has no account name.
    const std::string own = im.currentImAccountName();
    if (!own.empty()) {
        entries.push_back(im.lookUpImBuddy(own)->username);
    }
    std::weak_ptr<ui::ViewController> weak = sharedController();
    auto mine = [weak, generation]() -> std::shared_ptr<ContactsViewController> {
        auto self = std::static_pointer_cast<ContactsViewController>(weak.lock());
        // Only the answer to the latest reload fills the lists.
        return self && generation == self->reloadGeneration_ ? self : nullptr;
    };
    // All profiles are fetched in one request. On failure the callback still gets the users that
    // were kept, so a partial list is shown along with the error hint.
    TvHttpTool::GetBuddyInfoByHxKeyArr(
        entries,
        [mine](const std::vector<FriendDataPtr>& users) {
            if (auto self = mine()) {
                self->fillLists(users);
            }
        },
        [mine](const platform::HttpError& error, const std::vector<FriendDataPtr>& kept) {
            if (auto self = mine()) {
                hideHud(*self);
                showHint(*self, error.description);
                self->fillLists(kept);
            }
        });
}

void ContactsViewController::fillLists(const std::vector<FriendDataPtr>& users)
{
    // Null users are dropped. contactsSource only grows here, which is why reloadDataSource clears
    // it first.
    for (const auto& user : users) {
        if (user) {
            contactsSource.push_back(user);
        }
    }
    // sortDataArray splits contactsSource into sections, which are appended to the emptied
    // dataSource; dataSource[0] then becomes table section 1.
    auto sections = sortDataArray(contactsSource);
    dataSource.insert(dataSource.end(), sections.begin(), sections.end());
    if (tableView_) {
        tableView_->reloadData();
    }
    // Success also hides the progress HUD, matching the failure path, which hides it before its
    // hint.
    hideHud(*this);
}

double ContactsViewController::badgeWidth(const std::string& text)
{
    // Returns the text's width in the badge font, but never less than 20. One digit keeps the
    // round 20-point badge, while a text measured wider than 20 widens it.
    return std::max(20.0, TvCaculateWidthOrHeight::getWidth(text, kBadgeFont, float(kBadgeHeight)));
}

void ContactsViewController::reloadApplyView()
{
    // The count comes from the shared ApplyViewController's list; a zero count hides the badge and
    // leaves its old text in place.
    const size_t count = ApplyViewController::shareController()->dataSource().size();
    auto& badge = unapplyCountLabel();
    if (count == 0) {
        badge->setHidden(true);
        return;
    }
    // Three applications give "3": the badge keeps its x and y and takes width badgeWidth("3").
    const std::string text = std::to_string(static_cast<int>(count));
    badge->setText(text);
    const ui::Rect frame = badge->frame();
    badge->setFrame(ui::Rect(frame.x(), frame.y(), badgeWidth(text), frame.height()));
    badge->setHidden(false);
}

void ContactsViewController::reloadGroupView()
{
    reloadApplyView();
    // groupController exists only after the groups row has been tapped once; before that, only the
    // badge is refreshed.
    if (groupController) {
        groupController->reloadDataSource();
    }
}

// ---- Chat -------------------------------------------------------------------------

bool ContactsViewController::alertIfSelf(const FriendDataPtr& user, const std::string& messageKey)
{
    // An empty own name never matches, so without a signed-in account nobody counts as oneself;
    // `messageKey` chooses the alert text.
    const std::string own = platform::ImClient::shared().currentImAccountName();
    if (own.empty() || accountOf(user) != own) {
        return false;
    }
    EMAlertView::showAlertWithTitle(Localized("prompt"), Localized(messageKey), nullptr, Localized("ok"), {});
    return true;
}

void ContactsViewController::openChatWith(const FriendDataPtr& user)
{
    if (!user) {
        return;
    }
    // The chat is opened for the account name. The title is set only when the route produced a
    // screen, while pomar and the delegate go through the route handle.
    auto chat = routes::open<routes::ChatViewController>(accountOf(user), false);
    if (chat.screen()) {
        chat.screen()->setTitle(user->userName.value_or(""));
    }
    chat->setPomar(user->pomar.value_or(""));
    // This screen becomes the chat's delegate; its avatarWithChatter below forwards to
    // GetUserDetailInfo.
    chat->setDelelgate(as<ChatViewControllerDelegate>());
    chat.push(navigationController(), true);
}

void ContactsViewController::avatarWithChatter(const std::string& chatter,
                                               std::function<void(const FriendDataPtr&)> successBlock,
                                               std::function<void(const platform::HttpError&)> failedBlock)
{
    TvHttpTool::GetUserDetailInfo(chatter, false, std::move(successBlock), std::move(failedBlock));
}

// ---- Table ------------------------------------------------------------------------

int ContactsViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Section 0 always has the two fixed rows. Section s ≥ 1 shows dataSource[s − 1], and a
    // section past the end has 0 rows, as happens between a reload's clear and its reply.
    if (section == 0) {
        return 2;
    }
    const size_t list = size_t(section - 1);
    return list < dataSource.size() ? int(dataSource[list].size()) : 0;
}

std::shared_ptr<ui::TableViewCell> ContactsViewController::userCell(ui::TableView& tableView, const FriendDataPtr& user,
                                                                    const std::optional<ui::IndexPath>& indexPath)
{
    // A dequeued cell of another class fails the cast, and a new ContactListCell is made in its
    // place.
    auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(tableView.dequeueReusableCell("ContactListCell"));
    if (!cell) {
        cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, "ContactListCell");
    }
    if (indexPath) {
        cell->setIndexPath(*indexPath);
    }
    // Avatar and name are set on every call, so a reused cell never keeps an earlier user's data;
    // a null user gets the placeholder and an empty name.
    image_view_remote::TvSetImageWithUrl(cell->imageViewShared(), user ? user->userImg.value_or("") : "",
                                         platform::Image::named("AvatarPlaceHolder"));
    cell->textLabel()->setText(user ? user->userName.value_or("") : "");
    return cell;
}

std::shared_ptr<ui::TableViewCell> ContactsViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath)
{
    if (indexPath.section == 0 && indexPath.row == 0) {
        auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(tableView.dequeueReusableCell("FriendCell"));
        if (!cell) {
            cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, "FriendCell");
        }
        cell->imageView()->setImage(platform::Image::named("friendslist_newfriends"));
        cell->textLabel()->setText(kApplyRowText);
        // The one shared badge label is placed into the apply row's cell each time that row is
        // drawn.
        cell->contentView()->addSubview(unapplyCountLabel());
        return cell;
    }
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(tableView.dequeueReusableCell("ContactListCell"));
        if (!cell) {
            cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, "ContactListCell");
        }
        cell->setIndexPath(indexPath);
        // A reused buddy row may still be loading an avatar: the group picture replaces it.
        image_view_remote::TvSetImageWithUrl(cell->imageViewShared(), "", platform::Image::named("friendslist_groups"));
        cell->textLabel()->setText(kGroupRowText);
        return cell;
    }
    FriendDataPtr user;
    // An index outside dataSource leaves `user` null, which draws an empty row instead of reading
    // past the end.
    const size_t list = size_t(indexPath.section - 1);
    if (list < dataSource.size() && indexPath.row >= 0 && size_t(indexPath.row) < dataSource[list].size()) {
        user = dataSource[list][size_t(indexPath.row)];
    }
    return userCell(tableView, user, indexPath);
}

void ContactsViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto* nav = navigationController();
    if (indexPath.section == 0 && indexPath.row == 0) {
        if (nav) {
            // The apply row opens the shared applications screen, the same instance whose list the
            // badge counts.
            nav->pushViewController(ApplyViewController::shareController(), true);
        }
        return;
    }
    if (indexPath.section == 0) {
        // The groups screen is made on the first tap and then kept; later taps reload it before
        // pushing it.
        if (groupController) {
            groupController->reloadDataSource();
        } else {
            groupController = std::make_shared<GroupListViewController>(ui::TableViewStyle::Plain);
        }
        if (nav) {
            nav->pushViewController(groupController, true);
        }
        return;
    }
    const size_t list = size_t(indexPath.section - 1);
    // A tap on a row with no user behind it is ignored.
    if (list >= dataSource.size() || indexPath.row < 0 || size_t(indexPath.row) >= dataSource[list].size()) {
        return;
    }
    FriendDataPtr user = dataSource[list][size_t(indexPath.row)];
    if (!alertIfSelf(user, "friend.notChatSelf")) {
        openChatWith(user);
    }
}

void ContactsViewController::commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                const ui::IndexPath& indexPath)
{
    // For section 0, section − 1 wraps to a huge size_t, but the `section < 1` test rejects that
    // case before the index is used.
    const size_t list = size_t(indexPath.section - 1);
    if (style != ui::TableViewCellEditingStyle::Delete || indexPath.section < 1 || list >= dataSource.size() ||
        indexPath.row < 0 || size_t(indexPath.row) >= dataSource[list].size()) {
        return;
    }
    FriendDataPtr user = dataSource[list][size_t(indexPath.row)];
    if (alertIfSelf(user, "friend.notDeleteSelf")) {
        return;
    }
    auto& im = platform::ImClient::shared();
    const std::string name = accountOf(user);
    // A returned error means the buddy was not removed; a hint shows and the table reloads,
    // redrawing the swiped row as it was.
    if (auto error = im.removeImBuddy(name, true)) {
        showHint(*this, formatWithText(Localized("deleteFailed"), error->description));
        tableView.reloadData();
        return;
    }
    // On success the conversation with the buddy is deleted as well, and the user is taken out of
    // the sections on the spot.
    im.removeImConversation(name, true, true);
    removeFromSections(user);
}

// ---- Search -----------------------------------------------------------------------

// ---- Pull to refresh --------------------------------------------------------------

void ContactsViewController::onElasticRefresh(ui::ElasticRefreshView&)
{
    // The list itself is rebuilt when the client reports the changed buddy list.
    std::weak_ptr<ui::ElasticRefreshView> slime = slimeView();
    // The result is ignored; the callback only ends the refresh animation, holding the view weakly
    // so a view already gone is not touched.
    platform::ImClient::shared().refreshImBuddies(
        [slime](const std::vector<platform::ImBuddyPtr>&, const platform::ImErrorOpt&) {
            if (auto view = slime.lock()) {
                view->endRefresh();
            }
        });
}

// ---- Instant-messaging client -------------------------------------------------------

void ContactsViewController::onImBuddyRequest(const std::string&, const std::string&)
{
    // A new buddy request changes only the inbox count, so only the badge is refreshed.
    reloadApplyView();
}

void ContactsViewController::onImBuddyListChanged(const std::vector<platform::ImBuddyPtr>&)
{
    // Each buddy or blacklist event rebuilds the whole list under a new generation, which drops
    // any reply still pending.
    reloadDataSource();
}

void ContactsViewController::onImRemovedByBuddy(const std::string&)
{
    reloadDataSource();
}

void ContactsViewController::onImBuddyAccepted(const std::string&)
{
    reloadDataSource();
}

void ContactsViewController::onImBuddyAcceptSucceeded(const std::string&)
{
    reloadDataSource();
}

void ContactsViewController::onImBlockedListChanged(const std::vector<std::string>&)
{
    reloadDataSource();
}

void ContactsViewController::onImGroupInvitation(const std::string&, const std::string&, const std::string&)
{
    // Group events refresh the badge and, if the groups screen was ever opened, that screen's
    // list.
    reloadGroupView();
}

void ContactsViewController::onImJoinApplication(const std::string&, const std::string&, const std::string&,
                                                 const std::string&, const platform::ImErrorOpt&)
{
    reloadGroupView();
}
