#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

// A list row with a round 44-point picture at the left, the label 10 points
// after it and a thin line at the bottom.
class BaseTableViewCell : public ui::TableViewCell {
public:
    explicit BaseTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               const std::string& reuseIdentifier = std::string());
    std::string className() const override { return "BaseTableViewCell"; }

    const std::optional<ui::IndexPath>& indexPath() const { return indexPath_; }
    void setIndexPath(const ui::IndexPath& indexPath) { indexPath_ = indexPath; }
    const std::shared_ptr<ui::View>& bottomLineView() const { return bottomLineView_; }
    void setBottomLineView(std::shared_ptr<ui::View> view) { bottomLineView_ = std::move(view); }

    void layoutSubviews() override;

private:
    std::optional<ui::IndexPath> indexPath_;
    std::shared_ptr<ui::View> bottomLineView_;
};
