#include "home/HomeViewController.h"

#include <cstdio>

#include "circles/records/ForumListModel.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/text/NSDate.h"
#include "foundation/text/NotificationObject.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "home/models/HolidayModel.h"
#include "home/models/MoreWalkLifeModel.h"
#include "home/rows/ForumTableViewCell.h"
#include "home/rows/H5GameTableViewCell.h"
#include "home/rows/HolidayTableViewCell.h"
#include "home/rows/RecommendArticleTableViewCell.h"
#include "home/rows/SubjectTableViewCell.h"
#include "home/rows/WalkLifeTableViewCell.h"
#include "news/records/CommunityModel.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace {

const char* const kRecommendArticleCell = "RecommendArticleCell";
const char* const kHolidayCell = "HolidayCell";
const char* const kWalkLifeCell = "WalkLifeCell";
const char* const kSubjectCell = "SubjectCell";
const char* const kImpressionCell = "ImpressionCell";
const char* const kForumCell = "ForumCell";
const char* const kH5GameCell = "H5GameCell";

const char* const kNetworkErrorHint = "网络错误";

// The reply's "message" for a hint; the general network hint when it has none.
std::string replyMessage(const platform::Json& reply)
{
    std::string message = TvReply::text(reply, "message").value_or("");
    return message.empty() ? kNetworkErrorHint : message;
}

std::string decimal(int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

}  // namespace

std::shared_ptr<HomeViewController> HomeViewController::self()
{
    return std::static_pointer_cast<HomeViewController>(sharedController());
}

std::weak_ptr<HomeViewController> HomeViewController::weakSelf()
{
    return self();
}

const HomeViewController::ForumList& HomeViewController::forumArr()
{
    if (!forumArr_) {
        forumArr_ = std::make_shared<std::vector<ForumListDataModelPtr>>();
    }
    return forumArr_;
}

const HomeViewController::NewsList& HomeViewController::walkLifeArr()
{
    if (!walkLifeArr_) {
        walkLifeArr_ = std::make_shared<std::vector<newsDataModelPtr>>();
    }
    return walkLifeArr_;
}

const HomeViewController::NewsList& HomeViewController::subjetcArr()
{
    if (!subjetcArr_) {
        subjetcArr_ = std::make_shared<std::vector<newsDataModelPtr>>();
    }
    return subjetcArr_;
}

const std::shared_ptr<QSHomeHeaderView>& HomeViewController::headerView()
{
    if (!headerView_) {
        headerView_ = QSHomeHeaderView::init();
    }
    return headerView_;
}

int32_t HomeViewController::stageFromStoredValue(int64_t stored)
{
    return stored == 1 || stored == 0 ? 1 : 2;
}

void HomeViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(true);
    }
    loginUserEmotionStage = stageFromStoredValue(TvReply::intValue(TvuserInfoTool::GetUserInfo(), "emotionStage"));
    navigationItem().setTitle("");
    auto weak = weakSelf();
    stageObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, app_notifications::kChangeLoginUserEmotionStage, [weak](const platform::Notification& note) {
            if (auto home = weak.lock()) {
                home->changeLoginUserEmotionStage(note);
            }
        });
    pageIndex = 1;
    // The requests leave before the table exists; their replies come later.
    loadHttp();
    setUpAllController();
    if (TvTools::IsNewVersionProperties()) {
        platform::RunLoop::main().postDelayed(kMaskDelay, [weak] {
            if (auto home = weak.lock()) {
                home->addmaskView();
            }
        });
    }
}

