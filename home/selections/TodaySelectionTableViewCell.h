#pragma once

#include <memory>
#include <string>

#include "home/selections/SelectionRowCell.h"

// Row 0 of the selections screen: "今天" / "Today" on a salmon band.
class TodaySelectionTableViewCell : public SelectionRowCell {
public:
    TodaySelectionTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::string className() const override { return "TodaySelectionTableViewCell"; }

    std::shared_ptr<ui::Label> todayLab;  // never set
};
