#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/controls/ListPager.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/BaseTableViewController.h"
#include "news/records/newsDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/LoadMoreControl.h"

// The paged article list of one column, chosen by the title its opener sets:
// "MR/MS.Right" lists the interview column, any other title the slow-life
// column. Pages of 20 are appended as they come; a page that brings nothing
// is asked for again by the next load-more.
class OldCommunityVC : public BaseTableViewController, public routes::OldCommunityVC {
public:
    static constexpr const char* kInterviewTitle = "MR/MS.Right";
    static constexpr int64_t kPageSize = 20;

    std::string className() const override { return "OldCommunityVC"; }

    // The path of the column a list of that title shows.
    static std::string columnPath(const std::string& title);

    void viewDidLoad() override;
    // Requests the page after the pages shown of the column (also the load-more action).
    void loadData();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // How a reply of a column is read: a successful one brings the articles
    // of its "data"; an article is listed once by its id.
    static const PageRules<newsDataModelPtr>& articlePages();
    // The pager's: a page's request, and what became of it.
    PageRequest requestPage(const PageTicket& page);
    void pageAnswered(const PageAnswer& answer);

    // A column has no end: an empty page changes nothing, and loading more asks for it again.
    ListPager<newsDataModelPtr> pager{kPageSize, ListEnd::NeverEmptyChangesNothing, articlePages(), *this};
    // The articles, as the pager holds them.
    const std::vector<newsDataModelPtr>& dataArr = pager.rows();
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;

private:
    std::shared_ptr<OldCommunityVC> self();
};
