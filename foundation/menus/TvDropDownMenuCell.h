/*
 * Declares the cell class the image dropdown list registers and dequeues by its class name. Its
 * accessors expose the two subviews for the list to fill.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A dropdown row: an icon at the left and a white title beside it.
class TvDropDownMenuCell : public ui::TableViewCell {
public:
    // The default reuse identifier is the one the list registers, so a dequeued cell casts to this
    // type.
    explicit TvDropDownMenuCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                const std::string& reuseIdentifier = "TvDropDownMenuCell");
    std::string className() const override { return "TvDropDownMenuCell"; }
    const std::shared_ptr<ui::ImageView>& indicatorImageView() const { return indicatorImageView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    void layoutSubviews() override;

private:
    // Both subviews are made in the constructor and added to the content view; they are never
    // null.
    std::shared_ptr<ui::ImageView> indicatorImageView_;
    std::shared_ptr<ui::Label> titleLabel_;
};
