#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

// The toolbar of an item page (the item detail page, the subject page):
// 56 points high at the bottom of the page above the bars, with share,
// comment and like buttons, 30 × 30 at y 4, each with a caption below it
// (system font 12 in RGB(74, 74, 74), centred). A following button sits
// `gap` points right of the one before it.
struct ItemToolBar {
    static constexpr double kHeight = 56;
    static constexpr double kTopBarsHeight = 64;
    static constexpr double kButtonSide = 30;

    // Adds the bar to `view` with the share button at `shareX`; the captions
    // "分享", `replyTimes` and `star`.
    static ItemToolBar create(ui::View& view, double shareX, double gap, const std::string& replyTimes,
                              const std::string& star, std::function<void()> share, std::function<void()> comment,
                              std::function<void()> like);
    // The gap of the plain three-button layout on a screen `width` points wide.
    static double plainGap(double width) { return (width - 90 - 120) / 2; }

    // A button at x with `picture` for the normal and `picture`_pressed for
    // the highlighted state, firing `action` on touch-up-inside.
    std::shared_ptr<ui::Button> addButton(double x, const std::string& picture, std::function<void()> action) const;
    // The caption under `button`, `widen` points wider than the button, kept centred under it.
    std::shared_ptr<ui::Label> addCaption(const ui::Button& button, const std::string& text, double widen = 0) const;
    static void setPictures(ui::Button& button, const std::string& picture);

    std::shared_ptr<ui::Toolbar> toolBar;
    std::shared_ptr<ui::Button> shareBtn;
    std::shared_ptr<ui::Button> commentBtn;
    std::shared_ptr<ui::Button> starBtn;
    std::shared_ptr<ui::Label> commentLabel;
    std::shared_ptr<ui::Label> likeLabel;
};
