/*
 * Shows the user's forum notices as a paged table and lets each one be opened or answered. The
 * pager calls requestPage for each page and pageAnswered with the outcome, and fills dataArray by
 * the noticePages rules. Row taps go to openFloor; the reply button goes to
 * clickReplyBtnWithIndex. The open paths mark the notice read, and resolve then asks the service
 * for the topic and floor behind it before a screen is pushed. Replymodel is the shared state: it
 * is set when a notice is opened or answered, and didSendText reads it to address the reply. The
 * comment bar is built lazily and fades out when the table is touched.
 */
#include "circles/ForumNoticeViewController.h"

#include <algorithm>

#include "circles/AnonymousAuthor.h"
#include "circles/ForumReplies.h"
#include "circles/detail/ForumDetailViewController.h"
#include "circles/floor/ForumFloorDetailVc.h"
#include "circles/notices/ForumNoticeModel.h"
#include "foundation/requests/PageRequests.h"
#include "foundation/text/IsolatedText.h"
#include "foundation/controls/PageLayout.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/text/BlankText.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

const char* const kNoticeCellIdentifier = "ForumNoticeCell";

// Falls back to a generic network message when the error carries no description.
void hintError(const platform::HttpError& error)
{
    showHint(error.description.empty() ? "网络错误" : error.description);
}

}  // namespace

std::shared_ptr<ForumNoticeViewController> ForumNoticeViewController::self()
{
    // Assumes sharedController holds this screen; every callback here gets its strong pointer this
    // way.
    return std::static_pointer_cast<ForumNoticeViewController>(sharedController());
}

void ForumNoticeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::white());

    auto me = self();
    std::weak_ptr<ForumNoticeViewController> weak = me;
    const ui::Rect screen = ui::Screen::bounds();
    tableView = std::make_shared<ChatListTableView>(
        ui::Rect(0, 0, screen.width(), screen.height() - kNavigationBars - kSegmentBarHeight), ui::TableViewStyle::Plain);
    // The aliasing shared_ptr shares ownership of the whole screen while pointing at its
    // data-source or delegate part.
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    // A weak capture, because the screen owns the table that holds this block; touching the table
    // hides the comment bar.
    tableView->setTouchesBLock([weak](const std::string&) {
        if (auto screen = weak.lock()) {
            screen->cancleInputThings();
        }
    });
    tableView->registerClass<ForumNoticeCell>(kNoticeCellIdentifier);
    tableView->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(tableView);

    // attachTo wires pull-to-refresh and load-more to reload and loadMore and returns their views;
    // begin comes after both are in place.
    std::tie(refreshHeader, loadMoreFooter) =
        pager.attachTo(*tableView, me, &ForumNoticeViewController::reload, &ForumNoticeViewController::loadMore);
    pager.begin();
}

std::shared_ptr<QvCommentToolBar> ForumNoticeViewController::commentToolBar()
{
    // Built on first use at the bottom of the view and invisible (alpha 0) until a reply is
    // started.
    if (!commentToolBar_) {
        const double height = QvCommentToolBar::defaultHeight();
        commentToolBar_ = std::make_shared<QvCommentToolBar>(
            ui::Rect(0, view()->bounds().height() - height, ui::Screen::bounds().width(), height));
        // The flexible top margin keeps the bar on the bottom edge when the view's height changes.
        commentToolBar_->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleRightMargin);
        commentToolBar_->setInputTextViewPlaceHolder("输入评论...");
        commentToolBar_->setAlpha(0);
        commentToolBar_->setDelegate(
            std::shared_ptr<QvCommentToolBarDelegate>(self(), static_cast<QvCommentToolBarDelegate*>(this)));
        commentToolBar_->setBackgroundColor(kBarGrey);
        view()->addSubview(commentToolBar_);
    }
    return commentToolBar_;
}

// ---- The list -------------------------------------------------------------------------------

void ForumNoticeViewController::reload()
{
    pager.reload();
}

void ForumNoticeViewController::loadMore()
{
    pager.loadMore();
}

const PageRules<ForumNoticeDataModelPtr>& ForumNoticeViewController::noticePages()
{
    // Built once and shared by all calls. A page counts only if the reply reports success and
    // holds a list, and its rows are parsed as ForumNoticeModel data. Each row is keyed by its
    // fmpId, or empty for a null row.
    static const PageRules<ForumNoticeDataModelPtr> rules{
        .isSuccess =
            [](const platform::Json& reply) { return TvReply::isSuccess(reply) && page_rules::hasList(reply); },
        .rowsOf = page_rules::dataOf<ForumNoticeModel>,
        .idOf = [](const ForumNoticeDataModelPtr& notice) { return notice ? std::to_string(notice->fmpId) : ""; },
    };
    return rules;
}

