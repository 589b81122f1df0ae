#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/controls/QvEmptyView.h"
#include "friends/records/ShowModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// "好友推荐": a batch of five members the service picks at random, under a
// header whose "换一批" asks for a new batch. A row opens the member's
// profile; its add label sends a friend request.
//
// The batch is requested from a task on the global queue; the reply, and
// everything it shows, comes on the main thread. The table gets its data
// source with the first successful batch and shows nothing before. A refused
// reply and a network failure change nothing and show nothing.
class RecommendFriendsViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    static constexpr const char* kBatchPath = "friend/album/randFriend";

    std::string className() const override { return "RecommendFriendsViewController"; }

    std::shared_ptr<ui::TableView> tableView;
    // The empty-state picture, made on first use.
    const std::shared_ptr<QvEmptyView>& emptyView();
    // The rows by section (the section number as text); only "0" is filled.
    std::optional<std::map<std::string, std::vector<ShowModelPtr>>> friendDic;

    void viewDidLoad() override;
    void loadNetWorkData();

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<RecommendFriendsViewController> self();
    void receiveBatch(const platform::Json& reply);
    const std::vector<ShowModelPtr>* rowsOfSection(int section) const;

    std::shared_ptr<QvEmptyView> emptyView_;
};
