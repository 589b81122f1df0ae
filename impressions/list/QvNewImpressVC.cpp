/*
 * Drives the impressions list screen: a table whose rows are the pager's rows. The ListPager calls
 * requestPage for each page and pageAnswered with each outcome. The first tableView call makes the
 * table together with its pull-down and load-more controls; pull-down runs reload and then
 * loadSdList, and load-more runs loadData. The data source and delegate methods read
 * FirstSectionArray and guard every row index and null model. The remaining members build their
 * views, the forum screen and the menus on first use, reaching the screen through self().
 */
#include "impressions/list/QvNewImpressVC.h"

#include <algorithm>

#include "foundation/controls/ButtonExtension.h"
#include "foundation/controls/TitleSwitch.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/requests/PageRequests.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/menus/TvTitleMenuViewController.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "impressions/ImpressionsColors.h"
#include "impressions/list/QvQantoCell.h"
#include "impressions/records/QSImpressionFriendModel.h"
#include "news/records/CommunityModel.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

// Returns the screen's own shared pointer, cast down from the controller's. The lazy builders take
// weak captures from it, and tableView takes its aliasing delegate pointers from it.
std::shared_ptr<QvNewImpressVC> QvNewImpressVC::self()
{
    return std::static_pointer_cast<QvNewImpressVC>(sharedController());
}

// menuTitleArr keeps the order men, women, all, and genderMenuRows filters it in that order.
// pager.begin runs after addTableFillingView has built the table and attached the pager to it.
void QvNewImpressVC::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setTitle(kTitle);
    menuTitleArr = {"男", "女", "全部"};
    view()->setBackgroundColor(impressions_colors::kListGrey);
    setAutomaticallyAdjustsScrollViewInsets(false);
    if (auto* nav = navigationController()) {
        nav->navigationBar()->setTranslucent(false);
    }
    addTableFillingView(0);
    pager.begin();
}

void QvNewImpressVC::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Pushed before its view loaded, the screen meets its bar only now.
    if (auto* nav = navigationController()) {
        nav->navigationBar()->setTranslucent(false);
    }
}

// Adds the table and pins all four edges to the screen's view, leaving bottomInset free at the
// bottom. viewDidLoad passes 0; switching back from the forum passes 49.
void QvNewImpressVC::addTableFillingView(double bottomInset)
{
    auto table = tableView();
    view()->addSubview(table);
    ui::LayoutBuilder::remakeConstraints(table, [&](ui::ConstraintMaker& make) {
        make.edges().equalTo(view()).insets(ui::EdgeInsets{0, 0, bottomInset, 0});
    });
}

// Built once; every later call returns the same table.
const std::shared_ptr<ui::TableView>& QvNewImpressVC::tableView()
{
    if (tableView_) {
        return tableView_;
    }
    auto me = self();
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, ui::Screen::width(), ui::Screen::bounds().height()),
                                                 ui::TableViewStyle::Plain);
    table->setBackgroundColor(impressions_colors::kListGrey);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // These are shared_ptr aliasing pointers. They share ownership with the screen's own pointer
    // and point at its delegate and data-source bases.
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    // The cell's layout, registered under its name.
    table->registerClass([] { return QvQantoCell::loadFromNib(); }, QvQantoCell::kIdentifier);
    // Rows are measured as they come on screen, not all when a page arrives.
    table->setEstimatedRowHeight(QvQantoCell::kFixedHeight);
    tableView_ = table;

    // The controls live in the table, which the screen owns: they reach the screen weakly.
    std::weak_ptr<QvNewImpressVC> weak = me;
    // attachTo returns the refresh and load-more controls it made. A pull-down reloads page 1 and
    // also refetches the header card; a load-more goes through loadData.
    std::tie(refreshHeader, loadMoreFooter) = pager.attachTo(
        *table, me,
        [](QvNewImpressVC& screen) {
            screen.reload();
            screen.loadSdList();
        },
        &QvNewImpressVC::loadData);
    return tableView_;
}

// ---- Requests -------------------------------------------------------------------------------

