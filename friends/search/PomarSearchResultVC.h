#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/controls/ListPager.h"
#include "foundation/controls/QvEmptyView.h"
#include "friends/records/ShowModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// "查找结果": the members a user search finds, ten a page. Pulling down asks
// page 1 again and replaces the rows; each load-more asks the next page and
// appends (the list never reports an end). A row opens the member's profile;
// its add label sends a friend request.
//
// The reply's "success" is not consulted: whatever "data" lists is shown, and
// a reply without a list counts as an empty page. A page that fails on the
// network gives its page number back, so the next load-more asks for it again
// instead of skipping it.
class PomarSearchResultVC : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kQueryPath = "pomar/user/query2";
    static constexpr const char* kPageSize = "10";

    std::string className() const override { return "PomarSearchResultVC"; }

    // The parameters to search with; the screen writes the page into it.
    void setSearchDic(std::shared_ptr<platform::Json> dictionary) { searchDic = std::move(dictionary); }

    // The pages of the results, a member listed once. The results never
    // report their end: an empty page adds nothing (an empty page 1 shows
    // none), and loading more asks for it again.
    ListPager<ShowModelPtr> pager{10, ListEnd::Never, memberPages(), *this};
    // The members found, as the pager holds them.
    const std::vector<ShowModelPtr>& friendList = pager.rows();
    std::shared_ptr<platform::Json> searchDic;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<QvEmptyView> emptyView;
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;

    void viewDidLoad() override;
    // Loads page 1, which replaces the rows when it arrives (the first load, a pull-down).
    void loadNetWorkData();
    // Loads the page after the pages shown.
    void loadMore();
    // The pager's: a page's request, and what became of it.
    PageRequest requestPage(const PageTicket& page);
    void pageAnswered(const PageAnswer& answer);

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The records of a reply's "data" list, in order (an empty list when it has none).
    static std::vector<ShowModelPtr> recordsOfReply(const platform::Json& reply);
    // Whether a reply brings a page: a dictionary with a "data" list (its
    // "success" is not consulted). Anything else leaves the rows as they are.
    static bool holdsPage(const platform::Json& reply);
    // How a reply is read: `holdsPage`, `recordsOfReply`; a member is listed
    // once by the member number (else the id).
    static const PageRules<ShowModelPtr>& memberPages();

private:
    std::shared_ptr<PomarSearchResultVC> self();
    void buildTable();
};
