/*
 * Fixes the row-1 look. The band sits at the top and ends at 72, so the strip at 78 leaves a
 * 6-point gap. Every value except the band's colour and the two texts equals the look's defaults.
 */
#include "home/selections/YesterdaySelectionTableViewCell.h"

YesterdaySelectionTableViewCell::YesterdaySelectionTableViewCell(ui::TableViewCellStyle style,
                                                                 const std::string& reuseIdentifier)
    : SelectionRowCell(style, reuseIdentifier,
                       SelectionRowLook{.bandTop = 0,
                                        .bandColor = platform::Color::rgb(247, 198, 119),
                                        .largeText = "昨天",
                                        .smallText = "Yday",
                                        .stripTop = 78,
                                        .cardInset = 12,
                                        .columnSpacing = 6})
{
}
