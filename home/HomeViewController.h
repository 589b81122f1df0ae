#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"
#include "home/QSHomeHeaderView.h"
#include "news/records/newsDataModel.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The first tab of the logged-in interface: one plain table whose header is
// the home header and whose five fixed rows are, in order, the recommended
// forum topics, the next festival, the slow-life articles, the current
// subject and the impressions. The screen loads the data of rows 0 to 3 and
// hands each row its list (the list object itself, which every load refills
// in place); the header and row 4 load their own. Pulling down loads rows 0
// to 3 again; a relationship-stage change loads the topics again. After an
// install or a new build the swipe guide covers everything until tapped.
class HomeViewController : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::AlertViewDelegate {
public:
    using ForumList = std::shared_ptr<std::vector<ForumListDataModelPtr>>;
    using NewsList = std::shared_ptr<std::vector<newsDataModelPtr>>;

    // The rows, in table order.
    enum Row : int { kForumRow = 0, kHolidayRow, kWalkLifeRow, kSubjectRow, kImpressionRow, kRowCount };
    static constexpr double kHeaderHeight = 340;
    // The swipe guide follows the home screen's loading by this many seconds.
    static constexpr double kMaskDelay = 0.5;

    std::string className() const override { return "HomeViewController"; }

    // The relationship stage the topics are asked for: 1 single, 2 in love.
    int32_t loginUserEmotionStage = 1;
    // The page the slow-life and subject loads ask for (always 1).
    int64_t pageIndex = 1;
    std::shared_ptr<ui::TableView> tableview;
    // {"name", "img", "festivalTime"}; null until a festival arrives.
    platform::Json holidayDic;
    std::string moreWalkLifeStr;
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;
    // The swipe guide while it is (or was) shown.
    std::shared_ptr<ui::ImageView> maskView;

    // The lists, created empty on first use and refilled in place after that.
    const ForumList& forumArr();
    const NewsList& walkLifeArr();
    const NewsList& subjetcArr();
    const std::shared_ptr<QSHomeHeaderView>& headerView();

    void viewDidLoad() override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }
    void setUpAllController();

    void loadHttp();
    void loadForum();
    void loadHoliday();
    void loadWalkLife();
    void loadSubject();
    // Loads that nothing starts.
    void loadH5Game();
    void loadMusic();

    void changeLoginUserEmotionStage(const platform::Notification& note);

    // Swipe guide.
    void addmaskView() { addMaskView(); }
    void addMaskView();
    void hideMaskView();
    // The guide's picture for a screen height in points.
    static std::string maskImageNameForScreenHeight(double height);

    // The height of a row on a screen `width` points wide.
    static double heightForRow(int row, double width);
    // The stage a stored "emotionStage" stands for: 1 for 1, 0 or none; 2 for any other value.
    static int32_t stageFromStoredValue(int64_t stored);
    // The festival summary of a "festival/next" reply's festival ({"name", "img",
    // "festivalTime"}; a name or picture the record lacks is left out).
    static platform::Json holidaySummary(const std::string& name, const std::string& img, int64_t festivalTime);
    // Calendar days from today's local date to the festival's local date
    // (milliseconds since 1970, or seconds up to 1.4e11): 0 on the day, 1 the
    // day before, negative after it.
    static int64_t festivalDayCount(int64_t festivalTime);

    // Table.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<HomeViewController> self();
    std::weak_ptr<HomeViewController> weakSelf();
    void reloadRow(int row);
    void endRefreshing();
    void loadMoreWalkLifePicture();

    ForumList forumArr_;
    NewsList walkLifeArr_;
    NewsList subjetcArr_;
    std::shared_ptr<QSHomeHeaderView> headerView_;
    platform::ObserverToken stageObserver_;
    ui::AlertViewPtr musicAlert_;
};
