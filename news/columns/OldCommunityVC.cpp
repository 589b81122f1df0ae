#include "news/columns/OldCommunityVC.h"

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
    return std::shared_ptr<OldCommunityVC>(sharedController(), this);
}

std::string OldCommunityVC::columnPath(const std::string& title)
{
    return std::string("news/") + (title == kInterviewTitle ? "qanto" : "sd") + "/list";
}

void OldCommunityVC::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::white());
    _pageIndex = 1;
    dataArr.clear();

    auto& table = tableView();
    table->registerClass<QantoCommonCell>(QantoCommonCell::kIdentifier);
    table->registerClass<CommunityNoHeadCell>(CommunityNoHeadCell::kIdentifier);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(kListBackground);
    ui::EdgeInsets inset = table->contentInset();
    inset.bottom = 7;
    table->setContentInset(inset);

    std::weak_ptr<OldCommunityVC> weak = self();
    loadMoreFooter = ui::LoadMoreControl::attachTo(*table, [weak] {
        if (auto list = weak.lock()) {
            list->loadData();
        }
    });
    loadData();
}

void OldCommunityVC::loadData()
{
    hideHud(*this);
    showHudInView(*this, *view(), "");
    auto list = self();
    TvHttpTool::requestPOSTWithURL(
        columnPath(title()), platform::Json{{"page", _pageIndex}, {"pageSize", kPageSize}},
        [list](const platform::Json& reply) { list->receivePage(reply); },
        [list](const platform::HttpError&) { list->endLoading(); });
}

void OldCommunityVC::receivePage(const platform::Json& reply)
{
    if (TvReply::intValue(reply, "success") == 1) {
        auto envelope = CommunityModel::fromJson(reply);
        if (envelope && !envelope->data.empty()) {
            _pageIndex += 1;
            for (const auto& item : envelope->data) {
                if (item) {
                    dataArr.push_back(item);
                }
            }
            tableView()->reloadData();
        } else {
            showHint("暂无数据");
        }
    } else {
        list_replies::showReplyMessage(reply);
    }
    endLoading();
}

void OldCommunityVC::endLoading()
{
    if (loadMoreFooter) {
        loadMoreFooter->stopRefreshing();
    }
    hideHud(*this);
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
