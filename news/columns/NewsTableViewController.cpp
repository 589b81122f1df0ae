/*
 * Runs the headlines list. A pull to refresh loads the banner, then page 1 of the list; a pull at
 * the bottom asks the pager for the next page. A banner or page that loads is shown and rewritten
 * into the cache. A failed banner shows the cached banner. A failed page shows the cached rows
 * when no page has been shown yet; otherwise it swaps the shown rows for their cached copies when
 * the two match. The count, cell and selection methods read NewsArr by row index and guard against
 * rows past its end.
 */
#include "news/columns/NewsTableViewController.h"

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "foundation/requests/PageRequests.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "news/QantoNewsDetailViewController.h"
#include "news/columns/ListReplies.h"
#include "news/columns/NewsCache.h"
#include "news/columns/NewsListCell.h"
#include "news/records/CommunityModel.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

std::vector<NewsRow> offlineRows(const std::vector<NewsOffLineModelPtr>& records)
{
    // Each offline record becomes a row of the offline kind, in the same order.
    return std::vector<NewsRow>(records.begin(), records.end());
}

// Whether `cached` holds the items of `rows`, one for one in their order.
bool sameItems(const std::vector<NewsRow>& cached, const std::vector<NewsRow>& rows)
{
    // With two ranges, different lengths give false. Only the address, title, picture and summary
    // are compared, so a cached record matches a loaded item whose other fields differ.
    return std::equal(cached.begin(), cached.end(), rows.begin(), rows.end(), [](const NewsRow& a, const NewsRow& b) {
        const NewsItemFields one = newsItemFields(a);
        const NewsItemFields other = newsItemFields(b);
        return one.url == other.url && one.title == other.title && one.img == other.img &&
               one.introduction == other.introduction;
    });
}

}  // namespace

std::shared_ptr<NewsTableViewController> NewsTableViewController::self()
{
    // Shares ownership with the controller's own pointer, so handlers that capture it keep the
    // controller alive until they run.
    return std::shared_ptr<NewsTableViewController>(sharedController(), this);
}

void NewsTableViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    // An empty banner list leaves the header without pages until the first banner answer, because
    // setModelArr ignores an empty list.
    NewsBannerArr.clear();

    auto& table = tableView();
    // The header pull clears isUpRefresh and starts with the banner; the footer pull sets it and
    // loads the next page.
    std::tie(refreshHeader, loadMoreFooter) = pager.attachTo(
        *table, self(),
        [](NewsTableViewController& list) {
            list.isUpRefresh = false;
            list.requestNewsBannerData();
        },
        [](NewsTableViewController& list) {
            list.isUpRefresh = true;
            list.loadMore();
        });
    table->registerClass<NewsListCell>(kCellIdentifier);

    const double W = ui::Screen::bounds().width();
    // The banner is 0.8 of the screen width in height: 300 points on a 375-point screen.
    headView = NewsTableHeadView::initWithFrame(ui::Rect(0, 0, W, W * 0.8));
    headView->repeatTime = kBannerRepeatTime;
    headView->setModelArr(NewsBannerArr);
    table->setTableHeaderView(headView);

    // The cache is opened before paging begins, so the first answers can read it and write to it.
    NewsCache::open();
    pager.begin();
}

void NewsTableViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    if (headView) {
        headView->startAutoScroll();
    }
}

void NewsTableViewController::viewWillDisappear(bool animated)
{
    ui::TableViewController::viewWillDisappear(animated);
    if (headView) {
        headView->StopAutoScroll();
    }
}

void NewsTableViewController::requestNewsBannerData()
{
    // Any earlier progress view is hidden first, so two are never shown at once.
    hideHud(*this);
    showHudInView(*this, *view(), "");
    // The advance pauses while loading; setModelArr or a shown page starts it again.
    headView->StopAutoScroll();
    auto list = self();
    TvHttpTool::requestPOSTWithURL(
        "news/r/list", platform::Json::object(), [list](const platform::Json& reply) { list->receiveBanner(reply); },
        [list](const platform::HttpError&) { list->bannerFailed(); });
}

void NewsTableViewController::receiveBanner(const platform::Json& reply)
{
    // Only a success of 1 counts. On any other answer the message shows and the refresh ends, but
    // no list page is requested, so the list stays as it was.
    if (TvReply::intValue(reply, "success") == 1) {
        NewsBannerArr.clear();
        if (auto envelope = CommunityModel::fromJson(reply)) {
            for (const auto& item : envelope->data) {
                if (item) {
                    NewsBannerArr.emplace_back(item);
                }
            }
        }
        headView->setModelArr(NewsBannerArr);
        refreshHeader->stopRefreshing();
        // The list page is requested only after a banner answer arrives, whether the banner loaded
        // or failed.
        requestNewsData();
        insertJsonIntoNewsHeaderTable();
    } else {
        list_replies::showReplyMessage(reply);
        refreshHeader->stopRefreshing();
    }
    hideHud(*this);
}

