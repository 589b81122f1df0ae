/*
 * Declares a page-dot control whose current page stays between 0 and one less than the page count
 * (or at 0 with no pages), and whose dot colours fall back to defaults until they are set.
 */
#pragma once

#include <optional>

#include "platform/ui/Control.h"

namespace ui {

// Dots for pages; a tap on the left or right half moves one page and sends value-changed.
class PageControl : public Control {
public:
    explicit PageControl(Rect frame = Rect());
    std::string className() const override { return "PageControl"; }

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSingle_; }
    void setHidesForSinglePage(bool on) { hidesForSingle_ = on; }
    void setPageIndicatorTintColor(const Color& c) { dot_ = c; }
    void setCurrentPageIndicatorTintColor(const Color& c) { currentDot_ = c; }
    Size sizeForNumberOfPages(int pages) const;

    // Ignores the proposed size; the size depends only on the page count.
    Size sizeThatFits(Size size) const override { return sizeForNumberOfPages(pages_); }
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;

protected:
    void tappedInside(Point location) override;

private:
    int pages_ = 0;
    // Kept between 0 and max(0, pages_ − 1) by every setter and by taps.
    int current_ = 0;
    bool hidesForSingle_ = false;
    // While unset, draw uses translucent white for this, and white for the current dot.
    std::optional<Color> dot_;
    std::optional<Color> currentDot_;
};

}  // namespace ui
