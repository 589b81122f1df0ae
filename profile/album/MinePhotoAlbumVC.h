#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/controls/ListPager.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "profile/album/MineAlbumCell.h"
#include "profile/album/dataModel.h"

// A member's photo album: a header with the member's avatar, name, gender and
// member number, then the member's posts twenty a page. The own album offers
// the post publisher and deletion; another member's album a report sheet and,
// while the member is no buddy, a friend request with a message.
class MinePhotoAlbumVC : public ui::ViewController,
                         public routes::MinePhotoAlbumVC,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public ui::AlertViewDelegate {
public:
    static constexpr int64_t kPageSize = 20;
    static constexpr const char* kCellIdentifier = "MineAlbumCell";

    std::string className() const override { return "MinePhotoAlbumVC"; }

    std::string pomarString;
    FriendDataPtr friendData;
    std::shared_ptr<ui::TableView> tableView;
    // The posts' pages; a post the member deletes shifts the service's pages,
    // and the pager asks again for the page the shift touched. The album has
    // no end: an empty page changes nothing (page 1 after a post published
    // neither), and loading more asks for it again.
    ListPager<dataModelPtr> pager{kPageSize, ListEnd::NeverEmptyChangesNothing, postPages(), *this};
    // The posts, as the pager holds them.
    const std::vector<dataModelPtr>& dataSourceArr = pager.rows();
    // The next load is a reload (page 1 of a new generation, after a post published).
    bool isRefrsh = false;

    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<ui::ImageView> avatarView;
    std::shared_ptr<ui::Button> addBtn;  // null when the member is a buddy (or the own album)
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::ImageView> genderView;
    std::shared_ptr<ui::ImageView> smallIconView;
    std::shared_ptr<ui::Label> pomarLabel;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;

    void setPomarString(const std::string& pomar) override { pomarString = pomar; }
    // Whether the album shown is the logged-in member's own.
    bool isOwnAlbum() const;

    void viewDidLoad() override;
    void loadAlbumData();
    // How a reply of the album is read: a successful one brings the posts of
    // its "data"; a post is listed once by its id.
    static const PageRules<dataModelPtr>& postPages();
    // The pager's: a page's request, and what became of it.
    PageRequest requestPage(const PageTicket& page);
    void pageAnswered(const PageAnswer& answer);

    // The right bar button's actions.
    void PostActivity();
    void ClaimstActivity();
    // The publisher's callback: YES after it published a post.
    void publisherDidFinish(bool published);

    // Add friend.
    void addBtnImplemtation();
    void showMessageAlertView();
    void sendFriendApplyWithMessage(const std::string& message);
    static bool hasSendBuddyRequest(const std::string& hxKey);
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    // What a cell reports, applied to the post `postId` (at `row` when it is
    // still there, else wherever it is now; nothing when it is gone).
    void commentAdded(int64_t row, int64_t postId, const commentDataModelPtr& comment);
    void postDeleted(int64_t row, int64_t postId);
    void postLiked(int64_t row, int64_t postId);

    // The row height of a post (its texts measured the first time).
    static double rowHeight(const dataModel& post);
    // The row height of a post that has not shown yet, from its picture grid
    // and one line for its text and each comment, measuring nothing; its real
    // height once it has shown.
    static double estimatedRowHeight(const dataModel& post);

    // Table.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double estimatedHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didEndDisplayingCell(ui::TableView& tableView, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<MinePhotoAlbumVC> self();
    void setupRightButton();
    void setupViews();
    void loadProfile();
    void showProfile(const FriendDataPtr& record);
    void report(const std::string& reason);
    // The index of the post `postId`, preferring `row`; -1 when it is gone.
    int64_t indexOfPost(int64_t row, int64_t postId) const;
};
