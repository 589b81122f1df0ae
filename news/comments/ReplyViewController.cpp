/*
 * Lists the comments on one item of kind `replytype`, page by page, and lets the member add a
 * comment or open one in `ReplyDetailVC`. `viewDidLoad` builds the table and attaches `pager`,
 * which starts the first load. Each page then passes through `requestPage`, the parsing in
 * `commentPages` and the redraw in `pageAnswered`. Row heights are measured once per comment and
 * kept in `heightCache`. The detail screen reports back through its two callbacks: a changed
 * comment is swapped into its row and a deleted one is removed. A successful publish posts
 * "ReplySuccessful" and a removal posts "ReplyDeleted", each carrying `newsId` and `replytype`.
 */
#include "news/comments/ReplyViewController.h"

#include <algorithm>

#include "foundation/requests/PageRequests.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/text/BlankText.h"
#include "news/comments/ReplyDetailVC.h"
#include "news/comments/CommentScreens.h"
#include "news/comments/CommentWire.h"
#include "news/records/QSImpressionReplyModel.h"
#include "news/records/ReplyRichModel.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupOverlay.h"

namespace {

// A comment not yet shown: its author line, one line of text and the gaps.
constexpr double kEstimatedCommentHeight = 100;

}  // namespace

std::shared_ptr<ReplyViewController> ReplyViewController::self()
{
    // The cast assumes the screen is held as a `ReplyViewController`. The delegates and callbacks
    // below depend on this shared pointer.
    return std::static_pointer_cast<ReplyViewController>(sharedController());
}

std::shared_ptr<QvCommentToolBar> ReplyViewController::commentToolBar()
{
    // The bar is made once, at the view's bounds at that moment. For example, with bounds 600 high
    // and a bar 50 high, the bar sits at y 550 across the full width.
    if (!commentToolBar_) {
        const double height = QvCommentToolBar::defaultHeight();
        const ui::Rect bounds = view()->bounds();
        commentToolBar_ = std::make_shared<QvCommentToolBar>(ui::Rect(0, bounds.height() - height, bounds.width(), height));
    }
    return commentToolBar_;
}

void ReplyViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::white());

    ui::PopupOverlay::prepare();
    ui::PopupOverlay::setHidesOnTouchOutside(true);
    ui::PopupOverlay::setDefaultConfirmText("确定");

    // The delegates built from `me` share its ownership, so the table and the bar keep the screen
    // alive. The touch block holds only a weak pointer.
    auto me = self();
    std::weak_ptr<ReplyViewController> weak = me;
    const ui::Rect screen = ui::Screen::bounds();
    // Kind 2 has no comment bar, so its table also takes the bar's height.
    const double height = replytype == 2
                              ? screen.height() - kNavigationBars
                              : screen.height() - QvCommentToolBar::defaultHeight() - kNavigationBars;
    tableView = std::make_shared<ChatListTableView>(ui::Rect(0, 0, screen.width(), height), ui::TableViewStyle::Plain);
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    // Any touch on the table dismisses the keyboard.
    tableView->setTouchesBLock([weak](const std::string&) {
        if (auto screen = weak.lock()) {
            screen->cancleInputThing();
        }
    });
    view()->addSubview(tableView);
    tableView->registerClass<QvNewsReplyCell>(kCellIdentifier);
    // Comments are measured as they come on screen, not all when a page arrives.
    tableView->setEstimatedRowHeight(kEstimatedCommentHeight);
    tableView->setContentInset(ui::EdgeInsets{7, 0, 0, 0});
    tableView->setTableFooterView(std::make_shared<ui::View>());

    // The pager binds the pull-down to `reload` and the load-more footer to `loadMore`, and
    // `begin` asks for the first page.
    std::tie(refreshHeader, loadMoreFooter) =
        pager.attachTo(*tableView, me, &ReplyViewController::reload, &ReplyViewController::loadMore);
    pager.begin();

    // Only kinds other than 2 can post a comment here.
    if (replytype != 2) {
        auto bar = commentToolBar();
        bar->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleRightMargin);
        bar->setInputTextViewPlaceHolder("输入评论...");
        bar->setDelegate(std::shared_ptr<QvCommentToolBarDelegate>(me, static_cast<QvCommentToolBarDelegate*>(this)));
        bar->setBackgroundColor(kBarGrey);
        view()->addSubview(bar);
    }
}

