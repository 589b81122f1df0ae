/*
 * Runs the community feed. One request fills the table, a pull-down repeats it, and a title switch
 * in the navigation bar trades the table for the impressions page. Rows 0 and 1, when present,
 * show column cards filled from the first two articles, and later rows are plain articles.
 * loadData and receiveFeed share loadGeneration_, so only the latest reply changes the rows, and
 * endLoading closes the pull-down and the HUD on every outcome.
 */
#include "news/columns/neighbourViewController.h"

#include "foundation/controls/TitleSwitch.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "news/QantoNewsDetailViewController.h"
#include "news/columns/CommunityCell.h"
#include "news/columns/CommunityNoHeadCell.h"
#include "news/columns/ListReplies.h"
#include "news/records/CommunityModel.h"
#include "platform/core/Json.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kFeedBackground = platform::Color::rgb(242, 242, 242);

}  // namespace

const neighbourViewController::ColumnCard& neighbourViewController::columnCard(int row)
{
    static const ColumnCard cards[] = {
        {"MR/MS.Right", "发现TA背后的故事", platform::Color::rgb(86, 208, 235)},
        {"慢走生活", "放慢脚步细细品味生活", platform::Color::rgb(245, 166, 35)},
    };
    // Row 0 gets the interview card; every other row, negative ones included, gets the slow-life
    // card.
    return cards[row == 0 ? 0 : 1];
}

std::shared_ptr<neighbourViewController> neighbourViewController::self()
{
    // Aliasing constructor: shares ownership with sharedController() while pointing at this.
    return std::shared_ptr<neighbourViewController>(sharedController(), this);
}

void neighbourViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::white());

    // The coming-soon page of impressions, held aside for the switch's "印象".
    auto impressions = routes::open<routes::NewImpressionVc>();
    // With no screen, impressionView stays empty and the switch only removes or restores the
    // table.
    if (const auto& page = impressions.screen()) {
        addChildViewController(page);
        impressionView = page->view();
    }

    const ui::Rect screen = ui::Screen::bounds();
    tableView = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height() - 49 - 64));
    tableView->setContentInset(ui::EdgeInsets{0, 0, 7, 0});
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    auto me = self();
    // The data source and delegate point at this but share the controller's ownership, so the
    // table keeps the controller alive while they are set.
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    tableView->setBackgroundColor(kFeedBackground);
    tableView->setShowsVerticalScrollIndicator(false);
    tableView->registerClass<CommunityCell>(CommunityCell::kIdentifier);
    tableView->registerClass<CommunityNoHeadCell>(CommunityNoHeadCell::kIdentifier);
    // The pull-down holds only a weak pointer; once the controller is gone, pulling does nothing.
    std::weak_ptr<neighbourViewController> weak = me;
    refreshHeader = ui::PullRefreshControl::attachTo(*tableView, [weak] {
        if (auto feed = weak.lock()) {
            feed->loadData();
        }
    });
    view()->addSubview(tableView);
    loadData();
}

void neighbourViewController::setsegmentedControl()
{
    std::weak_ptr<neighbourViewController> weak = self();
    // The switch's action is weak as well, so it cannot keep the controller alive.
    segmentedControl = makeTitleSwitch({"社区", "印象"}, [weak] {
        if (auto feed = weak.lock()) {
            feed->JumpToNearInterface();
        }
    });
    // The switch becomes the title view only when a navigation controller with a top item is
    // present.
    if (auto* nav = navigationController()) {
        if (auto* top = nav->navigationBar()->topItem()) {
            top->setTitleView(segmentedControl);
        }
    }
    setTitle("");
}

void neighbourViewController::JumpToNearInterface()
{
    // Index 1 logs the event and swaps in the impressions page; any other index, or no switch at
    // all, puts the table back.
    if (segmentedControl && segmentedControl->selectedSegmentIndex() == 1) {
        platform::AnalyticsClient::shared().logAnalyticsEvent("impression", "印象");
        tableView->removeFromSuperview();
        if (impressionView) {
            view()->addSubview(impressionView);
        }
    } else {
        view()->addSubview(tableView);
        if (impressionView) {
            impressionView->removeFromSuperview();
        }
    }
}

