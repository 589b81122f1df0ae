/*
 * Drives the floor page. Its single table row shows the floor and its sub-replies, which are
 * fetched from "forumReply/floorShow" into replyModel; the row's height adds their measured height
 * to the floor's. Taps in the cell set the reply target (toPomar, toUserName, forumReplyMutualId).
 * activateKeyBoardAndinitPlaceHolder then either opens the comment bar, built on first use, or
 * offers to delete the viewer's own sub-reply. Publishing or deleting a sub-reply updates
 * floorModel's frmList, reloads and passes the floor to modelBlock; deleting the floor passes row
 * to deleteBlock and leaves the page.
 */
#include "circles/floor/ForumFloorDetailVc.h"

#include <algorithm>

#include "circles/AnonymousAuthor.h"
#include "circles/ConfirmDeletion.h"
#include "circles/ForumReplies.h"
#include "foundation/text/IsolatedText.h"
#include "foundation/controls/PageLayout.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/text/BlankText.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/PopupSheet.h"
#include "platform/ui/Window.h"

namespace {

const char* const kFloorCellIdentifier = "FloorDetailCell";

}  // namespace

// The page's own shared pointer. The table, the cell, the bar and the chat get the page through
// aliasing pointers built from it, which share the page's ownership under the interface type.
std::shared_ptr<ForumFloorDetailVc> ForumFloorDetailVc::self()
{
    return std::static_pointer_cast<ForumFloorDetailVc>(sharedController());
}

double ForumFloorDetailVc::rowHeight(const FloorDataModel& floor, const FloorReplyDetailModel* replies)
{
    // Without sub-replies loaded they add 0. For example, content 60, photos 100 and replies 78
    // give 238 plus kRowFixedHeight.
    return floor.contentHeight() + floor.photoViewHeight + (replies ? replies->replyViewHeight : 0) + kRowFixedHeight;
}

void ForumFloorDetailVc::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The popup overlay is set up here, before any sheet of this page can be shown.
    ui::PopupOverlay::prepare();
    ui::PopupOverlay::setHidesOnTouchOutside(true);
    ui::PopupOverlay::setDefaultCancelText("取消");

    view()->setBackgroundColor(platform::Color::white());

    auto me = self();
    std::weak_ptr<ForumFloorDetailVc> weak = me;
    const ui::Rect screen = ui::Screen::bounds();
    tableView = std::make_shared<ChatListTableView>(ui::Rect(0, 0, screen.width(), screen.height() - kNavigationBars),
                                                    ui::TableViewStyle::Plain);
    tableView->setBackgroundColor(platform::Color::white());
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    tableView->registerClass<FloorDetailCell>(kFloorCellIdentifier);
    tableView->setTableFooterView(std::make_shared<ui::View>());
    // A touch on the table folds the input bar away. The capture is weak, so the table's block
    // does not hold the page.
    tableView->setTouchesBLock([weak](const std::string&) {
        if (auto page = weak.lock()) {
            page->cancleInputThings();
        }
    });
    view()->addSubview(tableView);

    // floorModel must be set before the view loads; otherwise nothing is requested.
    loadData();
}

std::shared_ptr<QvCommentToolBar> ForumFloorDetailVc::commentToolBar()
{
    // Built on first use at the view's bottom and invisible (alpha 0). The flexible top margin
    // keeps it at the bottom when the view's height changes.
    if (!commentToolBar_) {
        const double height = QvCommentToolBar::defaultHeight();
        commentToolBar_ = std::make_shared<QvCommentToolBar>(
            ui::Rect(0, view()->bounds().height() - height, ui::Screen::bounds().width(), height));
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

void ForumFloorDetailVc::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // A target set before the page appeared opens the input (or the delete offer) at once.
    if (!toUserName.empty()) {
        activateKeyBoardAndinitPlaceHolder();
    }
}

void ForumFloorDetailVc::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Coming back (from a chat, a profile) opens no input again.
    toUserName.clear();
}

// ---- Loading --------------------------------------------------------------------------------

void ForumFloorDetailVc::loadData()
{
    if (!floorModel) {
        return;
    }
    showHudInView(*this, *view(), "");
    auto page = self();
    // On a transport failure only the HUD goes away; the shown sub-replies stay.
    TvHttpTool::requestPOSTWithURL(
        "forumReply/floorShow", platform::Json{{"forumReplyId", floorModel->ID}},
        [page](const platform::Json& reply) { page->receiveReplies(reply); },
        [page](const platform::HttpError&) { hideHud(*page); });
}

void ForumFloorDetailVc::receiveReplies(const platform::Json& reply)
{
    hideHud(*this);
    // Success alone is not enough: a successful reply without an array under "data" leaves
    // replyModel as it was.
    const bool hasList = reply.is_object() && reply.contains("data") && reply["data"].is_array();
    if (TvReply::isSuccess(reply) && hasList) {
        // Decoding runs setData, so the new replyViewHeight is ready when reloadData asks
        // heightForRowAtIndexPath.
        replyModel = FloorReplyDetailModel::fromJson(reply);
    } else {
        // Refused, or no list: the sub-replies shown stay.
        showHint(messageOr(reply, "网络错误"));
    }
    // The table reloads on failure too, redrawing what replyModel still holds.
    tableView->reloadData();
}

