#pragma once

#include <string>

#include "home/selections/SelectionRowCell.h"

// Row 1 of the selections screen: "昨天" / "Yday" on an amber band.
class YesterdaySelectionTableViewCell : public SelectionRowCell {
public:
    YesterdaySelectionTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::string className() const override { return "YesterdaySelectionTableViewCell"; }
};
