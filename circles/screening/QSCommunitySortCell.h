#pragma once

#include <memory>
#include <string>

#include "circles/screening/QSCommunitySortModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// One row of the sort pop-up: the title, yellow with a check mark when the
// row's entry is the current order.
class QSCommunitySortCell : public ui::TableViewCell {
public:
    QSCommunitySortCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::string className() const override { return "QSCommunitySortCell"; }

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::ImageView> rightImgView;
    QSCommunitySortModelPtr model;

    void updateWithQSCommunitySortModel(const QSCommunitySortModelPtr& entry);
};