// ---- The reply target -----------------------------------------------------------------------

bool ForumFloorDetailVc::targetIsOwnSubReply() const
{
    const auto mine = TvReply::text(TvuserInfoTool::GetUserInfo(), "pomar");
    // Only a tapped sub-reply sets a non-zero id, so a reply to the floor itself never offers
    // deletion; a viewer without a member number never matches.
    return forumReplyMutualId != 0 && mine && *mine == toPomar;
}

void ForumFloorDetailVc::activateKeyBoardAndinitPlaceHolder()
{
    auto bar = commentToolBar();
    // The viewer's own sub-reply gets a delete sheet instead of the keyboard. Index 0 is its only
    // button, "确定".
    if (targetIsOwnSubReply()) {
        bar->inputTextView()->resignFirstResponder();
        std::weak_ptr<ForumFloorDetailVc> weak = self();
        auto sheet = ui::PopupSheet::create("删除评论?", {"确定"}, [weak](ui::PopupSheet&, int index) {
            auto page = weak.lock();
            if (page && index == 0) {
                page->deleteSubReply();
            }
        });
        sheet->show();
    } else {
        bar->setAlpha(1);
        bar->inputTextView()->becomeFirstResponder();
    }
    // The placeholder names the target. The floor's author is named through shownName, as
    // sub-reply authors are named on tap; other targets use toUserName as stored.
    const std::string name = floorModel && toPomar == floorModel->pomar
                                 ? anonymous_author::shownName(floorModel->pomar, floorModel->userName)
                                 : toUserName;
    // Isolate marks keep a direction mark inside the name from turning the placeholder around.
    bar->inputTextView()->setPlaceHolder("回复" + isolatedText(name) + "...");
}

void ForumFloorDetailVc::cancleInputThings()
{
    // A bar never built has nothing to fold away.
    if (!commentToolBar_) {
        return;
    }
    commentToolBar_->endEditing(true);
    commentToolBar_->setIsEmojiShow(false);
    auto bar = commentToolBar_;
    ui::animate(kInputFadeDuration, [bar] { bar->setAlpha(0); });
}

void ForumFloorDetailVc::clickContentLableWithforumReplyId(int64_t)
{
    if (!floorModel) {
        return;
    }
    // A tap on the floor targets its author. Id 0 marks the target as the floor, not a sub-reply.
    toPomar = floorModel->pomar;
    toUserName = floorModel->userName;
    forumReplyMutualId = 0;
    activateKeyBoardAndinitPlaceHolder();
}

void ForumFloorDetailVc::clickReplyLabelWithReplyIndex(int64_t index)
{
    // Indices outside the loaded list are ignored, including any tap before the sub-replies
    // arrive.
    if (!replyModel || index < 0 || size_t(index) >= replyModel->data.size()) {
        return;
    }
    const auto& reply = replyModel->data[size_t(index)];
    // The sub-reply's author becomes the target, and its id is kept so the viewer's own sub-reply
    // can be deleted.
    toPomar = reply->fromPomar;
    toUserName = anonymous_author::shownName(reply->fromPomar, reply->userName);
    forumReplyMutualId = reply->ID;
    activateKeyBoardAndinitPlaceHolder();
}

void ForumFloorDetailVc::clickDeleteOrContactbtnWithSelf(bool isSelf)
{
    if (!isSelf) {
        chatWithFloorAuthor();
        return;
    }
    // Deleting cannot be undone: asked first.
    std::weak_ptr<ForumFloorDetailVc> weak = self();
    askBeforeDeleting([weak] {
        if (auto page = weak.lock()) {
            page->deleteFloor();
        }
    });
}

// ---- Publishing and deleting ----------------------------------------------------------------

void ForumFloorDetailVc::didSendText(const std::string& text)
{
    // Nothing written: nothing is sent, and the bar stays as it is for the text to come.
    if (!floorModel || isBlankText(text)) {
        return;
    }
    // The bar is folded and hidden before the request; on failure the text stays in the input for
    // another try.
    auto bar = commentToolBar();
    bar->endEditing(true);
    bar->setIsEmojiShow(false);
    bar->setAlpha(0);
    // toUserName goes out as the tap set it, which for a sub-reply is the shown name.
    const platform::Json parameters = {{"forumType", forumType},
                                       {"forumReplyId", floorModel->ID},
                                       {"toUserName", toUserName},
                                       {"toPomar", toPomar},
                                       {"content", text}};
    showHudInView(*this, *view(), "");
    auto page = self();
    TvHttpTool::requestPOSTWithURL(
        "forumReplyMutual/publish", parameters, [page](const platform::Json& reply) { page->finishPublish(reply); },
        [page](const platform::HttpError&) { hideHud(*page); });
}

