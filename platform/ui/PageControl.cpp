/*
 * Keeps a page count and a current index clamped to that count, moves one page per tap, and draws
 * one 7-point dot per page, centred in the bounds and 16 points apart.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

namespace ui {

PageControl::PageControl(Rect frame) : Control(frame) {}

void PageControl::setNumberOfPages(int pages)
{
    // A negative count becomes 0, and the current page is re-clamped: with current 4, setting 3
    // pages gives 2, and setting 0 pages gives 0.
    pages_ = std::max(0, pages);
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
}

void PageControl::setCurrentPage(int page)
{
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
}

Size PageControl::sizeForNumberOfPages(int pages) const
{
    // Seven-point dots with 9-point gaps take 16n − 9, so 3 pages are 39 wide and 37 high.
    return {pages > 0 ? 16.0 * pages - 9 : 0.0, 37};
}

void PageControl::tappedInside(Point location)
{
    // A tap left of centre goes back a page and a tap right of centre goes forward. At either end
    // the clamp keeps the page, so no event is sent.
    int next = location.x < bounds().midX() ? current_ - 1 : current_ + 1;
    next = std::clamp(next, 0, std::max(0, pages_ - 1));
    if (next != current_) {
        current_ = next;
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

std::string PageControl::dumpDetails() const
{
    return "page=" + std::to_string(current_) + "/" + std::to_string(pages_);
}

void PageControl::draw(platform::Canvas& canvas)
{
    if (pages_ == 0 || (hidesForSingle_ && pages_ == 1)) {
        return;
    }
    Size s = sizeForNumberOfPages(pages_);
    double x = (bounds().width() - s.width) / 2;
    // Half the 7-point dot height, so the row is centred vertically.
    double y = bounds().midY() - 3.5;
    for (int i = 0; i < pages_; ++i) {
        Color c = i == current_ ? currentDot_.value_or(Color::white()) : dot_.value_or(Color::white().withAlpha(0.2));
        canvas.fillEllipse(Rect(x + 16.0 * i, y, 7, 7), c);
    }
}

}  // namespace ui
