#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/search/RealtimeSearchUtil.h"
#include "platform/im/ImTypes.h"
#include "platform/ui/ElasticRefreshView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableViewController.h"

class EMSearchBar;
class EMSearchDisplayController;
class GettingMoreFooterView;

// The public chat groups of the instant-messaging service in cursor pages of
// 50: a pull loads the first page again, the last row coming into view loads
// the next one, and the search filters the loaded groups by subject or asks
// the service for an exact group id. A tap opens the group's details.
class PublicGroupListViewController : public ui::TableViewController,
                                      public ui::SearchBarDelegate,
                                      public ui::SearchDisplayDelegate,
                                      public ui::ElasticRefreshViewDelegate {
public:
    static constexpr int kPageSize = 50;
    static constexpr double kRowHeight = 50;
    static constexpr const char* kPublicPicture = "groupPublicHeader";
    static constexpr const char* kPrivatePicture = "groupPrivateHeader";

    explicit PublicGroupListViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);
    ~PublicGroupListViewController() override;
    std::string className() const override { return "PublicGroupListViewController"; }

    // The loaded groups in the service's order.
    std::vector<platform::ImGroupPtr> dataSource;
    // The next page's cursor; empty when there is none.
    std::string cursor;
    // A next-page request is running.
    bool isGettingMore = false;

    const std::shared_ptr<ui::ElasticRefreshView>& slimeView();
    const std::shared_ptr<EMSearchBar>& searchBar();
    const std::shared_ptr<EMSearchDisplayController>& searchController();
    const std::shared_ptr<GettingMoreFooterView>& footerView();

    // Loads the first page again.
    void reloadDataSource();
    // The text of a main row: the subject, else the id.
    static std::string rowText(const platform::ImGroup& group);

    void viewDidLoad() override;

    // Table
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Search
    bool searchBarShouldBeginEditing(ui::SearchBar& bar) override;
    bool searchBarShouldEndEditing(ui::SearchBar&) override { return true; }
    void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& bar) override;
    void searchDisplayControllerDidEndSearch(ui::SearchDisplayController& controller) override;

    // Pull to refresh
    void onElasticRefresh(ui::ElasticRefreshView& view) override;

private:
    template <class T>
    std::shared_ptr<T> as()
    {
        return std::shared_ptr<T>(sharedController(), static_cast<T*>(this));
    }
    std::weak_ptr<PublicGroupListViewController> weakSelf();
    void loadNextPage();
    void openDetails(const platform::ImGroupPtr& group);
    void showOnlyResult(const platform::ImGroupPtr& group);
    // Hands `rows` to the global queue, which empties them off the main thread.
    static void releaseRows(std::vector<platform::ImGroupPtr>&& rows);

    std::shared_ptr<ui::ElasticRefreshView> slimeView_;
    std::shared_ptr<EMSearchBar> searchBar_;
    std::shared_ptr<EMSearchDisplayController> searchController_;
    std::shared_ptr<GettingMoreFooterView> footerView_;
    std::shared_ptr<RealtimeSearchUtil::Items> searchSource_;
    // Counts first-page requests: an answer to a request made before the
    // newest first page started is stale and dropped.
    uint64_t generation_ = 0;
};
