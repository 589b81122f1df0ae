/*
 * Lists public groups page by page, with pull-to-refresh, a search bar over the loaded groups, and
 * a lookup by group id, and opens a detail page for the chosen group. reloadDataSource fetches the
 * first page from an empty cursor and replaces `dataSource`. When the last row appears and the
 * cursor is not empty, willDisplayCell asks loadNextPage for the next page, which is appended. A
 * generation counter, raised only by reloadDataSource, makes answers of replaced loads drop
 * themselves, and `isGettingMore` keeps a second next-page request from starting while one runs.
 * The footer mirrors the load state, and replaced rows are let go on a global dispatch queue.
 */
#include "friends/publicgroups/PublicGroupListViewController.h"

#include "foundation/controls/BaseTableViewCell.h"
#include "foundation/search/EMSearchBar.h"
#include "foundation/search/EMSearchDisplayController.h"
#include "foundation/text/BlankText.h"
#include "foundation/text/Localized.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/groups/GroupBackItem.h"
#include "friends/groups/GroupItem.h"
#include "friends/groups/GroupListViewController.h"
#include "friends/lists/ListSearchParts.h"
#include "friends/publicgroups/GettingMoreFooterView.h"
#include "friends/publicgroups/PublicGroupDetailViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImClient.h"
#include "platform/ui/NavigationController.h"

namespace {

std::shared_ptr<BaseTableViewCell> groupCell(ui::TableView& tableView, const std::string& identifier,
                                             const char* picture, const std::string& text)
{
    // A reused cell that is not a BaseTableViewCell fails the cast and is replaced by a new one.
    auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(tableView.dequeueReusableCell(identifier));
    if (!cell) {
        cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, identifier);
    }
    // The picture is looked up by name on each use, so a reused cell never keeps the previous
    // row's picture.
    cell->imageView()->setImage(platform::Image::named(picture));
    cell->textLabel()->setText(text);
    return cell;
}

}  // namespace

PublicGroupListViewController::PublicGroupListViewController(ui::TableViewStyle style) : ui::TableViewController(style)
{
}

PublicGroupListViewController::~PublicGroupListViewController()
{
    // The rows are handed on, so their last references here are dropped on the global queue.
    releaseRows(std::move(dataSource));
}

void PublicGroupListViewController::releaseRows(std::vector<platform::ImGroupPtr>&& rows)
{
    // An empty list needs nothing released and schedules no work.
    if (rows.empty()) {
        return;
    }
    auto old = std::make_shared<std::vector<platform::ImGroupPtr>>(std::move(rows));
    // The moved rows live in a shared vector captured by the block and are cleared there, away
    // from the calling thread.
    platform::DispatchQueue::global().async([old] { old->clear(); });
}

std::weak_ptr<PublicGroupListViewController> PublicGroupListViewController::weakSelf()
{
    return std::static_pointer_cast<PublicGroupListViewController>(sharedController());
}

std::string PublicGroupListViewController::rowText(const platform::ImGroup& group)
{
    // List rows use the same text as GroupListViewController's rows.
    return GroupListViewController::rowText(group);
}

const std::shared_ptr<ui::ElasticRefreshView>& PublicGroupListViewController::slimeView()
{
    if (!slimeView_) {
        // This controller is the refresh view's delegate, and scroll events reach it only once it
        // exists.
        slimeView_ = list_parts::makeSlimeView(as<ui::ElasticRefreshViewDelegate>());
    }
    return slimeView_;
}

const std::shared_ptr<EMSearchBar>& PublicGroupListViewController::searchBar()
{
    if (!searchBar_) {
        searchBar_ = list_parts::makeSearchBar(as<ui::SearchBarDelegate>());
        // Calling view() here means the bar is built for the loaded view, 44 high across its
        // width.
        searchBar_->setFrame(ui::Rect(0, 0, view()->width(), 44));
        searchBar_->setBackgroundColor(platform::Color::rgbf(0.747, 0.756, 0.751));
    }
    return searchBar_;
}

const std::shared_ptr<GettingMoreFooterView>& PublicGroupListViewController::footerView()
{
    if (!footerView_) {
        // The footer takes the view's width and a fixed height of 50.
        ui::Rect frame = view()->bounds();
        frame.size.height = 50;
        footerView_ = std::make_shared<GettingMoreFooterView>(frame);
    }
    return footerView_;
}

