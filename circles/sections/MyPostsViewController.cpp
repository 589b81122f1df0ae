/*
 * Shows one member's topics as cards in a single table. The rows come from a TopicPager, which
 * owns them, asks this controller for each page's request and reports each answer back.
 * viewDidLoad builds the table, hangs the pager's load-more footer on it and starts the first
 * page. requestPage shows a HUD and posts the page; pageAnswered hides it, reloads when the answer
 * is shown, and puts the empty picture in or takes it out by whether any rows remain. Rows,
 * heights and taps all read the pager's rows through mineDataArr.
 */
#include "circles/sections/MyPostsViewController.h"

#include "circles/CellIdentifiers.h"
#include "circles/ForumLook.h"
#include "circles/list/TopicRows.h"
#include "circles/sections/SectionTopics.h"
#include "foundation/requests/PageRequests.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/Window.h"

std::shared_ptr<MyPostsViewController> MyPostsViewController::self()
{
    return std::static_pointer_cast<MyPostsViewController>(sharedController());
}

const std::shared_ptr<QvEmptyView>& MyPostsViewController::emptyView()
{
    if (!emptyView_) {
        // Sized to the view's bounds at the first call, so a later change of the view's frame does
        // not resize it.
        emptyView_ = std::make_shared<QvEmptyView>(view()->bounds(), platform::Image::named("noPost"));
    }
    return emptyView_;
}

void MyPostsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    view()->setBackgroundColor(platform::Color::white());

    auto me = self();
    const ui::Rect screen = ui::Screen::bounds();
    // Leaves 64 points of the screen height for the bar above.
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height() - 64),
                                                 ui::TableViewStyle::Plain);
    table->setBackgroundColor(kListGrey);
    table->setContentInset(ui::EdgeInsets{0, 0, 5, 0});
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->registerClass<ForumListCodeCell>(kCodeCellIdentifier);
    // Rows are measured as they come on screen, not all when a page arrives.
    table->setEstimatedRowHeight(ForumListDataModel::kTwoLineHeight + 116);
    // attachTo gives back a pair, and only its second member, the load-more footer, is kept. The
    // footer's action runs loadMineData, which asks the pager for the next page.
    loadMoreFooter = pager.attachTo(*table, me, nullptr, &MyPostsViewController::loadMineData).second;
    // Aliasing constructor: the table holds an owning pointer to the whole controller, typed as
    // its data-source base; the delegate and each cell's delegate are made the same way.
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    view()->addSubview(table);
    tableView = table;
    // Sends the first page's request through requestPage.
    pager.begin();
}

void MyPostsViewController::loadMineData()
{
    pager.loadMore();
}

PageRequest MyPostsViewController::requestPage(const PageTicket& page)
{
    showHudInView(*this, *view(), "");
    // An unset member number is sent as an empty string, and it stays set that way for every later
    // page.
    if (!pomarId) {
        pomarId = "";
    }
    return page_requests::post("forum/myForum",
                               platform::Json{{"pomar", *pomarId}, {"page", page.page()}, {"pageSize", kPageSize}});
}

void MyPostsViewController::pageAnswered(const PageAnswer& answer)
{
    hideHud(*this);
    // When hintUnlessPage returns false, the answer is not a page, and the table and empty view
    // are left as they were.
    if (!section_topics::hintUnlessPage(answer)) {
        return;
    }
    if (answer.shown()) {
        tableView->reloadData();
    }
    // This is checked after every answer, so a load-more that brings nothing leaves the picture as
    // the first answer set it.
    if (!mineDataArr.empty()) {
        emptyView()->removeFromSuperview();
    } else {
        view()->addSubview(emptyView());
        // The empty view is raised over the table, which was added earlier and would otherwise
        // cover it.
        view()->bringSubviewToFront(emptyView().get());
    }
}

void MyPostsViewController::loadData()
{
    TvHttpTool::requestPOSTWithURL(
        "friend/myFriend", platform::Json::object(), [](const platform::Json&) {}, [](const platform::HttpError&) {});
}

int MyPostsViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(mineDataArr.size());
}

std::shared_ptr<ui::TableViewCell> MyPostsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<ForumListCodeCell>(table.dequeueReusableCell(kCodeCellIdentifier, indexPath));
    cell->setBackgroundColor(kListGrey);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setModel(mineDataArr[size_t(indexPath.row)]);
    cell->setRow(indexPath.row);
    auto me = self();
    // The delegate is set again on each reuse, together with the row, so the cell's callback
    // reaches gotoFloorDetailWithFloorId with this row.
    cell->setDelegate(std::shared_ptr<forumListCellDelegate>(me, static_cast<forumListCellDelegate*>(this)));
    return cell;
}

double MyPostsViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    const auto& topic = *mineDataArr[size_t(indexPath.row)];
    // The fixed parts add up to 116 points (52+10+10+22+15+7). This is the same 116 that the
    // table's estimated row height adds to two lines of text.
    return topic.contentHeight() + 52 + 10 + topic.photoViewHeight + 10 + 22 + 15 + 7;
}

double MyPostsViewController::estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    const auto& topic = *mineDataArr[size_t(indexPath.row)];
    return topic.estimatedContentHeight() + 52 + 10 + topic.photoViewHeight + 10 + 22 + 15 + 7;
}

void MyPostsViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    const int64_t row = indexPath.row;
    // Skips a row that the pager's rows no longer hold.
    if (row < 0 || size_t(row) >= mineDataArr.size()) {
        return;
    }
    section_topics::openListedTopic(*this, pager, *tableView, 0, row, mineDataArr[size_t(row)]->forumType);
}

void MyPostsViewController::gotoFloorDetailWithFloorId(int64_t row)
{
    if (row < 0 || size_t(row) >= mineDataArr.size()) {
        return;
    }
    const auto& topic = mineDataArr[size_t(row)];
    section_topics::openTopic(*this, topic, "主题帖", topic->forumType, std::nullopt, nullptr);
}
