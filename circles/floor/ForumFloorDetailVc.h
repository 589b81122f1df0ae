#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "circles/floor/FloorDetailCell.h"
#include "circles/floor/FloorReplyDetailModel.h"
#include "circles/records/FloorDataModel.h"
#include "foundation/controls/ChatListTableView.h"
#include "foundation/input/QvCommentToolBar.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/BaseViewController.h"
#include "platform/ui/TableView.h"

// The page of one floor with all its sub-replies. The user answers the
// floor's author or any replier through the comment bar, deletes his own
// sub-replies (after the sheet "删除评论?") and his own floor (after the
// sheet "确定删除?"), or
// opens a chat with the floor's author.
//
// Openers set the floor, its topic's owner, anonymity and section and, as
// they like, a prepared reply target (`toUserName`, `toPomar`,
// `forumReplyMutualId`): on first appearance the page then opens the input
// for it, or the delete sheet when the target is one's own sub-reply. The
// topic page also sets `row` and the two callbacks: `deleteBlock` after the
// floor was deleted, `modelBlock` after a sub-reply was added or deleted
// (the floor record is the opener's and is changed in place).
class ForumFloorDetailVc : public BaseViewController,
                           public detailCellDelegate,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ChatViewControllerDelegate,
                           public QvCommentToolBarDelegate {
public:
    // The row's fixed part: 82 + 10 + 10 + 22 + 30 + 50.
    static constexpr double kRowFixedHeight = 204;
    // How long the page stays after its floor was deleted.
    static constexpr double kLeaveAfterDelete = 1.0;
    static constexpr double kInputFadeDuration = 0.4;

    std::string className() const override { return "ForumFloorDetailVc"; }

    FloorReplyDetailModelPtr replyModel;
    std::shared_ptr<ChatListTableView> tableView;
    int64_t forumType = 0;
    bool isAnonymous = false;
    FloorDataModelPtr floorModel;
    std::string topicOwnerPomar;
    // The reply target: the member the next sub-reply addresses and, when not
    // 0, the sub-reply that was tapped.
    std::string toUserName;
    std::string toPomar;
    int64_t forumReplyMutualId = 0;
    int64_t row = 0;
    std::function<void(int64_t row)> deleteBlock;
    std::function<void(const FloorDataModelPtr& floor)> modelBlock;

    void setForumType(int64_t value) { forumType = value; }
    void setIsAnonymous(bool value) { isAnonymous = value; }
    void setFloorModel(const FloorDataModelPtr& value) { floorModel = value; }
    void setTopicOwnerPomar(const std::string& value) { topicOwnerPomar = value; }
    void setToUserName(const std::string& value) { toUserName = value; }
    void setToPomar(const std::string& value) { toPomar = value; }
    void setForumReplyMutualId(int64_t value) { forumReplyMutualId = value; }
    void setRow(int64_t value) { row = value; }
    void setDeleteBlock(std::function<void(int64_t row)> block) { deleteBlock = std::move(block); }
    void setModelBlock(std::function<void(const FloorDataModelPtr& floor)> block) { modelBlock = std::move(block); }

    // The input bar, made on first use.
    std::shared_ptr<QvCommentToolBar> commentToolBar();
    bool hasCommentToolBar() const { return bool(commentToolBar_); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void loadData();
    void activateKeyBoardAndinitPlaceHolder();
    void cancleInputThings();
    void deleteSubReply();
    void deleteFloor();
    void chatWithFloorAuthor();
    void backToForumList();

    // The height of the one row for the floor and its sub-replies (none: 0).
    static double rowHeight(const FloorDataModel& floor, const FloorReplyDetailModel* replies);

    // Cell.
    void clickContentLableWithforumReplyId(int64_t forumReplyId) override;
    void clickReplyLabelWithReplyIndex(int64_t index) override;
    void clickDeleteOrContactbtnWithSelf(bool isSelf) override;

    // Comment bar.
    void didSendText(const std::string& text) override;

    // Chat screen.
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    // Table.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<ForumFloorDetailVc> self();
    void receiveReplies(const platform::Json& reply);
    void finishPublish(const platform::Json& reply);
    bool targetIsOwnSubReply() const;

    std::shared_ptr<QvCommentToolBar> commentToolBar_;
};
