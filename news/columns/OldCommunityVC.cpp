/*
 * Shows one column's articles a page at a time through a ListPager. viewDidLoad attaches the pager
 * to the table and starts it. The pager then calls requestPage for each page and pageAnswered with
 * the outcome, and the table methods read the pager's rows through dataArr. The view's title picks
 * the column, for both the request path and how a tapped article opens.
 */
#include "news/columns/OldCommunityVC.h"

#include "foundation/requests/PageRequests.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "news/QantoNewsDetailViewController.h"
#include "news/columns/CommunityNoHeadCell.h"
#include "news/columns/ListReplies.h"
#include "news/columns/QantoCommonCell.h"
#include "news/records/CommunityModel.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"

namespace {

const platform::Color kListBackground = platform::Color::rgb(242, 242, 242);

}  // namespace

std::shared_ptr<OldCommunityVC> OldCommunityVC::self()
{
    // Aliasing constructor: the pointer shares ownership with sharedController() but points at
    // this, so what the pager is given keeps the controller alive.
    return std::shared_ptr<OldCommunityVC>(sharedController(), this);
}

std::string OldCommunityVC::columnPath(const std::string& title)
{
    // Example: "MR/MS.Right" gives "news/qanto/list"; any other title, the empty one included,
    // gives "news/sd/list".
    return std::string("news/") + (title == kInterviewTitle ? "qanto" : "sd") + "/list";
}

void OldCommunityVC::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::white());

    auto& table = tableView();
    table->registerClass<QantoCommonCell>(QantoCommonCell::kIdentifier);
    table->registerClass<CommunityNoHeadCell>(CommunityNoHeadCell::kIdentifier);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(kListBackground);
    // Only the bottom inset changes; the other sides keep what the table already had.
    ui::EdgeInsets inset = table->contentInset();
    inset.bottom = 7;
    table->setContentInset(inset);

    // Of the pair attachTo returns, only the second is kept, as the load-more footer whose action
    // is loadData.
    loadMoreFooter = pager.attachTo(*table, self(), nullptr, &OldCommunityVC::loadData).second;
    pager.begin();
}

void OldCommunityVC::loadData()
{
    pager.loadMore();
}

const PageRules<newsDataModelPtr>& OldCommunityVC::articlePages()
{
    // Built on the first call and shared by every instance; an article with no model gets an empty
    // id.
    static const PageRules<newsDataModelPtr> rules{
        .isSuccess = [](const platform::Json& reply) { return TvReply::intValue(reply, "success") == 1; },
        .rowsOf = list_replies::itemsOf,
        .idOf = [](const newsDataModelPtr& item) { return item ? item->ID : std::string(); },
    };
    return rules;
}

PageRequest OldCommunityVC::requestPage(const PageTicket& page)
{
    // Any HUD left from an earlier page is hidden first, so only one shows at a time.
    hideHud(*this);
    showHudInView(*this, *view(), "");
    return page_requests::post(columnPath(title()), platform::Json{{"page", page.page()}, {"pageSize", kPageSize}});
}

void OldCommunityVC::pageAnswered(const PageAnswer& answer)
{
    hideHud(*this);
    // A refused reply shows its message and leaves both the rows and the table as they were.
    if (answer.kind == PageAnswer::Kind::Refused) {
        list_replies::showReplyMessage(*answer.reply);
        return;
    }
    // A reply with no records shows the hint, but the rows already listed stay.
    if (answer.replied() && answer.records == 0) {
        showHint("暂无数据");
    }
    if (answer.shown()) {
        tableView()->reloadData();
    }
}

int OldCommunityVC::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataArr.size());
}

std::shared_ptr<ui::TableViewCell> OldCommunityVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<CommunityNoHeadCell>(tableView.dequeueReusableCell(CommunityNoHeadCell::kIdentifier));
    if (!cell) {
        cell = std::make_shared<CommunityNoHeadCell>();
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const size_t row = size_t(indexPath.row);
    // A row past the end gets no model instead of reading outside the list.
    cell->setNewsModel(row < dataArr.size() ? dataArr[row] : nullptr);
    cell->setBackgroundColor(kListBackground);
    return cell;
}

double OldCommunityVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return CommunityNoHeadCell::kRowHeight;
}

void OldCommunityVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    BaseTableViewController::didSelectRowAtIndexPath(tableView, indexPath);
    const size_t row = size_t(indexPath.row);
    if (row >= dataArr.size()) {
        return;
    }
    auto detail = std::make_shared<QantoNewsDetailViewController>();
    detail->setModel(dataArr[row]);
    // The interview column opens with type 0 under the detail page's own title; every other column
    // opens with type 1 under a fixed title.
    if (title() != kInterviewTitle) {
        detail->setTitle("详情");
        detail->setType(1);
    } else {
        detail->setType(0);
    }
    detail->setIsImpression(false);
    if (auto* nav = navigationController()) {
        nav->pushViewController(detail, true);
    }
}