void ReplyViewController::cancleInputThing()
{
    // This reads the member rather than calling `commentToolBar`, so dismissing the keyboard never
    // creates a bar.
    if (commentToolBar_) {
        commentToolBar_->endEditing(true);
    }
}

void ReplyViewController::reload()
{
    pager.reload();
}

void ReplyViewController::loadMore()
{
    pager.loadMore();
}

PageRequest ReplyViewController::requestPage(const PageTicket& page)
{
    // The screen asks for nothing without an item to ask about, whatever its opener set.
    if (isBlankText(newsId)) {
        showHint(comment_screens::kMissingItem);
        return {};
    }
    // An empty request comes back when `comment_wire` has no list call for this kind.
    auto request = comment_wire::listComments(replytype, newsId, page.page());
    if (!request) {
        return {};
    }
    // Any indicator still shown is hidden first, so that only the new one stays.
    hideHud(*this);
    showHudInView(*this, *view(), "");
    // The indicator goes with the answer, should the screen be gone by then.
    return page_requests::hidingOnAnswer(page_requests::post(request->path, request->parameters), HUD(*this));
}

// Kind 1 answers with impression comments, and each one is converted. Every other kind already
// answers in the common form. A reply that does not parse gives an empty list.
std::vector<replyInnerModelPtr> ReplyViewController::commentsOfReply(uint64_t kind, const platform::Json& reply)
{
    std::vector<replyInnerModelPtr> comments;
    if (kind == 1) {
        if (auto envelope = QSImpressionReplyModel::fromJson(reply)) {
            for (const auto& comment : envelope->data) {
                comments.push_back(toReplyInnerModelWithQSImpressionReplyDataModel(*comment));
            }
        }
    } else if (auto envelope = ReplyRichModel::fromJson(reply)) {
        comments = std::move(envelope->data);
    }
    return comments;
}

PageRules<replyInnerModelPtr> ReplyViewController::commentPages()
{
    return {
        .isSuccess = TvReply::isSuccess,
        .rowsOf = [this](const platform::Json& reply) { return commentsOfReply(replytype, reply); },
        .idOf =
            [this](const replyInnerModelPtr& comment) {
                // The comment's id, as a string, identifies its row to the pager, and
                // `removeComment` uses the same id. A null comment gets an empty id.
                return comment ? std::to_string(comment_wire::commentId(replytype, *comment)) : std::string();
            },
    };
}

void ReplyViewController::pageAnswered(const PageAnswer& answer)
{
    // A failure with no error shows no hint and leaves the indicator as it is.
    if (answer.kind == PageAnswer::Kind::Failed) {
        // The comments and the pages shown stay: the next load-more asks for
        // the page after the last one shown.
        if (answer.error) {
            hideHud(*this);
            showHint(comment_screens::kNetworkError);
        }
        return;
    }
    hideHud(*this);
    if (answer.kind == PageAnswer::Kind::Refused) {
        showHint(comment_screens::messageOf(*answer.reply));
    } else if (answer.shown() && answer.ticket.isReload()) {
        heightCache.reloadData(*tableView);
    } else if (answer.shown()) {
        // A later page comes after the comments shown: those keep their measured heights.
        tableView->reloadData();
    }
}

int ReplyViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataArr.size());
}

