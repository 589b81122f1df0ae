/*
 * Shows a table of the users the logged-in account follows, sorted into pinyin sections below a
 * fixed first row that opens the group list, with a search mode, pull to refresh and swipe to
 * unfollow. reloadDataSource clears both lists and asks TvTools for every followed user. Only the
 * latest answer goes to fillLists, which keeps the non-null users in contactsSource and appends
 * their sections to dataSource. Table section 0 is the group row and section n shows dataSource[n
 * - 1]; each row lookup checks both indices, so an out-of-range path gives an empty cell or does
 * nothing. Closures handed to TvTools and the search controller hold the screen weakly and return
 * early once it is gone.
 */
#include "friends/QvFollowingUserViewController.h"

#include <algorithm>

#include "foundation/account/TvuserInfoTool.h"
#include "foundation/controls/BaseTableViewCell.h"
#include "foundation/search/EMSearchBar.h"
#include "foundation/search/EMSearchDisplayController.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/text/Localized.h"
#include "foundation/account/TvTools.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/groups/GroupListViewController.h"
#include "friends/lists/ListSearchParts.h"
#include "friends/lists/PinyinSections.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImClient.h"
#include "platform/ui/IndexedCollation.h"
#include "platform/ui/Label.h"

namespace {

std::shared_ptr<QvFollowingUserViewController>& sharedFollowingScreen()
{
    static std::shared_ptr<QvFollowingUserViewController> one;
    return one;
}

}  // namespace

std::shared_ptr<QvFollowingUserViewController> QvFollowingUserViewController::shareInstance()
{
    auto& one = sharedFollowingScreen();
    // One per account: after another account logged in, the screen (with the
    // list it holds) is made anew for it.
    const std::string owner = TvuserInfoTool::loginPomar();
    if (!one || one->owner_ != owner) {
        one = std::make_shared<QvFollowingUserViewController>();
        one->owner_ = owner;
    }
    return one;
}

void QvFollowingUserViewController::resetSharedForTesting()
{
    // Only the shared pointer is dropped; other holders keep their screen.
    sharedFollowingScreen().reset();
}

QvFollowingUserViewController::QvFollowingUserViewController() = default;

// The client holds its listeners weakly: a released screen hears nothing more.
QvFollowingUserViewController::~QvFollowingUserViewController() = default;

// ---- Lazily made parts ----------------------------------------------------------

const std::shared_ptr<EMSearchDisplayController>& QvFollowingUserViewController::searchController()
{
    // Built on first use; viewDidLoad calls this, so the search controller exists before the view
    // is shown.
    if (!searchController_) {
        searchController_ = EMSearchDisplayController::create(searchBar(), this);
        searchController_->searchResultsTableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        // The closures capture weak pointers to the screen and to the search controller, so the
        // search controller's own closures keep neither of them alive.
        std::weak_ptr<ui::ViewController> weak = sharedController();
        auto self = [weak] { return std::static_pointer_cast<QvFollowingUserViewController>(weak.lock()); };
        std::weak_ptr<EMSearchDisplayController> weakSearch = searchController_;
        searchController_->cellForRowAtIndexPathCompletion = [self, weakSearch](ui::TableView& table,
                                                                                const ui::IndexPath& path) {
            auto me = self();
            auto search = weakSearch.lock();
            FriendDataPtr user;
            // A row outside the results, or a released search controller, gives a cell for no
            // user; once the screen is gone, the cell is a plain one.
            if (search && path.row >= 0 && size_t(path.row) < search->resultsSource.size()) {
                user = userOf(search->resultsSource[size_t(path.row)]);
            }
            return me ? me->userCell(table, user)
                      : std::shared_ptr<ui::TableViewCell>(std::make_shared<BaseTableViewCell>());
        };
        searchController_->heightForRowAtIndexPathCompletion = [](ui::TableView&, const ui::IndexPath&) {
            return kRowHeight;
        };
        searchController_->didSelectRowAtIndexPathCompletion = [self, weakSearch](ui::TableView& table,
                                                                                  const ui::IndexPath& path) {
            table.deselectRowAtIndexPath(path, true);
            auto me = self();
            auto search = weakSearch.lock();
            if (!me || !search || path.row < 0 || size_t(path.row) >= search->resultsSource.size()) {
                return;
            }
            FriendDataPtr user = userOf(search->resultsSource[size_t(path.row)]);
            // The keyboard is dismissed before the chat is pushed.
            me->searchBar()->resignFirstResponder();
            me->openChatWith(user);
        };
    }
    return searchController_;
}

// ---- Life cycle -------------------------------------------------------------------

void QvFollowingUserViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    listenToImClient();
    searchController();
    auto& root = view();
    root->setBackgroundColor(platform::Color::white());
    setEdgesForExtendedLayout(ui::RectEdgeNone);

    auto& bar = searchBar();
    bar->setFrame(ui::Rect(0, 0, root->width(), 44));
    root->addSubview(bar);

    auto& table = tableView();
    // The table starts below the 44-point bar and runs 49 points past the bottom of the view, and
    // the 49-point bottom inset lets the last rows scroll above that overhang. For a 600-point
    // view the table is 600 - 44 + 49 = 605 points high.
    table->setFrame(ui::Rect(0, bar->height(), root->width(), root->height() - bar->height() + 49));
    table->setContentInset(ui::EdgeInsets{0, 0, 49, 0});
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(platform::Color::white());
    table->setAutoresizingMask(ui::FlexibleHeight);
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setSectionIndexColor(platform::Color::rgbf(76 / 255.0, 76 / 255.0, 76 / 255.0));
    table->setSectionIndexBackgroundColor(platform::Color::clear());
    table->addSubview(slimeView());
    root->addSubview(table);

    // The view is loaded by now, so this reload sends the request instead of loading the view
    // again.
    reloadDataSource();
}

void QvFollowingUserViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // contactsSource holds only users from an answer, so the hint shows whenever no followed user
    // has arrived yet or none exist.
    if (contactsSource.empty()) {
        showHint(*this, kEmptyHint);
    }
}

// ---- Loading ----------------------------------------------------------------------

void QvFollowingUserViewController::reloadDataSource()
{
    listenToImClient();
    if (!isViewLoaded()) {
        // Loading the view runs the reload: one request, each user once.
        loadViewIfNeeded();
        return;
    }
    auto& root = view();
    // Each reload takes a new generation number. An answer carries the number it was asked with
    // and is dropped once a later reload has started.
    const uint64_t generation = ++reloadGeneration_;
    // Both lists are emptied before the request, so fillLists appends to empty lists.
    dataSource.clear();
    contactsSource.clear();
    // The table must not ask for rows of the emptied lists until the answer comes.
    if (tableView_) {
        tableView_->reloadData();
    }
    // Any HUD left from an earlier reload is hidden before a new one is shown in the root view;
    // fillLists hides it when the answer arrives.
    hideHud(*this);
    showHudInView(*this, *root, "");
    std::weak_ptr<ui::ViewController> weak = sharedController();
    auto answer = [weak, generation](const std::vector<FriendDataPtr>& users) {
        auto self = std::static_pointer_cast<QvFollowingUserViewController>(weak.lock());
        if (!self || generation != self->reloadGeneration_) {
            return;  // a later reload asked again
        }
        self->fillLists(users);
    };
    TvTools::getAllFollowingPeopleSucceedBlock(
        answer, [weak, generation, answer](const platform::HttpError& error, const std::vector<FriendDataPtr>& kept) {
            auto self = std::static_pointer_cast<QvFollowingUserViewController>(weak.lock());
            if (!self || generation != self->reloadGeneration_) {
                return;
            }
            // On failure the error is shown, and the users the failure callback still hands over
            // are listed as if they were the answer, so the list may be partial rather than empty.
            showHint(*self, error.description);
            answer(kept);
        });
}

void QvFollowingUserViewController::fillLists(const std::vector<FriendDataPtr>& users)
{
    // Null users are skipped, so every entry of contactsSource and of the sections holds a user.
    for (const auto& user : users) {
        if (user) {
            contactsSource.push_back(user);
        }
    }
    // The sorted sections are appended after the existing ones, which the reload has already
    // emptied.
    auto sections = sortDataArray(contactsSource);
    dataSource.insert(dataSource.end(), sections.begin(), sections.end());
    tableView()->reloadData();
    hideHud(*this);
}

std::string QvFollowingUserViewController::sortKey(const FriendData& user)
{
    return pinyin_sections::sortKey(user);
}

// ---- Chat -------------------------------------------------------------------------

void QvFollowingUserViewController::openChatWith(const FriendDataPtr& user)
{
    if (!user) {
        return;
    }
    // The chat is opened with the user's hxKey, or an empty key when it is missing; the title is
    // set only when the route gave a screen.
    auto chat = routes::open<routes::ChatViewController>(user->hxKey.value_or(""), false);
    if (chat.screen()) {
        chat.screen()->setTitle(user->userName.value_or(""));
    }
    chat->setPomar(user->pomar.value_or(""));
    chat->setDelelgate(as<ChatViewControllerDelegate>());
    chat.push(navigationController(), true);
}

void QvFollowingUserViewController::avatarWithChatter(const std::string& chatter,
                                                      std::function<void(const FriendDataPtr&)> successBlock,
                                                      std::function<void(const platform::HttpError&)> failedBlock)
{
    // Looks the user up by the chatter's key and hands over only the record, dropping the second
    // value; an empty callback is skipped.
    TvTools::getOneUserInfomationByHxKey(
        chatter,
        [successBlock](const FriendDataPtr& record, const std::optional<std::string>&) {
            if (successBlock) {
                successBlock(record);
            }
        },
        [failedBlock](const platform::HttpError& error) {
            if (failedBlock) {
                failedBlock(error);
            }
        });
}

