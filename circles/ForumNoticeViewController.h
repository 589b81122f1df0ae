#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/notices/ForumNoticeCell.h"
#include "circles/notices/ForumNoticeDataModel.h"
#include "circles/notices/QvCheckFloorDetailModel.h"
#include "foundation/controls/ChatListTableView.h"
#include "foundation/controls/ListPager.h"
#include "foundation/input/QvCommentToolBar.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/BaseViewController.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/TableView.h"

// The forum notices: replies to the user's topics and comments, newest as
// the service orders them. A row opens the floor the reply belongs to, the
// quoted text opens the whole topic, and the reply button answers the
// replier at once through the comment bar; each of these marks the notice
// read at the service first (which changes nothing on screen).
//
// Made plainly; it loads its list when its view loads. The messages screen
// embeds one as its "回复" segment; the push routing pushes its own.
// The list request carries no page: a load-more asks for the whole list
// again and appends only notices not listed yet (the pager merges by id),
// and a reply of fewer than 20 ends the list.
class ForumNoticeViewController : public BaseViewController,
                                  public routes::ForumNoticeViewController,
                                  public noticeCellDelegate,
                                  public QvCommentToolBarDelegate,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    static constexpr const char* kNoticesPath = "forumMsgPush/pushOut";
    static constexpr int64_t kPageSize = 20;
    static constexpr double kSegmentBarHeight = 45;
    static constexpr double kInputFadeDuration = 0.4;

    std::string className() const override { return "ForumNoticeViewController"; }

    // How a reply of the notices is read: a successful one whose "data" is
    // a list; a notice is listed once by its id.
    static const PageRules<ForumNoticeDataModelPtr>& noticePages();

    // A short list ends the list; a full one, of a pull-down too, lets it load more.
    ListPager<ForumNoticeDataModelPtr> pager{kPageSize, ListEnd::ShortPage, noticePages(), *this};
    // The notices, as the pager holds them.
    const std::vector<ForumNoticeDataModelPtr>& dataArray = pager.rows();
    std::shared_ptr<ChatListTableView> tableView;
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;
    // The notice last opened or answered: the target of the next answer.
    ForumNoticeDataModelPtr Replymodel;

    // The input bar, made on first use.
    std::shared_ptr<QvCommentToolBar> commentToolBar();
    bool hasCommentToolBar() const { return bool(commentToolBar_); }

    void viewDidLoad() override;

    // A pull-down replaces the rows when its answer comes (a failed one keeps
    // them); loading more adds the notices not listed yet.
    void reload();
    void loadMore();
    // The pager's: a page's request (the whole list), and what became of it.
    PageRequest requestPage(const PageTicket& page);
    void pageAnswered(const PageAnswer& answer);
    // Marks the notice read at the service; only a failed connection shows (a hint).
    static void markRead(const ForumNoticeDataModel& notice);
    // A row: the floor page of the notice's floor.
    void openFloor(const ForumNoticeDataModelPtr& notice);
    // The quoted text: the topic page of the notice's topic.
    void openTopic(const ForumNoticeDataModelPtr& notice);
    void cancleInputThings();

    // Cell.
    void clickReplyBtnWithIndex(int64_t index) override;
    // Comment bar.
    void didSendText(const std::string& text) override;

    // Table.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<ForumNoticeViewController> self();
    // Asks for the notice's topic and floor; `opened` runs only for a reply that holds them.
    void resolve(const ForumNoticeDataModelPtr& notice, bool needsFloor,
                 std::function<void(ForumNoticeViewController& screen, const QvCheckFloorDetailModel& resolved)> opened);

    std::shared_ptr<QvCommentToolBar> commentToolBar_;
};
