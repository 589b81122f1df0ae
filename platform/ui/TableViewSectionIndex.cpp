// The index of section titles along the table's right edge, placed with the
// background view as the views that stay put while the rows scroll.

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/ui/TableView.h"

namespace ui {

namespace {

// The index of titles along the right edge of a table.
class SectionIndexView : public View {
public:
    // Keeps the table as a raw pointer it does not own; draw and choose do nothing while it is
    // null.
    explicit SectionIndexView(TableView* table) : table_(table) {}

    std::string className() const override { return "TableViewIndex"; }
    // Joins the titles with single spaces, so titles A, B and C read "A B C"; no titles give an
    // empty string.
    std::string accessibilityText() const override
    {
        std::string text;
        for (const auto& t : titles_) {
            if (!text.empty()) {
                text += " ";
            }
            text += t;
        }
        return text;
    }

    void setTitles(std::vector<std::string> titles) { titles_ = std::move(titles); }
    const std::vector<std::string>& titles() const { return titles_; }

    // Entries are stacked from the middle of the index, one line each.
    static constexpr double kEntryHeight = 14;

    // Uses the same centred stack as draw and clamps points above or below it to the first or last
    // entry. With a height of 200 and four titles the stack is 56 tall and starts at 72, so y = 90
    // gives floor(18 / 14) = 1 and y = 10 gives -5, clamped to 0. Returns -1 only when there are
    // no titles.
    int entryAt(Point p) const
    {
        if (titles_.empty()) {
            return -1;
        }
        double total = kEntryHeight * titles_.size();
        double start = (bounds().height() - total) / 2;
        int i = static_cast<int>(std::floor((p.y - start) / kEntryHeight));
        return std::clamp(i, 0, static_cast<int>(titles_.size()) - 1);
    }

    // A press and a drag both choose, so sliding along the index jumps from section to section.
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override { choose(touches); }
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override { choose(touches); }
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override {}

    void draw(platform::Canvas& canvas) override
    {
        if (!table_) {
            return;
        }
        double total = kEntryHeight * titles_.size();
        // Starts where entryAt expects the stack, so a touch hits the title drawn under it.
        double y = (bounds().height() - total) / 2;
        for (const auto& t : titles_) {
            canvas.drawText(t, Rect(0, y, bounds().width(), kEntryHeight), platform::Font::boldSystemFont(11),
                            table_->sectionIndexColor(), platform::TextAlignment::Center);
            y += kEntryHeight;
        }
    }

private:
    // Only the first touch picks an entry.
    void choose(const std::vector<Touch>& touches)
    {
        if (touches.empty() || !table_) {
            return;
        }
        int i = entryAt(touches.front().locationInView(this));
        if (i >= 0) {
            table_->selectSectionIndexTitle(i);
        }
    }

    TableView* table_;
    std::vector<std::string> titles_;
};

}  // namespace

// --- Section index ----------------------------------------------------------------------

std::vector<std::string> TableView::sectionIndexTitles()
{
    updateGeometryIfNeeded();
    return indexTitles_;
}

bool TableView::selectSectionIndexTitle(int index)
{
    updateGeometryIfNeeded();
    if (index < 0 || index >= static_cast<int>(indexTitles_.size())) {
        return false;
    }
    auto ds = lockedDataSource();
    if (!ds) {
        return false;
    }
    // The data source maps the title and its position to a section; a section outside the current
    // ones rejects the choice and leaves the offset alone.
    int section = ds->sectionForSectionIndexTitle(*this, indexTitles_[index], index);
    if (section < 0 || section >= static_cast<int>(sections_.size())) {
        return false;
    }
    Point offset = contentOffset();
    // Puts the section's top just under the top inset: a top of 480 with an inset of 64 gives 416,
    // which is then clamped to the scrollable range.
    offset.y = sections_[section].top - contentInset().top;
    setContentOffset(clampedContentOffset(offset), false);
    return true;
}

// --- Fixed views -------------------------------------------------------------------
void TableView::placeFixedViews()
{
    Rect b = bounds();
    // The background fills the bounds and stays the first subview, so every other subview draws
    // over it.
    if (backgroundView_) {
        backgroundView_->setFrame(b);
        if (indexOfSubview(backgroundView_.get()) != 0) {
            sendSubviewToBack(backgroundView_.get());
        }
    }
    bool wantsIndex = !indexTitles_.empty();
    // With a positive minimum, a minimum of 20 and sections of 5 and 10 rows, the total of 15
    // hides the index.
    if (wantsIndex && sectionIndexMinimumDisplayRowCount_ > 0) {
        int rows = 0;
        for (const auto& s : sections_) {
            rows += s.rows;
        }
        wantsIndex = rows >= sectionIndexMinimumDisplayRowCount_;
    }
    if (!wantsIndex) {
        // The view is dropped rather than hidden, so a later pass builds a fresh one.
        if (indexView_) {
            indexView_->removeFromSuperview();
            indexView_.reset();
        }
        return;
    }
    if (!indexView_) {
        indexView_ = std::make_shared<SectionIndexView>(this);
    }
    // The cast relies on indexView_ holding the SectionIndexView created just above.
    auto* index = static_cast<SectionIndexView*>(indexView_.get());
    index->setTitles(indexTitles_);
    index->setBackgroundColor(sectionIndexBackgroundColor_);
    double top = b.y() + contentInset().top;
    double height = std::max(0.0, b.height() - contentInset().top - contentInset().bottom);
    // A strip along the right edge between the top and bottom insets, its height never negative.
    indexView_->setFrame(Rect(b.maxX() - kSectionIndexWidth, top, kSectionIndexWidth, height));
    // An index that is already a subview is raised on every pass, so views added since do not
    // cover it.
    if (indexView_->superview() != this) {
        addSubview(indexView_);
    } else {
        bringSubviewToFront(indexView_.get());
    }
}

}  // namespace ui
