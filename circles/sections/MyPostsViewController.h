#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"
#include "circles/sections/ForumListCodeCell.h"
#include "circles/list/TopicRows.h"
#include "foundation/controls/QvEmptyView.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// One member's topics ("forum/myForum"), page after page through the
// load-more footer; without a member number the logged-in member's. An
// empty first answer covers the screen with the "noPost" picture. A card
// opens the topic; one deleted there leaves the list.
class MyPostsViewController : public ui::ViewController,
                              public routes::MyPostsViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public forumListCellDelegate {
public:
    static constexpr int64_t kPageSize = 20;

    std::string className() const override { return "MyPostsViewController"; }

    std::shared_ptr<ui::TableView> tableView;
    // Pages forward: the first load asks for page 1, each load-more for the
    // next page. The list has no end: an empty page changes nothing, and
    // loading more asks for it again.
    circles::TopicPager pager{kPageSize, ListEnd::Never, circles::topicPages(), *this};
    // The topics, as the pager holds them.
    const std::vector<ForumListDataModelPtr>& mineDataArr = pager.rows();
    std::optional<std::string> pomarId;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;

    void setPomarId(const std::string& value) override { pomarId = value; }
    // Made on first use, with the frame the view has then.
    const std::shared_ptr<QvEmptyView>& emptyView();

    void viewDidLoad() override;
    void loadMineData();
    // The pager's: a page's request, and what became of it.
    PageRequest requestPage(const PageTicket& page);
    void pageAnswered(const PageAnswer& answer);
    // Asks for the member's friends and does nothing with the answer; nothing calls it.
    void loadData();
    void gotoFloorDetailWithFloorId(int64_t row) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double estimatedHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<MyPostsViewController> self();

    std::shared_ptr<QvEmptyView> emptyView_;
};
