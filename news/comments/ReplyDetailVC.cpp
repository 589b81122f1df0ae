/*
 * The comment detail screen shows one comment with all its replies in a single row, plus a comment
 * bar that fades in to answer the comment or a reply. A tap picks the target (toPomar, toUserName,
 * forumReplyMutualId) and opens the keyboard, or, for the member's own reply, offers to delete it.
 * Sending or deleting goes through comment_wire, and a success changes model in place, reloads the
 * row and hands the model to modelBlock. When the comment itself is deleted, the row goes to
 * deleteBlock and the screen pops itself after a delay.
 */
#include "news/comments/ReplyDetailVC.h"

#include <algorithm>

#include "foundation/text/IsolatedText.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/text/BlankText.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "news/comments/CommentScreens.h"
#include "news/comments/CommentWire.h"
#include "news/comments/LoggedInMember.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/PopupSheet.h"
#include "platform/ui/Window.h"

namespace {

const char* const kDeleted = "删除成功";

// The keyboard's animation as its notification tells it: duration and the curve as options.
std::pair<double, unsigned> keyboardAnimation(const platform::Notification& note)
{
    // The keyboard defaults apply when the notification lacks a key or carries a non-number.
    double duration = ui::Keyboard::kAnimationDuration;
    int curve = ui::Keyboard::kAnimationCurve;
    const platform::Json& info = note.info();
    if (info.is_object()) {
        if (auto it = info.find(ui::kKeyboardAnimationDurationUserInfoKey); it != info.end() && it->is_number()) {
            duration = it->get<double>();
        }
        if (auto it = info.find(ui::kKeyboardAnimationCurveUserInfoKey); it != info.end() && it->is_number()) {
            curve = it->get<int>();
        }
    }
    // The curve value is moved 16 bits left, into the animation options' curve field.
    return {duration, unsigned(curve) << 16};
}

// "回复<name>..." for another member, "我也说一句..." when the comment's author is answered.
std::string placeHolderFor(const std::string& toPomar, const std::string& toUserName, const std::string& authorPomar)
{
    // The author's pomar is compared, not the name, so answering the comment itself gets the
    // generic prompt.
    return toPomar == authorPomar ? "我也说一句..." : "回复" + isolatedText(toUserName) + "...";
}

}  // namespace

ReplyDetailVC::~ReplyDetailVC()
{
    // Resetting the tokens ends both keyboard observations with the screen.
    keyboardShowToken_ = {};
    keyboardHideToken_ = {};
}

std::shared_ptr<ReplyDetailVC> ReplyDetailVC::self()
{
    return std::static_pointer_cast<ReplyDetailVC>(sharedController());
}

std::shared_ptr<QvCommentToolBar> ReplyDetailVC::commentToolBar()
{
    // The bar is created lazily on first use, so every path that needs it goes through this
    // getter.
    if (!commentToolBar_) {
        const double height = QvCommentToolBar::defaultHeight();
        auto bar = std::make_shared<QvCommentToolBar>(
            ui::Rect(0, view()->bounds().height() - height, ui::Screen::bounds().width(), height));
        bar->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleRightMargin);
        bar->setInputTextViewPlaceHolder("输入评论...");
        // The bar starts invisible and only becomes visible when a target is being answered.
        bar->setAlpha(0);
        // An aliasing shared_ptr: it shares ownership with the screen while pointing at its
        // delegate base.
        bar->setDelegate(std::shared_ptr<QvCommentToolBarDelegate>(self(), static_cast<QvCommentToolBarDelegate*>(this)));
        bar->setBackgroundColor(kBarGrey);
        commentToolBar_ = bar;
        view()->addSubview(bar);
    }
    return commentToolBar_;
}

void ReplyDetailVC::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Coming back from a pushed chat or profile does not bring the keyboard up again.
    toUserName.clear();
}

void ReplyDetailVC::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // A target already chosen when the screen appears (toUserName not empty) brings up the
    // keyboard at once.
    if (!toUserName.empty()) {
        activateKeyBoardAndinitPlaceHolder();
    }
}

