#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/PostBtnHiddenTool.h"
#include "circles/list/QvForumListCell.h"
#include "circles/records/ForumListDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/net/HttpClient.h"
#include "circles/list/TopicRows.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// What the forum tab's two topic pages share: a grey table of topic cards
// with a pull-down and a load-more control, rows sized from their records,
// rows and comment buttons that open the topic, and the post button rule.
//
// The pages go through the list's pager: a pull-down's page 1 replaces the
// rows, a later page appends the topics not already listed. A failed
// request, an unsuccessful reply or a reply without a topic list shows a
// hint and keeps the rows, the pages and the footer's end as they were.
class ForumTopicListPage : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public QvforumListCellDelegate,
                           public forumListCellDelegate {
public:
    // Topics a full page of the service holds.
    static constexpr int64_t kPageSize = 20;
    // The row's fixed parts besides the text and the picture row.
    static constexpr double kRowFixedHeight = QvForumListCell::kFixedHeight;

    // A short page ends the list; a full one, page 1 of a pull-down too, lets it load more.
    circles::TopicPager pager{kPageSize, ListEnd::ShortPage, circles::topicPages(), *this};
    // The topics, as the pager holds them.
    const std::vector<ForumListDataModelPtr>& dataArray = pager.rows();
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Table.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double estimatedHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void gotoFloorDetailWithFloorId(int64_t row) override;

    // Post button placement.
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // The pager's: a page's request (the page class's), and what became of it.
    PageRequest requestPage(const PageTicket& page) { return load(page); }
    void pageAnswered(const PageAnswer& answer);

protected:
    // Steps of building that differ between the pages, run before the table is made.
    virtual void prepare() {}
    // The request of `page`, made by requestTopics.
    virtual PageRequest load(const PageTicket& page) = 0;
    // The stored start offset of the page class.
    virtual PostButtonPlacement& placement() = 0;
    // The all-topics page deselects a tapped row first.
    virtual bool deselectsTappedRow() const { return false; }

    // Sends the request for page 1 of a new generation of the list, or for the next page.
    void reload();
    void loadMore();
    // An ordered-list request whose reply fills the rows.
    static PageRequest requestTopics(const std::string& path, const platform::Json& parameters);

private:
    std::shared_ptr<ForumTopicListPage> self();
};
