/*
 * Holds the selected row of each component of a picker whose counts come from a data source and
 * whose titles come from a delegate. selected_ has one entry per component and is kept in range by
 * clampSelection, which runs when a data source is set and on every reload. selectRow moves one
 * wheel quietly, userSelectRow also tells the delegate, and draw shows up to five titles around
 * each selection.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

namespace ui {

// An empty frame gets the default picker size of 320×216.
PickerView::PickerView(Rect frame) : View(frame.isEmpty() ? Rect(0, 0, 320, 216) : frame)
{
    setBackgroundColor(Color::white());
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> source)
{
    dataSource_ = std::move(source);
    reloadAllComponents();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate)
{
    delegate_ = std::move(delegate);
}

int PickerView::numberOfComponents() const
{
    auto source = dataSource_.lock();
    // The const_cast is needed because the data source takes a non-const picker; a negative count
    // reads as zero.
    return source ? std::max(0, source->numberOfComponents(const_cast<PickerView&>(*this))) : 0;
}

int PickerView::numberOfRowsInComponent(int component) const
{
    auto source = dataSource_.lock();
    if (!source || component < 0 || component >= numberOfComponents()) {
        return 0;
    }
    return std::max(0, source->numberOfRows(const_cast<PickerView&>(*this), component));
}

int PickerView::selectedRowInComponent(int component) const
{
    // Also returns -1 for a component outside selected_, for example before any data source was
    // set.
    if (component < 0 || size_t(component) >= selected_.size() || numberOfRowsInComponent(component) == 0) {
        return -1;
    }
    return selected_[size_t(component)];
}

void PickerView::selectRow(int row, int component, bool animated)
{
    if (component < 0) {
        return;
    }
    if (selected_.size() <= size_t(component)) {
        // Selecting in a component not yet tracked grows selected_, filling the new entries with
        // row 0.
        selected_.resize(size_t(component) + 1, 0);
    }
    int rows = numberOfRowsInComponent(component);
    // Out-of-range rows are clamped: row 9 of 5 rows becomes 4, and row -3 becomes 0. animated is
    // not used.
    selected_[size_t(component)] = rows > 0 ? std::clamp(row, 0, rows - 1) : 0;
}

void PickerView::userSelectRow(int row, int component)
{
    // Keeps a reference to the view while the delegate runs.
    auto self = sharedView();
    selectRow(row, component);
    if (auto d = delegate_.lock()) {
        // The delegate hears the row after clamping, not the row that was asked for.
        d->didSelectRow(*this, selectedRowInComponent(component), component);
    }
}

void PickerView::clampSelection()
{
    int n = numberOfComponents();
    // Drops the entries of components that are gone, adds row 0 for new ones, then clamps each
    // kept row to its component's new count.
    selected_.resize(size_t(std::max(0, n)), 0);
    for (int c = 0; c < n; ++c) {
        int rows = numberOfRowsInComponent(c);
        selected_[size_t(c)] = rows > 0 ? std::clamp(selected_[size_t(c)], 0, rows - 1) : 0;
    }
}

void PickerView::reloadAllComponents()
{
    clampSelection();
}

void PickerView::reloadComponent(int component)
{
    clampSelection();
}

std::string PickerView::titleForRow(int row, int component) const
{
    if (auto d = delegate_.lock()) {
        return d->titleForRow(const_cast<PickerView&>(*this), row, component);
    }
    return {};
}

std::string PickerView::dumpDetails() const
{
    std::string d = "selected=";
    for (size_t i = 0; i < selected_.size(); ++i) {
        d += (i ? "," : "") + std::to_string(selected_[i]);
    }
    return d;
}

void PickerView::draw(platform::Canvas& canvas)
{
    int n = numberOfComponents();
    if (n == 0) {
        return;
    }
    Rect b = bounds();
    double w = b.width() / n;
    // Each component gets an equal-width column: 320 wide with 2 components gives 160 each. Rows
    // sit 32 apart around the vertical middle; the selected row is black at size 21, and up to two
    // rows above and below it are gray at size 17.
    for (int c = 0; c < n; ++c) {
        int row = selectedRowInComponent(c);
        if (row < 0) {
            continue;
        }
        for (int dr = -2; dr <= 2; ++dr) {
            int r = row + dr;
            if (r < 0 || r >= numberOfRowsInComponent(c)) {
                continue;
            }
            Color color = dr == 0 ? Color::black() : Color::gray();
            canvas.drawText(titleForRow(r, c), Rect(w * c, b.midY() - 16 + dr * 32, w, 32),
                            platform::Font::systemFont(dr == 0 ? 21 : 17), color, platform::TextAlignment::Center);
        }
    }
}

}  // namespace ui
