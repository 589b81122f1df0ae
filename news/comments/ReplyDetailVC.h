#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/controls/ChatListTableView.h"
#include "foundation/input/QvCommentToolBar.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/BaseViewController.h"
#include "news/comments/QvNewsAllReplyCell.h"
#include "news/records/QSImpressionReplyDataModel.h"
#include "news/records/replyInnerModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/RowHeightCache.h"
#include "platform/ui/TableView.h"

// One comment with all its replies, for an item kind (`replytype`: 0 news
// article, 1 impression, 2 offline-event review). The member answers the
// comment or one of its replies, deletes an own reply after a confirmation
// or the own comment at once, and chats with the comment's author.
//
// The comment is the opener's own object: replies are appended to and
// removed from its list in place, and every change is reported through
// `modelBlock` (a reply added or removed) or `deleteBlock` (the comment
// deleted, with `row`), so that the opener's row stays current.
//
// The next reply answers the target (`toPomar`, `toUserName`,
// `forumReplyMutualId`): the comment (its author, id 0) or a reply (its
// replier and id). The opener may set it, which brings the keyboard up when
// the screen appears; a tap on the comment or a reply chooses another, and
// it stays after sending. Choosing one of the member's own replies offers
// its deletion instead of the keyboard.
class ReplyDetailVC : public BaseViewController,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate,
                      public ChatViewControllerDelegate,
                      public AllReplyCellDelegate,
                      public QvCommentToolBarDelegate {
public:
    static constexpr const char* kCellIdentifier = "QvNewsAllReplyCell";
    // Seconds between the hint of a deleted comment and leaving the screen.
    static constexpr double kLeaveAfterDelete = 1.0;
    // Seconds the comment bar takes to fade out on a touch on the table.
    static constexpr double kBarFadeDuration = 0.4;
    // Extra height below the cell's own.
    static constexpr double kRowExtraHeight = 50;

    ~ReplyDetailVC() override;
    std::string className() const override { return "ReplyDetailVC"; }

    std::shared_ptr<ChatListTableView> tableView;
    replyInnerModelPtr model;
    std::string toUserName;
    std::string toPomar;
    int64_t forumReplyMutualId = 0;
    int64_t row = 0;
    std::function<void(const replyInnerModelPtr&)> modelBlock;
    std::function<void(int64_t)> deleteBlock;
    uint64_t replytype = 0;
    ui::RowHeightCache heightCache;

    void setReplytype(uint64_t kind) { replytype = kind; }
    void setModel(const replyInnerModelPtr& comment) { model = comment; }
    void setToUserName(const std::string& name) { toUserName = name; }
    void setToPomar(const std::string& pomar) { toPomar = pomar; }
    void setForumReplyMutualId(int64_t id) { forumReplyMutualId = id; }
    void setRow(int64_t index) { row = index; }
    void setModelBlock(std::function<void(const replyInnerModelPtr&)> block) { modelBlock = std::move(block); }
    void setDeleteBlock(std::function<void(int64_t)> block) { deleteBlock = std::move(block); }

    // The comment bar, created hidden on first use.
    std::shared_ptr<QvCommentToolBar> commentToolBar();
    // Whether the bar was created yet (tests; asking `commentToolBar` creates it).
    bool hasCommentToolBar() const { return commentToolBar_ != nullptr; }

    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // Brings up the keyboard for the target, or offers the deletion of an own reply.
    void activateKeyBoardAndinitPlaceHolder();
    // An impression reply in the common form.
    static newsReplyMutualListPtr toNewsReplyMutualListModelWithQSImpressionReplyDataModel(
        const QSImpressionReplyDataModel& reply);
    void didSendText(const std::string& text) override;
    void viewDidLoad() override;
    void initTableView();
    void cancleInputThings();

    // Table: one section of one row.
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // Cell.
    void clickContentLableWithforumReplyId(int64_t forumReplyId) override;
    void clickReplyLabelWithReplyIndex(int64_t replyIndex) override;
    void clickDeleteOrContactbtnWithSelf(bool isSelf) override;

    void backToCommentList();
    void keyBoardWillShow(const platform::Notification& note);
    void keyBoardWillHide(const platform::Notification& note);

    // Chat.
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    // The reply a successful publish answered, in the common form; null when
    // its "data" is not a reply object.
    static newsReplyMutualListPtr replyOfPublish(uint64_t kind, const platform::Json& reply);

private:
    std::shared_ptr<ReplyDetailVC> self();
    void chooseComment();
    void chooseReply(const newsReplyMutualList& reply);
    void deleteOwnReply();
    void deleteOwnComment();
    void openChat();
    void receivePublish(const platform::Json& reply);
    void receiveReplyDelete(const platform::Json& reply, int64_t replyId);
    void receiveCommentDelete(const platform::Json& reply);
    void reloadAndReport();

    std::shared_ptr<QvCommentToolBar> commentToolBar_;
    platform::ObserverToken keyboardShowToken_;
    platform::ObserverToken keyboardHideToken_;
};
