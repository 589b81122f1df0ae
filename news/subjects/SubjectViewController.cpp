/*
 * Runs the past-subjects list and its search over one table. Two ListPagers hold the two lists,
 * and currentList and currentPager pick between them according to whether the search controller is
 * active. Both pagers share the pull-down and load-more controls. Each pager gets a Source from
 * pagerSource whose fetch goes through requestPage, and that pager's HTTP task is kept in its own
 * member. pageAnswered turns every answer into a hint or a table reload. A search update trims the
 * text, reloads the table when the search state changes, then restarts the pager of the list
 * shown.
 */
#include "news/subjects/SubjectViewController.h"

#include <algorithm>

#include "foundation/text/BlankText.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "news/columns/ListReplies.h"
#include "news/records/CommunityModel.h"
#include "news/subjects/SubjectDetailsViewController.h"
#include "news/subjects/SubjectPastEventsTableViewCell.h"
#include "platform/core/Json.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

// One grey is used by the search bar, the table and every cell, so the gap under each picture
// looks like the list's background.
const platform::Color kGrey = platform::Color::rgb(242, 242, 242);

}  // namespace

SubjectViewController::~SubjectViewController()
{
    // Both lists' requests are cancelled; either may be null if it never ran.
    for (const auto& out : {task, searchTask}) {
        if (out) {
            out->cancel();
        }
    }
}

std::shared_ptr<SubjectViewController> SubjectViewController::self()
{
    // The cast relies on sharedController owning this very screen.
    return std::static_pointer_cast<SubjectViewController>(sharedController());
}

platform::Json SubjectViewController::parameters(const std::string& keyWord, int64_t page)
{
    // Three single-key objects in a fixed order: "art" and page 2 give
    // [{"queryData":"art"},{"page":2},{"pageSize":20}].
    return platform::Json::array({{{"queryData", keyWord}}, {{"page", page}}, {{"pageSize", kPageSize}}});
}

void SubjectViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The list starts below the (translucent) bars, where the platform's
    // automatic scroll-view insets would put its first row.
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    // The interface pointers handed out below alias `me`, so they share its ownership instead of
    // owning the screen on their own.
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

    searchKeyWord = "";

    tableView = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    tableView->setBackgroundColor(kGrey);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setTableFooterView(std::make_shared<ui::View>());
    tableView->setContentInset(ui::EdgeInsets{0, 0, 5, 0});
    // As the table header, the search bar scrolls away with the rows.
    tableView->setTableHeaderView(bar);
    tableView->registerClass<SubjectPastEventsTableViewCell>(kCellIdentifier);
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    view()->addSubview(tableView);
    ui::LayoutBuilder::makeConstraints(tableView, [this](ui::ConstraintMaker& make) { make.edges().equalTo(view()); });

    // The two lists share the controls: each acts on the list shown.
    std::tie(refreshHeader, loadMoreFooter) = subjectPager.attachTo(
        *tableView, me, [](SubjectViewController& screen) { screen.loadSubject(); }, &SubjectViewController::loadMore);
    resultPager.attach(me, refreshHeader, loadMoreFooter);
    currentPager().begin();
}

void SubjectViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController(); nav && nav->navigationBar()) {
        nav->navigationBar()->setTranslucent(true);
    }
}

const std::vector<newsDataModelPtr>& SubjectViewController::currentList()
{
    // Without a search controller the subjects' list is always the one shown.
    return searchController && searchController->isActive() ? searchResultArr : subjetcPastEventsArr;
}

ListPager<newsDataModelPtr>& SubjectViewController::currentPager()
{
    return searchController && searchController->isActive() ? resultPager : subjectPager;
}

void SubjectViewController::loadSubject(bool anotherText)
{
    if (anotherText) {
        // A new search text restarts the list, while a pull-down reloads it (see the header for
        // how the two differ after a failure).
        currentPager().restart();
    } else {
        currentPager().reload();
    }
}

void SubjectViewController::loadMore()
{
    currentPager().loadMore();
}

ListPager<newsDataModelPtr>::Source SubjectViewController::pagerSource(platform::HttpTaskPtr& out)
{
    // `out` is a reference to the member task of that pager, so each request this Source makes is
    // stored where the destructor and the next requestPage can cancel it. Rows are identified by
    // the record's id, and a null record gets an empty id.
    return {
        .pageSize = kPageSize,
        .end = ListEnd::ShortPage,
        .fetch = [this, &out](const PageTicket& page) { return requestPage(page, out); },
        .rules = {.isSuccess = TvReply::isSuccess,
                  .rowsOf = list_replies::itemsOf,
                  .idOf = [](const newsDataModelPtr& record) { return record ? record->ID : std::string(); }},
        .answered = [this](const PageAnswer& answer) { pageAnswered(answer); },
    };
}

PageRequest SubjectViewController::requestPage(const PageTicket& page, platform::HttpTaskPtr& out)
{
    // The list's request still running answers with a cancellation: its page did not come.
    if (out) {
        // The cancelled request answers with a Cancelled error, which pageAnswered shows nothing
        // for.
        out->cancel();
    }
    // Sent at once, while the screen asks for it.
    return [&out, sent = parameters(searchKeyWord, page.page())](PageReply reply, PageFailure failure) {
        out = TvHttpTool::searchKeyWordWithUrlStr("news/dissertation", sent, std::move(reply), std::move(failure));
    };
}

void SubjectViewController::pageAnswered(const PageAnswer& answer)
{
    // A refused answer shows the service's message, or "网络错误" when that is empty.
    if (answer.kind == PageAnswer::Kind::Refused) {
        const std::string message = TvReply::text(*answer.reply, "message").value_or("");
        showHint(message.empty() ? "网络错误" : message);
    } else if (answer.error && answer.error->kind != platform::HttpError::Kind::Cancelled) {
        showHint(answer.error->description);  // a superseded request says nothing
    } else if (answer.shown()) {
        // The table reloads only when the answer reports `shown()`.
        tableView->reloadData();
    }
}

void SubjectViewController::updateSearchResultsForSearchController(ui::SearchController& controller)
{
    // Spaces typed around the words are not looked for.
    searchKeyWord = trimmedText(controller.searchBar()->text());
    // The rows already follow the new state, because currentList reads `isActive` every time; the
    // reload here makes the table pick that up, and is skipped when only the text changed.
    if (shownActive_ != controller.isActive()) {
        // The rows (and what a tap opens) follow the list of the new state at once.
        shownActive_ = controller.isActive();
        if (tableView) {
            tableView->reloadData();
        }
    }
    // Every update, even one with unchanged text, starts the shown list over at page 1.
    loadSubject(true);
}

int SubjectViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(currentList().size());
}

std::shared_ptr<ui::TableViewCell> SubjectViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& indexPath)
{
    // The cast holds because only SubjectPastEventsTableViewCell is registered under this
    // identifier.
    auto cell = std::static_pointer_cast<SubjectPastEventsTableViewCell>(
        table.dequeueReusableCell(kCellIdentifier, indexPath));
    const auto& list = currentList();
    // A row outside the list is left with the record the reused cell last showed.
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
    // The detail receives the same record object, not a copy, so counts it writes into the record
    // also apply to this row's record.
    detail->setNewsDataModel(list[size_t(indexPath.row)]);
    if (auto* nav = navigationController()) {
        nav->pushViewController(detail, true);
    }
}
