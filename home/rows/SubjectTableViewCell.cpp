#include "home/rows/SubjectTableViewCell.h"

SubjectTableViewCell::SubjectTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setBackgroundColor(platform::Color::white());
}