const std::shared_ptr<EMSearchDisplayController>& PublicGroupListViewController::searchController()
{
    if (!searchController_) {
        searchController_ = EMSearchDisplayController::create(searchBar(), this);
        searchController_->setDelegate(as<ui::SearchDisplayDelegate>());
        searchController_->searchResultsTableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        std::weak_ptr<EMSearchDisplayController> weakSearch = searchController_;
        std::weak_ptr<PublicGroupListViewController> weak = weakSelf();
        // Maps a result row to its group and gives null for an out-of-range row or a search
        // controller that is gone. The controller is held weakly because these closures are stored
        // on it.
        auto resultAt = [weakSearch](const ui::IndexPath& path) -> platform::ImGroupPtr {
            auto search = weakSearch.lock();
            if (!search || path.row < 0 || size_t(path.row) >= search->resultsSource.size()) {
                return nullptr;
            }
            return groupOf(search->resultsSource[size_t(path.row)]);
        };
        // Result rows show the subject alone, with the picture of the group's kind.
        searchController_->cellForRowAtIndexPathCompletion = [resultAt](ui::TableView& table,
                                                                        const ui::IndexPath& path) {
            auto group = resultAt(path);
            // The private picture is used unless the group is known to be public, so a null group
            // gets it with empty text.
            const char* picture = group && group->isPublic() ? kPublicPicture : kPrivatePicture;
            return std::static_pointer_cast<ui::TableViewCell>(
                groupCell(table, "ContactListCell", picture, group ? group->groupSubject() : std::string()));
        };
        searchController_->heightForRowAtIndexPathCompletion = [](ui::TableView&, const ui::IndexPath&) {
            return kRowHeight;
        };
        searchController_->didSelectRowAtIndexPathCompletion = [weak, resultAt](ui::TableView& table,
                                                                               const ui::IndexPath& path) {
            // The row is deselected even when the tap leads nowhere.
            table.deselectRowAtIndexPath(path, true);
            auto self = weak.lock();
            auto group = resultAt(path);
            if (!self || !group) {
                return;
            }
            // The keyboard goes away before the detail page is pushed.
            self->searchBar()->resignFirstResponder();
            self->openDetails(group);
        };
    }
    return searchController_;
}

void PublicGroupListViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    setTitle(Localized("title.publicGroup"));
    auto& table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(platform::Color::white());
    table->setTableFooterView(footerView());
    table->setTableHeaderView(searchBar());
    table->addSubview(slimeView());
    // Built now so the search bar is wired to its display controller before the first search.
    searchController();

    std::weak_ptr<PublicGroupListViewController> weak = weakSelf();
    navigationItem().setLeftBarButtonItem(groupBackItem([weak] {
        if (auto self = weak.lock(); self && self->navigationController()) {
            self->navigationController()->popViewController(true);
        }
    }));
    reloadDataSource();
}

// ---- Pages ------------------------------------------------------------------------

void PublicGroupListViewController::reloadDataSource()
{
    hideHud(*this);
    showHudInView(*this, *view(), Localized("loadData"));
    // An empty cursor requests the first page. It also keeps willDisplayCell from asking for more
    // until this load answers.
    cursor.clear();
    // A next page still running answers for the list that this load replaces.
    isGettingMore = false;
    // Raising the generation makes earlier answers drop themselves. A next page started at
    // generation 3 that answers after a refresh moved it to 4 is ignored.
    const uint64_t generation = ++generation_;
    std::weak_ptr<PublicGroupListViewController> weak = weakSelf();
    platform::ImClient::shared().fetchPublicImGroups(
        {}, kPageSize, [weak, generation](const platform::ImPublicGroupPage& page, const platform::ImErrorOpt& error) {
            auto self = weak.lock();
            if (!self || generation != self->generation_) {
                return;
            }
            hideHud(*self);
            if (error) {
                // On failure the old rows stay, and the cursor stays empty, so no next page is
                // requested until a refresh.
                self->footerView()->setState(GettingMoreFooterView::StateFailed);
                return;
            }
            // The moved-from vector is cleared so the new page starts from an empty list.
            releaseRows(std::move(self->dataSource));
            self->dataSource.clear();
            for (const auto& group : page.groups) {
                // Null groups are skipped, so every row holds a group.
                if (group) {
                    self->dataSource.push_back(group);
                }
            }
            self->tableView()->reloadData();
            self->cursor = page.cursor;
            // An empty cursor from the server means the last page has arrived.
            self->footerView()->setState(self->cursor.empty() ? GettingMoreFooterView::StateNoMore
                                                              : GettingMoreFooterView::StateMore);
        });
}

void PublicGroupListViewController::loadNextPage()
{
    footerView()->setState(GettingMoreFooterView::StateLoading);
    isGettingMore = true;
    // The current generation is kept without raising it, so a refresh started meanwhile makes this
    // page drop itself.
    const uint64_t generation = generation_;
    std::weak_ptr<PublicGroupListViewController> weak = weakSelf();
    platform::ImClient::shared().fetchPublicImGroups(
        cursor, kPageSize,
        [weak, generation](const platform::ImPublicGroupPage& page, const platform::ImErrorOpt& error) {
            auto self = weak.lock();
            // A first page started since: this page belongs to the list it replaced.
            if (!self || generation != self->generation_) {
                return;
            }
            // Reset before the error check, so a failed page is retried when the last row appears
            // again.
            self->isGettingMore = false;
            if (error) {
                self->footerView()->setState(GettingMoreFooterView::StateFailed);
                return;
            }
            // New groups are appended after the rows already shown, with nulls skipped.
            for (const auto& group : page.groups) {
                if (group) {
                    self->dataSource.push_back(group);
                }
            }
            self->tableView()->reloadData();
            self->cursor = page.cursor;
            self->footerView()->setState(self->cursor.empty() ? GettingMoreFooterView::StateNoMore
                                                              : GettingMoreFooterView::StateMore);
        });
}

