#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/list/QvForumListCell.h"
#include "circles/records/ForumListDataModel.h"
#include "circles/screening/QSCommunityExchange.h"
#include "circles/screening/QSCommunityScreeningView.h"
#include "circles/screening/QSCommunitySortView.h"
#include "circles/list/TopicRows.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/BaseViewController.h"
#include "platform/core/JsonFwd.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/FloatingTie.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/TableView.h"

// The topics of all sections, or of one of the nine older sections, in a
// chosen order, below the screening bar whose halves open the sort pop-up
// and the section switcher. A host screen embeds it as a child screen, gives
// it a post button (`postTopic`) and calls `hiddenSelectView` before it takes
// the view away.
//
// The pop-ups live in the tab bar's container, above the tab bar, and are
// transparent while closed; the screen watches their heights to learn that
// one closed by itself, and the tab bar's frame to keep them in front.
//
// Its pages go through the list's pager: a sort or section choice asks for
// another list, a load-more that fails or is refused asks for the same page
// next time.
class QvForumVC : public BaseViewController,
                  public routes::QvForumVC,
                  public ui::TableViewDataSource,
                  public ui::TableViewDelegate,
                  public QvforumListCellDelegate,
                  public QSCommunityExchangeDelegate,
                  public QSCommunitySortViewDelegate {
public:
    static constexpr int64_t kPageSize = 20;
    static constexpr double kRowFixedHeight = QvForumListCell::kFixedHeight;

    QvForumVC() = default;
    ~QvForumVC() override;

    std::string className() const override { return "QvForumVC"; }

    // A short page ends the list; a full one, page 1 of a reload too, lets it load more.
    circles::TopicPager pager{kPageSize, ListEnd::ShortPage, circles::topicPages(), *this};
    // The topics, as the pager holds them.
    const std::vector<ForumListDataModelPtr>& dataArray = pager.rows();
    std::string forumType = "0";
    int64_t sort = 2;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;

    const std::shared_ptr<QSCommunityScreeningView>& qsCommunityScreeningView();
    const std::shared_ptr<QSCommunitySortView>& qsCommunitySortView();
    const std::shared_ptr<QSCommunityExchange>& qsCommunityExchangeView();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // For the host.
    void postTopic() override;
    void hiddenSelectView() override;

    // Page 1 of the list again, or the next page.
    void reload();
    void loadMore();
    // The pager's: a page's request, and what became of it.
    PageRequest requestPage(const PageTicket& page);
    void pageAnswered(const PageAnswer& answer);

    // The bar's buttons.
    void qsCommunityScreeningViewLeftButtonPressed(ui::Button& button);
    void qsCommunityScreeningViewRightButtonPressed(ui::Button& button);

    // The pop-ups' choices.
    void didSelectTheRowWithModel(const QSCommunitySortModelPtr& model) override;
    void didSelectButton(const std::shared_ptr<QSCommunityExchangeButton>& button) override;

    // Table.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double estimatedHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void gotoFloorDetailWithFloorId(int64_t row) override;

private:
    std::shared_ptr<QvForumVC> self();
    // Puts the pop-ups into the tab bar's container (once one is reachable)
    // and starts watching the tab bar.
    void attachPopups();
    void bringPopupsToFront();
    // A new sort or section: page 1 of that list, shown by the pull-down.
    void reloadAnotherList();

    std::shared_ptr<QSCommunityScreeningView> screeningView_;
    std::shared_ptr<QSCommunitySortView> sortView_;
    std::shared_ptr<QSCommunityExchange> exchangeView_;
    std::shared_ptr<void> sortHeightToken_;
    std::shared_ptr<void> exchangeHeightToken_;
    std::shared_ptr<void> tabBarFrameToken_;
    // The open pop-up floats over the tab bar for this screen: it closes when
    // the screen leaves, and a choice on it after that does nothing.
    std::shared_ptr<ui::FloatingTie> popupTie_;
    void tiePopup();
    bool popupStays() const;
    bool anotherListAsked_ = false;  // the next reload is of a new sort or section
};
