#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The section header every row of the home table starts with: a grey
// separator band across the top, a small accent mark and the row's title
// right of it. Rows differ only where the style says.
struct HomeSectionHeaderStyle {
    static constexpr double kBandHeight = 8;
    // The title's distance from the mark's right edge.
    static constexpr double kTitleGap = 14;

    bool band = true;                 // (0, 0, screen width, 8) in RGB(238, 238, 238)
    ui::Rect mark{8, 22.5, 3, 15};
    platform::Color markColor = platform::Color::rgb(248, 215, 28);
    double markCornerRadius = 1.5;
    double titleY = 20;
};

struct HomeSectionHeader {
    std::shared_ptr<ui::View> band;  // null when the style has none
    std::shared_ptr<ui::View> mark;
    std::shared_ptr<ui::Label> title;
};

// Adds the header's views to `row` (title 120 × 20, bold system font 16 in
// RGB(131, 131, 131)).
HomeSectionHeader addHomeSectionHeader(ui::View& row, const std::string& title, const HomeSectionHeaderStyle& style = {});
