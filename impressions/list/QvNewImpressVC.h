#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "impressions/list/ImpressionPages.h"
#include "foundation/routes/ScreenRoutes.h"
#include "impressions/list/QvApplyImpressView.h"
#include "impressions/records/QSFriendInfoModel.h"
#include "news/records/newsDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// "社区达人": the impressions of members of the opposite sex, twenty a page,
// with pull-down refresh and load-more; a card opens its impression in the
// item detail page. Every pull-down also fills the slow-life header card.
//
// A load-more that fails (no answer, or an answer without "success" 1) takes
// its page back, so the next load-more asks for the same page again and no
// page is skipped.
//
// The screen also carries members its loading never installs: the title
// switch to the embedded forum list, the application panel, the header card
// and the gender menu. They are built on first use and work as their
// operations say.
class QvNewImpressVC : public ui::ViewController,
                       public routes::QvNewImpressVC,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate {
public:
    static constexpr const char* kTitle = "社区达人";
    static constexpr int64_t kPageSize = 20;
    // How far the list's top inset follows the offset.
    static constexpr double kInsetFollowLimit = 170;

    std::string className() const override { return "QvNewImpressVC"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Loads the page after the pages shown (page 1 when none shows).
    void loadData();
    // Page 1 of a new generation of the list, which replaces the rows when it arrives.
    void reload();
    // The pager's: a page's request, and what became of it.
    PageRequest requestPage(const PageTicket& page);
    void pageAnswered(const PageAnswer& answer);
    void loadSdList();
    newsDataModelPtr toNewsDataModelWithFriendInfoModel(const QSFriendInfoModel& model) const;
    // The "gender" the list asks for: women for a man (own gender 1), men otherwise.
    static int64_t requestedGender(const platform::Json& userInfo);

    // Table.
    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 1; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double estimatedHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // The list, its refresh controls made with it.
    const std::shared_ptr<ui::TableView>& tableView();

    // Members not installed by the screen's loading.
    const std::shared_ptr<ui::SegmentedControl>& segmentedControl();
    void JumpToNearInterface();
    const routes::Opening<routes::QvForumVC>& forumVc();
    const std::shared_ptr<ui::BarButtonItem>& item();
    const std::shared_ptr<QvApplyImpressView>& applyView();
    const routes::Opening<routes::QvSlowLifeView>& slowLifeView();
    void initRightFuncItem();
    void setRightFuncItem();
    void genderChoose();
    // The rows the gender menu offers for the label's current text.
    std::vector<std::string> genderMenuRows() const;

    // A short page ends the list; a full one, page 1 of a pull-down too, lets it load more.
    ListPager<QSFriendInfoModelPtr> pager{kPageSize, ListEnd::ShortPage, impression_pages::rules(true), *this};
    // The impressions, as the pager holds them.
    const std::vector<QSFriendInfoModelPtr>& FirstSectionArray = pager.rows();
    std::vector<std::string> menuTitleArr;
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;
    std::shared_ptr<ui::Label> genderLabel;
    std::shared_ptr<ui::Button> genderChooseBtn;

private:
    std::shared_ptr<QvNewImpressVC> self();
    void addTableFillingView(double bottomInset);

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::SegmentedControl> segmentedControl_;
    routes::Opening<routes::QvForumVC> forumVc_;
    bool forumVcMade_ = false;
    std::shared_ptr<ui::BarButtonItem> item_;
    std::shared_ptr<QvApplyImpressView> applyView_;
    routes::Opening<routes::QvSlowLifeView> slowLifeView_;
    bool slowLifeViewMade_ = false;
};
