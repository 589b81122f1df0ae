#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "impressions/list/ImpressionPages.h"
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
    // Loads the page after the pages shown, of the filter of the rows shown.
    void loadData();
    // Loads page 1 with the filter `gender`, a new generation of the list:
    // it replaces the rows (and sets the filter) when it arrives.
    void reload(int64_t gender);
    newsDataModelPtr toNewsDataModelWithFriendInfoModel(const QSFriendInfoModel& model) const;
    // The "gender" a row of the filter menu chooses: 2 women, 1 men, 0 any.
    static int64_t genderOfMenuRow(int row);

    // A short page ends the list; a full one, page 1 of a pull-down or a filter too, lets it load more.
    ListPager<QSFriendInfoModelPtr> pager{kPageSize, ListEnd::ShortPage, impression_pages::rules(false), *this};
    // The pager's: a page's request (page 1 with the filter of the reload,
    // a later page with the filter of the rows), and what became of it.
    PageRequest requestPage(const PageTicket& page);
    void pageAnswered(const PageAnswer& answer);

    const std::shared_ptr<ui::TableView>& tableView();
    const std::vector<std::string>& menuTitleArr();

    // Table.
    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 1; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The applicants, as the pager holds them.
    const std::vector<QSFriendInfoModelPtr>& dataArray = pager.rows();
    int64_t genderType = 0;  // the filter of the rows shown
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;
    std::shared_ptr<ui::BarButtonItem> moreItem;

private:
    std::shared_ptr<MoreContactsViewController> self();
    int64_t reloadGender_ = 0;  // the filter a reload asks with
    int64_t answeredGender_ = 0;  // the filter of the reply being taken

    std::shared_ptr<ui::TableView> tableView_;
    std::vector<std::string> menuTitleArr_;
};
