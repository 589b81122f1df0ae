/*
 * Shows the pages of a member search in a table. The pager asks for each page through requestPage,
 * reads replies with the rules of memberPages and holds the rows. It reports each outcome to
 * pageAnswered, which reloads the table and shows or removes the empty view. The pull-down and
 * load-more controls call loadNetWorkData and loadMore, which only forward to the pager. searchDic
 * gains the page number and size before every request.
 */
#include "friends/search/PomarSearchResultVC.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/requests/PageRequests.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/search/SearchResultCell.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

std::shared_ptr<PomarSearchResultVC> PomarSearchResultVC::self()
{
    return std::static_pointer_cast<PomarSearchResultVC>(sharedController());
}

void PomarSearchResultVC::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(239, 239, 244));
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    buildTable();
    // The table and its refresh controls are attached before the pager starts its first load.
    pager.begin();
}

void PomarSearchResultVC::buildTable()
{
    const ui::Rect screen = ui::Screen::bounds();
    // The table starts 10 points down and is 74 points shorter than the screen; on a 667-point
    // screen it is 593 high.
    tableView = std::make_shared<ui::TableView>(ui::Rect(0, 10, screen.width(), screen.height() - 74),
                                                ui::TableViewStyle::Plain);
    auto me = self();
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    tableView->setTableFooterView(std::make_shared<ui::View>());
    tableView->registerClass([] { return SearchResultCell::loadFromNib(); }, SearchResultCell::kIdentifier);
    // The controls live in the table, which the screen owns: they reach the screen weakly.
    std::tie(refreshHeader, loadMoreFooter) =
        pager.attachTo(*tableView, me, &PomarSearchResultVC::loadNetWorkData, &PomarSearchResultVC::loadMore);
    view()->addSubview(tableView);
}

void PomarSearchResultVC::loadNetWorkData()
{
    pager.reload();
}

void PomarSearchResultVC::loadMore()
{
    pager.loadMore();
}

PageRequest PomarSearchResultVC::requestPage(const PageTicket& page)
{
    // A missing or non-dictionary searchDic is replaced by an empty one, so the request still goes
    // out with just the page fields.
    if (!searchDic || !searchDic->is_object()) {
        searchDic = std::make_shared<platform::Json>(platform::Json::object());
    }
    (*searchDic)["page"] = page.page();
    (*searchDic)["pageSize"] = kPageSize;
    // The same dictionary is written on every request, so afterwards it keeps the page last asked;
    // pageSize goes as the text "10".
    return page_requests::post(kQueryPath, *searchDic);
}

const PageRules<ShowModelPtr>& PomarSearchResultVC::memberPages()
{
    // The rules are built once, on the first call, and shared by every screen of this kind.
    static const PageRules<ShowModelPtr> rules{
        .isSuccess = holdsPage,
        .rowsOf = recordsOfReply,
        .idOf =
            [](const ShowModelPtr& member) {
                // A member's key is its pomar number, or its idStr when that is empty; a null
                // member keys as "". For example, pomar "" with idStr "7" keys as "7".
                const std::string pomar = member ? member->pomar.value_or("") : "";
                return pomar.empty() && member ? member->idStr.value_or("") : pomar;
            },
    };
    return rules;
}

bool PomarSearchResultVC::holdsPage(const platform::Json& reply)
{
    if (!reply.is_object()) {
        return false;
    }
    auto data = reply.find("data");
    // True only for a dictionary whose "data" is an array, even an empty one.
    return data != reply.end() && data->is_array();
}

std::vector<ShowModelPtr> PomarSearchResultVC::recordsOfReply(const platform::Json& reply)
{
    std::vector<ShowModelPtr> records;
    if (!reply.is_object()) {
        return records;
    }
    auto data = reply.find("data");
    if (data == reply.end() || !data->is_array()) {
        return records;
    }
    // An element that is no dictionary (null among them) makes no row.
    for (const auto& element : *data) {
        // A dictionary that fromJson turns down also makes no row.
        if (auto record = element.is_object() ? ShowModel::fromJson(element) : nullptr) {
            records.push_back(record);
        }
    }
    return records;
}

void PomarSearchResultVC::pageAnswered(const PageAnswer& answer)
{
    // A failure shows the hint only when it carries an error.
    if (answer.kind == PageAnswer::Kind::Failed) {
        // The rows and the pages stay: the next load-more asks for the page after the last one shown.
        if (answer.error) {
            showHint(*this, "网络错误");
        }
        return;
    }
    if (answer.kind == PageAnswer::Kind::Dropped) {
        // A dropped answer changes nothing on screen, not even the empty view.
        return;
    }
    // A reply without a list brought no page: the rows and the pages stay.
    if (answer.shown()) {
        tableView->reloadData();
    }
    // With rows present the empty view goes. With none, any old empty view is removed before a
    // fresh one is added, so at most one is shown.
    if (!friendList.empty()) {
        if (emptyView) {
            emptyView->removeFromSuperview();
        }
        return;
    }
    if (emptyView) {
        emptyView->removeFromSuperview();
    }
    emptyView = std::make_shared<QvEmptyView>(view()->bounds(), platform::Image::named("notFound"));
    view()->addSubview(emptyView);
}

int PomarSearchResultVC::numberOfRowsInSection(ui::TableView&, int)
{
    return int(friendList.size());
}

std::shared_ptr<ui::TableViewCell> PomarSearchResultVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<SearchResultCell>(
        tableView.dequeueReusableCell(SearchResultCell::kIdentifier, indexPath));
    if (!cell) {
        cell = SearchResultCell::loadFromNib();
    }
    const size_t row = size_t(indexPath.row);
    // A row past the list gets a blank record, so the cell shows empty texts and the placeholder
    // head image.
    const ShowModelPtr record = row < friendList.size() ? friendList[row] : nullptr;
    const ShowModel shown = record ? *record : ShowModel();
    cell->nickNameLabel->setText(shown.userName.value_or(""));
    cell->setModel(record);
    // The head image loads from the member's image URL, with "chatListCellHead" as the
    // placeholder.
    image_view_remote::TvSetImageWithUrl(cell->headImageView, shown.userImg.value_or(""),
                                         platform::Image::named("chatListCellHead"));
    cell->intrlLabel->setText(shown.signature.value_or(""));
    return cell;
}

double PomarSearchResultVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return SearchResultCell::kRowHeight;
}

void PomarSearchResultVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, false);
    const size_t row = size_t(indexPath.row);
    // A row past the list, or one without a record, opens nothing.
    if (row >= friendList.size() || !friendList[row]) {
        return;
    }
    auto profile = routes::open<routes::OtherPeopleViewController>();
    // The profile is opened by pomar number, which is "" when the member has none.
    profile->setPomarId(friendList[row]->pomar.value_or(""));
    profile.push(navigationController(), true);
}
