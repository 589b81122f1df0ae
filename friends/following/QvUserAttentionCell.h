#pragma once
#include <memory>
#include <string>

#include "foundation/account/FriendData.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A row of another member's followed users: a round avatar and the name in
// a 60-point row.
class QvUserAttentionCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 60;
    static constexpr double kAvatarSize = 50;

    explicit QvUserAttentionCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 const std::string& reuseIdentifier = "QvUserAttentionCell");
    std::string className() const override { return "QvUserAttentionCell"; }

    std::shared_ptr<ui::ImageView> userImageView;
    std::shared_ptr<ui::Label> userNameLabel;

    const FriendDataPtr& data() const { return data_; }
    // Shows the user; the same record again changes nothing.
    void setData(const FriendDataPtr& data);
    // Rounds the avatar (corner radius 25, clipped).
    void awakeFromNib();

private:
    FriendDataPtr data_;
};
