// Test and runner support.
// Driver steps over table and collection rows.

#include "platform/ui/TableDriver.h"

#include <cstdio>

#include "platform/core/RunLoop.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Gives the row and section wording used in every table failure message.
std::string where(const IndexPath& path)
{
    return "row " + std::to_string(path.row) + " of section " + std::to_string(path.section);
}

std::string brief(const View& view)
{
    char buffer[96];
    Rect f = view.frame();
    // Frames are written with %g into a 96-byte buffer, followed by any shown text in quotes.
    std::snprintf(buffer, sizeof buffer, " (%g,%g,%g,%g)", f.x(), f.y(), f.width(), f.height());
    std::string text = view.className() + buffer;
    std::string shown = Driver::textOf(view);
    if (!shown.empty()) {
        text += " \"" + shown + "\"";
    }
    return text;
}

int countOf(TableView& table, int section)
{
    return table.numberOfRowsInSection(section);
}

int countOf(CollectionView& view, int section)
{
    return view.numberOfItemsInSection(section);
}

int sectionsOf(TableView& table)
{
    return table.numberOfSections();
}

int sectionsOf(CollectionView& view)
{
    return view.numberOfSections();
}

// The list to act on: the one given, or the front-most visible one holding the row.
template <class List>
std::shared_ptr<List> findList(Driver& driver, View* given, const IndexPath& path, const char* kind,
                               std::string& why)
{
    // A list passed in is only cast; if it is not of the asked kind, `why` explains and null is
    // returned.
    if (given) {
        auto list = std::dynamic_pointer_cast<List>(given->sharedView());
        if (!list) {
            why = brief(*given) + " is not a " + kind;
        }
        return list;
    }
    auto all = driver.findAllOf<List>();
    if (all.empty()) {
        why = std::string("no ") + kind + " is visible";
        return nullptr;
    }
    // The first list found that holds the row in range is chosen; otherwise the front one is
    // returned, so checkRange can report the bad row on it.
    for (auto& list : all) {
        if (path.section < sectionsOf(*list) && path.row < countOf(*list, path.section)) {
            return list;
        }
    }
    return all.front();
}

template <class List>
std::string checkRange(List& list, const IndexPath& path, const char* kind)
{
    // The section is checked before the row, so the rows are counted only for a section that
    // exists.
    int sections = sectionsOf(list);
    if (path.section < 0 || path.section >= sections) {
        return "the " + std::string(kind) + " has " + std::to_string(sections) + " sections, no section " +
               std::to_string(path.section);
    }
    int count = countOf(list, path.section);
    if (path.row < 0 || path.row >= count) {
        return "section " + std::to_string(path.section) + " of the " + kind + " has " + std::to_string(count) +
               " rows, no row " + std::to_string(path.row);
    }
    return {};
}

// Why a finger on the middle of the cell would not reach it (empty when it would).
std::string whyUnreachable(Driver& driver, View& cell, View& list)
{
    // Reasons come in a fixed order: not visible, touches ignored during a transition, no window,
    // clipped away, another window on top, and then the hit test.
    std::string why = driver.whyNotVisible(cell);
    if (!why.empty()) {
        return why;
    }
    if (Window::isIgnoringInteractionEvents()) {
        return "touches are ignored while a screen transition runs (settle first)";
    }
    Window* window = cell.window();
    if (!window) {
        return "it is not in a window";
    }
    // The cell's rect in window coordinates is clipped to the list's visible rect, and the middle
    // of what is left is where the finger would land.
    Rect r = cell.convertRectToView(cell.bounds(), nullptr);
    r = r.intersection(list.convertRectToView(list.bounds(), nullptr));
    if (r.isEmpty()) {
        return "it is outside its list's visible area";
    }
    Point p{r.midX(), r.midY()};
    // Window coordinates are offset by the window's origin to find the window at that spot on the
    // screen.
    Point screen{p.x + window->frame().x(), p.y + window->frame().y()};
    Window* top = Window::windowAt(screen);
    if (top && top != window) {
        return "covered by another window: " + brief(*top);
    }
    View* hit = window->hitTest(p);
    if (!hit) {
        return "its window takes no touches there";
    }
    // A hit on the list, the cell or anything inside the cell counts as reaching the cell.
    if (hit != &list && hit != &cell && !hit->isDescendantOf(&cell)) {
        return "covered by " + brief(*hit);
    }
    return {};
}