void HomeViewController::setUpAllController()
{
    const ui::Rect screen = ui::Screen::bounds();
    const double W = screen.width();
    const double H = screen.height();
    auto me = self();
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, -20, W, H + 20), ui::TableViewStyle::Plain);
    table->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    table->setShowsVerticalScrollIndicator(false);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The table runs on under the tab bar; the last row's bottom (the impression
    // row's button) scrolls up above it.
    table->setContentInset(ui::EdgeInsets{0, 0, ui::TabBar::kHeight, 0});

    headerView()->setFrame(ui::Rect(0, 0, W, kHeaderHeight));
    table->setTableHeaderView(headerView());

    table->registerClass<RecommendArticleTableViewCell>(kRecommendArticleCell);
    table->registerClass<HolidayTableViewCell>(kHolidayCell);
    table->registerClass<WalkLifeTableViewCell>(kWalkLifeCell);
    table->registerClass<SubjectTableViewCell>(kSubjectCell);
    // Row 4 comes from the impressions; until they fill the route it is an
    // empty row of its height.
    table->registerClass(
        [] {
            std::shared_ptr<ui::TableViewCell> cell = routes::open<routes::ImpressionTableViewCell>().screen();
            if (!cell) {
                cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kImpressionCell);
            }
            if (cell->reuseIdentifier().empty()) {
                cell->setReuseIdentifier(kImpressionCell);
            }
            return cell;
        },
        kImpressionCell);
    table->registerClass<ForumTableViewCell>(kForumCell);
    table->registerClass<H5GameTableViewCell>(kH5GameCell);
    view()->addSubview(table);
    tableview = table;

    auto weak = weakSelf();
    refreshHeader = ui::PullRefreshControl::attachTo(*table, [weak] {
        if (auto home = weak.lock()) {
            home->loadHttp();
        }
    });
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(true);
    }
}

void HomeViewController::reloadRow(int row)
{
    if (tableview) {
        tableview->reloadRowsAtIndexPaths({ui::IndexPath::forRow(row, 0)}, ui::TableViewRowAnimation::None);
    }
}

void HomeViewController::endRefreshing()
{
    if (refreshHeader) {
        refreshHeader->stopRefreshing();
    }
}

void HomeViewController::loadHttp()
{
    loadForum();
    loadHoliday();
    loadWalkLife();
    loadSubject();
}

void HomeViewController::loadForum()
{
    char stage[16];
    std::snprintf(stage, sizeof stage, "%d", loginUserEmotionStage);
    auto weak = weakSelf();
    TvHttpTool::requestNSArrayPOSTWithURL(
        "forum/recommend/withIndexImg",
        platform::Json::array({{{"emotionStage", stage}}, {{"page", "1"}}, {{"pageSize", "12"}}}),
        [weak](const platform::Json& reply) {
            auto home = weak.lock();
            if (!home) {
                return;
            }
            // The pull-down ends with the topics' reply, whatever it says.
            home->endRefreshing();
            if (TvReply::intValue(reply, "code") != 1) {
                return;
            }
            auto& list = *home->forumArr();
            list.clear();
            if (auto envelope = ForumListModel::fromJson(reply)) {
                for (const auto& topic : envelope->data) {
                    list.push_back(topic);
                }
            }
            home->reloadRow(kForumRow);
        },
        [weak](const platform::HttpError& error) {
            if (auto home = weak.lock()) {
                home->endRefreshing();
                showHint(error.description);
            }
        });
}

platform::Json HomeViewController::holidaySummary(const std::string& name, const std::string& img,
                                                  int64_t festivalTime)
{
    platform::Json summary = platform::Json::object();
    if (!name.empty()) {
        summary["name"] = name;
    }
    if (!img.empty()) {
        summary["img"] = img;
    }
    summary["festivalTime"] = decimal(festivalDayCount(festivalTime));
    return summary;
}

int64_t HomeViewController::festivalDayCount(int64_t festivalTime)
{
    // Calendar days between the two local dates. (TvTools::intervalSinceNow1
    // counts from the current moment and adds one, which reads 1 both on the
    // festival's day and the day before.)
    const NSDate festival = NSDate::dateWithTimeIntervalInMilliSecondSince1970(double(festivalTime));
    return NSDate::date().dateAtStartOfDay().distanceInDaysToDate(festival.dateAtStartOfDay());
}

