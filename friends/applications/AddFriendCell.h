#pragma once

#include <memory>
#include <string>

#include "foundation/controls/BaseTableViewCell.h"
#include "platform/ui/Label.h"

// A result row of the add-friend screen: the member's avatar and name with a
// coloured "add" badge at the right end (the whole row is the tap target).
class AddFriendCell : public BaseTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "AddFriendCell";

    explicit AddFriendCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           const std::string& reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "AddFriendCell"; }

    std::shared_ptr<ui::Label> addLabel;
    void setAddLabel(std::shared_ptr<ui::Label> label) { addLabel = std::move(label); }

    void layoutSubviews() override;
};
