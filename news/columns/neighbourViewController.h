#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "news/records/newsDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/graphics/Color.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The discover feed: "news/o/index2" as one list, its first item as the card
// of the interview column, its second as the card of the slow-life column and
// every further item as an article card; a tap opens the item's detail page.
// A second page, the coming-soon page of impressions, lies behind a "社区" /
// "印象" switch that the screen can install (setsegmentedControl). While a
// load runs the table shows no rows.
class neighbourViewController : public ui::ViewController,
                                public routes::neighbourViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    static constexpr double kColumnRowHeight = 390;
    static constexpr double kArticleRowHeight = 334;

    std::string className() const override { return "neighbourViewController"; }

    std::shared_ptr<ui::TableView> tableView;
    // The rows in service order.
    std::vector<newsDataModelPtr>& dataSourceArray() { return dataSourceArray_; }
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::View> impressionView;
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;

    void viewDidLoad() override;
    // Makes the "社区" / "印象" switch the navigation bar's title view.
    void setsegmentedControl();
    // The switch's action: the impression page for "印象", the table otherwise.
    void JumpToNearInterface();
    // Empties the rows and asks for the feed (at building and on every pull-down).
    void loadData();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The look of the column card of row 0 or 1.
    struct ColumnCard {
        const char* name;
        const char* slogan;
        platform::Color mark;
    };
    static const ColumnCard& columnCard(int row);

private:
    std::shared_ptr<neighbourViewController> self();
    void receiveFeed(const platform::Json& reply);
    void endLoading();

    std::vector<newsDataModelPtr> dataSourceArray_;
    // Counts the loads; only the reply to the latest one is taken.
    uint64_t loadGeneration_ = 0;
};
