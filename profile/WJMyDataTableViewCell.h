#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

// The "基本资料" row of a member's profile: a white card with its title,
// an arrow (own profile only) and up to five grey chips of short facts.
// Shared by the Me tab (mode 0) and another member's page (mode 1).
class WJMyDataTableViewCell : public ui::TableViewCell {
public:
    // Every chip carries this tag; a new list of facts removes the old chips by it.
    static constexpr int kChipTag = 250;

    explicit WJMyDataTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                   const std::string& reuseIdentifier = "WJMyDataCell");

    std::string className() const override { return "WJMyDataTableViewCell"; }

    std::vector<std::string> dataArr;
    uint64_t MineAndOtherVcCell = 0;
    std::shared_ptr<ui::View> backView;
    std::shared_ptr<ui::ImageView> rightArrow;

    // Keeps the facts and places one chip per fact, in order.
    void setDataArr(const std::vector<std::string>& facts);
    // 1 (another member's page) hides the arrow; any other value shows it.
    void setMineAndOtherVcCell(uint64_t mode);

    // The chips now shown, in order.
    std::vector<std::shared_ptr<ui::View>> chips() const;
};
