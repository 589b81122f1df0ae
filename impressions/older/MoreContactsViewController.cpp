/*
 * Lists other applicants page by page in a table, with pull-to-refresh, load-more and a gender
 * filter chosen from a dropdown. The pager drives the paging: requestPage builds each page's
 * request, and pageAnswered redraws the table when a page is shown. A new filter waits in
 * reloadGender_ for its reload and is recorded in answeredGender_ when a reply comes. It becomes
 * genderType only when the reload's page is shown, so load-more keeps asking with the filter of
 * the rows on screen. A tapped row opens the detail page as an impression.
 */
#include "impressions/older/MoreContactsViewController.h"

#include "foundation/controls/ButtonExtension.h"
#include "foundation/requests/PageRequests.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/menus/TvTitleMenuViewController.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "impressions/ImpressionsColors.h"
#include "impressions/older/QSFriendsNearbyTableViewCell.h"
#include "impressions/records/QSImpressionFriendModel.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

std::shared_ptr<MoreContactsViewController> MoreContactsViewController::self()
{
    return std::static_pointer_cast<MoreContactsViewController>(sharedController());
}

const std::vector<std::string>& MoreContactsViewController::menuTitleArr()
{
    if (menuTitleArr_.empty()) {
        // Filled on first use; the order matters because genderOfMenuRow maps rows by position.
        menuTitleArr_ = {"只看女生", "只看男生", "性别不限"};
    }
    return menuTitleArr_;
}

int64_t MoreContactsViewController::genderOfMenuRow(int row)
{
    // Row 0 asks for gender 2, row 1 for gender 1, and row 2 or any other row for gender 0.
    return row == 0 ? 2 : row == 1 ? 1 : 0;
}

void MoreContactsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    genderType = 0;
    // setUpUI attaches the pager to the table and begins it before the bar item exists.
    setUpUI();
    std::weak_ptr<MoreContactsViewController> weak = self();
    moreItem = button_extension::itemWithAction(
        [weak] {
            if (auto screen = weak.lock()) {
                screen->moreFunc();
            }
        },
        "msg_navbar_more", "msg_navbar_more_pressed");
    navigationItem().setRightBarButtonItem(moreItem);
}

void MoreContactsViewController::setUpUI()
{
    view()->setBackgroundColor(impressions_colors::kListGrey);
    auto table = tableView();
    view()->addSubview(table);
    setTitle(kTitle);
    ui::LayoutBuilder::makeConstraints(table, [&](ui::ConstraintMaker& make) {
        // The table sits 5 points in from the top and sides and runs to the bottom edge.
        make.edges().equalTo(view()).insets(ui::EdgeInsets{5, 5, 0, 5});
    });
    // begin comes after tableView(), which is where the pager was attached to the table.
    pager.begin();
}

const std::shared_ptr<ui::TableView>& MoreContactsViewController::tableView()
{
    if (tableView_) {
        // Built once; later calls return the same table.
        return tableView_;
    }
    auto me = self();
    auto table = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    table->setBackgroundColor(impressions_colors::kListGrey);
    table->setShowsVerticalScrollIndicator(false);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->registerClass([] { return QSFriendsNearbyTableViewCell::loadFromNib(); },
                         QSFriendsNearbyTableViewCell::kIdentifier);
    // These aliasing pointers share the screen's ownership while pointing at its delegate and
    // data-source bases.
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView_ = table;

    // The controls live in the table, which the screen owns: they reach the screen weakly.
    std::weak_ptr<MoreContactsViewController> weak = me;
    // Pull-to-refresh reloads with the filter shown, genderType, and load-more calls loadData.
    std::tie(refreshHeader, loadMoreFooter) = pager.attachTo(
        *table, me, [](MoreContactsViewController& screen) { screen.reload(screen.genderType); },
        &MoreContactsViewController::loadData);
    return tableView_;
}

