/*
 * Sets up a date row by passing fixed look values to SelectionRowCell and naming two of the labels
 * the base built.
 */
#include "home/selections/DateSelectionTableViewCell.h"

DateSelectionTableViewCell::DateSelectionTableViewCell(ui::TableViewCellStyle style,
                                                       const std::string& reuseIdentifier)
    : SelectionRowCell(style, reuseIdentifier,
                       SelectionRowLook{.bandTop = 0,
                                        .bandColor = platform::Color::rgb(139, 211, 235),
                                        .largeText = "10日",
                                        .smallText = "8月",
                                        .largeWidth = 65,
                                        .smallGap = 1,
                                        .stripTop = 78,
                                        .cardInset = 16,
                                        .columnSpacing = 2})
{
    // These point at the same labels the base made from largeText and smallText, so writing
    // through either name changes the shown label.
    dateLab = largeLab;
    monthLab = smallLab;
}