void NewsTableViewController::bannerFailed()
{
    requestNewsData();
    hideHud(*this);
    refreshHeader->stopRefreshing();
    // An empty cache leaves the banner's old pages in place, since setModelArr ignores an empty
    // list.
    NewsBannerArr = offlineRows(NewsCache::read(NewsCache::kHeaderTable, NewsCache::kHeaderFirstId));
    showHint("网络故障,请下拉重试!");
    headView->setModelArr(NewsBannerArr);
}

void NewsTableViewController::insertJsonIntoNewsHeaderTable()
{
    NewsCache::rewrite(NewsCache::kHeaderTable, NewsCache::copyRows(NewsBannerArr), NewsCache::kHeaderFirstId);
}

void NewsTableViewController::requestNewsData()
{
    pager.reload();
}

void NewsTableViewController::loadMore()
{
    // After the rows fell back to the cache, this asks for page 1, which replaces them.
    pager.loadMore();
}

const PageRules<NewsRow>& NewsTableViewController::newsPages()
{
    static const PageRules<NewsRow> rules{
        .isSuccess = [](const platform::Json& reply) { return TvReply::intValue(reply, "success") == 1; },
        .rowsOf =
            [](const platform::Json& reply) {
                const auto items = list_replies::itemsOf(reply);
                return std::vector<NewsRow>(items.begin(), items.end());
            },
        .idOf =
            [](const NewsRow& row) {
                const auto* item = std::get_if<newsDataModelPtr>(&row);
                // Offline rows and null items have the empty id.
                return item && *item ? (*item)->ID : std::string();
            },
    };
    return rules;
}

PageRequest NewsTableViewController::requestPage(const PageTicket& page)
{
    // The page number comes from the ticket; each page asks for kPageSize rows.
    return page_requests::post("news/n/list", platform::Json{{"page", page.page()}, {"pageSize", kPageSize}});
}

void NewsTableViewController::pageAnswered(const PageAnswer& answer)
{
    hideHud(*this);
    if (answer.kind == PageAnswer::Kind::Refused) {
        list_replies::showReplyMessage(*answer.reply);
    } else if (answer.kind == PageAnswer::Kind::Failed) {
        pageFailed();
    } else if (answer.shown()) {
        // Loaded rows replace the cached ones, and all the rows shown are rewritten into the list
        // table, numbered from 0.
        rowsFromCache = false;
        insertJsonIntoNewsListTable();
        headView->startAutoScroll();
        tableView()->reloadData();
    }
}

void NewsTableViewController::pageFailed()
{
    auto cached = offlineRows(NewsCache::read(NewsCache::kListTable, NewsCache::kListFirstId));
    // A page that fails after others were shown never brings in cached rows that do not match.
    if (pager.pagesShown() > 0) {
        // The rows are the pages loaded since the list opened, which the cache
        // holds too: they show in its form, and loading more goes on after
        // the last of them. (While a rewrite still runs the cache may hold
        // other rows: the rows shown stay.)
        if (sameItems(cached, NewsArr)) {
            for (size_t i = 0; i < cached.size(); ++i) {
                pager.replaceAt(i, std::move(cached[i]));
            }
            tableView()->reloadData();
        }
        return;
    }
    // The next page 1 that comes replaces the cached rows, and paging starts from it.
    pager.standIn(std::move(cached));
    // This marks that the rows now shown came from the cache; the next shown page clears it.
    rowsFromCache = true;
    tableView()->reloadData();
}

void NewsTableViewController::insertJsonIntoNewsListTable()
{
    NewsCache::rewrite(NewsCache::kListTable, NewsCache::copyRows(NewsArr), NewsCache::kListFirstId);
}

int NewsTableViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(NewsArr.size());
}

std::shared_ptr<ui::TableViewCell> NewsTableViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<NewsListCell>(tableView.dequeueReusableCell(kCellIdentifier, indexPath));
    if (!cell) {
        // A new cell is made when the table has none of this kind to reuse.
        cell = std::make_shared<NewsListCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    }
    if (size_t(indexPath.row) < NewsArr.size()) {
        cell->setModel(NewsArr[size_t(indexPath.row)]);
    }
    return cell;
}

double NewsTableViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    // Every row has the same fixed height.
    return kRowHeight;
}

void NewsTableViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (size_t(indexPath.row) >= NewsArr.size()) {
        return;
    }
    auto detail = std::make_shared<QantoNewsDetailViewController>();
    detail->setTitle("新闻详情");
    detail->setType(1);
    detail->setModel(newsDetailRecord(NewsArr[size_t(indexPath.row)]));
    // Without a navigation controller, the detail is not shown.
    if (auto* nav = navigationController()) {
        nav->pushViewController(detail, true);
    }
}
