#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// One section of the older grid: its icon, name and post count, stacked in a
// white square. The distances scale with the square's side from a design
// square of 125 points (icon 20 to 70 points below the top, name 76 to 97,
// count 102 to 117).
class ForumCell : public ui::CollectionViewCell {
public:
    static constexpr double kDesignSide = 125;

    explicit ForumCell(ui::Rect frame = ui::Rect());

    std::string className() const override { return "ForumCell"; }

    // The scaled distances, in points.
    double iconTopMargin = 20;
    double iconWidthMarigin = 50;
    double iconHeightMarigin = 50;
    double numberHeightMargin = 15;
    double nameHeight = 21;
    double numberBottomMargin = 8;
    double nameTopMargin = 6;

    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> replyTimesLabel;
    std::shared_ptr<ui::ImageView> iconImageView;

    // Scales the distances for a square of side `side`.
    void scaleForSide(double side);

    void layoutSubviews() override;
};
