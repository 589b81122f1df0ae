#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"
#include "circles/sections/ForumListCodeCell.h"
#include "circles/sections/QSStickHeaderView.h"
#include "circles/list/TopicRows.h"
#include "foundation/screens/BaseViewController.h"
#include "platform/core/JsonFwd.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/TableView.h"

// The topics of one forum section: a head with the section's icon, name and
// description, the section's pinned topics as one-line rows, then its topics
// as cards, page by page in one of four orders. The bar offers the sort menu
// and the composer for this section.
//
// Each refresh asks for the pinned topics first and only then for page 1.
// The pinned rows on screen are those of the last list answer: a new set of
// pinned topics shows together with the list page that follows it, so the
// table never asks for a pinned row that is gone. A failed request stops
// both refresh controls.
class ForumListViewController : public BaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public forumListCellDelegate {
public:
    static constexpr int64_t kPageSize = 20;

    std::string className() const override { return "ForumListViewController"; }

    std::vector<ForumListDataModelPtr> topListArr;
    std::vector<std::string> menuTitleArr = {"按最近更新", "按发帖时间", "按回复数", "按点赞数"};
    std::vector<platform::ImagePtr> menuImgArr;
    int64_t forumType = 0;
    platform::ImagePtr iconImg;
    std::string describStr;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;

    // The topics' pages: a refresh (the pinned topics, then page 1), a new
    // sort or a topic posted start the list again; loading more adds a page.
    // The list has no end: an empty page changes nothing, a refresh's page 1
    // neither, and loading more asks for it again.
    circles::TopicPager pager{kPageSize, ListEnd::NeverEmptyChangesNothing, circles::topicPages(), *this};
    // The topics, as the pager holds them.
    const std::vector<ForumListDataModelPtr>& forumListArr = pager.rows();
    int64_t sort = 1;

    ForumListViewController();

    // Made on first use, so the setters work before the view exists.
    const std::shared_ptr<QSStickHeaderView>& qsHeaderView();

    void setForumType(int64_t value) { forumType = value; }
    void setTitle(const std::string& title) override;
    void setIconImg(platform::ImagePtr image);
    void setDescribStr(const std::string& text);

    void viewDidLoad() override;

    void funcChoosen(const std::shared_ptr<ui::View>& sender);
    void postTopic();
    // The pinned topics, then page 1 of the list.
    void reload();
    void loadMore();
    // The pager's: a page 1 comes after the pinned topics (but for the one
    // after a post), a later page alone; and what became of it.
    PageRequest requestPage(const PageTicket& page);
    void pageAnswered(const PageAnswer& answer);
    void showCityDropDownMenu() {}
    void gotoFloorDetailWithFloorId(int64_t row) override;

    // The pinned topics the table shows (those of the last list answer).
    const std::vector<ForumListDataModelPtr>& shownTopList() const { return shownTopList_; }

    // Table.
    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 2; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double estimatedHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The sort menu's icons: the chosen form for `row`, plain for the others.
    static std::vector<platform::ImagePtr> menuImages(int row);

private:
    std::shared_ptr<ForumListViewController> self();
    // Asks for the pinned topics, then sends `list`.
    PageRequest loadTopData(PageRequest list);
    void reloadTable();
    void chooseSort(int row);

    std::shared_ptr<QSStickHeaderView> qsHeaderView_;
    std::vector<ForumListDataModelPtr> shownTopList_;
    bool anotherListAsked_ = false;  // the next refresh is of a new sort
    bool pinnedAsked_ = true;  // a page 1 asks for the pinned topics first
};