void ReplyDetailVC::activateKeyBoardAndinitPlaceHolder()
{
    auto bar = commentToolBar();
    // A nonzero forumReplyMutualId means a reply was chosen; choosing the comment resets the id to
    // 0, so this branch is never taken for the comment.
    if (logged_in_member::isOwn(toPomar) && forumReplyMutualId != 0) {
        // One of the member's own replies: offer its deletion instead of answering it.
        bar->inputTextView()->resignFirstResponder();
        // The sheet holds the screen weakly, so a screen that has closed is not touched by a late
        // answer.
        std::weak_ptr<ReplyDetailVC> weak = self();
        auto sheet = ui::PopupSheet::create("删除评论?", {"确定"}, [weak](ui::PopupSheet&, int index) {
            auto screen = weak.lock();
            if (screen && index == 0) {
                screen->deleteOwnReply();
            }
        });
        sheet->show();
    } else {
        bar->setAlpha(1);
        bar->inputTextView()->becomeFirstResponder();
    }
    // The placeholder is set in both branches, deletion included.
    bar->setInputTextViewPlaceHolder(placeHolderFor(toPomar, toUserName, model ? model->pomar : ""));
}

newsReplyMutualListPtr ReplyDetailVC::toNewsReplyMutualListModelWithQSImpressionReplyDataModel(
    const QSImpressionReplyDataModel& reply)
{
    return newsReplyMutualList::fromImpressionReply(reply);
}

newsReplyMutualListPtr ReplyDetailVC::replyOfPublish(uint64_t kind, const platform::Json& reply)
{
    if (!reply.is_object()) {
        return nullptr;
    }
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) {
        return nullptr;
    }
    // Impression replies arrive in their own format and are converted into the common reply
    // record; other kinds parse the reply directly.
    if (kind == 1) {
        auto impression = QSImpressionReplyDataModel::fromJson(*data);
        return impression ? toNewsReplyMutualListModelWithQSImpressionReplyDataModel(*impression) : nullptr;
    }
    return newsReplyMutualList::fromJson(*data);
}

void ReplyDetailVC::didSendText(const std::string& text)
{
    // Nothing written: nothing is sent, and the bar stays as it is for the text to come.
    if (isBlankText(text)) {
        return;
    }
    auto bar = commentToolBar();
    // The bar is closed and hidden as soon as the text is accepted, before the request is even
    // built.
    bar->endEditing(true);
    bar->setIsEmojiShow(false);
    bar->setAlpha(0);
    // Without a model, or for a kind without a reply operation, nothing is sent.
    auto request = model ? comment_wire::publishReply(replytype, *model, toPomar, text) : std::nullopt;
    if (!request) {
        return;
    }
    showHudInView(*this, *view(), "");
    // The callbacks hold the screen strongly, so it stays alive until the request ends.
    auto screen = self();
    TvHttpTool::requestPOSTWithURL(
        request->path, request->parameters, [screen](const platform::Json& reply) { screen->receivePublish(reply); },
        [screen](const platform::HttpError&) {
            // The reply is lost: say so, as the other comment screens do.
            hideHud(*screen);
            showHint(comment_screens::kNetworkError);
        });
}

void ReplyDetailVC::receivePublish(const platform::Json& reply)
{
    if (!TvReply::isSuccess(reply)) {
        // The text stays in the bar for another try.
        showHint(comment_screens::messageOf(reply));
        hideHud(*this);
        return;
    }
    // The text is cleared only on success, so a failure keeps it for another try.
    auto input = commentToolBar()->inputTextView();
    input->resignFirstResponder();
    input->setText("");
    hideHud(*this);
    auto added = replyOfPublish(replytype, reply);
    if (!added || !model) {
        // Nothing to show for a reply the service did not describe.
        return;
    }
    // The new reply goes to the end of the shared model, which the opener also receives through
    // modelBlock.
    model->newsReplyMutualList.push_back(added);
    reloadAndReport();
}

void ReplyDetailVC::reloadAndReport()
{
    if (tableView) {
        // The cache is reloaded rather than the table, so the row's stored height is measured
        // again.
        heightCache.reloadData(*tableView);
    }
    if (modelBlock) {
        modelBlock(model);
    }
}

void ReplyDetailVC::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Sets up the shared popup overlay, used by the delete sheet, before anything can show it.
    ui::PopupOverlay::prepare();
    ui::PopupOverlay::setHidesOnTouchOutside(true);
    ui::PopupOverlay::setDefaultCancelText("取消");

    view()->setBackgroundColor(platform::Color::white());
    std::weak_ptr<ReplyDetailVC> weak = self();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Observers hold the screen weakly and ignore notifications that arrive after it is gone.
    keyboardHideToken_ = center.observe(this, ui::kKeyboardWillHideNotification, [weak](const platform::Notification& note) {
        if (auto screen = weak.lock()) {
            screen->keyBoardWillHide(note);
        }
    });
    keyboardShowToken_ = center.observe(this, ui::kKeyboardWillShowNotification, [weak](const platform::Notification& note) {
        if (auto screen = weak.lock()) {
            screen->keyBoardWillShow(note);
        }
    });
    initTableView();
}

