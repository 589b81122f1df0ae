#pragma once

#include <memory>
#include <string>

#include "foundation/account/FriendData.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A row of the member list: the avatar, the name and a one-point line, at
// fixed places on the cell itself (the cell's own layout moves nothing).
class UserCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "userCell";

    explicit UserCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                      const std::string& reuseIdentifier = kIdentifier);
    std::string className() const override { return "UserCell"; }

    std::shared_ptr<ui::ImageView> userHeadImageView;
    std::shared_ptr<ui::Label> userNameLabel;
    std::shared_ptr<ui::Label> sectionLabel;
    FriendDataPtr model;

    void setModel(const FriendDataPtr& record);
    // The cell's own parts keep their places; the content view follows the cell's size.
    void layoutSubviews() override { ui::TableViewCell::layoutSubviews(); }
};
