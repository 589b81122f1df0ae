/*
 * Runs the shared topic table. viewDidLoad lets the subclass prepare, builds the table with this
 * controller as its delegate and data source, attaches the pager's pull-down and load-more
 * controls, and then starts the pager. Each page's request comes from requestPage through the
 * subclass's load, and each answer goes to pageAnswered, which shows it in the table. Rows,
 * heights and taps all read the pager's rows through dataArray.
 */
#include "circles/list/ForumTopicListPage.h"

#include <algorithm>

#include "circles/CellIdentifiers.h"
#include "circles/ForumLook.h"
#include "circles/ForumReplies.h"
#include "circles/detail/ForumDetailViewController.h"
#include "circles/list/TopicRows.h"
#include "circles/records/ForumListModel.h"
#include "foundation/requests/PageRequests.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<ForumTopicListPage> ForumTopicListPage::self()
{
    return std::static_pointer_cast<ForumTopicListPage>(sharedController());
}

void ForumTopicListPage::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Runs before the table is built and the pager begins, so a subclass's filters are set when
    // the first page is requested.
    prepare();
    view()->setBackgroundColor(kListGrey);

    auto me = self();
    const ui::Rect bounds = view()->bounds();
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, bounds.width(), bounds.height() - 113),
                                                 ui::TableViewStyle::Plain);
    table->setBackgroundColor(kListGrey);
    // An aliasing pointer: it shares the controller's ownership while pointing at the delegate
    // base, so the table keeps the controller itself alive.
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setContentInset(ui::EdgeInsets{0, 0, 5, 0});
    table->registerClass<QvForumListCell>(kTopicCellIdentifier);
    // Rows are measured as they come on screen, not all when a page arrives.
    table->setEstimatedRowHeight(ForumListDataModel::kTwoLineHeight + QvForumListCell::kFixedHeight);
    view()->addSubview(table);

    std::weak_ptr<ForumTopicListPage> weak = me;
    // The pull-down is bound to reload and the footer to loadMore; the two controls that come back
    // are kept on the page.
    std::tie(refreshHeader, loadMoreFooter) =
        pager.attachTo(*table, me, &ForumTopicListPage::reload, &ForumTopicListPage::loadMore);
    tableView = table;
    // Runs only after tableView is set, because pageAnswered draws into it.
    pager.begin();
}

void ForumTopicListPage::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
}

void ForumTopicListPage::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
}

void ForumTopicListPage::reload()
{
    pager.reload();
}

void ForumTopicListPage::loadMore()
{
    pager.loadMore();
}

PageRequest ForumTopicListPage::requestTopics(const std::string& path, const platform::Json& parameters)
{
    return page_requests::listPost(path, parameters);
}

void ForumTopicListPage::pageAnswered(const PageAnswer& answer)
{
    // Dereferences tableView, so an answer must not arrive before viewDidLoad has set it.
    circles::showTopicPage(answer, *tableView);
}

int ForumTopicListPage::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataArray.size());
}

std::shared_ptr<ui::TableViewCell> ForumTopicListPage::cellForRowAtIndexPath(ui::TableView& table,
                                                                             const ui::IndexPath& indexPath)
{
    auto me = self();
    return QvForumListCell::dequeue(table, indexPath,
                                    std::shared_ptr<QvforumListCellDelegate>(me, static_cast<QvforumListCellDelegate*>(this)),
                                    dataArray[size_t(indexPath.row)]);
}

double ForumTopicListPage::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Measured from the record each time, so a changed record changes the row's height.
    return QvForumListCell::rowHeight(*dataArray[size_t(indexPath.row)]);
}

double ForumTopicListPage::estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return QvForumListCell::estimatedRowHeight(*dataArray[size_t(indexPath.row)]);
}

void ForumTopicListPage::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // The row is deselected before the range check, so even an out-of-range tap clears the
    // highlight.
    if (deselectsTappedRow()) {
        table.deselectRowAtIndexPath(indexPath, true);
    }
    if (indexPath.row < 0 || size_t(indexPath.row) >= dataArray.size()) {
        return;
    }
    const auto topic = dataArray[size_t(indexPath.row)];
    auto detail = std::make_shared<ForumDetailViewController>();
    detail->setTitle("主题帖");
    detail->setModel(topic);
    detail->setRow(indexPath.row);
    detail->setForumType(topic->forumType);
    std::weak_ptr<ForumTopicListPage> weak = self();
    const int64_t topicId = topic->ID;
    // The weak capture keeps the pushed page from holding the list alive. The topic's id, taken at
    // tap time, finds the row to remove even if the rows have changed since.
    detail->setRefreshBlock([weak, topicId](int64_t) {
        if (auto page = weak.lock()) {
            circles::removeDeletedTopic(page->pager, *page->tableView, 0, topicId);
        }
    });
    // Without a navigation controller nothing is pushed.
    if (auto* nav = navigationController()) {
        nav->pushViewController(detail, true);
    }
}

void ForumTopicListPage::gotoFloorDetailWithFloorId(int64_t row)
{
    // The row comes from the cell; a row outside the current topics is ignored.
    if (row < 0 || size_t(row) >= dataArray.size()) {
        return;
    }
    const auto topic = dataArray[size_t(row)];
    auto detail = std::make_shared<ForumDetailViewController>();
    detail->setTitle("主题帖");
    detail->setForumType(topic->forumType);
    detail->setModel(topic);
    if (auto* nav = navigationController()) {
        nav->pushViewController(detail, true);
    }
}

void ForumTopicListPage::scrollViewWillBeginDragging(ui::ScrollView& scrollView)
{
    // Forwarded to the page class's single placement, which every instance of that class shares.
    placement().scrollViewWillBeginDragging(scrollView);
}

void ForumTopicListPage::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    placement().scrollViewDidScroll(scrollView);
}