void ReplyDetailVC::initTableView()
{
    auto me = self();
    std::weak_ptr<ReplyDetailVC> weak = me;
    const ui::Rect screen = ui::Screen::bounds();
    tableView = std::make_shared<ChatListTableView>(
        ui::Rect(0, 0, screen.width(), screen.height() - kNavigationBars), ui::TableViewStyle::Plain);
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    tableView->setBackgroundColor(platform::Color::white());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Registered under kCellIdentifier, the name that both cell creation and height measurement
    // use to dequeue.
    tableView->registerClass<QvNewsAllReplyCell>(kCellIdentifier);
    // Touching the table closes the keyboard and fades the bar out.
    tableView->setTouchesBLock([weak](const std::string&) {
        if (auto screen = weak.lock()) {
            screen->cancleInputThings();
        }
    });
    tableView->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(tableView);
}

void ReplyDetailVC::cancleInputThings()
{
    auto bar = commentToolBar();
    bar->endEditing(true);
    bar->setIsEmojiShow(false);
    ui::animate(kBarFadeDuration, [bar] { bar->setAlpha(0); });
}

int ReplyDetailVC::numberOfRowsInSection(ui::TableView&, int)
{
    // The whole comment is one row.
    return 1;
}

std::shared_ptr<ui::TableViewCell> ReplyDetailVC::cellForRowAtIndexPath(ui::TableView& table,
                                                                        const ui::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<QvNewsAllReplyCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
    cell->setReplyType(replytype);
    cell->setModel(model);
    cell->setDelegate(std::shared_ptr<AllReplyCellDelegate>(self(), static_cast<AllReplyCellDelegate*>(this)));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

double ReplyDetailVC::heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    const replyInnerModelPtr shown = model;
    const uint64_t kind = replytype;
    // The closure captures copies of model and replytype, and configures the measuring cell the
    // same way cellForRowAtIndexPath does; kRowExtraHeight is then added to the measured height.
    return heightCache.heightForCell(table, kCellIdentifier, indexPath,
                                     [shown, kind](ui::TableViewCell& cell) {
                                         auto& replyCell = static_cast<QvNewsAllReplyCell&>(cell);
                                         replyCell.setReplyType(kind);
                                         replyCell.setModel(shown);
                                     }) +
           kRowExtraHeight;
}

void ReplyDetailVC::chooseComment()
{
    toPomar = model ? model->pomar : "";
    toUserName = model ? model->name : "";
    // 0 marks the comment itself as the target, so activateKeyBoardAndinitPlaceHolder never offers
    // deletion for it.
    forumReplyMutualId = 0;
}

void ReplyDetailVC::chooseReply(const newsReplyMutualList& reply)
{
    toPomar = reply.fromPomar;
    toUserName = reply.userName;
    // The id is taken as a number by the kind's rule: the leading digits of oecmtrId for kind 2,
    // of nrmId otherwise.
    forumReplyMutualId = comment_wire::replyId(replytype, reply);
}

void ReplyDetailVC::clickContentLableWithforumReplyId(int64_t)
{
    chooseComment();
    activateKeyBoardAndinitPlaceHolder();
}

void ReplyDetailVC::clickReplyLabelWithReplyIndex(int64_t replyIndex)
{
    // Out-of-range indexes and null entries are ignored, so a stale tap cannot index past the
    // list.
    if (!model || replyIndex < 0 || size_t(replyIndex) >= model->newsReplyMutualList.size()) {
        return;
    }
    const auto& reply = model->newsReplyMutualList[size_t(replyIndex)];
    if (!reply) {
        return;
    }
    chooseReply(*reply);
    activateKeyBoardAndinitPlaceHolder();
}

void ReplyDetailVC::deleteOwnReply()
{
    // The id is copied into the request and its callback, because later taps can overwrite
    // forumReplyMutualId before the reply arrives.
    const int64_t replyId = forumReplyMutualId;
    auto request = comment_wire::deleteReply(replytype, replyId);
    if (!request) {
        return;
    }
    auto screen = self();
    TvHttpTool::requestPOSTWithURL(
        request->path, request->parameters,
        [screen, replyId](const platform::Json& reply) { screen->receiveReplyDelete(reply, replyId); },
        [](const platform::HttpError& error) {
            // The error's own text is shown if it has one.
            showHint(error.description.empty() ? comment_screens::kNetworkError : error.description);
        });
}

