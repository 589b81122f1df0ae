#pragma once

#include <memory>
#include <optional>
#include <string>

#include "friends/applications/ApplyEntity.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// What a row of the applications inbox reports: accept or refuse the
// application of a row.
class ApplyFriendCellDelegate {
public:
    virtual ~ApplyFriendCellDelegate() = default;
    virtual void applyCellAddFriendAtIndexPath(const ui::IndexPath& indexPath) = 0;
    virtual void applyCellRefuseFriendAtIndexPath(const ui::IndexPath& indexPath) = 0;
};

// A row of the inbox: the applicant's avatar (or the group picture), the
// title, the application's message and the accept button.
class ApplyFriendCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ApplyFriendCell";

    explicit ApplyFriendCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                             const std::string& reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "ApplyFriendCell"; }

    // A row with no message or a one-line one.
    static constexpr double kPlainHeight = 64;
    // 64 for an empty message; otherwise the message's height in the 14-point
    // system font within 140 points plus 40 when that is above 20, else 64.
    static double heightWithContent(const std::string& content);

    std::weak_ptr<ApplyFriendCellDelegate> delegate;
    std::optional<ui::IndexPath> indexPath;
    std::shared_ptr<ui::ImageView> headerImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Button> addButton;
    std::shared_ptr<ui::View> bottomLineView;
    std::string pomarId;  // the applicant's member number, once the profile arrived

    // The application the row shows now (the inbox sets it with the index path).
    std::weak_ptr<ApplyEntity> entity;

    void setDelegate(std::weak_ptr<ApplyFriendCellDelegate> value) { delegate = std::move(value); }
    void setIndexPath(const ui::IndexPath& value) { indexPath = value; }
    void setPomarId(const std::string& value) { pomarId = value; }

    void addFriend();
    void refuseFriend();
    // Opens the applicant's profile when the member number is known.
    void checkDetailInfo();

    void layoutSubviews() override;
};
