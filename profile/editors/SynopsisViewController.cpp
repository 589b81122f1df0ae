/*
 * Fills the introduction row. It first removes this screen's own views left from an earlier
 * filling. It makes the greyed backing text view and the input once, and a new counter every time.
 * All three are then seated through addToRow, so the stretching views fit the content width.
 */
#include "profile/editors/SynopsisViewController.h"

#include "platform/ui/Window.h"

void SynopsisViewController::fillRow(ui::TableViewCell& cell)
{
    // What an earlier filling placed in the row goes first.
    auto placed = cell.contentView()->subviews();
    for (const auto& view : placed) {
        // Compared by identity, so any other view in the content stays.
        if (view == sy || view == syPlaceHolder || view == synumber) {
            view->removeFromSuperview();
        }
    }
    if (!syPlaceHolder) {
        syPlaceHolder = std::make_shared<ui::TextView>(ui::Rect(10, 0, ui::Screen::bounds().width() - 20, 30));
        syPlaceHolder->setFont(platform::Font::systemFont(14));
        syPlaceHolder->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        syPlaceHolder->setBackgroundColor(platform::Color::white());
        syPlaceHolder->setTextColor(platform::Color::rgb(204, 204, 209));
        syPlaceHolder->setEditable(false);
        syPlaceHolder->setSelectable(false);
        syPlaceHolder->setUserInteractionEnabled(false);
    }
    if (!sy) {
        sy = makeInput(personalSynopsis);
    }
    // A new counter at every filling, telling what the input has left.
    synumber = makeCounter(counterFor(sy->text()));
    // The backing goes in first so the input and the counter lie above it; all three were removed
    // above, so each is added anew in this order.
    addToRow(cell, syPlaceHolder);
    addToRow(cell, sy);
    addToRow(cell, synumber);
}