void collectTexts(const View& view, std::string& out)
{
    // Hidden or almost transparent views are skipped together with everything inside them.
    if (view.isHidden() || view.alpha() < 0.01) {
        return;
    }
    std::string text = Driver::textOf(view);
    if (!text.empty()) {
        if (!out.empty()) {
            out += " ";
        }
        out += text;
        return;  // a control's own title stands for its inside
    }
    for (const auto& sub : view.subviews()) {
        collectTexts(*sub, out);
    }
}

}  // namespace

DriverResult Driver::trySelectRow(int row, int section, View* table)
{
    IndexPath path{section, row};
    std::string why;
    auto list = findList<TableView>(*this, table, path, "table", why);
    if (!list) {
        return DriverResult::failure("cannot select " + where(path) + ": " + why);
    }
    auto keep = list;
    why = whyNotVisible(*list);
    if (why.empty()) {
        why = checkRange(*list, path, "table");
    }
    if (!why.empty()) {
        return DriverResult::failure("cannot select " + where(path) + ": " + why);
    }
    // Scrolling to the row, without animation, makes the table give a cell for it.
    list->scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
    auto cell = list->cellForRowAtIndexPath(path);
    if (!cell) {
        return DriverResult::failure("cannot select " + where(path) + ": the table shows no cell for it");
    }
    why = whyUnreachable(*this, *cell, *list);
    if (!why.empty()) {
        return DriverResult::failure("cannot select " + where(path) + ": " + why);
    }
    if (!list->canTapSelectRowAtIndexPath(path)) {
        return DriverResult::failure("cannot select " + where(path) + ": the table does not allow selection" +
                                     (list->isEditing() ? " of this row while editing" : ""));
    }
    // The row's selection is noted before the tap so a refused tap can be told apart from a
    // deselection.
    bool wasSelected = false;
    for (const auto& selected : list->indexPathsForSelectedRows()) {
        wasSelected = wasSelected || selected == path;
    }
    // A false result on a row that was already selected counts as success; any other false result
    // is a refusal.
    if (!list->tapRowAtIndexPath(path)) {
        if (wasSelected) {
            platform::RunLoop::main().runUntilIdle();
            return DriverResult::success();  // the tap took a row out of a multiple selection
        }
        return DriverResult::failure("cannot select " + where(path) + ": the table's delegate refused it");
    }
    // The main run loop runs until idle so the effects of the tap are in place before this
    // returns.
    platform::RunLoop::main().runUntilIdle();
    return DriverResult::success();
}

void Driver::selectRow(int row, int section, View* table)
{
    // A failure is reported through check, under a label naming the row.
    check(trySelectRow(row, section, table), "select " + where({section, row}));
}

DriverResult trySwipeToDeleteRow(Driver& driver, int row, int section, View* table)
{
    IndexPath path{section, row};
    std::string why;
    auto list = findList<TableView>(driver, table, path, "table", why);
    if (!list) {
        return DriverResult::failure("cannot swipe " + where(path) + ": " + why);
    }
    why = driver.whyNotVisible(*list);
    if (why.empty()) {
        why = checkRange(*list, path, "table");
    }
    if (!why.empty()) {
        return DriverResult::failure("cannot swipe " + where(path) + ": " + why);
    }
    list->scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
    auto cell = list->cellForRowAtIndexPath(path);
    if (!cell) {
        return DriverResult::failure("cannot swipe " + where(path) + ": the table shows no cell for it");
    }
    why = whyUnreachable(driver, *cell, *list);
    if (!why.empty()) {
        return DriverResult::failure("cannot swipe " + where(path) + ": " + why);
    }
    // Swipe-to-delete is refused while the table is editing.
    if (list->isEditing()) {
        return DriverResult::failure("cannot swipe " + where(path) + ": the table is in editing mode");
    }
    if (!list->swipeToDeleteRowAtIndexPath(path)) {
        return DriverResult::failure("cannot swipe " + where(path) +
                                     ": the data source does not let it be edited (or it has no delete style "
                                     "and no actions)");
    }
    platform::RunLoop::main().runUntilIdle();
    return DriverResult::success();
}

void swipeToDeleteRow(Driver& driver, int row, int section, View* table)
{
    driver.check(trySwipeToDeleteRow(driver, row, section, table), "swipe " + where({section, row}));
}