std::shared_ptr<ui::TableViewCell> ReplyViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& indexPath)
{
    // The cell's delegate shares the screen's ownership in the same way as the table's delegates.
    auto cell = std::static_pointer_cast<QvNewsReplyCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setDelegate(std::shared_ptr<QvNewsReplyCellDelegate>(self(), static_cast<QvNewsReplyCellDelegate*>(this)));
    cell->setRow(indexPath.row);
    cell->setReplyType(replytype);
    // A row outside the list gives the cell a null model.
    const replyInnerModelPtr* comment = commentAt(indexPath.row);
    cell->setInnerModel(comment ? *comment : nullptr);
    return cell;
}

double ReplyViewController::heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    const replyInnerModelPtr* comment = commentAt(indexPath.row);
    const replyInnerModelPtr shown = comment ? *comment : nullptr;
    const uint64_t kind = replytype;
    // The measuring cell is set up exactly like the shown one. The block captures the kind and the
    // comment by value, not `this`.
    return heightCache.heightForCell(table, kCellIdentifier, indexPath, [shown, kind](ui::TableViewCell& cell) {
        auto& commentCell = static_cast<QvNewsReplyCell&>(cell);
        commentCell.setReplyType(kind);
        commentCell.setInnerModel(shown);
    });
}

const replyInnerModelPtr* ReplyViewController::commentAt(int64_t row) const
{
    // Both -1 and `dataArr.size()` give null.
    if (row < 0 || size_t(row) >= dataArr.size()) {
        return nullptr;
    }
    return &dataArr[size_t(row)];
}

void ReplyViewController::openDetail(int64_t row,
                                     const std::function<void(ReplyDetailVC&, const replyInnerModel&)>& configure)
{
    // A missing row or a null comment opens nothing.
    const replyInnerModelPtr* found = commentAt(row);
    if (!found || !*found) {
        return;
    }
    const replyInnerModelPtr comment = *found;
    auto detail = std::make_shared<ReplyDetailVC>();
    detail->setReplytype(replytype);
    detail->setModel(comment);
    detail->setTitle("评论详情");
    // `configure` sets the reply target before the row and the callbacks are set.
    configure(*detail, *comment);
    detail->setRow(row);
    // Both callbacks find the row by the comment they were opened with.
    std::weak_ptr<ReplyViewController> weak = self();
    // The callbacks look for the comment object, not its row. A reload in the meantime therefore
    // cannot point them at another comment, and they do nothing once the comment is gone.
    detail->setModelBlock([weak, comment](const replyInnerModelPtr& changed) {
        if (auto screen = weak.lock()) {
            screen->replaceComment(comment, changed);
        }
    });
    // The row that the detail passes is not used.
    detail->setDeleteBlock([weak, comment](int64_t) {
        if (auto screen = weak.lock()) {
            screen->removeComment(comment);
        }
    });
    // Without a navigation controller, the detail is built but never shown.
    if (auto* nav = navigationController()) {
        nav->pushViewController(detail, true);
    }
}

double ReplyViewController::estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return heightCache.heightOr(indexPath, kEstimatedCommentHeight);
}

void ReplyViewController::replaceComment(const replyInnerModelPtr& shown, const replyInnerModelPtr& changed)
{
    // The search compares the pointers, so only the very object shown here matches.
    auto it = std::find(dataArr.begin(), dataArr.end(), shown);
    if (it == dataArr.end() || !changed) {
        return;
    }
    const int row = int(it - dataArr.begin());
    // The pager replaces the row in place, and only that row is remeasured and faded in again.
    pager.replaceAt(size_t(row), changed);
    heightCache.reloadRows(*tableView, {ui::IndexPath{0, row}}, ui::TableViewRowAnimation::Fade);
}

void ReplyViewController::removeComment(const replyInnerModelPtr& shown)
{
    // A null comment, or one no longer shown, is ignored.
    if (std::find(dataArr.begin(), dataArr.end(), shown) == dataArr.end() || !shown) {
        return;
    }
    // The service's pages move up by one: the pager asks again for the page it touched.
    pager.remove(std::to_string(comment_wire::commentId(replytype, *shown)));
    heightCache.reloadData(*tableView);
    // The detail pages count one comment less when it named their item.
    platform::NotificationCenter::defaultCenter().post(
        "ReplyDeleted", {},
        std::make_shared<platform::Json>(platform::Json{{"newsId", newsId}, {"replytype", replytype}}));
}