void MoreContactsViewController::moreFunc()
{
    auto menu = TvDropdownMenu::menu();
    menu->setOrendation(2);
    menu->setBackGroundImage(platform::Image::named("filter_dropdown_bg"));
    auto list = std::make_shared<TvTitleMenuViewController>();
    list->titleDataSourceArr = menuTitleArr();
    list->setMenu(menu);
    // Three titles at 50 points each give a menu 150 high and 110 wide.
    list->view()->setHeight(double(menuTitleArr().size()) * 50);
    list->view()->setWidth(110);
    std::weak_ptr<MoreContactsViewController> weak = self();
    list->myMenuTitleBlock = [weak](int row) {
        if (auto screen = weak.lock()) {
            // The filter holds once its first page arrives, like the rows.
            screen->reload(genderOfMenuRow(row));
        }
    };
    menu->setContentController(list);
    // Without the bar item, the menu is shown from no view.
    menu->showFrom(moreItem ? moreItem->customView() : nullptr);
}

// ---- Requests -----------------------------------------------------------------------------------

void MoreContactsViewController::loadData()
{
    pager.loadMore();
}

void MoreContactsViewController::reload(int64_t gender)
{
    reloadGender_ = gender;
    // The gender waits in reloadGender_ until requestPage builds the reload's request.
    pager.reload();
}

PageRequest MoreContactsViewController::requestPage(const PageTicket& page)
{
    // Reloads ask with the pending filter, while load-more pages keep the filter of the rows
    // shown.
    const int64_t gender = page.isReload() ? reloadGender_ : genderType;
    // One indicator at a time: a request sent while another runs takes it over.
    hideHud(*this);
    showHudInView(*this, *view(), "");
    auto request =
        page_requests::post("impressApi/i1/otherApplyUsers",
                            platform::Json{{"page", page.page()}, {"pageSize", kPageSize}, {"gender", gender}});
    // The reply says which filter it answers.
    std::weak_ptr<MoreContactsViewController> weak = self();
    return [request, weak, gender](PageReply reply, PageFailure failure) {
        request(
            [weak, gender, reply](const platform::Json& answer) {
                if (auto screen = weak.lock()) {
                    // The filter is recorded before the reply is handed on, so pageAnswered can
                    // read it; failures pass through untouched.
                    screen->answeredGender_ = gender;
                }
                reply(answer);
            },
            failure);
    };
}

void MoreContactsViewController::pageAnswered(const PageAnswer& answer)
{
    hideHud(*this);
    // Without a page the rows, the filter and the pages stay: the next
    // load-more asks for the page after the last one shown. No list is no
    // page: nothing is emptied or ended; the service's word shows.
    impression_pages::hintWithoutPage(answer);
    if (answer.shown()) {
        if (answer.ticket.isReload()) {
            // A new filter takes effect only with its first page; load-more answers leave
            // genderType alone.
            genderType = answeredGender_;
        }
        tableView()->reloadData();
    }
}

newsDataModelPtr MoreContactsViewController::toNewsDataModelWithFriendInfoModel(const QSFriendInfoModel& model) const
{
    // The global qualifier reaches the free function of the same name instead of recursing into
    // this member.
    return ::toNewsDataModelWithFriendInfoModel(model);
}

// ---- Table --------------------------------------------------------------------------------------

int MoreContactsViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataArray.size());
}

std::shared_ptr<ui::TableViewCell> MoreContactsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<QSFriendsNearbyTableViewCell>(
        table.dequeueReusableCell(QSFriendsNearbyTableViewCell::kIdentifier, indexPath));
    if (!cell) {
        cell = QSFriendsNearbyTableViewCell::loadFromNib();
    }
    const size_t row = size_t(indexPath.row);
    // A row beyond dataArray gives the cell a null record.
    cell->updateTableViewCellWithFriendInfoModel(row < dataArray.size() ? dataArray[row] : nullptr);
    return cell;
}

double MoreContactsViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    // Every row has the cell's fixed height.
    return QSFriendsNearbyTableViewCell::kRowHeight;
}

void MoreContactsViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    const size_t row = size_t(indexPath.row);
    // Rows outside the list, or without a record, open nothing.
    if (row >= dataArray.size() || !dataArray[row]) {
        return;
    }
    auto detail = routes::open<routes::QantoNewsDetailViewController>();
    detail->setType(0);
    // The detail page is told it shows an impression, with the row's record converted by
    // toNewsDataModelWithFriendInfoModel.
    detail->setIsImpression(true);
    detail->setModel(toNewsDataModelWithFriendInfoModel(*dataArray[row]));
    detail.push(navigationController(), true);
}
