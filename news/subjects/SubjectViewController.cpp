#include "news/subjects/SubjectViewController.h"

#include <algorithm>

#include "foundation/text/BlankText.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "news/records/CommunityModel.h"
#include "news/subjects/SubjectDetailsViewController.h"
#include "news/subjects/SubjectPastEventsTableViewCell.h"
#include "platform/core/Json.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kGrey = platform::Color::rgb(242, 242, 242);

}  // namespace

SubjectViewController::~SubjectViewController()
{
    if (task) {
        task->cancel();
    }
}

std::shared_ptr<SubjectViewController> SubjectViewController::self()
{
    return std::static_pointer_cast<SubjectViewController>(sharedController());
}

platform::Json SubjectViewController::parameters(const std::string& keyWord, int64_t page)
{
    return platform::Json::array({{{"queryData", keyWord}}, {{"page", page}}, {{"pageSize", kPageSize}}});
}

void SubjectViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The list starts below the (translucent) bars, where the platform's
    // automatic scroll-view insets would put its first row.
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    auto me = self();
    const double w = ui::Screen::bounds().width();

    searchController = ui::SearchController::create();
    searchController->setPresentationContext(me);
    searchController->setSearchResultsUpdater(
        std::shared_ptr<ui::SearchResultsUpdating>(me, static_cast<ui::SearchResultsUpdating*>(this)));
    searchController->setDimsBackgroundDuringPresentation(false);
    searchController->setHidesNavigationBarDuringPresentation(false);
    const auto& bar = searchController->searchBar();
    bar->setDelegate(std::shared_ptr<ui::SearchBarDelegate>(me, static_cast<ui::SearchBarDelegate*>(this)));
    bar->sizeToFit();
    bar->setBackgroundColor(kGrey);
    bar->setBarTintColor(kGrey);
    bar->setFrame(ui::Rect(0, 0, w, 44));

    pageIndex = 1;
    searchKeyWord = "";

    tableView = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    tableView->setBackgroundColor(kGrey);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setTableFooterView(std::make_shared<ui::View>());
    tableView->setContentInset(ui::EdgeInsets{0, 0, 5, 0});
    tableView->setTableHeaderView(bar);
    tableView->registerClass<SubjectPastEventsTableViewCell>(kCellIdentifier);
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    view()->addSubview(tableView);
    ui::LayoutBuilder::makeConstraints(tableView, [this](ui::ConstraintMaker& make) { make.edges().equalTo(view()); });

    std::weak_ptr<SubjectViewController> weak = me;
    refreshHeader = ui::PullRefreshControl::attachTo(*tableView, [weak] {
        if (auto screen = weak.lock()) {
            screen->pageIndex = 1;
            screen->loadSubject();
        }
    });
    loadMoreFooter = ui::LoadMoreControl::attachTo(*tableView, [weak] {
        if (auto screen = weak.lock()) {
            screen->pageIndex += 1;
            screen->loadSubject();
        }
    });
    refreshHeader->startRefreshing();
}

void SubjectViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController(); nav && nav->navigationBar()) {
        nav->navigationBar()->setTranslucent(true);
    }
}

std::vector<newsDataModelPtr>& SubjectViewController::currentList()
{
    return searchController && searchController->isActive() ? searchResultArr : subjetcPastEventsArr;
}

SubjectViewController::Shown& SubjectViewController::currentShown()
{
    return searchController && searchController->isActive() ? shownResults_ : shownSubjects_;
}

void SubjectViewController::endRefresh()
{
    if (refreshHeader) {
        refreshHeader->stopRefreshing();
    }
    if (loadMoreFooter) {
        loadMoreFooter->stopRefreshing();
    }
}

void SubjectViewController::loadSubject()
{
    if (task) {
        task->cancel();
    }
    const uint64_t request = ++requests_;
    const int64_t page = pageIndex;
    const std::string keyWord = searchKeyWord;
    std::weak_ptr<SubjectViewController> weak = self();
    task = TvHttpTool::searchKeyWordWithUrlStr(
        "news/dissertation", parameters(keyWord, page),
        [weak, request, page, keyWord](const platform::Json& reply) {
            if (auto screen = weak.lock()) {
                screen->receive(request, reply, page, keyWord);
            }
        },
        [weak, request, page, keyWord](const platform::HttpError& error) {
            if (auto screen = weak.lock()) {
                screen->receiveFailure(request, error, page, keyWord);
            }
        });
}

void SubjectViewController::receive(uint64_t request, const platform::Json& reply, int64_t page,
                                    const std::string& keyWord)
{
    if (request != requests_) {
        return;  // a superseded request
    }
    endRefresh();
    if (!TvReply::isSuccess(reply)) {
        keepPage(page, keyWord);
        const std::string message = TvReply::text(reply, "message").value_or("");
        showHint(message.empty() ? "网络错误" : message);
        return;
    }
    auto& list = currentList();
    if (page == 1) {
        list.clear();
    }
    auto envelope = CommunityModel::fromJson(reply);
    const size_t count = envelope ? envelope->data.size() : 0;
    // A short page ends the list; a full one, page 1 of a pull-down or a search too, lets it load more.
    loadMoreFooter->pageDidLoad(count < size_t(kPageSize));
    if (envelope) {
        for (const auto& record : envelope->data) {
            if (record) {
                list.push_back(record);
            }
        }
    }
    currentShown() = Shown{page, keyWord};
    tableView->reloadData();
}

void SubjectViewController::receiveFailure(uint64_t request, const platform::HttpError& error, int64_t page,
                                           const std::string& keyWord)
{
    if (request != requests_ || error.kind == platform::HttpError::Kind::Cancelled) {
        return;  // a superseded request says nothing
    }
    endRefresh();
    keepPage(page, keyWord);
    showHint(error.description);
}

void SubjectViewController::keepPage(int64_t page, const std::string& keyWord)
{
    if (pageIndex != page) {
        return;
    }
    const Shown& shown = currentShown();
    pageIndex = shown.keyWord == keyWord ? std::max<int64_t>(1, shown.page) : 1;
}

void SubjectViewController::updateSearchResultsForSearchController(ui::SearchController& controller)
{
    // Spaces typed around the words are not looked for.
    searchKeyWord = trimmedText(controller.searchBar()->text());
    pageIndex = 1;
    if (shownActive_ != controller.isActive()) {
        // The rows (and what a tap opens) follow the list of the new state at once.
        shownActive_ = controller.isActive();
        if (tableView) {
            tableView->reloadData();
        }
    }
    loadSubject();
}

int SubjectViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(currentList().size());
}

std::shared_ptr<ui::TableViewCell> SubjectViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<SubjectPastEventsTableViewCell>(
        table.dequeueReusableCell(kCellIdentifier, indexPath));
    const auto& list = currentList();
    if (indexPath.row >= 0 && size_t(indexPath.row) < list.size()) {
        cell->setNewsDataModel(list[size_t(indexPath.row)]);
    }
    cell->setBackgroundColor(kGrey);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

void SubjectViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const auto& list = currentList();
    if (indexPath.row < 0 || size_t(indexPath.row) >= list.size()) {
        return;
    }
    auto detail = std::make_shared<SubjectDetailsViewController>();
    detail->setTitle("详情");
    detail->setNewsDataModel(list[size_t(indexPath.row)]);
    if (auto* nav = navigationController()) {
        nav->pushViewController(detail, true);
    }
}