void neighbourViewController::loadData()
{
    // The rows shown stay until a reply replaces them; only the reply to the
    // latest load counts.
    const uint64_t generation = ++loadGeneration_;
    hideHud(*this);
    showHudInView(*this, *view(), "");
    std::weak_ptr<neighbourViewController> weak = self();
    auto current = [weak, generation]() -> std::shared_ptr<neighbourViewController> {
        auto feed = weak.lock();
        return feed && feed->loadGeneration_ == generation ? feed : nullptr;
    };
    TvHttpTool::requestPOSTWithURL(
        "news/o/index2", platform::Json(),
        [current](const platform::Json& reply) {
            if (auto feed = current()) {
                feed->receiveFeed(reply);
            }
        },
        [current](const platform::HttpError&) {
            // A failed request only closes the loading state; the rows shown stay.
            if (auto feed = current()) {
                feed->endLoading();
            }
        });
}

void neighbourViewController::receiveFeed(const platform::Json& reply)
{
    auto envelope = CommunityModel::fromJson(reply);
    // A successful envelope is not enough: the raw reply's "data" must also be an array.
    const bool hasList = reply.is_object() && reply.contains("data") && reply["data"].is_array();
    if (envelope && envelope->success && hasList) {
        std::vector<newsDataModelPtr> items;
        for (const auto& item : envelope->data) {
            // Null items are dropped, so every row has an article.
            if (item) {
                items.push_back(item);
            }
        }
        // A successful reply replaces all the rows, and an empty array empties the list.
        dataSourceArray_ = std::move(items);
    } else if (!envelope || !envelope->success) {
        // Refused: the rows shown stay.
        list_replies::showReplyMessage(reply);
    }
    // Every reply ends loading and redraws. A successful reply without a "data" array leaves the
    // rows and shows no message.
    endLoading();
    tableView->reloadData();
}

void neighbourViewController::endLoading()
{
    if (refreshHeader) {
        refreshHeader->stopRefreshing();
    }
    hideHud(*this);
}

int neighbourViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataSourceArray_.size());
}

std::shared_ptr<ui::TableViewCell> neighbourViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& indexPath)
{
    const int row = indexPath.row;
    // A negative row or one past the end gets no article.
    const newsDataModelPtr item =
        row >= 0 && size_t(row) < dataSourceArray_.size() ? dataSourceArray_[size_t(row)] : nullptr;
    // The column-card rows take their card from columnCard and their article from the same row.
    if (row == 0 || row == 1) {
        auto cell = std::dynamic_pointer_cast<CommunityCell>(table.dequeueReusableCell(CommunityCell::kIdentifier));
        if (!cell) {
            cell = std::make_shared<CommunityCell>();
        }
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->contentView()->setBackgroundColor(kFeedBackground);
        const auto& card = columnCard(row);
        cell->ThemeLabel->setText(card.name);
        cell->ThemeIntroLabel->setText(card.slogan);
        cell->markLabel->setBackgroundColor(card.mark);
        cell->indicatorBtn->setImage(UIImageHelpers::imageOriginallyWithName("community_quote"),
                                     ui::ControlStateNormal);
        cell->setModel(item);
        return cell;
    }
    auto cell =
        std::dynamic_pointer_cast<CommunityNoHeadCell>(table.dequeueReusableCell(CommunityNoHeadCell::kIdentifier));
    if (!cell) {
        cell = std::make_shared<CommunityNoHeadCell>();
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setNewsModel(item);
    return cell;
}

void neighbourViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    const int row = indexPath.row;
    if (row < 0 || size_t(row) >= dataSourceArray_.size()) {
        return;
    }
    auto detail = std::make_shared<QantoNewsDetailViewController>();
    detail->setModel(dataSourceArray_[size_t(row)]);
    // Row 0 opens with type 0 under the detail page's own title; every later row opens with type 1
    // under a fixed title.
    if (row == 0) {
        detail->setType(0);
    } else {
        detail->setTitle("详情");
        detail->setType(1);
    }
    if (auto* nav = navigationController()) {
        nav->pushViewController(detail, true);
    }
}

double neighbourViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // The two column-card rows get their own height, matching the cell choice in
    // cellForRowAtIndexPath.
    return indexPath.row == 0 || indexPath.row == 1 ? kColumnRowHeight : kArticleRowHeight;
}