void ForumFloorDetailVc::finishPublish(const platform::Json& reply)
{
    // Success means the integer 1 under "success"; anything else shows the service's message or
    // the network error text.
    if (TvReply::intValue(reply, "success") != 1) {
        showHint(messageOr(reply, "网络错误"));
        hideHud(*this);
        return;
    }
    // The input is cleared only once the service accepted the sub-reply.
    auto input = commentToolBar()->inputTextView();
    input->resignFirstResponder();
    input->setText("");
    hideHud(*this);
    if (reply.contains("data") && reply["data"].is_object()) {
        // The new sub-reply is added to the floor's own list before modelBlock gets the floor, so
        // the caller sees it without a reload of its own.
        if (auto added = FloorReplyModel::fromJson(reply["data"])) {
            floorModel->frmList.push_back(added);
        }
    }
    loadData();
    if (modelBlock) {
        // The block is called through a copy, so the call keeps running even if the member is
        // reassigned during it.
        auto block = modelBlock;
        block(floorModel);
    }
}

void ForumFloorDetailVc::deleteSubReply()
{
    auto page = self();
    // The id is captured when the request leaves, so a later tap that changes forumReplyMutualId
    // does not change what is removed.
    const int64_t deleted = forumReplyMutualId;
    TvHttpTool::requestPOSTWithURL(
        "forumReplyMutual/delMutual", platform::Json{{"forumReplyMutualId", deleted}},
        [page, deleted](const platform::Json& reply) {
            if (TvReply::intValue(reply, "success") != 1) {
                showHint(messageOr(reply, "网络错误"));
                return;
            }
            if (page->floorModel) {
                auto& list = page->floorModel->frmList;
                // Every entry with the deleted id leaves frmList; null entries are kept.
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [deleted](const FloorReplyModelPtr& r) { return r && r->ID == deleted; }),
                           list.end());
            }
            page->loadData();
            if (page->modelBlock) {
                auto block = page->modelBlock;
                block(page->floorModel);
            }
        },
        [](const platform::HttpError&) {});
}

void ForumFloorDetailVc::deleteFloor()
{
    if (!floorModel) {
        return;
    }
    auto page = self();
    TvHttpTool::requestPOSTWithURL(
        "forumReply/delReply", platform::Json{{"forumReplyId", floorModel->ID}},
        [page](const platform::Json& reply) {
            if (TvReply::intValue(reply, "success") != 1) {
                showHint(messageOr(reply, "网络错误"));
                return;
            }
            showHint("删除成功");
            if (page->deleteBlock) {
                auto block = page->deleteBlock;
                // The caller learns which row of its list the deleted floor held.
                block(page->row);
            }
            std::weak_ptr<ForumFloorDetailVc> weak = page;
            // The page leaves only after kLeaveAfterDelete, so the hint can be seen. If the page
            // is gone by then, nothing happens.
            platform::RunLoop::main().postDelayed(kLeaveAfterDelete, [weak] {
                if (auto alive = weak.lock()) {
                    alive->backToForumList();
                }
            });
        },
        [](const platform::HttpError&) {});
}

void ForumFloorDetailVc::backToForumList()
{
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}

// ---- Chat -----------------------------------------------------------------------------------

void ForumFloorDetailVc::chatWithFloorAuthor()
{
    if (!floorModel) {
        return;
    }
    auto chat = routes::open<routes::ChatViewController>(TvTools::GetHxKey(floorModel->pomar), false);
    // The page is the chat's delegate, which is how the chat reaches avatarWithChatter.
    chat->setDelelgate(std::shared_ptr<ChatViewControllerDelegate>(self(), static_cast<ChatViewControllerDelegate*>(this)));
    chat->setPomar(floorModel->pomar);
    // The title is set only when the route produced a screen; the push happens either way.
    if (chat.screen()) {
        chat.screen()->setTitle(floorModel->userName);
    }
    chat.push(navigationController(), true);
}

void ForumFloorDetailVc::avatarWithChatter(const std::string& chatter,
                                           std::function<void(const FriendDataPtr&)> successBlock,
                                           std::function<void(const platform::HttpError&)> failedBlock)
{
    // Both callbacks are moved straight into the user detail request.
    TvHttpTool::GetUserDetailInfo(chatter, false, std::move(successBlock), std::move(failedBlock));
}

// ---- Table ----------------------------------------------------------------------------------

int ForumFloorDetailVc::numberOfRowsInSection(ui::TableView&, int)
{
    // The page has exactly one row: the floor with its sub-replies.
    return 1;
}

std::shared_ptr<ui::TableViewCell> ForumFloorDetailVc::cellForRowAtIndexPath(ui::TableView& table,
                                                                             const ui::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<FloorDetailCell>(table.dequeueReusableCell(kFloorCellIdentifier, indexPath));
    // The owner, the anonymity and the sub-replies go in before setFloorModel, which draws the
    // cell from them.
    cell->setIsAnonymous(isAnonymous);
    cell->setDelegate(std::shared_ptr<detailCellDelegate>(self(), static_cast<detailCellDelegate*>(this)));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setTopicOwnerPomar(topicOwnerPomar);
    cell->setReplyModel(replyModel);
    cell->setFloorModel(floorModel);
    return cell;
}

double ForumFloorDetailVc::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    // Without a floor the row takes no height.
    return floorModel ? rowHeight(*floorModel, replyModel.get()) : 0;
}