PageRequest ForumNoticeViewController::requestPage(const PageTicket&)
{
    // The ticket is unused, so every page posts the same empty object to kNoticesPath.
    return page_requests::post(kNoticesPath, platform::Json::object());
}

void ForumNoticeViewController::pageAnswered(const PageAnswer& answer)
{
    hideHud(*this);
    // A refusal is reported first, then a transport error; the table reloads only when the pager
    // says rows were shown.
    if (answer.kind == PageAnswer::Kind::Refused) {
        // Refused, or no list in it: the rows stay.
        showHint(messageOr(*answer.reply, "网络错误"));
    } else if (answer.error) {
        hintError(*answer.error);
    } else if (answer.shown()) {
        tableView->reloadData();
    }
}

void ForumNoticeViewController::markRead(const ForumNoticeDataModel& notice)
{
    // Only a failure has any effect: it is shown as a hint. A success changes nothing on this
    // screen.
    TvHttpTool::requestPOSTWithURL(
        "forumMsgPush/changeStatus", platform::Json{{"fmpId", notice.fmpId}}, [](const platform::Json&) {},
        [](const platform::HttpError& error) { hintError(error); });
}

// ---- Opening a notice -----------------------------------------------------------------------

void ForumNoticeViewController::resolve(
    const ForumNoticeDataModelPtr& notice, bool needsFloor,
    std::function<void(ForumNoticeViewController& screen, const QvCheckFloorDetailModel& resolved)> opened)
{
    // The HUD stays until one of the two callbacks hides it.
    showHudInView(*this, *view(), "");
    auto screen = self();
    TvHttpTool::requestPOSTWithURL(
        "forum/forumAndFloor", platform::Json{{"forumReplyId", notice->floorId()}},
        [screen, needsFloor, opened](const platform::Json& reply) {
            // The captured screen keeps the controller alive until the reply comes back, even if
            // it was popped meanwhile.
            hideHud(*screen);
            auto resolved = QvCheckFloorDetailModel::fromJson(reply);
            // needsFloor is true for openFloor, so a topic whose first floor is missing is refused
            // there but still opens through openTopic.
            const bool holdsIt = resolved && TvReply::intValue(reply, "success") == 1 && resolved->data &&
                                 (!needsFloor || resolved->firstFloor());
            if (!holdsIt) {
                // Nothing to open: the topic or its floor is gone, or the reply is not one.
                showHint(messageOr(reply, "帖子不存在或已删除"));
                return;
            }
            opened(*screen, *resolved);
        },
        [screen](const platform::HttpError& error) {
            hideHud(*screen);
            hintError(error);
        });
}

void ForumNoticeViewController::openFloor(const ForumNoticeDataModelPtr& notice)
{
    if (!notice) {
        return;
    }
    // Replymodel becomes this notice; clickReplyBtnWithIndex sets the same field, and didSendText
    // reads it to address a reply.
    Replymodel = notice;
    markRead(*notice);
    // Only this flag is captured, so the callback needs nothing from the notice once the request
    // is sent.
    const bool topicReply = notice->isTopicReply();
    resolve(notice, true, [topicReply](ForumNoticeViewController& screen, const QvCheckFloorDetailModel& resolved) {
        const QvNoticeData& topic = *resolved.data;
        auto floorPage = std::make_shared<ForumFloorDetailVc>();
        floorPage->setFloorModel(QvCheckFloorDetailModel::floorRecord(*resolved.firstFloor()));
        floorPage->setIsAnonymous(topic.anonymous != 0);
        floorPage->setForumType(topic.forumType);
        // The topic owner's pomar is passed only when the notice is a reply to the topic itself.
        if (topicReply) {
            floorPage->setTopicOwnerPomar(topic.pomar);
        }
        // Outside a navigation controller the resolved screen is not shown.
        if (auto* nav = screen.navigationController()) {
            nav->pushViewController(floorPage, true);
        }
    });
}

