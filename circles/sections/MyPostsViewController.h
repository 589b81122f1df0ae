#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"
#include "circles/sections/ForumListCodeCell.h"
#include "foundation/controls/ListPager.h"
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
    std::vector<ForumListDataModelPtr> mineDataArr;
    std::optional<std::string> pomarId;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;
    // Pages forward only: the first load and each load-more ask for the next
    // page. The list has no end: an empty page changes nothing, and loading
    // more asks for it again.
    ListPager pager{kPageSize, ListPager::End::Never, [this](const ListPager::Ticket& page) { requestPage(page); }};

    void setPomarId(const std::string& value) override { pomarId = value; }
    // Made on first use, with the frame the view has then.
    const std::shared_ptr<QvEmptyView>& emptyView();

    void viewDidLoad() override;
    void loadMineData();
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
    void requestPage(const ListPager::Ticket& page);
    void receivePage(const platform::Json& reply, const ListPager::Ticket& page);
    void removeDeletedTopic(int64_t row, int64_t topicId);

    std::shared_ptr<QvEmptyView> emptyView_;
};
