#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/controls/ListPager.h"
#include "news/columns/NewsTableHeadView.h"
#include "news/records/NewsOffLineModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/TableViewController.h"

// The headlines list: a banner of featured items above pages of headline
// rows. Each successful load is written to the news cache; a failed one
// shows what the cache holds, as offline records.
//
// Once the rows have fallen back to the cache, the next page that comes
// replaces them and paging starts again from the first page, so the rows and
// the cache never hold a page twice. A load that fails while pages of this
// run show puts the cache's form of them in their place only when the cache
// holds those very rows.
class NewsTableViewController : public ui::TableViewController {
public:
    static constexpr const char* kTitle = "鲜煮头条";
    static constexpr const char* kCellIdentifier = "NewsListCell";
    static constexpr int64_t kPageSize = 20;
    static constexpr double kRowHeight = 100;
    static constexpr int64_t kBannerRepeatTime = 4;

    std::string className() const override { return "NewsTableViewController"; }

    void viewDidLoad() override;
    void requestNewsBannerData();
    void insertJsonIntoNewsHeaderTable();
    // Page 1 of a new generation of the list (after the banner of a pull-down).
    void requestNewsData();
    void loadMore();
    void insertJsonIntoNewsListTable();
    void didReceiveMemoryWarning() override { ui::TableViewController::didReceiveMemoryWarning(); }
    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 1; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void viewWillDisappear(bool animated) override;
    void viewWillAppear(bool animated) override;

    // How a reply of the headlines is read: a successful one brings the
    // items of its "data"; an item is listed once by its id.
    static const PageRules<NewsRow>& newsPages();
    // The pager's: a page's request, and what became of it.
    PageRequest requestPage(const PageTicket& page);
    void pageAnswered(const PageAnswer& answer);

    // The list has no end: an empty page changes nothing, and loading more asks for it again.
    ListPager<NewsRow> pager{kPageSize, ListEnd::NeverEmptyChangesNothing, newsPages(), *this};
    bool isUpRefresh = false;
    std::shared_ptr<NewsTableHeadView> headView;
    std::vector<NewsRow> NewsBannerArr;
    // The rows, as the pager holds them.
    const std::vector<NewsRow>& NewsArr = pager.rows();
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;
    // The rows are the cached ones a failed page load fell back to.
    bool rowsFromCache = false;

private:
    std::shared_ptr<NewsTableViewController> self();
    void receiveBanner(const platform::Json& reply);
    void bannerFailed();
    void pageFailed();
};
