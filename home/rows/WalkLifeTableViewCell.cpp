#include "home/rows/WalkLifeTableViewCell.h"

WalkLifeTableViewCell::WalkLifeTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setBackgroundColor(platform::Color::white());
}