// ---- Table ------------------------------------------------------------------------

int PublicGroupListViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataSource.size());
}

std::shared_ptr<ui::TableViewCell> PublicGroupListViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                       const ui::IndexPath& indexPath)
{
    platform::ImGroupPtr group;
    // An out-of-range row gets an empty cell instead of reading past the list.
    if (indexPath.row >= 0 && size_t(indexPath.row) < dataSource.size()) {
        group = dataSource[size_t(indexPath.row)];
    }
    return groupCell(tableView, "GroupCell", kPublicPicture, group ? rowText(*group) : std::string());
}

void PublicGroupListViewController::willDisplayCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath& indexPath)
{
    // With 20 rows, showing row 19 (20 == 19 + 1) starts the next page, but only if a cursor
    // remains and no page is loading.
    if (!isGettingMore && dataSource.size() == size_t(indexPath.row) + 1 && !cursor.empty()) {
        loadNextPage();
    }
}

void PublicGroupListViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Rows are checked against the list, since a tap may land on a row that is no longer there.
    if (indexPath.row >= 0 && size_t(indexPath.row) < dataSource.size()) {
        openDetails(dataSource[size_t(indexPath.row)]);
    }
}

void PublicGroupListViewController::openDetails(const platform::ImGroupPtr& group)
{
    if (!group) {
        return;
    }
    // The detail page gets only the id and fetches the group itself, and it is titled with the
    // subject.
    auto details = std::make_shared<PublicGroupDetailViewController>(group->groupId());
    details->setTitle(group->groupSubject());
    if (auto* nav = navigationController()) {
        nav->pushViewController(details, true);
    }
}

void PublicGroupListViewController::scrollViewDidScroll(ui::ScrollView&)
{
    // Events that arrive before the refresh view exists are ignored.
    if (slimeView_) {
        slimeView_->scrollViewDidScroll();
    }
}

void PublicGroupListViewController::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    if (slimeView_) {
        slimeView_->scrollViewDidEndDragging();
    }
}

void PublicGroupListViewController::onElasticRefresh(ui::ElasticRefreshView& view)
{
    // The refresh view is ended at once, and the load's progress shows in the HUD instead.
    reloadDataSource();
    view.endRefresh();
}

// ---- Search -----------------------------------------------------------------------

bool PublicGroupListViewController::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    // The cancel button appears animated as editing begins.
    bar.setShowsCancelButton(true, true);
    return true;
}

void PublicGroupListViewController::searchBarTextDidChange(ui::SearchBar&, const std::string& text)
{
    // Each keystroke searches a fresh copy of the groups loaded so far, matched by subject, and
    // null groups give no text to match.
    searchSource_ = std::make_shared<RealtimeSearchUtil::Items>(dataSource.begin(), dataSource.end());
    list_parts::search(
        searchSource_, text,
        [](const std::any& item) -> std::optional<std::string> {
            auto group = groupOf(item);
            return group ? std::optional<std::string>(group->groupSubject()) : std::nullopt;
        },
        searchController());
}

void PublicGroupListViewController::showOnlyResult(const platform::ImGroupPtr& group)
{
    auto& search = searchController();
    // The results are replaced by this single group.
    search->resultsSource.assign(1, group);
    search->searchResultsTableView()->reloadData();
}

void PublicGroupListViewController::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    bar.resignFirstResponder();
    // When the typed text already matched loaded groups, the search button only hides the
    // keyboard.
    if (!searchController()->resultsSource.empty()) {
        return;
    }
    // Spaces typed around the number are not looked for.
    const std::string text = trimmedText(bar.text());
    // An exact id match among the loaded groups is shown without asking the server.
    for (const auto& group : dataSource) {
        if (group && group->groupId() == text) {
            showOnlyResult(group);
            return;
        }
    }
    hideHud(*this);
    showHudInView(*this, *view(), Localized("searching"));
    std::weak_ptr<PublicGroupListViewController> weak = weakSelf();
    // Otherwise the server is asked for the id, and an error or no group shows "notFound".
    platform::ImClient::shared().searchPublicImGroup(
        text, [weak](const platform::ImGroupPtr& group, const platform::ImErrorOpt& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            hideHud(*self);
            if (error || !group) {
                showHint(*self, Localized("notFound"));
                return;
            }
            self->showOnlyResult(group);
        });
}

void PublicGroupListViewController::searchBarCancelButtonClicked(ui::SearchBar& bar)
{
    list_parts::cancel(bar);
}

void PublicGroupListViewController::searchDisplayControllerDidEndSearch(ui::SearchDisplayController&)
{
    // The search bar goes back into the table header once a search ends, so the list keeps it at
    // the top.
    tableView()->setTableHeaderView(searchBar());
}
