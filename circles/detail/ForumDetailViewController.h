#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/compose/ForumDetailPostView.h"
#include "circles/detail/ForumDetailCommentCell.h"
#include "circles/detail/ForumDetailHeadView.h"
#include "circles/records/FloorDataModel.h"
#include "circles/records/ForumListDataModel.h"
#include "circles/records/PostPhoto.h"
#include "foundation/controls/ListPager.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/RowHeightCache.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class ForumFloorDetailVc;

// The page of one topic with its replies: the topic as the table's head,
// its floors page by page below it, in normal or reversed order, all of
// them or the author's only (the menu behind the right bar button, which
// also reports the topic). The head's button deletes the viewer's own topic
// after the sheet "确定删除?" (the opener's refresh callback runs once with
// the row, and the page leaves a second later) or opens a chat with the
// author. A tap on a floor opens the floor page. The reply bar at the bottom
// sends a new floor with up to three photos; the list then starts again,
// newest first.
//
// Openers create it, set the title ("主题帖"), the topic and its section
// and, from a list row, the row and the refresh callback, then push it.
// A page of floors that answers a request made before the list started again
// is dropped.
class ForumDetailViewController : public ui::ViewController,
                                  public routes::ForumDetailViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ForumCommentDelegate,
                                  public detailHeadDelegate,
                                  public ForumPostViewDelegate,
                                  public ChatViewControllerDelegate {
public:
    using RefreshBlock = std::function<void(int64_t row)>;

    static constexpr int64_t kPageSize = 20;
    // The reply bar, and the bar with its photo strip.
    static constexpr double kBarHeight = 55;
    static constexpr double kComposerHeight = 205;
    static constexpr double kPhotoStripHeight = kComposerHeight - kBarHeight;
    // How long the page stays after its topic was deleted.
    static constexpr double kLeaveAfterDelete = 1.0;

    std::string className() const override { return "ForumDetailViewController"; }

    // Set by the opener.
    ForumListDataModelPtr model;
    int64_t forumType = 0;
    int64_t row = 0;
    RefreshBlock refreshBlock;

    void setModel(const ForumListDataModelPtr& value) override { model = value; }
    void setForumType(int64_t value) override { forumType = value; }
    void setRow(int64_t value) override { row = value; }
    void setRefreshBlock(RefreshBlock block) override { refreshBlock = std::move(block); }

    std::shared_ptr<ui::TableView> tableView;
    std::vector<PostPhotoPtr> choosedImageArr;
    std::vector<platform::ImagePtr> titleMenuImageArr;
    std::vector<std::string> menuTitleArr;
    std::shared_ptr<ForumDetailHeadView> headView;
    // The reply bar (205 high: the 55-point bar on top of the 150-point photo strip).
    std::shared_ptr<ForumDetailPostView> postView;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;
    ui::RowHeightCache rowHeights;

    // Floor order sent to the service: 1 normal, 2 reversed.
    int64_t sort = 1;
    bool isShowOwner = false;
    // The floors' pages; a new order or filter asks for another list.
    // The floors have no end: an empty page changes nothing, and pulling up
    // again asks for it, so floors that came since show up.
    ListPager<FloorDataModelPtr> pager{kPageSize, ListEnd::NeverEmptyChangesNothing, floorPages(), *this};
    // The floors, as the pager holds them.
    const std::vector<FloorDataModelPtr>& floorDataSourceArray = pager.rows();

    // How a reply of the floors is read: a successful one whose "data" is a
    // list; a floor is listed once by its id.
    static const PageRules<FloorDataModelPtr>& floorPages();
    // The pager's: a page's request, and what became of it.
    PageRequest requestPage(const PageTicket& page);
    void pageAnswered(const PageAnswer& answer);

    ~ForumDetailViewController() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // Steps of building and loading.
    void initializeData();
    void initTableView();
    void setToolBar();
    // The page after the pages shown (the first load, loading more).
    void loadData();
    // Loads page 1 of the list again, which replaces the floors when it
    // arrives (a menu choice, a published reply).
    void restartList();

    // The menu behind the right bar button; its choice by index.
    void funcChoosen();
    void chooseMenuItem(int64_t index);
    void Claims();
    void backToMinePostList();

    // The head's button: 1 chats with the author, anything else asks, then deletes the topic.
    void clickFuncBtnWithFunc(uint64_t func) override;
    void deleteTopic();
    void chatWithAuthor();

    // Floor cell.
    void clickRichTextLabel(int64_t stamp, int64_t replyIndex) override;
    void clickContentLabelWithFloorIndex(int64_t stamp) override;
    void showFloor(int64_t stamp);

    // Chat screen.
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    // The reply bar's buttons.
    void forumPostViewDidClickImageButton(ForumDetailPostView& view, ui::Button& button) override;
    void forumPostViewDidClickPostButton(ForumDetailPostView& view, ui::Button& button) override;
    // Keyboard notifications.
    void keyboardWillShow(const platform::Notification& note);
    void keyboardWillHide(const platform::Notification& note);
    // Moves the reply bar's top to `y` of the view.
    void moveComposer(double y, double duration, unsigned options);
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // Replying: uploads the photos (when any), then publishes the reply.
    void sendReply(const std::string& text, const std::vector<PostPhotoPtr>& photos);
    void postForumReply(const std::string& imageAddresses, const std::string& text);
    void showImageTooLarge();

    // Table.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double estimatedHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override {}

    // The head's height for the record at the screen's width.
    double headHeight() const;
    // The menu picture of a row for the current state.
    static std::string menuImageName(int index, bool active);

private:
    std::shared_ptr<ForumDetailViewController> self();
    void configureCell(ForumDetailCommentCell& cell, int64_t index);
    std::shared_ptr<ForumFloorDetailVc> makeFloorPage(int64_t index, const std::string& title);
    void finishPublish(const platform::Json& reply);
    // Counts the member's own floor published (1) or deleted (-1): the head's
    // "回帖 (N)", the topic's record and every row that lists the topic.
    void followReplies(int64_t delta);

    // Set while this screen's own upload is being started (the uploader
    // announces a refused picture to everyone, at once, on this thread).
    bool startingUpload_ = false;
    platform::ObserverToken imageSizeObserver_;
    platform::ObserverToken keyboardShowObserver_;
    platform::ObserverToken keyboardHideObserver_;
};
