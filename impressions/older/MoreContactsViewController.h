#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "impressions/records/QSFriendInfoModel.h"
#include "news/records/newsDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// "邻友": the members who applied for an impression, ten a page, with
// pull-down refresh, load-more and a gender filter behind the right bar
// button. A row opens the impression in the item detail page.
//
// Each reply is applied against the page asked for at that moment, without
// judging "success". A reply without a "data" list is no page at all: the rows
// and the footer stay and its "message" shows. A load-more that fails or
// brings no list gives its page back, so the next one asks for it again.
class MoreContactsViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    static constexpr const char* kTitle = "邻友";
    static constexpr int64_t kPageSize = 10;

    std::string className() const override { return "MoreContactsViewController"; }

    void viewDidLoad() override;
    void setUpUI();
    void moreFunc();
    // Loads page `pageIndex()` of the current filter.
    void loadData();
    // Loads `page` with the filter `gender`: page 1 replaces the rows (and
    // sets the filter) when it arrives, a later page adds to them.
    void loadPage(int32_t page, int64_t gender);
    newsDataModelPtr toNewsDataModelWithFriendInfoModel(const QSFriendInfoModel& model) const;
    // The "gender" a row of the filter menu chooses: 2 women, 1 men, 0 any.
    static int64_t genderOfMenuRow(int row);

    // The last page shown (0 reads as 1 and becomes it). It moves only when a
    // page arrives: a pull-down or a filter asks for page 1 and loading more
    // for the page after this one.
    int32_t pageIndex();
    void setPageIndex(int32_t value) { pageIndex_ = value; }

    const std::shared_ptr<ui::TableView>& tableView();
    const std::vector<std::string>& menuTitleArr();

    // Table.
    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 1; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    std::vector<QSFriendInfoModelPtr> dataArray;
    int64_t genderType = 0;  // the filter of the rows shown
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;
    std::shared_ptr<ui::BarButtonItem> moreItem;

private:
    std::shared_ptr<MoreContactsViewController> self();
    void receivePage(int32_t page, int64_t gender, const platform::Json& reply);
    void pageFailed(const std::string& hint);
    void endRefresh();

    int32_t pageIndex_ = 0;
    // Counts the starts at page 1; a reply to an earlier start is dropped.
    uint64_t listGeneration_ = 0;
    std::shared_ptr<ui::TableView> tableView_;
    std::vector<std::string> menuTitleArr_;
};
