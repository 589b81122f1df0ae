/*
 * Fixes the row-0 look. The band starts 6 points down and ends at 78, so the strip at 84 leaves a
 * 6-point gap under it. The cards are 5 apart, and the label width and gap keep the look's
 * defaults.
 */
#include "home/selections/TodaySelectionTableViewCell.h"

TodaySelectionTableViewCell::TodaySelectionTableViewCell(ui::TableViewCellStyle style,
                                                         const std::string& reuseIdentifier)
    : SelectionRowCell(style, reuseIdentifier,
                       SelectionRowLook{.bandTop = 6,
                                        .bandColor = platform::Color::rgb(245, 173, 152),
                                        .largeText = "今天",
                                        .smallText = "Today",
                                        .stripTop = 84,
                                        .cardInset = 12,
                                        .columnSpacing = 5})
{
}
