#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/controls/ListPager.h"
#include "foundation/routes/ScreenRoutes.h"
#include "news/records/newsDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The past subjects: full-width picture rows, twenty a page, with a search
// field above them. The search asks the service for the subjects whose
// title holds the text; while it is active the rows are its results, after
// it the full list. One request of each list is alive at a time: a new one
// cancels that list's request still running, whose answer then never reaches
// the list; a search leaves the subjects' request alone, and back.
//
// A change of the search text and the end of the search start over at page
// 1 and replace the rows of the list shown. Each list keeps its pages in a
// pager of its own: a load-more whose page did not come asks for the same
// page again next time, and a pull-down or a search on its way is not
// cancelled by a load-more (its page 1 replaces the rows anyway).
class SubjectViewController : public ui::ViewController,
                              public routes::SubjectViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ui::SearchResultsUpdating,
                              public ui::SearchBarDelegate {
public:
    static constexpr int64_t kPageSize = 20;
    static constexpr double kRowHeight = 134;
    static constexpr const char* kCellIdentifier = "SubjectPastEventsTableViewCell";

    // The request still out goes with the screen.
    ~SubjectViewController() override;
    std::string className() const override { return "SubjectViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Page 1 of the list shown, for the current text (a pull-down; a search,
    // which asks for another list: should it fail, the next load-more starts
    // that list at page 1).
    void loadSubject(bool anotherText = false);
    // The page after the pages shown of the list shown.
    void loadMore();

    // The list shown: the search results while the search is active, otherwise the subjects.
    const std::vector<newsDataModelPtr>& currentList();

    // Search.
    void updateSearchResultsForSearchController(ui::SearchController& searchController) override;
    void searchBarCancelButtonClicked(ui::SearchBar& searchBar) override {}
    void searchBarTextDidEndEditing(ui::SearchBar& searchBar) override {}
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override {}

    // Table.
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override
    {
        return kRowHeight;
    }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // The request's parameters, in the order they are sent.
    static platform::Json parameters(const std::string& searchKeyWord, int64_t page);

    platform::HttpTaskPtr task;        // the subjects' last request, kept to cancel it
    platform::HttpTaskPtr searchTask;  // the search's last request, kept to cancel it
    // A short page ends a list; a full one, page 1 of a pull-down or a search too, lets it load more.
    ListPager<newsDataModelPtr> subjectPager{pagerSource(task)};
    ListPager<newsDataModelPtr> resultPager{pagerSource(searchTask)};
    // The pager of the list shown.
    ListPager<newsDataModelPtr>& currentPager();
    // The rows of each list, as its pager holds them.
    const std::vector<newsDataModelPtr>& subjetcPastEventsArr = subjectPager.rows();
    const std::vector<newsDataModelPtr>& searchResultArr = resultPager.rows();
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::SearchController> searchController;
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;
    std::string searchKeyWord;

private:
    std::shared_ptr<SubjectViewController> self();
    // How a list asks for its pages (keeping its request in `out`) and reads their replies.
    ListPager<newsDataModelPtr>::Source pagerSource(platform::HttpTaskPtr& out);
    // A page of a list for the current text; that list's request still running is cancelled.
    PageRequest requestPage(const PageTicket& page, platform::HttpTaskPtr& out);
    void pageAnswered(const PageAnswer& answer);

    bool shownActive_ = false;  // the search state the table last showed
};
