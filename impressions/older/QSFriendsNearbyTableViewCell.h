#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/routes/ScreenRoutes.h"
#include "impressions/records/QSFriendInfoModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The card of one applicant in the neighbour list (a row of 135 points): the
// impression's picture on the left half, its title, the member's age and
// occupation, and three buttons: like the impression (once), read its
// comments, and chat with a buddy or ask anyone else to become a friend.
//
// A like shows at once; the service's refusal or a lost connection takes it
// back (the heart empties and the like may be tried again), a success raises
// the count.
class QSFriendsNearbyTableViewCell : public ui::TableViewCell, public ChatViewControllerDelegate {
public:
    static constexpr const char* kIdentifier = "QSFriendsNearbyTableViewCell";
    static constexpr double kRowHeight = 135;

    // A constant of the cell's layout that awakeFromNib sets.
    struct Constraint {
        double constant = 0;
    };

    explicit QSFriendsNearbyTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                          const std::string& reuseIdentifier = kIdentifier);
    std::string className() const override { return "QSFriendsNearbyTableViewCell"; }

    // Builds a cell from its layout and runs awakeFromNib, as loading it does.
    static std::shared_ptr<QSFriendsNearbyTableViewCell> loadFromNib();
    void awakeFromNib();
    void layoutSubviews() override;

    void updateTableViewCellWithFriendInfoModel(const QSFriendInfoModelPtr& record);
    void btnLikePressed();
    void like();
    void btnCommentPressed();
    void btnAddPressed();

    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    // The count after one more like: the leading integer of the text plus 1.
    static std::string raisedStar(const std::string& star);

    Constraint imgPhotoWidth;
    Constraint btnCommentCenterX;
    std::shared_ptr<ui::View> bgView;
    std::shared_ptr<ui::ImageView> imgPhotoView;
    std::shared_ptr<ui::Label> lblName;
    std::shared_ptr<ui::Label> lblAge;
    std::shared_ptr<ui::Label> lblIndustry;
    std::shared_ptr<ui::Button> btnLike;
    std::shared_ptr<ui::Button> btnComment;
    std::shared_ptr<ui::Button> btnAdd;
    QSFriendInfoModelPtr model;
};

using QSFriendsNearbyTableViewCellPtr = std::shared_ptr<QSFriendsNearbyTableViewCell>;