void ReplyDetailVC::receiveReplyDelete(const platform::Json& reply, int64_t replyId)
{
    if (!TvReply::isSuccess(reply)) {
        showHint(comment_screens::messageOf(reply));
        return;
    }
    showHint(kDeleted);
    if (!model) {
        return;
    }
    auto& replies = model->newsReplyMutualList;
    const uint64_t kind = replytype;
    // Every entry with that id is removed, for the same kind's id rule.
    replies.erase(std::remove_if(replies.begin(), replies.end(),
                                 [kind, replyId](const newsReplyMutualListPtr& entry) {
                                     return entry && comment_wire::replyId(kind, *entry) == replyId;
                                 }),
                  replies.end());
    reloadAndReport();
}

void ReplyDetailVC::clickDeleteOrContactbtnWithSelf(bool)
{
    // The screen decides by itself whose comment it is.
    if (!model) {
        return;
    }
    // The cell's flag is ignored; ownership is checked again here against the stored user record.
    if (logged_in_member::isOwn(model->pomar)) {
        deleteOwnComment();
    } else {
        openChat();
    }
}

void ReplyDetailVC::openChat()
{
    auto chat = routes::open<routes::ChatViewController>(model->hxKey, false);
    chat->setDelelgate(std::shared_ptr<ChatViewControllerDelegate>(self(), static_cast<ChatViewControllerDelegate*>(this)));
    if (chat) {
        chat.screen()->setTitle(model->name);
    }
    chat->setPomar(model->pomar);
    chat.push(navigationController(), true);
}

void ReplyDetailVC::deleteOwnComment()
{
    auto request = comment_wire::deleteComment(replytype, *model);
    if (!request) {
        return;
    }
    // No confirmation: the button is the member's own delete button.
    hideHud(*this);
    showHudInView(*this, *view(), "正在删除");
    auto screen = self();
    TvHttpTool::requestPOSTWithURL(
        request->path, request->parameters,
        [screen](const platform::Json& reply) { screen->receiveCommentDelete(reply); },
        [screen](const platform::HttpError&) {
            hideHud(*screen);
            showHint(comment_screens::kNetworkError);
        });
}

void ReplyDetailVC::receiveCommentDelete(const platform::Json& reply)
{
    if (!TvReply::isSuccess(reply)) {
        showHint(comment_screens::messageOf(reply));
        hideHud(*this);
        return;
    }
    // The list is told which row's comment is gone before the hint and the delayed pop.
    if (deleteBlock) {
        deleteBlock(row);
    }
    showHint(kDeleted);
    std::weak_ptr<ReplyDetailVC> weak = self();
    // The pop is delayed by kLeaveAfterDelete; the weak capture skips it if the screen has already
    // closed.
    platform::DispatchQueue::main().asyncAfter(kLeaveAfterDelete, [weak] {
        if (auto screen = weak.lock()) {
            screen->backToCommentList();
        }
    });
    hideHud(*this);
}

void ReplyDetailVC::backToCommentList()
{
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}

void ReplyDetailVC::keyBoardWillShow(const platform::Notification&)
{
    // The bar follows the keyboard by itself.
}

void ReplyDetailVC::keyBoardWillHide(const platform::Notification& note)
{
    // Without a bar there is nothing to hide, and the getter is avoided so no bar is created here.
    if (!commentToolBar_) {
        return;
    }
    const auto [duration, options] = keyboardAnimation(note);
    auto bar = commentToolBar_;
    ui::animate(duration, 0, options, [bar] {
        // While the emoji panel is open, the bar stays visible after the keyboard hides.
        if (!bar->isEmojiShow()) {
            bar->setAlpha(0);
        }
    });
}

void ReplyDetailVC::avatarWithChatter(const std::string& chatter,
                                      std::function<void(const FriendDataPtr&)> successBlock,
                                      std::function<void(const platform::HttpError&)> failedBlock)
{
    // Passes the chat's avatar lookup straight to the user-detail request.
    TvHttpTool::GetUserDetailInfo(chatter, false, std::move(successBlock), std::move(failedBlock));
}