void HomeViewController::loadHoliday()
{
    auto weak = weakSelf();
    TvHttpTool::requestNSArrayPOSTWithURL(
        "festival/next", platform::Json(),
        [weak](const platform::Json& reply) {
            auto home = weak.lock();
            if (!home || !TvReply::isSuccess(reply)) {
                return;
            }
            auto envelope = HolidayModel::fromJson(reply);
            if (envelope && envelope->data) {
                const auto& festival = *envelope->data;
                home->holidayDic = holidaySummary(festival.name, festival.img, festival.festivalTime);
            }
            home->reloadRow(kHolidayRow);
        },
        [weak](const platform::HttpError& error) {
            if (weak.lock()) {
                showHint(error.description);
            }
        });
}

void HomeViewController::loadWalkLife()
{
    auto weak = weakSelf();
    TvHttpTool::requestPOSTWithURL(
        "news/sd/list", platform::Json{{"page", pageIndex}, {"pageSize", 3}},
        [weak](const platform::Json& reply) {
            auto home = weak.lock();
            if (!home) {
                return;
            }
            if (TvReply::intValue(reply, "code") != 1) {
                showHint(kNetworkErrorHint);
                return;
            }
            auto& list = *home->walkLifeArr();
            list.clear();
            if (auto envelope = CommunityModel::fromJson(reply)) {
                for (const auto& item : envelope->data) {
                    list.push_back(item);
                }
            }
            home->loadMoreWalkLifePicture();
            home->reloadRow(kWalkLifeRow);
        },
        [weak](const platform::HttpError& error) {
            if (weak.lock()) {
                showHint(error.description);
            }
        });
}

void HomeViewController::loadMoreWalkLifePicture()
{
    auto weak = weakSelf();
    TvHttpTool::requestPOSTWithURL(
        "newsmoreimg/newsmoreimg", platform::Json(),
        [weak](const platform::Json& reply) {
            auto home = weak.lock();
            if (!home) {
                return;
            }
            if (TvReply::intValue(reply, "code") != 1) {
                showHint(replyMessage(reply));
                return;
            }
            // Kept for the next time row 2 is configured; no row reloads here.
            auto envelope = MoreWalkLifeModel::fromJson(reply);
            home->moreWalkLifeStr = envelope && envelope->data ? envelope->data->img : std::string();
        },
        [weak](const platform::HttpError& error) {
            if (weak.lock()) {
                showHint(error.description);
            }
        });
}

void HomeViewController::loadSubject()
{
    auto weak = weakSelf();
    TvHttpTool::requestNSArrayPOSTWithURL(
        "news/dissertation",
        platform::Json::array({{{"queryData", ""}}, {{"page", pageIndex}}, {{"pageSize", 1}}}),
        [weak](const platform::Json& reply) {
            auto home = weak.lock();
            if (!home) {
                return;
            }
            if (!TvReply::isSuccess(reply)) {
                showHint(kNetworkErrorHint);
                return;
            }
            auto& list = *home->subjetcArr();
            list.clear();
            if (auto envelope = CommunityModel::fromJson(reply)) {
                for (const auto& item : envelope->data) {
                    list.push_back(item);
                }
            }
            home->reloadRow(kSubjectRow);
        },
        [weak](const platform::HttpError& error) {
            if (weak.lock()) {
                showHint(error.description);
            }
        });
}

void HomeViewController::loadH5Game()
{
    auto weak = weakSelf();
    TvHttpTool::requestNSArrayPOSTWithURL(
        "h5game/list", platform::Json(),
        [](const platform::Json& reply) {
            // The games list reaches no row.
            (void)TvReply::isSuccess(reply);
        },
        [weak](const platform::HttpError& error) {
            if (weak.lock()) {
                showHint(error.description);
            }
        });
}

void HomeViewController::loadMusic()
{
    auto me = self();
    musicAlert_ = ui::AlertView::create("提示", "", std::shared_ptr<ui::AlertViewDelegate>(me, this), "确定");
    auto weak = weakSelf();
    TvHttpTool::requestNSArrayPOSTWithURL(
        "broadcast/files", platform::Json::array({{{"page", "1"}}, {{"pageSize", "5"}}}),
        [weak](const platform::Json& reply) {
            auto home = weak.lock();
            if (!home || TvReply::intValue(reply, "code") == 1 || !home->musicAlert_) {
                return;
            }
            home->musicAlert_->setMessage(TvReply::text(reply, "message").value_or(""));
            home->musicAlert_->show();
        },
        [weak](const platform::HttpError& error) {
            if (weak.lock()) {
                showHint(error.description);
            }
        });
}