DriverResult trySelectItem(Driver& driver, int item, int section, View* collection)
{
    IndexPath path{section, item};
    std::string why;
    auto list = findList<CollectionView>(driver, collection, path, "collection view", why);
    if (!list) {
        return DriverResult::failure("cannot select item " + path.toString() + ": " + why);
    }
    why = driver.whyNotVisible(*list);
    if (why.empty()) {
        why = checkRange(*list, path, "collection view");
    }
    if (!why.empty()) {
        return DriverResult::failure("cannot select item " + path.toString() + ": " + why);
    }
    list->scrollToItemAtIndexPath(path, CollectionViewScrollPosition::None, false);
    auto cell = list->cellForItemAtIndexPath(path);
    if (!cell) {
        return DriverResult::failure("cannot select item " + path.toString() + ": no cell shows it");
    }
    why = whyUnreachable(driver, *cell, *list);
    if (!why.empty()) {
        return DriverResult::failure("cannot select item " + path.toString() + ": " + why);
    }
    if (!list->allowsSelection()) {
        return DriverResult::failure("cannot select item " + path.toString() +
                                     ": the collection view does not allow selection");
    }
    // When multiple selection is allowed, a false result from the tap is not treated as a refusal.
    if (!list->tapItemAtIndexPath(path) && !list->allowsMultipleSelection()) {
        return DriverResult::failure("cannot select item " + path.toString() + ": the delegate refused it");
    }
    platform::RunLoop::main().runUntilIdle();
    return DriverResult::success();
}

void selectItem(Driver& driver, int item, int section, View* collection)
{
    driver.check(trySelectItem(driver, item, section, collection), "select item " + IndexPath{section, item}.toString());
}

DriverResult tryTapSectionIndexTitle(Driver& driver, const std::string& title, View* table)
{
    std::shared_ptr<TableView> list;
    if (table) {
        list = std::dynamic_pointer_cast<TableView>(table->sharedView());
    } else {
        // Without a given table, the first visible table whose section index has any titles is
        // used.
        for (auto& candidate : driver.findAllOf<TableView>()) {
            if (!candidate->sectionIndexTitles().empty()) {
                list = candidate;
                break;
            }
        }
    }
    if (!list) {
        return DriverResult::failure("cannot tap index title \"" + title + "\": no table with a section index is visible");
    }
    auto titles = list->sectionIndexTitles();
    for (size_t i = 0; i < titles.size(); ++i) {
        if (titles[i] == title) {
            // The title's position in the index is what gets selected; with duplicate titles, the
            // first one wins.
            list->selectSectionIndexTitle(static_cast<int>(i));
            platform::RunLoop::main().runUntilIdle();
            return DriverResult::success();
        }
    }
    std::string known;
    for (const auto& t : titles) {
        // On failure the message lists every title the index shows, separated by spaces.
        known += (known.empty() ? "" : " ") + t;
    }
    return DriverResult::failure("cannot tap index title \"" + title + "\": the index shows " + known);
}

void tapSectionIndexTitle(Driver& driver, const std::string& title, View* table)
{
    driver.check(tryTapSectionIndexTitle(driver, title, table), "tap index title \"" + title + "\"");
}

std::shared_ptr<TableViewCell> cellForRow(Driver& driver, int row, int section, View* table)
{
    IndexPath path{section, row};
    std::string why;
    auto list = findList<TableView>(driver, table, path, "table", why);
    // Here a missing list or a bad row gives null rather than a failure message.
    if (!list || !checkRange(*list, path, "table").empty()) {
        return nullptr;
    }
    list->scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
    return list->cellForRowAtIndexPath(path);
}

std::string rowText(const View& cell)
{
    std::string out;
    // The walk starts at the cell's subviews, so the cell's own text is not used.
    for (const auto& sub : cell.subviews()) {
        collectTexts(*sub, out);
    }
    return out;
}

std::vector<std::string> visibleRowTexts(Driver& driver, View* table)
{
    std::shared_ptr<TableView> list;
    if (table) {
        list = std::dynamic_pointer_cast<TableView>(table->sharedView());
    } else {
        auto all = driver.findAllOf<TableView>();
        if (!all.empty()) {
            // Without a given table, the first one found is used, whether or not it holds any
            // rows.
            list = all.front();
        }
    }
    std::vector<std::string> texts;
    if (!list) {
        return texts;
    }
    for (const auto& path : list->indexPathsForVisibleRows()) {
        // Visible rows for which the table gives no cell are skipped.
        if (auto cell = list->cellForRowAtIndexPath(path)) {
            texts.push_back(rowText(*cell));
        }
    }
    return texts;
}

void scrollToMeasuredEnd(ScrollView& scroll)
{
    // The loop scrolls to the end and lays out again, for up to 50 passes, because layout can
    // change the content size; it stops once the end stays where it was.
    for (int step = 0; step < 50; ++step) {
        const double end = scroll.maxContentOffset().y;
        scroll.setContentOffset({0, end});
        scroll.layoutIfNeeded();
        if (scroll.maxContentOffset().y == end) {
            return;
        }
    }
}

}  // namespace ui