void ReplyViewController::clickReplyContentLabelWithIndex(int64_t row)
{
    cancleInputThing();
    // A tap on a comment's text targets its author. `forumReplyMutualId` stays 0, which means the
    // comment itself.
    openDetail(row, [](ReplyDetailVC& detail, const replyInnerModel& comment) {
        detail.setToUserName(comment.name);
        detail.setToPomar(comment.pomar);
    });
}

void ReplyViewController::clickMoreDetailBtnWithIndex(int64_t row)
{
    // No target is set, so the detail opens without answering anyone.
    openDetail(row, [](ReplyDetailVC&, const replyInnerModel&) {});
}

void ReplyViewController::clickRichContentLabelWithFloorIndex(int64_t row, int64_t replyIndex)
{
    const uint64_t kind = replytype;
    openDetail(row, [kind, replyIndex](ReplyDetailVC& detail, const replyInnerModel& comment) {
        // When the reply index is out of range or points at null, the detail still opens, but
        // without a target.
        if (replyIndex < 0 || size_t(replyIndex) >= comment.newsReplyMutualList.size() ||
            !comment.newsReplyMutualList[size_t(replyIndex)]) {
            return;
        }
        const newsReplyMutualList& reply = *comment.newsReplyMutualList[size_t(replyIndex)];
        detail.setToPomar(reply.fromPomar);
        detail.setToUserName(reply.userName);
        detail.setForumReplyMutualId(comment_wire::replyId(kind, reply));
    });
}

void ReplyViewController::didSendText(const std::string& text)
{
    // Blank text is dropped without a hint, while a missing item shows one.
    if (isBlankText(text)) {
        return;
    }
    if (isBlankText(newsId)) {
        showHint(comment_screens::kMissingItem);
        return;
    }
    auto request = comment_wire::publishComment(replytype, newsId, text);
    if (!request) {
        return;
    }
    auto screen = self();
    // The success block holds the screen strongly until the answer arrives.
    TvHttpTool::requestPOSTWithURL(
        request->path, request->parameters, [screen](const platform::Json& reply) { screen->receivePublish(reply); },
        [](const platform::HttpError&) { showHint(comment_screens::kNetworkError); });
}

void ReplyViewController::receivePublish(const platform::Json& reply)
{
    // On a refusal the typed text stays in the bar.
    if (!TvReply::isSuccess(reply)) {
        showHint(comment_screens::messageOf(reply));
        return;
    }
    // The detail pages count the comment when it names their item.
    platform::NotificationCenter::defaultCenter().post(
        "ReplySuccessful", {},
        std::make_shared<platform::Json>(platform::Json{{"newsId", newsId}, {"replytype", replytype}}));
    showHint("发表成功");
    cancleInputThing();
    // The input is cleared only after a successful publish.
    if (commentToolBar_ && commentToolBar_->inputTextView()) {
        commentToolBar_->inputTextView()->setText("");
    }
    // A refresh already running asked before the new comment existed, so `reload` is called
    // directly.
    if (refreshHeader && !refreshHeader->isRefreshing()) {
        refreshHeader->startRefreshing();
    } else {
        // A pull-down on its way asked before the comment was there: ask again.
        reload();
    }
}

replyInnerModelPtr ReplyViewController::toReplyInnerModelWithQSImpressionReplyDataModel(
    const QSImpressionDataModel& comment)
{
    // Impression comments are turned into the common comment form used by the list.
    return replyInnerModel::fromImpressionComment(comment);
}

newsReplyMutualListPtr ReplyViewController::toNewsReplyMutualListModelWithQSImpressionReplyDataModel(
    const QSImpressionReplyDataModel& reply)
{
    // Impression replies are turned into the common reply form, for the same reason.
    return newsReplyMutualList::fromImpressionReply(reply);
}
