/*
 * Adds a home row's section header to a row view and returns the views it made, so callers can
 * adjust them afterwards. The style decides whether the grey band is drawn, plus the mark's frame,
 * colour and rounding and the title's y.
 */
#include "home/rows/HomeSectionHeader.h"

#include "platform/ui/Window.h"

HomeSectionHeader addHomeSectionHeader(ui::View& row, const std::string& title, const HomeSectionHeaderStyle& style)
{
    HomeSectionHeader header;
    if (style.band) {
        header.band = std::make_shared<ui::View>(
            ui::Rect(0, 0, ui::Screen::bounds().width(), HomeSectionHeaderStyle::kBandHeight));
        header.band->setBackgroundColor(platform::Color::rgb(238, 238, 238));
        row.addSubview(header.band);
    }
    header.mark = std::make_shared<ui::View>(style.mark);
    header.mark->setBackgroundColor(style.markColor);
    header.mark->setCornerRadius(style.markCornerRadius);
    row.addSubview(header.mark);

    // The title's x follows the mark's right edge plus 14, so moving the mark moves the title;
    // with the default mark that is 8 + 3 + 14 = 25.
    header.title = std::make_shared<ui::Label>(
        ui::Rect(header.mark->right() + HomeSectionHeaderStyle::kTitleGap, style.titleY, 120, 20));
    header.title->setText(title);
    header.title->setFont(platform::Font::boldSystemFont(16));
    header.title->setTextColor(platform::Color::rgb(131, 131, 131));
    row.addSubview(header.title);
    return header;
}