void HomeViewController::changeLoginUserEmotionStage(const platform::Notification& note)
{
    // Taken as it comes: 0 stays 0 here.
    loginUserEmotionStage = int32_t(notificationIntValue(note));
    loadForum();
}

std::string HomeViewController::maskImageNameForScreenHeight(double height)
{
    if (height == 480) {
        return "侧滑引导_4s";
    }
    if (height == 568) {
        return "侧滑引导_5s";
    }
    if (height == 667) {
        return "侧滑引导_6";
    }
    return "侧滑引导_6plus";
}

void HomeViewController::addMaskView()
{
    const ui::Rect screen = ui::Screen::bounds();
    maskView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, screen.width(), screen.height()));
    maskView->setImageNamed(maskImageNameForScreenHeight(screen.height()));
    maskView->setUserInteractionEnabled(true);
    auto weak = weakSelf();
    view_utils::setTapActionWithBlock(*maskView, [weak] {
        if (auto home = weak.lock()) {
            home->hideMaskView();
        }
    });
    // Over the tab bar and every screen: on the window that holds the tab bar.
    ui::TabBarController* tabs = tabBarController();
    ui::View* tabsView = tabs ? tabs->viewIfLoaded() : nullptr;
    if (auto* window = tabsView ? tabsView->window() : nullptr) {
        window->addSubview(maskView);
    }
}

void HomeViewController::hideMaskView()
{
    if (maskView) {
        maskView->removeFromSuperview();
    }
}

double HomeViewController::heightForRow(int row, double W)
{
    switch (row) {
    case kForumRow:
        return 269;
    case kHolidayRow:
        return 173;
    case kWalkLifeRow:
        return W + 8 + 45;
    case kSubjectRow:
        return 183;
    default:
        return (W / 3 * 135 / 125) * 2 + 48 + 8 + 45;
    }
}

int HomeViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return kRowCount;
}

double HomeViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return heightForRow(indexPath.row, ui::Screen::bounds().width());
}

std::shared_ptr<ui::TableViewCell> HomeViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                             const ui::IndexPath& indexPath)
{
    std::shared_ptr<ui::TableViewCell> cell;
    switch (indexPath.row) {
    case kForumRow: {
        auto row = std::static_pointer_cast<RecommendArticleTableViewCell>(
            table.dequeueReusableCell(kRecommendArticleCell, indexPath));
        row->setForumDataCellArr(forumArr());
        auto weak = weakSelf();
        row->setRefreshBlock([weak](int64_t) {
            if (auto home = weak.lock()) {
                home->loadForum();
            }
        });
        cell = row;
        break;
    }
    case kHolidayRow: {
        auto row = std::static_pointer_cast<HolidayTableViewCell>(table.dequeueReusableCell(kHolidayCell, indexPath));
        row->setHolidayDicCell(holidayDic);
        cell = row;
        break;
    }
    case kWalkLifeRow: {
        auto row = std::static_pointer_cast<WalkLifeTableViewCell>(table.dequeueReusableCell(kWalkLifeCell, indexPath));
        row->setWalkLifeArrCell(walkLifeArr());
        row->setMoreWalkLifeCellStr(moreWalkLifeStr);
        cell = row;
        break;
    }
    case kSubjectRow: {
        auto row = std::static_pointer_cast<SubjectTableViewCell>(table.dequeueReusableCell(kSubjectCell, indexPath));
        row->setSubjectOneArrCell(subjetcArr());
        cell = row;
        break;
    }
    default:
        cell = table.dequeueReusableCell(kImpressionCell, indexPath);
        break;
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

void HomeViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // Every row handles its own taps.
    table.deselectRowAtIndexPath(indexPath, true);
}
