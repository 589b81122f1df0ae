#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/controls/ChatListTableView.h"
#include "foundation/controls/ListPager.h"
#include "foundation/input/QvCommentToolBar.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/BaseViewController.h"
#include "news/comments/CommentWire.h"
#include "news/comments/QvNewsReplyCell.h"
#include "news/records/QSImpressionDataModel.h"
#include "news/records/QSImpressionReplyDataModel.h"
#include "news/records/replyInnerModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/RowHeightCache.h"
#include "platform/ui/TableView.h"

namespace platform {
struct HttpError;
}

// The comment list of one item (`newsId`) of a kind (`replytype`: 0 news
// article, 1 impression, 2 offline-event review), twenty comments a page:
// the pull-down reloads page 1, the footer asks for the next page, which
// is counted only once it arrived. A comment bar at the bottom publishes a
// new comment (not on reviews). A tap on a comment, on one of its replies
// or on its more-replies link opens the comment detail with the comment
// object itself; what that screen changes comes back to the comment's row.
class ReplyViewController : public BaseViewController,
                            public routes::ReplyViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public QvCommentToolBarDelegate,
                            public QvNewsReplyCellDelegate {
public:
    static constexpr const char* kCellIdentifier = "QvNewsReplyCell";

    std::string className() const override { return "ReplyViewController"; }

    void setNewsId(const std::string& id) override { newsId = id; }
    void setReplytype(int64_t kind) override { replytype = uint64_t(kind); }

    std::string newsId;
    uint64_t replytype = 0;
    // The comments' pages; a comment the member deletes shifts the service's
    // pages, and the pager asks again for the page the shift touched.
    // A short page ends the list; a full one, page 1 of a pull-down too, lets it load more.
    ListPager<replyInnerModelPtr> pager{comment_wire::kPageSize, ListEnd::ShortPage, commentPages(), *this};
    // The comments, as the pager holds them.
    const std::vector<replyInnerModelPtr>& dataArr = pager.rows();
    std::shared_ptr<ChatListTableView> tableView;
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;
    ui::RowHeightCache heightCache;

    // The comment bar, created on first use.
    std::shared_ptr<QvCommentToolBar> commentToolBar();

    void viewDidLoad() override;
    void cancleInputThing();
    // Page 1 of a new generation of the comments (a pull-down, a comment
    // posted), which replaces them when it arrives.
    void reload();
    // The page after the pages shown.
    void loadMore();
    // The pager's: a page's request (none without an item to ask about), and
    // what became of it.
    PageRequest requestPage(const PageTicket& page);
    void pageAnswered(const PageAnswer& answer);

    // Table.
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double estimatedHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // Cells.
    void clickReplyContentLabelWithIndex(int64_t row) override;
    void clickMoreDetailBtnWithIndex(int64_t row) override;
    void clickRichContentLabelWithFloorIndex(int64_t row, int64_t replyIndex) override;

    // Comment bar.
    void inputTextViewWillBeginEditing(XHMessageTextView& textView) override {}
    void didSendText(const std::string& text) override;

    // Impression comments and replies in the common form.
    static replyInnerModelPtr toReplyInnerModelWithQSImpressionReplyDataModel(const QSImpressionDataModel& comment);
    static newsReplyMutualListPtr toNewsReplyMutualListModelWithQSImpressionReplyDataModel(
        const QSImpressionReplyDataModel& reply);

    // The comments of a list reply in display order (impression comments
    // converted); empty when the reply holds no list.
    static std::vector<replyInnerModelPtr> commentsOfReply(uint64_t kind, const platform::Json& reply);

private:
    std::shared_ptr<ReplyViewController> self();
    // How a reply of the comments of the screen's kind is read: a successful
    // one brings its comments; a comment is listed once by its id.
    PageRules<replyInnerModelPtr> commentPages();
    void receivePublish(const platform::Json& reply);
    // Opens the detail of the row's comment; `configure` sets whom the next reply answers.
    void openDetail(int64_t row, const std::function<void(class ReplyDetailVC&, const replyInnerModel&)>& configure);
    void replaceComment(const replyInnerModelPtr& shown, const replyInnerModelPtr& changed);
    void removeComment(const replyInnerModelPtr& shown);
    const replyInnerModelPtr* commentAt(int64_t row) const;

    std::shared_ptr<QvCommentToolBar> commentToolBar_;
};