int64_t QvNewImpressVC::requestedGender(const platform::Json& userInfo)
{
    // Example: own gender 1 asks for 2. Own gender 2, or any other value intValue returns, asks
    // for 1.
    return TvReply::intValue(userInfo, "gender") == 1 ? 2 : 1;
}

void QvNewImpressVC::loadData()
{
    pager.loadMore();
}

void QvNewImpressVC::reload()
{
    pager.reload();
}

// The user info is read at each request, so a changed own gender applies from the next page.
// Example: page 3 for a man posts {"gender": 2, "page": 3, "pageSize": 20}.
PageRequest QvNewImpressVC::requestPage(const PageTicket& page)
{
    return page_requests::post("impressApi/news/mergeList",
                               platform::Json{{"gender", requestedGender(TvuserInfoTool::GetUserInfo())},
                                              {"page", page.page()},
                                              {"pageSize", kPageSize}});
}

void QvNewImpressVC::pageAnswered(const PageAnswer& answer)
{
    // Without a page the rows and the pages stay: the next load-more asks for
    // the page after the last one shown.
    impression_pages::hintWithoutPage(answer);
    // The table reloads only when the pager reports the answer as shown.
    if (answer.shown()) {
        tableView()->reloadData();
    }
}

void QvNewImpressVC::loadSdList()
{
    auto screen = self();
    // The handler holds the screen strongly, so the screen stays alive until the reply arrives.
    // Only page 1 of size 1 is asked, and only its first item fills the card. Empty data or a null
    // first item leaves the card unchanged; a failure shows the error's description.
    TvHttpTool::requestPOSTWithURL(
        "news/sd/list", platform::Json{{"page", 1}, {"pageSize", 1}},
        [screen](const platform::Json& reply) {
            auto envelope = CommunityModel::fromJson(reply);
            if (envelope && !envelope->data.empty() && envelope->data.front()) {
                screen->slowLifeView()->setModel(envelope->data.front());
            }
        },
        [](const platform::HttpError& error) { showHint(error.description); });
}

newsDataModelPtr QvNewImpressVC::toNewsDataModelWithFriendInfoModel(const QSFriendInfoModel& model) const
{
    return ::toNewsDataModelWithFriendInfoModel(model);
}

// ---- Table ------------------------------------------------------------------------------------

int QvNewImpressVC::numberOfRowsInSection(ui::TableView&, int)
{
    // The table has one section, so the section index is ignored.
    return int(FirstSectionArray.size());
}

std::shared_ptr<ui::TableViewCell> QvNewImpressVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath)
{
    // The cast yields null when the dequeued cell is missing or of another type; a fresh cell from
    // the layout takes its place.
    auto cell =
        std::dynamic_pointer_cast<QvQantoCell>(tableView.dequeueReusableCell(QvQantoCell::kIdentifier, indexPath));
    if (!cell) {
        cell = QvQantoCell::loadFromNib();
    }
    cell->contentView()->setBackgroundColor(impressions_colors::kListGrey);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const size_t row = size_t(indexPath.row);
    // A row past the end of the array gets a null model.
    cell->setModel(row < FirstSectionArray.size() ? FirstSectionArray[row] : nullptr);
    return cell;
}

double QvNewImpressVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    const size_t row = size_t(indexPath.row);
    // A null model or a row out of range adds nothing. Example: an intro of 42 gives a row of 42 +
    // kFixedHeight.
    const double intro =
        row < FirstSectionArray.size() && FirstSectionArray[row] ? FirstSectionArray[row]->introHeight() : 0;
    return intro + QvQantoCell::kFixedHeight;
}

double QvNewImpressVC::estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    const size_t row = size_t(indexPath.row);
    // Uses each model's estimated intro height, so rows that are not yet on screen are not
    // measured.
    const double intro =
        row < FirstSectionArray.size() && FirstSectionArray[row] ? FirstSectionArray[row]->estimatedIntroHeight() : 0;
    return intro + QvQantoCell::kFixedHeight;
}

void QvNewImpressVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    const size_t row = size_t(indexPath.row);
    if (row >= FirstSectionArray.size() || !FirstSectionArray[row]) {
        return;
    }
    // Opens the item detail page with the impression converted to a news model. Type 0 and the
    // impression flag select the impression form of that page.
    auto detail = routes::open<routes::QantoNewsDetailViewController>();
    detail->setModel(toNewsDataModelWithFriendInfoModel(*FirstSectionArray[row]));
    detail->setType(0);
    detail->setIsImpression(true);
    detail.push(navigationController(), true);
}

void QvNewImpressVC::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    const double y = scrollView.contentOffset().y;
    // A negative offset is a pull-down in progress, and the inset is left alone.
    if (y < 0) {
        return;
    }
    // The top inset follows the offset upward and stops at kInsetFollowLimit. Example: y 50 gives
    // -50; y 300 gives -170.
    const double top = -std::min(y, kInsetFollowLimit);
    // The inset is written only when it differs from the current one.
    if (scrollView.contentInset() != ui::EdgeInsets{top, 0, 0, 0}) {
        scrollView.setContentInset(ui::EdgeInsets{top, 0, 0, 0});
    }
}

// ---- Members not installed ----------------------------------------------------------------------

const std::shared_ptr<ui::SegmentedControl>& QvNewImpressVC::segmentedControl()
{
    // The switch's change runs JumpToNearInterface through a weak capture. Building the switch
    // also clears the navigation item's text title.
    if (!segmentedControl_) {
        std::weak_ptr<QvNewImpressVC> weak = self();
        segmentedControl_ = makeTitleSwitch({"推荐", "偶遇"}, [weak] {
            if (auto screen = weak.lock()) {
                screen->JumpToNearInterface();
            }
        });
        navigationItem().setTitle("");
    }
    return segmentedControl_;
}

void QvNewImpressVC::JumpToNearInterface()
{
    auto& analytics = platform::AnalyticsClient::shared();
    // Segment 1 swaps the table for the forum screen's view and shows the edit button. Segment 0
    // hides the forum's selector, removes the forum's view, restores the table with a 49-point
    // bottom inset and removes the right button. Both branches log the same events, in a different
    // order.
    if (segmentedControl()->selectedSegmentIndex() == 1) {
        analytics.logAnalyticsEvent("home", "社区");
        TvTools::logslogin();
        tableView()->removeFromSuperview();
        if (const auto& forum = forumVc().screen()) {
            view()->addSubview(forum->view());
        }
        navigationItem().setRightBarButtonItem(item());
    } else {
        TvTools::logslogin();
        analytics.logAnalyticsEvent("impression", "印象");
        forumVc()->hiddenSelectView();
        if (const auto& forum = forumVc().screen()) {
            forum->view()->removeFromSuperview();
        }
        addTableFillingView(49);
        navigationItem().setRightBarButtonItem(nullptr);
    }
}

const routes::Opening<routes::QvForumVC>& QvNewImpressVC::forumVc()
{
    // The flag makes the route open only once. When the route opens with no screen, the empty
    // opening is kept and not retried. The forum becomes a child controller only when a screen
    // exists.
    if (!forumVcMade_) {
        forumVcMade_ = true;
        forumVc_ = routes::open<routes::QvForumVC>();
        if (forumVc_.screen()) {
            addChildViewController(forumVc_.screen());
        }
    }
    return forumVc_;
}

const std::shared_ptr<ui::BarButtonItem>& QvNewImpressVC::item()
{
    if (!item_) {
        std::weak_ptr<QvNewImpressVC> weak = self();
        // The edit button posts a topic through the forum screen, and opens that screen if it is
        // not open yet.
        item_ = button_extension::itemWithAction(
            [weak] {
                if (auto screen = weak.lock()) {
                    screen->forumVc()->postTopic();
                }
            },
            "pomar_community_navbar_edit", "pomar_community_navbar_edit_pressed");
    }
    return item_;
}

const std::shared_ptr<QvApplyImpressView>& QvNewImpressVC::applyView()
{
    if (!applyView_) {
        // The passed frame has no effect, because initWithFrame always sizes the panel to screen
        // width by kPanelHeight.
        applyView_ = QvApplyImpressView::initWithFrame(ui::Rect(0, 0, ui::Screen::width(), 170));
        applyView_->setBackgroundColor(impressions_colors::kListGrey);
    }
    return applyView_;
}

