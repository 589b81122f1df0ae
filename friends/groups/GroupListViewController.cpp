/*
 * Lists the groups that the IM client reports as the member's, each row showing the group's
 * subject or, when the subject is empty, its id; tapping a row or a search result opens that
 * group's chat. dataSource is refilled from the client when the view loads, on group-list and
 * group-info events, and from the list fetched by pull-to-refresh. The search bar, the search
 * display controller and the elastic refresh view are each made on first use and kept after that.
 * viewDidLoad registers the screen as an IM listener, builds those parts and then loads the data.
 */
#include "friends/groups/GroupListViewController.h"

#include "foundation/controls/BaseTableViewCell.h"
#include "foundation/search/EMSearchBar.h"
#include "foundation/search/EMSearchDisplayController.h"
#include "foundation/requests/TvHttpTool.h"
#include "friends/groups/CreateGroupViewController.h"
#include "friends/groups/GroupItem.h"
#include "friends/lists/ListSearchParts.h"
#include "friends/publicgroups/PublicGroupListViewController.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImClient.h"
#include "platform/ui/NavigationController.h"

namespace {

// Reuses a dequeued cell when it is a BaseTableViewCell and otherwise makes a Default-style one.
// Either way the picture and the text are set again, so a reused cell keeps no stale text. Empty
// text gives a row that shows only the picture.
std::shared_ptr<BaseTableViewCell> groupCell(ui::TableView& tableView, const std::string& identifier,
                                             const std::string& text)
{
    auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(tableView.dequeueReusableCell(identifier));
    if (!cell) {
        cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, identifier);
    }
    cell->imageView()->setImage(platform::Image::named(GroupListViewController::kGroupPicture));
    cell->textLabel()->setText(text);
    return cell;
}

}  // namespace

GroupListViewController::GroupListViewController(ui::TableViewStyle style) : ui::TableViewController(style) {}

// The client holds its listeners weakly: a released screen hears nothing more.
GroupListViewController::~GroupListViewController() = default;

// A group with no subject is listed by its id: a subject of "" and an id of "123" give "123".
std::string GroupListViewController::rowText(const platform::ImGroup& group)
{
    const std::string subject = group.groupSubject();
    return subject.empty() ? group.groupId() : subject;
}

const std::shared_ptr<ui::ElasticRefreshView>& GroupListViewController::slimeView()
{
    // Made once, with this screen as its delegate. The scroll callbacks test slimeView_ directly,
    // so scrolling never creates the view.
    if (!slimeView_) {
        slimeView_ = list_parts::makeSlimeView(as<ui::ElasticRefreshViewDelegate>());
    }
    return slimeView_;
}

const std::shared_ptr<EMSearchBar>& GroupListViewController::searchBar()
{
    if (!searchBar_) {
        searchBar_ = list_parts::makeSearchBar(as<ui::SearchBarDelegate>());
        // Sized to the view's width at the moment of creation and 44 points high; later changes in
        // width are not applied here.
        searchBar_->setFrame(ui::Rect(0, 0, view()->width(), 44));
    }
    return searchBar_;
}

const std::shared_ptr<EMSearchDisplayController>& GroupListViewController::searchController()
{
    if (!searchController_) {
        // Calling searchBar() here creates the bar if it does not exist yet, so the two parts are
        // always paired.
        searchController_ = EMSearchDisplayController::create(searchBar(), this);
        searchController_->setDelegate(as<ui::SearchDisplayDelegate>());
        searchController_->searchResultsTableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        // The closures hold only weak pointers, so the search controller's closures keep neither
        // it nor this screen alive.
        std::weak_ptr<EMSearchDisplayController> weakSearch = searchController_;
        std::weak_ptr<ui::ViewController> weak = sharedController();
        auto resultAt = [weakSearch](const ui::IndexPath& path) -> platform::ImGroupPtr {
            auto search = weakSearch.lock();
            // Returns null when the search controller is gone, when the row is outside
            // resultsSource, or when the item holds no group.
            if (!search || path.row < 0 || size_t(path.row) >= search->resultsSource.size()) {
                return nullptr;
            }
            return groupOf(search->resultsSource[size_t(path.row)]);
        };
        // Result rows show the subject alone, without the id in its place.
        searchController_->cellForRowAtIndexPathCompletion = [resultAt](ui::TableView& table,
                                                                        const ui::IndexPath& path) {
            // A missing group gives a cell with empty text rather than a failure.
            auto group = resultAt(path);
            return std::static_pointer_cast<ui::TableViewCell>(
                groupCell(table, "ContactListCell", group ? group->groupSubject() : std::string()));
        };
        searchController_->heightForRowAtIndexPathCompletion = [](ui::TableView&, const ui::IndexPath&) {
            return kRowHeight;
        };
        searchController_->didSelectRowAtIndexPathCompletion = [weak, resultAt](ui::TableView& table,
                                                                               const ui::IndexPath& path) {
            table.deselectRowAtIndexPath(path, true);
            auto self = std::static_pointer_cast<GroupListViewController>(weak.lock());
            auto group = resultAt(path);
            if (!self || !group) {
                return;
            }
            // A tapped result first dismisses the keyboard. It then opens the chat without setting
            // the chat's title or delegate, unlike a tap on the main list.
            self->searchBar()->resignFirstResponder();
            self->openGroupChat(group, false);
        };
    }
    return searchController_;
}

void GroupListViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    setTitle("我的群组");
    setEdgesForExtendedLayout(ui::RectEdgeNone);

    auto& client = platform::ImClient::shared();
    // Removing before adding stops a repeated viewDidLoad from registering the screen twice. The
    // cast selects the same ImChatDelegate base that as<> shares.
    client.removeImListener(static_cast<const platform::ImChatDelegate*>(this));
    client.addImListener(as<platform::ImChatDelegate>());
    listening_ = true;

    auto& table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(platform::Color::white());
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setTableHeaderView(searchBar());
    table->addSubview(slimeView());

    // Called only to build the search display controller and its closures before the first search.
    searchController();
    reloadDataSource();
}

void GroupListViewController::reloadDataSource()
{
    // Replaces the list with the client's current groups. The table is reloaded only once its view
    // exists, so an earlier call just fills dataSource.
    dataSource = platform::ImClient::shared().myImGroups();
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

void GroupListViewController::onImGroupListChanged(const std::vector<platform::ImGroupPtr>&,
                                                   const platform::ImErrorOpt&)
{
    reloadDataSource();
}

void GroupListViewController::onImGroupInfoChanged(const platform::ImGroupPtr&, const platform::ImErrorOpt& error)
{
    // An info change that carries an error leaves the list as it is, while a list change reloads
    // whatever its error.
    if (!error) {
        reloadDataSource();
    }
}

void GroupListViewController::avatarWithChatter(const std::string& chatter,
                                                std::function<void(const FriendDataPtr&)> successBlock,
                                                std::function<void(const platform::HttpError&)> failedBlock)
{
    // Hands both callbacks to the user-detail request unchanged.
    TvHttpTool::GetUserDetailInfo(chatter, false, std::move(successBlock), std::move(failedBlock));
}

// ---- Table ------------------------------------------------------------------------

int GroupListViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataSource.size());
}

std::shared_ptr<ui::TableViewCell> GroupListViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath)
{
    platform::ImGroupPtr group;
    // A row outside dataSource gets a cell with empty text instead of reading past the end of the
    // vector.
    if (indexPath.row >= 0 && size_t(indexPath.row) < dataSource.size()) {
        group = dataSource[size_t(indexPath.row)];
    }
    return groupCell(tableView, "GroupCell", group ? rowText(*group) : std::string());
}

double GroupListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

void GroupListViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= 0 && size_t(indexPath.row) < dataSource.size()) {
        openGroupChat(dataSource[size_t(indexPath.row)], true);
    }
}

void GroupListViewController::openGroupChat(const platform::ImGroupPtr& group, bool withTitleAndDelegate)
{
    if (!group) {
        return;
    }
    // The chat is routed by the group's id. The title is set only when the route produced a
    // screen.
    auto chat = routes::open<routes::ChatViewController>(group->groupId(), true);
    if (withTitleAndDelegate) {
        if (chat.screen()) {
            chat.screen()->setTitle(group->groupSubject());
        }
        chat->setDelelgate(as<ChatViewControllerDelegate>());
    }
    chat.push(navigationController(), true);
}

void GroupListViewController::scrollViewDidScroll(ui::ScrollView&)
{
    if (slimeView_) {
        slimeView_->scrollViewDidScroll();
    }
}

void GroupListViewController::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    if (slimeView_) {
        slimeView_->scrollViewDidEndDragging();
    }
}

// ---- Search -----------------------------------------------------------------------

bool GroupListViewController::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(true, true);
    return true;
}

void GroupListViewController::searchBarTextDidChange(ui::SearchBar&, const std::string& text)
{
    // Each keystroke searches a fresh copy of dataSource held in searchSource_, so a reload during
    // the search does not change the items being matched.
    searchSource_ = std::make_shared<RealtimeSearchUtil::Items>(dataSource.begin(), dataSource.end());
    list_parts::search(
        searchSource_, text,
        [](const std::any& item) -> std::optional<std::string> {
            // An item that holds no group yields no text to match against.
            auto group = groupOf(item);
            return group ? std::optional<std::string>(group->groupSubject()) : std::nullopt;
        },
        searchController());
}

void GroupListViewController::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    bar.resignFirstResponder();
}

void GroupListViewController::searchBarCancelButtonClicked(ui::SearchBar& bar)
{
    list_parts::cancel(bar);
}

void GroupListViewController::searchDisplayControllerDidEndSearch(ui::SearchDisplayController&)
{
    // Back to the top of the table.
    auto& table = tableView();
    // Clearing and then setting the header again puts the search bar back as the table's header
    // once the search display ends.
    table->setTableHeaderView(nullptr);
    table->setTableHeaderView(searchBar());
}

// ---- Pull to refresh --------------------------------------------------------------

void GroupListViewController::onElasticRefresh(ui::ElasticRefreshView& view)
{
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // The fetched list replaces dataSource only on success and only while the screen is still
    // alive.
    platform::ImClient::shared().refreshMyImGroups(
        [weak](const std::vector<platform::ImGroupPtr>& groups, const platform::ImErrorOpt& error) {
            auto self = std::static_pointer_cast<GroupListViewController>(weak.lock());
            if (!self || error) {
                return;
            }
            self->dataSource = groups;
            self->tableView()->reloadData();
        });
    // The refresh ends right away, before the fetch answers, so the indicator does not wait for
    // the network.
    view.endRefresh();
}

// ---- Screens no control opens --------------------------------------------------------

void GroupListViewController::createGroup()
{
    // Does nothing when the screen is not inside a navigation controller.
    if (auto* nav = navigationController()) {
        nav->pushViewController(std::make_shared<CreateGroupViewController>(), true);
    }
}

void GroupListViewController::showPublicGroupList()
{
    // Like createGroup, this pushes nothing when there is no navigation controller.
    if (auto* nav = navigationController()) {
        nav->pushViewController(std::make_shared<PublicGroupListViewController>(ui::TableViewStyle::Plain), true);
    }
}
