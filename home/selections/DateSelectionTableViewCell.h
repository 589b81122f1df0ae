#pragma once

#include <memory>
#include <string>

#include "home/selections/SelectionRowCell.h"

// Rows 2 to 5 of the selections screen: a day ("10日") and a month ("8月")
// on a sky-blue band.
class DateSelectionTableViewCell : public SelectionRowCell {
public:
    DateSelectionTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::string className() const override { return "DateSelectionTableViewCell"; }

    std::shared_ptr<ui::Label> dateLab;
    std::shared_ptr<ui::Label> monthLab;
};