// ---- Table ------------------------------------------------------------------------

int QvFollowingUserViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Section 0 is the fixed group row, and a section past the lists has no rows.
    if (section == 0) {
        return 1;
    }
    const size_t list = size_t(section - 1);
    return list < dataSource.size() ? int(dataSource[list].size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QvFollowingUserViewController::userCell(ui::TableView& tableView,
                                                                           const FriendDataPtr& user)
{
    // Cells are reused by the "ContactListCell" identifier, and a new one is made when none is
    // free.
    auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(tableView.dequeueReusableCell("ContactListCell"));
    if (!cell) {
        cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, "ContactListCell");
    }
    const auto placeholder = platform::Image::named("AvatarPlaceHolder");
    // For a null user, both the URL and the name are empty.
    image_view_remote::TvSetImageWithUrl(cell->imageViewShared(), user ? user->userImg.value_or("") : "", placeholder);
    cell->textLabel()->setText(user ? user->userName.value_or("") : "");
    return cell;
}

std::shared_ptr<ui::TableViewCell> QvFollowingUserViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                        const ui::IndexPath& indexPath)
{
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(tableView.dequeueReusableCell("FriendCell"));
        if (!cell) {
            cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, "FriendCell");
        }
        cell->imageView()->setImage(platform::Image::named("friendslist_groups"));
        cell->textLabel()->setText(kGroupRowText);
        return cell;
    }
    FriendDataPtr user;
    const size_t list = size_t(indexPath.section - 1);
    if (list < dataSource.size() && indexPath.row >= 0 && size_t(indexPath.row) < dataSource[list].size()) {
        user = dataSource[list][size_t(indexPath.row)];
    }
    return userCell(tableView, user);
}

void QvFollowingUserViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 0) {
        // The group list is made once and kept; on later selections it is reloaded before being
        // pushed again.
        if (groupController) {
            groupController->reloadDataSource();
        } else {
            groupController = std::make_shared<GroupListViewController>(ui::TableViewStyle::Plain);
        }
        // Without a navigation controller nothing is pushed.
        if (auto* nav = navigationController()) {
            nav->pushViewController(groupController, true);
        }
        return;
    }
    const size_t list = size_t(indexPath.section - 1);
    if (list < dataSource.size() && indexPath.row >= 0 && size_t(indexPath.row) < dataSource[list].size()) {
        openChatWith(dataSource[list][size_t(indexPath.row)]);
    }
}

std::string QvFollowingUserViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                                             const ui::IndexPath&)
{
    return "取消关注";
}

void QvFollowingUserViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                       const ui::IndexPath& indexPath)
{
    // Only a delete on an existing user row goes on; section 0, the group row, is rejected by the
    // section test.
    const size_t list = size_t(indexPath.section - 1);
    if (style != ui::TableViewCellEditingStyle::Delete || indexPath.section < 1 || list >= dataSource.size() ||
        indexPath.row < 0 || size_t(indexPath.row) >= dataSource[list].size()) {
        return;
    }
    FriendDataPtr user = dataSource[list][size_t(indexPath.row)];
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // A failure shows the reason and reloads the table, which redraws the row that is still in
    // place.
    auto refused = [weak](const std::string& reason) {
        auto self = std::static_pointer_cast<QvFollowingUserViewController>(weak.lock());
        if (!self) {
            return;
        }
        showHint(*self, formatWithText(Localized("deleteFailed"), reason));
        self->tableView()->reloadData();
    };
    TvTools::addOrDeleteLocalFollowingPeopleByPomarStr(
        user->pomar.value_or(""), 1, user,
        [weak, user, refused](bool done, const std::optional<std::string>& message) {
            if (!done) {
                refused(message.value_or(""));
                return;
            }
            // After a successful unfollow, the user's conversation is removed even when the screen
            // is gone; only removing the user from the sections needs the screen.
            platform::ImClient::shared().removeImConversation(user->hxKey.value_or(""), true, true);
            if (auto self = std::static_pointer_cast<QvFollowingUserViewController>(weak.lock())) {
                self->removeFromSections(user);
            }
        },
        [refused](const platform::HttpError& error) { refused(error.description); });
}

// ---- Search -----------------------------------------------------------------------

// ---- Pull to refresh --------------------------------------------------------------

void QvFollowingUserViewController::onElasticRefresh(ui::ElasticRefreshView& view)
{
    reloadDataSource();
    // The refresh view is ended at once, not when the answer arrives; the HUD shown by the reload
    // stays up until fillLists hides it.
    view.endRefresh();
}