const routes::Opening<routes::QvSlowLifeView>& QvNewImpressVC::slowLifeView()
{
    if (!slowLifeViewMade_) {
        slowLifeViewMade_ = true;
        slowLifeView_ = routes::open<routes::QvSlowLifeView>(ui::Rect(0, 0, ui::Screen::width(), 100));
    }
    return slowLifeView_;
}

void QvNewImpressVC::initRightFuncItem()
{
    genderLabel = std::make_shared<ui::Label>(ui::Rect(0, 0, 30, 15));
    genderLabel->setFont(platform::Font::systemFont(15));
    genderLabel->setTextAlignment(platform::TextAlignment::Right);
    genderLabel->setTextColor(platform::Color::rgb(140, 140, 140));
    // The label starts at the gender the list asks for: women for own gender 1, men otherwise, as
    // requestedGender decides.
    genderLabel->setText(TvReply::intValue(TvuserInfoTool::GetUserInfo(), "gender") == 1 ? "女" : "男");
    genderLabel->setUserInteractionEnabled(true);
    std::weak_ptr<QvNewImpressVC> weak = self();
    // Both the label tap and the dropdown button open the same gender menu.
    view_utils::setTapActionWithBlock(*genderLabel, [weak] {
        if (auto screen = weak.lock()) {
            screen->genderChoose();
        }
    });

    genderChooseBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, 16, 16));
    genderChooseBtn->setImage(platform::Image::named("impression_dropdown"));
    genderChooseBtn->addTarget(
        [weak](ui::Control&) {
            if (auto screen = weak.lock()) {
                screen->genderChoose();
            }
        },
        ui::ControlEventTouchUpInside);
}

void QvNewImpressVC::setRightFuncItem()
{
    // The pair is built only if either part is missing; the button comes first in the right items.
    if (!genderLabel || !genderChooseBtn) {
        initRightFuncItem();
    }
    navigationItem().setRightBarButtonItems(
        {ui::BarButtonItem::withCustomView(genderChooseBtn), ui::BarButtonItem::withCustomView(genderLabel)});
}

std::vector<std::string> QvNewImpressVC::genderMenuRows() const
{
    // Drops the title equal to the label's text. Example: with "女" shown the rows are "男" and
    // "全部". With no label, all three are offered.
    const std::string current = genderLabel ? genderLabel->text() : std::string();
    std::vector<std::string> rows;
    for (const auto& title : menuTitleArr) {
        if (title != current) {
            rows.push_back(title);
        }
    }
    return rows;
}

void QvNewImpressVC::genderChoose()
{
    if (!genderLabel || !genderChooseBtn) {
        initRightFuncItem();
    }
    // The rows are fixed when the menu opens. The selection handler captures them by value, so a
    // chosen index always maps to the row that was shown.
    const std::vector<std::string> rows = genderMenuRows();
    auto menu = TvDropdownMenu::menu();
    menu->setOrendation(2);
    const ui::EdgeInsets caps{40, 10, 10, 10};
    if (auto background = platform::Image::named("msg_navbar_dropdownlist")) {
        // A picture too small to hold its caps is taken as it is.
        const bool holdsCaps =
            background->size().height > caps.top + caps.bottom && background->size().width > caps.left + caps.right;
        menu->setBackGroundImage(holdsCaps ? background->resizableImage(caps) : background);
    }
    auto list = std::make_shared<TvTitleMenuViewController>();
    list->titleDataSourceArr = rows;
    list->setMenu(menu);
    list->view()->setHeight(100);
    list->view()->setWidth(100);
    std::weak_ptr<ui::Label> label = genderLabel;
    // The label is held weakly. An index outside the rows, or a freed label, changes nothing;
    // otherwise only the label's text changes.
    list->myMenuTitleBlock = [label, rows](int index) {
        auto shown = label.lock();
        if (shown && index >= 0 && size_t(index) < rows.size()) {
            shown->setText(rows[size_t(index)]);
        }
    };
    menu->setContentController(list);
    menu->showFromWithAnimation(genderChooseBtn);
}