void ForumNoticeViewController::openTopic(const ForumNoticeDataModelPtr& notice)
{
    if (!notice) {
        return;
    }
    markRead(*notice);
    resolve(notice, false, [](ForumNoticeViewController& screen, const QvCheckFloorDetailModel& resolved) {
        auto detail = std::make_shared<ForumDetailViewController>();
        detail->setModel(QvCheckFloorDetailModel::topicRecord(*resolved.data));
        detail->setTitle("主题帖");
        detail->setForumType(resolved.data->forumType);
        if (auto* nav = screen.navigationController()) {
            nav->pushViewController(detail, true);
        }
    });
}

// ---- Answering ------------------------------------------------------------------------------

void ForumNoticeViewController::clickReplyBtnWithIndex(int64_t index)
{
    // Out-of-range indexes are ignored.
    if (index < 0 || size_t(index) >= dataArray.size()) {
        return;
    }
    Replymodel = dataArray[size_t(index)];
    markRead(*Replymodel);
    auto bar = commentToolBar();
    bar->setAlpha(1);
    bar->inputTextView()->becomeFirstResponder();
    // The placeholder names whom the reply goes to, using the anonymous name when the notice's
    // sender came without a pomar.
    bar->inputTextView()->setPlaceHolder(
        "回复" + isolatedText(anonymous_author::shownName(Replymodel->fromPomar, Replymodel->fromUserName)) + ":");
}

void ForumNoticeViewController::didSendText(const std::string& text)
{
    // Nothing written: nothing is sent, and the bar stays as it is for the text to come.
    if (isBlankText(text)) {
        return;
    }
    auto bar = commentToolBar();
    // The bar is hidden before the request, but the text is cleared only on success, so a failed
    // send keeps it for another try.
    bar->endEditing(true);
    bar->setIsEmojiShow(false);
    bar->setAlpha(0);
    if (!Replymodel) {
        return;
    }
    // The reply goes to the notice's sender, on the notice's floor and in its forum section.
    const platform::Json parameters = {{"forumType", Replymodel->forumType},
                                       {"forumReplyId", Replymodel->floorId()},
                                       {"toUserName", Replymodel->fromUserName},
                                       {"toPomar", Replymodel->fromPomar},
                                       {"content", text}};
    showHudInView(*this, *view(), "");
    auto screen = self();
    TvHttpTool::requestPOSTWithURL(
        "forumReplyMutual/publish", parameters,
        [screen](const platform::Json& reply) {
            // On a refused reply the written text stays in the bar.
            if (TvReply::intValue(reply, "success") != 1) {
                showHint(messageOr(reply, "网络错误"));
                hideHud(*screen);
                return;
            }
            auto input = screen->commentToolBar()->inputTextView();
            input->resignFirstResponder();
            input->setText("");
            hideHud(*screen);
            showHint("评论成功");
        },
        [screen](const platform::HttpError& error) {
            hideHud(*screen);
            hintError(error);
        });
}

void ForumNoticeViewController::cancleInputThings()
{
    // The bar is built lazily; if it never was, there is nothing to hide.
    if (!commentToolBar_) {
        return;
    }
    commentToolBar_->endEditing(true);
    commentToolBar_->setIsEmojiShow(false);
    // The block holds its own pointer to the bar for the length of the fade.
    auto bar = commentToolBar_;
    ui::animate(kInputFadeDuration, [bar] { bar->setAlpha(0); });
}

// ---- Table ----------------------------------------------------------------------------------

int ForumNoticeViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataArray.size());
}

std::shared_ptr<ui::TableViewCell> ForumNoticeViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& indexPath)
{
    // The cast holds because viewDidLoad registered ForumNoticeCell under this identifier.
    auto cell = std::static_pointer_cast<ForumNoticeCell>(table.dequeueReusableCell(kNoticeCellIdentifier, indexPath));
    cell->setDataModel(dataArray[size_t(indexPath.row)]);
    cell->setDelegate(std::shared_ptr<noticeCellDelegate>(self(), static_cast<noticeCellDelegate*>(this)));
    cell->setRow(indexPath.row);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

double ForumNoticeViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    // Every notice row has the same fixed height.
    return ForumNoticeCell::kRowHeight;
}

void ForumNoticeViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.row < 0 || size_t(indexPath.row) >= dataArray.size()) {
        return;
    }
    // Selecting a row opens the notice's floor; the topic opens only through openTopic.
    openFloor(dataArray[size_t(indexPath.row)]);
}
