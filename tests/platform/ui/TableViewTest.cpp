/*
 * Tests a table view against a scriptable data source and delegate. The Rows fixture answers
 * sections, heights, titles, edit rules and selection vetoes from its public fields, and logs each
 * selection and editing callback. makeTable connects Rows to a table whose cells are counted as
 * they are made. The tests cover cell reuse while scrolling, layout of headers, rows and footers,
 * estimated heights, row and section updates with batches and invalid updates, inserts that keep
 * the rows in view, selection order, swipe actions, tick editing, headers, separators and
 * scrolling. Later fixtures put the table on a window to drive it by touches and through the
 * Driver, and a list screen checks the table view controller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Control.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableDriver.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopTest.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;
using ui::IndexPath;
using ui::TableView;
using ui::TableViewCell;
using ui::TableViewStyle;

// Rows as texts in sections; heights and titles per section; every callback
// that matters to selection and editing is written to `log`.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::vector<std::string>> sections;
    std::vector<std::string> headerTitles;
    std::map<int, double> headerHeights;
    std::map<int, double> footerHeights;
    std::map<int, std::shared_ptr<ui::View>> headerViews;
    // When unset, each row takes the table's rowHeight.
    std::function<double(const IndexPath&)> rowHeight;
    // When unset, no row is editable, because canEditRowAtIndexPath checks it before calling it.
    std::function<bool(const IndexPath&)> canEdit;
    std::string deleteTitle;
    std::vector<ui::TableViewRowAction> actions;
    // Returning nullopt vetoes the selection; when unset, the path passes through unchanged.
    std::function<std::optional<IndexPath>(const IndexPath&)> willSelect;
    std::vector<std::string> indexTitles;
    std::function<void(TableViewCell&, const IndexPath&)> willDisplay;
    // When set, it replaces the delete in commitEditingStyle and also runs from didSelect, so a
    // test can free the table from inside the table's own callback.
    std::function<void()> onSelectOrCommit;
    // When unset, the base delegate's editing style applies.
    std::optional<ui::TableViewCellEditingStyle> editingStyle;
    std::vector<std::string> log;
    // The data source deletes the committed row, as list screens do.
    bool deleteOnCommit = true;

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(sections.size()); }
    int numberOfRowsInSection(TableView&, int section) override
    {
        // at() throws std::out_of_range for a section past the end instead of reading outside the
        // vector.
        return static_cast<int>(sections.at(section).size());
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // There is no null check here; the index-path form is relied on to build a cell from the
        // factory that makeTable registers for "Row".
        auto cell = table.dequeueReusableCell("Row", path);
        cell->textLabel()->setText(sections.at(path.section).at(path.row));
        return cell;
    }
    std::string titleForHeaderInSection(TableView&, int section) override
    {
        // Sections beyond headerTitles get an empty title, which the plain style treats as having
        // no header.
        return section < static_cast<int>(headerTitles.size()) ? headerTitles[section] : std::string();
    }
    bool canEditRowAtIndexPath(TableView&, const IndexPath& path) override { return canEdit && canEdit(path); }
    void commitEditingStyle(TableView& table, ui::TableViewCellEditingStyle style, const IndexPath& path) override
    {
        log.push_back("commit " + path.toString());
        // The callback may free the table, so nothing touches the table after the callback
        // returns.
        if (onSelectOrCommit) {
            onSelectOrCommit();
            return;
        }
        if (deleteOnCommit) {
            auto& rows = sections.at(path.section);
            // The model shrinks before deleteRowsAtIndexPaths, so the table's count check agrees
            // with the data source.
            rows.erase(rows.begin() + path.row);
            table.deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Fade);
        }
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return indexTitles; }

    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // The fallback is the table's own rowHeight, which gives 10000 rows a content height of
        // 440000, that is 44 each.
        return rowHeight ? rowHeight(path) : table.rowHeight();
    }
    double heightForHeaderInSection(TableView& table, int section) override
    {
        auto it = headerHeights.find(section);
        // Sections not in the map get the table's default, not zero, so the style rules tested
        // below apply.
        return it == headerHeights.end() ? table.sectionHeaderHeight() : it->second;
    }
    double heightForFooterInSection(TableView& table, int section) override
    {
        auto it = footerHeights.find(section);
        return it == footerHeights.end() ? table.sectionFooterHeight() : it->second;
    }
    std::shared_ptr<ui::View> viewForHeaderInSection(TableView&, int section) override
    {
        auto it = headerViews.find(section);
        return it == headerViews.end() ? nullptr : it->second;
    }
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& path) override
    {
        if (willDisplay) {
            willDisplay(cell, path);
        }
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        log.push_back("willSelect " + path.toString());
        return willSelect ? willSelect(path) : path;
    }
    std::optional<IndexPath> willDeselectRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        log.push_back("willDeselect " + path.toString());
        return path;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        log.push_back("didSelect " + path.toString());
        if (onSelectOrCommit) {
            onSelectOrCommit();
        }
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        log.push_back("didDeselect " + path.toString());
    }
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // An empty deleteTitle keeps the base delegate's title.
        return deleteTitle.empty() ? ui::TableViewDelegate::titleForDeleteConfirmationButtonForRowAtIndexPath(table, path)
                                   : deleteTitle;
    }
    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        return editingStyle ? *editingStyle : ui::TableViewDelegate::editingStyleForRowAtIndexPath(table, path);
    }
    std::vector<ui::TableViewRowAction> editActionsForRowAtIndexPath(TableView&, const IndexPath&) override
    {
        // An empty list leaves the single delete button, while a non-empty one replaces it.
        return actions;
    }
    void willBeginEditingRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        log.push_back("willBeginEditing " + path.toString());
    }
    void didEndEditingRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        log.push_back("didEndEditing " + path.toString());
    }
};

// Makes count texts from prefix0 to prefix(count-1); a count of 0 gives an empty list.
std::vector<std::string> numbered(const std::string& prefix, int count)
{
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(prefix + std::to_string(i));
    }
    return rows;
}

class TableViewTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        // Each test starts from a fresh Rows with no sections.
        rows = std::make_shared<Rows>();
    }

    // A table over `rows` whose "Row" cells are counted as they are made.
    std::shared_ptr<TableView> makeTable(TableViewStyle style = TableViewStyle::Plain, Rect frame = Rect(0, 0, 320, 480))
    {
        auto table = std::make_shared<TableView>(frame, style);
        // Each cell built through this factory adds one to created, which the reuse tests compare
        // with the number of visible cells.
        table->registerClass(
            [this] {
                ++created;
                return std::make_shared<TableViewCell>(ui::TableViewCellStyle::Default, "Row");
            },
            "Row");
        // Both roles are the same shared Rows; one test later resets it to see how the table copes
        // without it.
        table->setDataSource(rows);
        table->setDelegate(rows);
        return table;
    }

    // Every visible row is shown by a cell with its own text in its own place,
    // and exactly the rows that meet the visible bounds are shown.
    void expectShowsModel(TableView& table)
    {
        // Layout comes first, so the visible cells reflect any pending offset or update.
        table.layoutIfNeeded();
        // The expected rows come from the geometry alone, not from the cells the table happens to
        // hold.
        std::vector<IndexPath> expected = table.indexPathsForRowsInRect(table.bounds());
        EXPECT_EQ(table.indexPathsForVisibleRows(), expected);
        for (const auto& path : expected) {
            auto cell = table.cellForRowAtIndexPath(path);
            ASSERT_TRUE(cell) << path.toString();
            EXPECT_EQ(cell->textLabel()->text(), rows->sections[path.section][path.row]) << path.toString();
            EXPECT_EQ(cell->frame(), table.rectForRowAtIndexPath(path)) << path.toString();
            EXPECT_EQ(cell->superview(), &table);
        }
    }

    std::shared_ptr<Rows> rows;
    int created = 0;
};

TEST_F(TableViewTest, TenThousandRowsMakeCellsOnlyForTheVisibleRowsAndReuseThemWhileScrolling)
{
    rows->sections = {numbered("row ", 10000)};
    auto table = makeTable();

    // 10000 rows × 44 points = 440000.
    EXPECT_EQ(table->contentSize(), (Size{320, 440000}));
    EXPECT_EQ(table->visibleCells().size(), 11u);  // rows 0-10, the last one cut by the bottom edge
    EXPECT_EQ(created, 11);
    expectShowsModel(*table);

    std::set<TableViewCell*> everShown;
    // The steps are 97 points, which is not a multiple of 44, so rows cross the edges at changing
    // positions.
    for (double y = 0; y <= 440000 - 480; y += 97) {
        table->setContentOffset({0, y});
        for (auto& cell : table->visibleCells()) {
            everShown.insert(cell.get());
        }
        // At most 12 cells: a 480-point view can partly show 12 rows of 44 when both edges cut a
        // row, for example offset 40 shows rows 0 to 11.
        EXPECT_LE(table->visibleCells().size(), 12u);
    }
    table->setContentOffset({0, 440000 - 480});
    expectShowsModel(*table);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 9999}));
    EXPECT_LE(created, 13) << "cells leaving the top come back at the bottom";
    // Every cell created was on screen at some point, so no spare cells were made.
    EXPECT_EQ(static_cast<int>(everShown.size()), created);
}

TEST_F(TableViewTest, ATableWithoutHeightShowsNoCells)
{
    rows->sections = {numbered("row ", 50)};
    // A height of zero meets no row, so not even one cell is made.
    auto table = makeTable(TableViewStyle::Plain, Rect(0, 0, 320, 0));
    EXPECT_TRUE(table->visibleCells().empty());
    EXPECT_EQ(created, 0);
    table->setFrame(Rect(0, 0, 320, 100));
    // 100 / 44 ≈ 2.3, so rows 0 to 2 are visible.
    EXPECT_EQ(table->visibleCells().size(), 3u);
}

TEST_F(TableViewTest, RowsStackByTheirOwnHeightsBelowHeadersAndAboveFooters)
{
    // Two groups as the account screens build them: tall first header, footers of next to no height.
    rows->sections = {{"phone", "code"}, {"password"}};
    rows->headerHeights = {{0, 160}, {1, 20}};
    rows->footerHeights = {{0, 1e-11}, {1, 130}};
    rows->rowHeight = [](const IndexPath& p) { return p.section == 0 && p.row == 1 ? 60.0 : 50.0; };
    auto table = makeTable(TableViewStyle::Grouped);
    // The header view's 10-point width is replaced by the table's 320, as the next check shows.
    table->setTableHeaderView(std::make_shared<ui::View>(Rect(0, 0, 10, 30)));

    EXPECT_EQ(table->tableHeaderView()->frame(), Rect(0, 0, 320, 30));
    // Header 0 starts under the 30-point table header and is 160 tall, so row 0 starts at 190.
    EXPECT_EQ(table->rectForHeaderInSection(0), Rect(0, 30, 320, 160));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect(0, 190, 320, 50));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), Rect(0, 240, 320, 60));
    EXPECT_EQ(table->rectForFooterInSection(0), Rect(0, 300, 320, 1e-11));
    // Section 1 starts right after footer 0, which adds its 1e-11 to every offset below.
    EXPECT_EQ(table->rectForHeaderInSection(1), Rect(0, 300 + 1e-11, 320, 20));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), Rect(0, 320 + 1e-11, 320, 50));
    // 30 + 160 + 50 + 60 + about 0 + 20 + 50 + 130 = 500.
    EXPECT_NEAR(table->contentSize().height, 500, 1e-9);
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 245}), (IndexPath{0, 1}));
    // y 310 falls in header 1, which spans 300 to 320.
    EXPECT_FALSE(table->indexPathForRowAtPoint({10, 310}).has_value()) << "a header is not a row";

    // A header view that grows pushes the rows down.
    table->tableHeaderView()->setHeight(80);
    // Growing the header to 80 moves every row down by 50, from 190 to 240, and the content height
    // to 550.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->frame(), Rect(0, 240, 320, 50));
    EXPECT_NEAR(table->contentSize().height, 550, 1e-9);
}

TEST_F(TableViewTest, SectionHeaderHeightsFollowTheStyleRules)
{
    struct Case {
        const char* name;
        TableViewStyle style;
        std::optional<double> answer;  // none: the delegate gives no height
        std::string title;
        int section;
        double expected;
    };
    // In plain style, no title gives 0 and a title gives 22, and zero from the delegate means no
    // header. In grouped style, zero means the default: 35 for the first section, 17.5 after it
    // and 38 with a title, while a tiny positive answer is kept as it is. A negative answer means
    // the automatic height.
    const Case cases[] = {
        {"plain without title has none", TableViewStyle::Plain, std::nullopt, "", 0, 0},
        {"plain with a title", TableViewStyle::Plain, std::nullopt, "A", 0, 22},
        {"plain zero is none", TableViewStyle::Plain, 0.0, "A", 0, 0},
        {"plain explicit", TableViewStyle::Plain, 30.0, "", 0, 30},
        {"grouped zero falls back to the default", TableViewStyle::Grouped, 0.0, "", 1, 17.5},
        {"grouped first section default", TableViewStyle::Grouped, std::nullopt, "", 0, 35},
        {"grouped titled default", TableViewStyle::Grouped, std::nullopt, "Group", 1, 38},
        {"grouped tiny is (next to) nothing", TableViewStyle::Grouped, 1e-12, "", 1, 1e-12},
        {"grouped explicit", TableViewStyle::Grouped, 10.0, "", 1, 10},
        {"negative means automatic", TableViewStyle::Plain, -5.0, "A", 0, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh Rows so header heights from the previous case do not carry over;
        // makeTable reads the new rows.
        rows = std::make_shared<Rows>();
        rows->sections = {{"a"}, {"b"}};
        // The title goes only into the case's own section, and the other section stays untitled.
        rows->headerTitles = {c.section == 0 ? c.title : "", c.section == 1 ? c.title : ""};
        if (c.answer) {
            rows->headerHeights[c.section] = *c.answer;
        }
        auto table = makeTable(c.style);
        EXPECT_DOUBLE_EQ(table->rectForHeaderInSection(c.section).height(), c.expected);
    }
}

TEST_F(TableViewTest, EstimatedHeightsAreReplacedByRealOnesAsRowsAppear)
{
    rows->sections = {numbered("row ", 100)};
    std::set<int> asked;
    rows->rowHeight = [&asked](const IndexPath& p) {
        asked.insert(p.row);
        return 100.0;
    };
    auto table = makeTable();
    table->setEstimatedRowHeight(50);
    // visibleCells forces layout, which measures rows as they come into view.
    table->visibleCells();
    // At 100 points each, rows 0 to 4 fill the 480-point height with row 4 cut off, so row 4 is
    // the last row asked.
    EXPECT_EQ(*asked.rbegin(), 4) << "only the rows on screen are measured";
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 4}), Rect(0, 400, 320, 100));
    // Row 5 has not been on screen, so it keeps the 50-point estimate and starts right after row
    // 4, at 500.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 5}), Rect(0, 500, 320, 50));
    // 5 measured rows at 100 plus 95 estimated rows at 50 gives 4750.
    EXPECT_DOUBLE_EQ(table->contentSize().height, 5 * 100 + 95 * 50);
    expectShowsModel(*table);
}

TEST_F(TableViewTest, DeletedAndInsertedRowsMoveTheCellsAndTheSelectionOfTheRowsThatStay)
{
    rows->sections = {numbered("r", 30)};
    auto table = makeTable();
    // The row is selected without animation and without scrolling.
    table->selectRowAtIndexPath({0, 5}, false, ui::TableViewScrollPosition::None);
    // The test keeps r3's cell to check that the same cell follows its row through each update.
    auto cellOfR3 = table->cellForRowAtIndexPath({0, 3});

    // The model loses r1 and r2 before the table is told, so the count after the delete agrees
    // with the data source.
    rows->sections[0].erase(rows->sections[0].begin() + 1, rows->sections[0].begin() + 3);
    table->deleteRowsAtIndexPaths({{0, 1}, {0, 2}}, ui::TableViewRowAnimation::Left);
    EXPECT_EQ(table->numberOfRowsInSection(0), 28);
    // Two deletes above move r3 from row 3 to row 1, and the selection moves the same way, from 5
    // to 3.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), cellOfR3);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    EXPECT_EQ(table->lastRowAnimation(), ui::TableViewRowAnimation::Left);
    expectShowsModel(*table);

    rows->sections[0].insert(rows->sections[0].begin(), "new");
    table->insertRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Top);
    // One insert at the top moves r3 to row 2 and the selection to row 4.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), cellOfR3);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
    expectShowsModel(*table);

    // One batch: deletes name rows as they were, inserts as they are now.
    table->beginUpdates();
    rows->sections[0].erase(rows->sections[0].begin());         // "new"
    rows->sections[0].insert(rows->sections[0].begin() + 4, "added");
    // Delete index 0 names "new" in the old order, and insert index 4 names "added" in the new
    // order, after the delete.
    table->deleteRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
    table->insertRowsAtIndexPaths({{0, 4}}, ui::TableViewRowAnimation::Fade);
    table->endUpdates();
    // r3 goes from row 2 to row 1 after the delete, and the insert at 4 lies below it.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), cellOfR3);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4})->textLabel()->text(), "added");
    expectShowsModel(*table);
}

TEST_F(TableViewTest, AReloadedRowGetsANewCellAndHeightWhileTheOthersKeepTheirs)
{
    rows->sections = {numbered("r", 10)};
    std::map<int, double> heights;
    rows->rowHeight = [&heights](const IndexPath& p) { return heights.count(p.row) ? heights[p.row] : 44.0; };
    auto table = makeTable();
    auto cell1 = table->cellForRowAtIndexPath({0, 1});
    auto cell2 = table->cellForRowAtIndexPath({0, 2});

    rows->sections[0][1] = "changed";
    heights[1] = 80;
    // Only row 1 is reloaded: row 2 keeps its cell but moves down by the new height.
    table->reloadRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), cell2);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "changed");
    // 44 + 80 = 124 for the top of row 2.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), Rect(0, 124, 320, 44));
    expectShowsModel(*table);

    // An empty batch only lays the rows out again with their new heights.
    heights[0] = 10;
    table->beginUpdates();
    table->endUpdates();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), cell2);
    // 10 + 80 = 90: the empty batch picked up row 0's new height without reloading any row.
    EXPECT_EQ(cell2->frame(), Rect(0, 90, 320, 44));
}

TEST_F(TableViewTest, SectionsAreInsertedDeletedAndReloaded)
{
    rows->sections = {{"a0", "a1"}, {"b0"}, {"c0", "c1"}};
    auto table = makeTable();
    auto cellC1 = table->cellForRowAtIndexPath({2, 1});

    rows->sections.erase(rows->sections.begin() + 1);
    // Deleting section 1 moves section c to index 1, and its cell goes with it.
    table->deleteSections({1}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 1}), cellC1);
    expectShowsModel(*table);

    rows->sections.insert(rows->sections.begin(), std::vector<std::string>{"z0"});
    // Inserting a section at 0 moves section c back to index 2.
    table->insertSections({0}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->cellForRowAtIndexPath({2, 1}), cellC1);
    expectShowsModel(*table);

    rows->sections[2] = {"d0", "d1", "d2"};
    // A reloaded section may change its row count, here from 2 to 3.
    table->reloadSections({2}, ui::TableViewRowAnimation::None);
    EXPECT_EQ(table->numberOfRowsInSection(2), 3);
    expectShowsModel(*table);
}

TEST_F(TableViewTest, AnUpdateThatDisagreesWithTheDataSourceIsLoggedAndReloadsEverything)
{
    rows->sections = {numbered("r", 5)};
    auto table = makeTable();
    std::vector<std::string> lines;
    // setLogSink returns the previous sink, which is put back at the end of the test.
    auto previous = platform::setLogSink([&lines](const std::string& line) { lines.push_back(line); });

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Each case breaks the agreement in a different way. The first deletes a row while leaving the
    // model as it is. The second inserts at index 9 when the model now has 6 rows. The third
    // deletes from a section that does not exist.
    const Case cases[] = {
        {"delete without changing the data", [&] { table->deleteRowsAtIndexPaths({{0, 1}}, {}); }},
        {"insert past the end", [&] {
             rows->sections[0].push_back("x");
             table->insertRowsAtIndexPaths({{0, 9}}, {});
         }},
        {"delete a missing row", [&] { table->deleteRowsAtIndexPaths({{3, 0}}, {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        c.change();
        // Each bad update writes exactly one log line, and the table then reloads everything so
        // its count matches the model.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("invalid update"), std::string::npos) << lines[0];
        // The cases build on each other: after the second case, the model has 6 rows.
        EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int>(rows->sections[0].size()));
        expectShowsModel(*table);
    }
    platform::setLogSink(previous);
}

// Inserts that keep the rows in view, as a chat's history pages: only the new
// rows are measured, the others keep their heights and places relative to
// each other, and the first row in view that stays keeps its place on screen.
TEST_F(TableViewTest, RowsInsertedKeepingTheRowsInViewMeasureOnlyTheNewRows)
{
    // Heights follow the row's text, so a row keeps its height wherever it moves.
    std::vector<std::string> asked;
    // Heights depend only on the text, as 30 + (length mod 4) × 7.5. For example, "old 7" has 5
    // bytes, which gives 37.5.
    rows->rowHeight = [this, &asked](const IndexPath& p) {
        const std::string& text = rows->sections[p.section][p.row];
        asked.push_back(text);
        return 30.0 + static_cast<double>(text.size() % 4) * 7.5;
    };
    struct Case {
        const char* name;
        int rowCount;
        int topRow;                // scrolled so that this row's top is 5 points above the screen's
        std::vector<int> deletes;  // old rows
        std::vector<int> inserts;  // new rows
    };
    const Case cases[] = {
        {"a page in front, the first old row dropped", 300, 0, {0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"a page in front while scrolled into the middle", 300, 40, {}, {0, 1, 2, 3, 4, 5, 6}},
        {"rows at the end", 300, 100, {}, {300, 301}},
        {"the first row in view deleted", 300, 25, {25, 26}, {0}},
        {"many changes in a short list", 12, 1, {1, 3, 4, 11}, {0, 2, 5, 6, 7, 8, 9}},
        {"everything replaced", 6, 0, {0, 1, 2, 3, 4, 5}, {0, 1, 2}},
        {"into an empty list", 0, -1, {}, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own table over fresh "old N" rows. The same Rows is reused across
        // cases, which is why asked is cleared before each insert.
        rows->sections = {numbered("old ", c.rowCount)};
        auto table = makeTable();
        // A topRow of -1 skips scrolling; the empty list uses it.
        if (c.topRow >= 0) {
            table->setContentOffset({0, table->rectForRowAtIndexPath({0, c.topRow}).minY() + 5});
        }
        table->layoutIfNeeded();
        const auto shownBefore = table->indexPathsForVisibleRows();
        // before maps each old row on screen to its top on screen and to its cell.
        std::map<int, std::pair<double, std::shared_ptr<TableViewCell>>> before;
        for (const auto& p : shownBefore) {
            before[p.row] = {table->rectForRowAtIndexPath(p).minY() - table->contentOffset().y,
                             table->cellForRowAtIndexPath(p)};
        }

        // The new model keeps the old rows that are not deleted, in order, and places the new rows
        // at the given indices of the final list.
        auto& list = rows->sections[0];
        std::set<int> removed(c.deletes.begin(), c.deletes.end());
        std::vector<std::string> kept;
        for (int r = 0; r < static_cast<int>(list.size()); ++r) {
            if (!removed.count(r)) {
                kept.push_back(list[r]);
            }
        }
        std::vector<std::string> after;
        std::vector<std::string> added;
        size_t next = 0;
        for (int r = 0; r < static_cast<int>(kept.size() + c.inserts.size()); ++r) {
            if (std::find(c.inserts.begin(), c.inserts.end(), r) != c.inserts.end()) {
                // The + suffix varies the length of new texts, so new rows get different heights.
                added.push_back("new row " + std::to_string(r) + std::string(static_cast<size_t>(r % 3), '+'));
                after.push_back(added.back());
            } else {
                after.push_back(kept[next++]);
            }
        }
        list = after;
        std::vector<IndexPath> inserts;
        std::vector<IndexPath> deletes;
        for (int r : c.inserts) {
            inserts.push_back({0, r});
        }
        for (int r : c.deletes) {
            deletes.push_back({0, r});
        }
        asked.clear();
        // Inserts name rows of the final list and deletes name old rows, the same rule as a batch.
        table->insertRowsKeepingVisibleRows(inserts, deletes);

        // Both lists are sorted because the order of measuring is not part of the check.
        std::sort(asked.begin(), asked.end());
        std::sort(added.begin(), added.end());
        EXPECT_EQ(asked, added) << "only the new rows are measured";
        // The first row in view that stays is where it was on screen, shown by the same cell.
        for (const auto& p : shownBefore) {
            if (removed.count(p.row)) {
                continue;
            }
            // The old row's new index is found by its text, which is unique in the list.
            const auto at = std::find(list.begin(), list.end(), "old " + std::to_string(p.row)) - list.begin();
            const IndexPath now{0, static_cast<int>(at)};
            EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(now).minY() - table->contentOffset().y, before[p.row].first);
            EXPECT_EQ(table->cellForRowAtIndexPath(now), before[p.row].second);
            break;
        }
        // The same places as a table laid out from scratch over the same rows.
        auto fresh = makeTable();
        ASSERT_EQ(table->numberOfRowsInSection(0), fresh->numberOfRowsInSection(0));
        for (int r = 0; r < fresh->numberOfRowsInSection(0); ++r) {
            const Rect mine = table->rectForRowAtIndexPath({0, r});
            const Rect theirs = fresh->rectForRowAtIndexPath({0, r});
            // Tops are compared with a tolerance because they are sums of many fractional heights.
            ASSERT_NEAR(mine.minY(), theirs.minY(), 1e-6) << r;
            ASSERT_EQ(mine.height(), theirs.height()) << r;
        }
        EXPECT_NEAR(table->contentSize().height, fresh->contentSize().height, 1e-6);
        expectShowsModel(*table);
    }
}

TEST_F(TableViewTest, InsertsKeepingTheRowsInViewAreCheckedAndJoinABatch)
{
    rows->sections = {numbered("r", 30)};
    auto table = makeTable();
    std::vector<std::string> lines;
    auto previous = platform::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    // The data source does not agree: logged, and everything is asked again.
    table->insertRowsKeepingVisibleRows({{0, 0}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("invalid update"), std::string::npos) << lines[0];
    expectShowsModel(*table);
    platform::setLogSink(previous);

    // Inside a batch they are the batch's inserts and deletes.
    auto cellOfR2 = table->cellForRowAtIndexPath({0, 2});
    table->beginUpdates();
    rows->sections[0].erase(rows->sections[0].begin());
    rows->sections[0].insert(rows->sections[0].begin(), {"a", "b"});
    // Inside the batch, the delete names the old row 0 and the inserts name the new rows 0 and 1.
    // That makes 30 - 1 + 2 = 31 rows and moves r2 from row 2 to row 3.
    table->insertRowsKeepingVisibleRows({{0, 0}, {0, 1}}, {{0, 0}});
    table->endUpdates();
    EXPECT_EQ(table->numberOfRowsInSection(0), 31);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), cellOfR2);
    expectShowsModel(*table);
}

TEST_F(TableViewTest, ReloadDataAsksAgainAndReusesTheCells)
{
    rows->sections = {numbered("old ", 20)};
    auto table = makeTable();
    // An offset of 300 over 20 rows of 44 (880 tall) puts rows 6 to 17 on screen.
    table->setContentOffset({0, 300});
    table->visibleCells();
    int before = created;
    rows->sections = {numbered("new ", 3)};
    table->reloadData();
    expectShowsModel(*table);
    EXPECT_EQ(created, before) << "the old cells serve the new rows";
    // 3 × 44 = 132, which is shorter than the table, so the offset goes back to 0.
    EXPECT_DOUBLE_EQ(table->contentSize().height, 3 * 44);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 0) << "the shorter list shows from its top";
    EXPECT_EQ(table->visibleCells().size(), 3u);
}

TEST_F(TableViewTest, SelectionFromATapTellsTheDelegateInOrder)
{
    rows->sections = {numbered("r", 5)};
    auto table = makeTable();

    // tapRowAtIndexPath returns true only when the tap leaves the row selected.
    EXPECT_TRUE(table->tapRowAtIndexPath({0, 1}));
    EXPECT_TRUE(table->tapRowAtIndexPath({0, 3}));
    // When the selection moves, willSelect for the new row comes first, then the old row's
    // deselect pair, and didSelect comes last.
    std::vector<std::string> expected = {"willSelect [0, 1]", "didSelect [0, 1]",     "willSelect [0, 3]",
                                         "willDeselect [0, 1]", "didDeselect [0, 1]", "didSelect [0, 3]"};
    EXPECT_EQ(rows->log, expected);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());

    // A screen that deselects in its didSelect: the row is plain again at once.
    table->deselectRowAtIndexPath({0, 3}, true);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());

    rows->log.clear();
    // A veto logs willSelect but no didSelect, and the tap reports false.
    rows->willSelect = [](const IndexPath&) { return std::nullopt; };
    EXPECT_FALSE(table->tapRowAtIndexPath({0, 2}));
    EXPECT_EQ(rows->log, std::vector<std::string>{"willSelect [0, 2]"});

    rows->log.clear();
    table->setAllowsSelection(false);
    // With selection switched off, no delegate method is called at all.
    EXPECT_FALSE(table->tapRowAtIndexPath({0, 2}));
    EXPECT_TRUE(rows->log.empty());
}

// A table on a shown window, driven by touches in window coordinates.
class TouchedTableTest : public TableViewTest {
protected:
    // The table fills a 320 × 480 window over 40 rows.
    void SetUp() override
    {
        TableViewTest::SetUp();
        rows->sections = {numbered("r", 40)};
        window = std::make_shared<ui::Window>(Rect(0, 0, 320, 480));
        table = makeTable();
        window->addSubview(table);
        window->makeKeyAndVisible();
        // settle lets the window lay out before any touch arrives.
        settle();
    }
    void TearDown() override
    {
        // The window is hidden before the loop fixture is torn down.
        window->setVisible(false);
        TableViewTest::TearDown();
    }

    // Each event carries one touch whose location is in window coordinates, and the window routes
    // it.
    void send(ui::TouchPhase phase, Point p)
    {
        ui::Event event;
        ui::Touch touch;
        touch.phase = phase;
        touch.locationInWindow = p;
        event.touches.push_back(touch);
        window->sendEvent(event);
    }
    void tap(Point p)
    {
        send(ui::TouchPhase::Began, p);
        send(ui::TouchPhase::Ended, p);
        // The second after the touch lets deferred work on the loop run before the test checks.
        advance(1);
    }
    // A finger moving in even steps, 16 ms apart.
    void stroke(Point from, Point to, int steps = 10)
    {
        send(ui::TouchPhase::Began, from);
        for (int i = 1; i <= steps; ++i) {
            // The loop advances 16 ms before each move, so ten steps take 160 ms.
            advance(0.016);
            send(ui::TouchPhase::Moved,
                 {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        }
        send(ui::TouchPhase::Ended, to);
        advance(1);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<TableView> table;
};

TEST_F(TouchedTableTest, ATapSelectsTheRowUnderTheFingerAndAVerticalPanScrolls)
{
    tap({100, 100});
    // y 100 lies in row 2, which spans 88 to 132 with 44-point rows.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));

    stroke({100, 400}, {100, 200});
    EXPECT_GT(table->contentOffset().y, 150);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2})) << "a drag selects nothing";
    expectShowsModel(*table);
}

TEST_F(TouchedTableTest, AScreenMayDropItsTableFromTheTableOwnCallbacks)
{
    // The owner leaves (and frees the table) from a row tap, then from a delete button.
    rows->canEdit = [](const IndexPath&) { return true; };
    // The loop makes two passes: a row tap first, then a swipe and a tap on the delete button. A
    // table freed by the first pass is rebuilt for the second.
    for (bool swipe : {false, true}) {
        SCOPED_TRACE(swipe ? "delete button" : "row tap");
        if (!table) {
            table = makeTable();
            window->addSubview(table);
            settle();
        }
        std::weak_ptr<TableView> watch = table;
        // After detaching the table from the window, the callback drops the fixture's reference,
        // so the table is freed inside its own callback.
        rows->onSelectOrCommit = [this] {
            table->removeFromSuperview();
            table.reset();
        };
        if (swipe) {
            // A swipe from x 250 to 150 at about y 150 opens row 3, which spans 132 to 176.
            stroke({250, 150}, {150, 152});
            ASSERT_TRUE(table->indexPathForSwipedRow());
            auto button = table->cellForRowAtIndexPath({0, 3})->confirmationButtons().at(0);
            Rect onWindow = button->convertRectToView(button->bounds(), nullptr);
            // The test drops its own reference to the button before tapping, so the test keeps
            // nothing of the table alive.
            button.reset();
            tap({onWindow.midX(), onWindow.midY()});
        } else {
            tap({100, 100});
        }
        EXPECT_TRUE(watch.expired());
        // The log lives on rows, which outlives the freed table.
        EXPECT_EQ(rows->log.back(), swipe ? "didEndEditing [0, 3]" : "didSelect [0, 2]");
    }
}

TEST_F(TouchedTableTest, ASidewaysSwipeOpensTheRowAndATapElsewhereClosesIt)
{
    rows->canEdit = [](const IndexPath&) { return true; };
    stroke({250, 150}, {150, 152});
    EXPECT_EQ(table->indexPathForSwipedRow(), (IndexPath{0, 3}));
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 0) << "a sideways swipe does not scroll";

    // y 300 is row 6, away from the open row, so the tap only closes the swipe.
    tap({100, 300});
    EXPECT_FALSE(table->indexPathForSwipedRow().has_value());
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value()) << "the closing tap selects nothing";

    stroke({250, 150}, {150, 152});
    auto button = table->cellForRowAtIndexPath({0, 3})->confirmationButtons().at(0);
    Rect onWindow = button->convertRectToView(button->bounds(), nullptr);
    tap({onWindow.midX(), onWindow.midY()});
    EXPECT_EQ(rows->log.back(), "didEndEditing [0, 3]");
    EXPECT_NE(std::find(rows->log.begin(), rows->log.end(), "commit [0, 3]"), rows->log.end());
    // The commit deleted row 3, leaving 39 rows.
    EXPECT_EQ(table->numberOfRowsInSection(0), 39);
}

TEST_F(TableViewTest, SwipeToDeleteOffersTheButtonOnlyForEditableRowsAndCommitsTheDelete)
{
    rows->sections = {numbered("r", 10)};
    rows->canEdit = [](const IndexPath& p) { return p.row != 0; };
    rows->deleteTitle = "移除";
    auto table = makeTable();

    // Row 0 is not editable, so no button appears.
    EXPECT_FALSE(table->swipeToDeleteRowAtIndexPath({0, 0}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->showingDeleteConfirmation());

    ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath({0, 2}));
    auto cell = table->cellForRowAtIndexPath({0, 2});
    ASSERT_EQ(cell->confirmationButtons().size(), 1u);
    auto button = cell->confirmationButtons()[0];
    EXPECT_EQ(button->accessibilityText(), "移除");
    EXPECT_DOUBLE_EQ(button->frame().maxX(), 320);
    EXPECT_DOUBLE_EQ(cell->contentView()->frame().x(), -button->frame().width()) << "the row slides aside";

    // Opening another row closes the first.
    ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath({0, 4}));
    EXPECT_FALSE(cell->showingDeleteConfirmation());

    auto opened = table->cellForRowAtIndexPath({0, 4});
    // This fires the button's action directly, without any touches.
    static_cast<ui::Control&>(*opened->confirmationButtons()[0]).sendActionsForControlEvents(
        ui::ControlEventTouchUpInside);
    // Opening row 4 first ends the editing of row 2, and the commit of row 4 comes before its
    // didEndEditing.
    std::vector<std::string> expected = {"willBeginEditing [0, 2]", "didEndEditing [0, 2]",
                                         "willBeginEditing [0, 4]", "commit [0, 4]", "didEndEditing [0, 4]"};
    EXPECT_EQ(rows->log, expected);
    // The delete made by the commit, with Fade from Rows, leaves 9 rows.
    EXPECT_EQ(table->numberOfRowsInSection(0), 9);
    EXPECT_EQ(table->lastRowAnimation(), ui::TableViewRowAnimation::Fade);
    EXPECT_FALSE(table->indexPathForSwipedRow().has_value());
    expectShowsModel(*table);
}

TEST_F(TableViewTest, EditActionsReplaceTheDeleteButtonAndADragClosesTheRow)
{
    rows->sections = {numbered("r", 10)};
    rows->canEdit = [](const IndexPath&) { return true; };
    std::vector<std::string> ran;
    for (const char* title : {"删除", "置顶"}) {
        ui::TableViewRowAction action;
        action.title = title;
        // Each handler records its own title and the row it ran for.
        action.handler = [&ran, title](const ui::TableViewRowAction&, const IndexPath& p) {
            ran.push_back(std::string(title) + " " + p.toString());
        };
        rows->actions.push_back(action);
    }
    auto table = makeTable();

    ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath({0, 3}));
    auto cell = table->cellForRowAtIndexPath({0, 3});
    ASSERT_EQ(cell->confirmationButtons().size(), 2u);
    EXPECT_GT(cell->confirmationButtons()[0]->frame().x(), cell->confirmationButtons()[1]->frame().x())
        << "the first action is at the right edge";
    // Index 1 is the second action; running it does not commit a delete.
    EXPECT_TRUE(table->tapDeleteConfirmationButton(1));
    EXPECT_EQ(ran, std::vector<std::string>{"置顶 [0, 3]"});
    EXPECT_TRUE(rows->log.end() == std::find(rows->log.begin(), rows->log.end(), "commit [0, 3]"));

    ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath({0, 5}));
    // A vertical drag of the table closes the open row and ends its editing.
    table->drag({0, -30});
    EXPECT_FALSE(table->indexPathForSwipedRow().has_value());
    EXPECT_EQ(rows->log.back(), "didEndEditing [0, 5]");
}

TEST_F(TableViewTest, InTickEditingEditableRowsTickOnAndOffWhileFixedRowsStayAsSet)
{
    // A contact picker: row 0 is a member already chosen by the opener and cannot be taken out.
    rows->sections = {numbered("u", 6)};
    rows->canEdit = [](const IndexPath& p) { return p.row != 0; };
    rows->editingStyle = ui::TableViewCellEditingStyle::MultiSelect;
    auto table = makeTable();
    // Editing mode with the MultiSelect style makes taps tick and untick rows.
    table->setEditing(true);
    // Row 0 is selected by code, which the canEdit rule does not block.
    table->selectRowAtIndexPath({0, 0}, true, ui::TableViewScrollPosition::None);

    EXPECT_TRUE(table->tapRowAtIndexPath({0, 2}));
    EXPECT_TRUE(table->tapRowAtIndexPath({0, 3}));
    // A second tap on row 2 deselects it, so the call returns false.
    EXPECT_FALSE(table->tapRowAtIndexPath({0, 2}));
    // Row 0 cannot be edited, so the tap leaves it selected and logs nothing.
    EXPECT_FALSE(table->tapRowAtIndexPath({0, 0}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 0}, {0, 3}}));
    std::vector<std::string> expected = {"willSelect [0, 2]",   "didSelect [0, 2]",   "willSelect [0, 3]",
                                         "didSelect [0, 3]",    "willSelect [0, 2]",  "willDeselect [0, 2]",
                                         "didDeselect [0, 2]"};
    EXPECT_EQ(rows->log, expected);

    auto ticked = table->cellForRowAtIndexPath({0, 3});
    table->layoutIfNeeded();
    EXPECT_EQ(ticked->editingStyle(), ui::TableViewCellEditingStyle::MultiSelect);
    // Editable rows make room for the tick control, while the fixed row 0 does not.
    EXPECT_DOUBLE_EQ(ticked->contentView()->frame().x(), TableViewCell::kEditingControlWidth);
    EXPECT_DOUBLE_EQ(table->cellForRowAtIndexPath({0, 0})->contentView()->frame().x(), 0);

    table->setEditing(false);
    table->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(ticked->contentView()->frame().x(), 0);
}

TEST_F(TableViewTest, GroupedSectionsShowTheirTitleAndCustomHeadersInPlace)
{
    rows->sections = {{"a"}, {"b", "c"}, {"d"}};
    rows->headerTitles = {"问题和意见", "", "联系方式"};
    // The custom view has no frame of its own, and the table sizes it to the 60-point header rect.
    auto custom = std::make_shared<ui::View>();
    rows->headerViews[1] = custom;
    rows->headerHeights[1] = 60;
    auto table = makeTable(TableViewStyle::Grouped);

    auto first = std::dynamic_pointer_cast<ui::TableViewHeaderFooterView>(table->headerViewForSection(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->textLabel()->text(), "问题和意见");
    EXPECT_EQ(first->frame(), table->rectForHeaderInSection(0));
    EXPECT_EQ(table->headerViewForSection(1), custom);
    EXPECT_EQ(custom->frame(), table->rectForHeaderInSection(1));
    EXPECT_DOUBLE_EQ(custom->frame().height(), 60);
    auto third = std::dynamic_pointer_cast<ui::TableViewHeaderFooterView>(table->headerViewForSection(2));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->textLabel()->text(), "联系方式");

    // Grouped headers scroll with their rows.
    table->setFrame(Rect(0, 0, 320, 100));
    Rect before = table->rectForHeaderInSection(1);
    table->setContentOffset({0, before.y() + 10});
    // In grouped style, the header keeps its content position even when it is scrolled past.
    EXPECT_EQ(table->headerViewForSection(1)->frame(), before);
}

TEST_F(TableViewTest, PlainHeadersStayOnTopUntilTheNextSectionPushesThemAway)
{
    rows->sections = {numbered("a", 10), numbered("b", 10), numbered("c", 10)};
    rows->headerTitles = {"A", "B", "C"};
    auto table = makeTable();
    double sectionB = table->rectForSection(1).y();
    double sectionC = table->rectForSection(2).y();

    struct Case {
        double offset;
        double headerBY;
    };
    // A plain header is 22 tall. At offset sectionC - 10, its bottom meets section C's top, so its
    // top sits at sectionC - 22.
    const Case cases[] = {
        {sectionB - 100, sectionB},       // not reached yet: in place
        {sectionB + 100, sectionB + 100}, // pinned at the top edge
        {sectionC - 10, sectionC - 22},   // pushed up by section C
    };
    for (const auto& c : cases) {
        table->setContentOffset({0, c.offset});
        auto header = table->headerViewForSection(1);
        ASSERT_TRUE(header);
        EXPECT_DOUBLE_EQ(header->frame().y(), c.headerBY);
        // The header comes later among the subviews than the first visible cell, so it is drawn
        // over the rows.
        EXPECT_GT(table->indexOfSubview(header.get()), table->indexOfSubview(table->visibleCells().front().get()))
            << "headers cover the rows";
    }
}

TEST_F(TableViewTest, ScrollToRowPlacesItWhereAsked)
{
    rows->sections = {numbered("r", 100)};
    auto table = makeTable();
    struct Case {
        int row;
        ui::TableViewScrollPosition position;
        double offset;
    };
    // Row 50 starts at 50 × 44 = 2200. Bottom puts its lower edge at the bottom of the 480-point
    // view, and Middle puts its midpoint (22 into the row) at the centre (240). For row 99, Top
    // would pass the maximum offset of 4400 - 480, so the offset stops there. For row 0, Bottom
    // would need a negative offset, so it stays at 0.
    const Case cases[] = {
        {50, ui::TableViewScrollPosition::Top, 2200},
        {50, ui::TableViewScrollPosition::Bottom, 2200 + 44 - 480},
        {50, ui::TableViewScrollPosition::Middle, 2200 + 22 - 240},
        {99, ui::TableViewScrollPosition::Top, 4400 - 480},  // clamped at the end
        {0, ui::TableViewScrollPosition::Bottom, 0},
    };
    for (const auto& c : cases) {
        table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
        EXPECT_DOUBLE_EQ(table->contentOffset().y, c.offset);
        // After a scroll without animation, the target row already has a cell.
        EXPECT_TRUE(table->cellForRowAtIndexPath({0, c.row}));
    }
}

TEST_F(TableViewTest, SectionIndexTitlesScrollToTheirSection)
{
    rows->sections = {numbered("a", 20), numbered("b", 20), numbered("c", 20)};
    rows->indexTitles = {"A", "B", "C"};
    auto table = makeTable();
    EXPECT_EQ(table->sectionIndexTitles(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(table->selectSectionIndexTitle(1));
    // Selecting index title 1 scrolls so that section 1 starts at the top edge.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, table->rectForSection(1).y());
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{1, 0}));
    // Index 7 is past the three titles, so the call reports false.
    EXPECT_FALSE(table->selectSectionIndexTitle(7));
}

TEST_F(TableViewTest, SeparatorsFollowTheTableAndEmptyRowsLoseThemUnderAFooter)
{
    rows->sections = {numbered("r", 3)};
    auto table = makeTable();
    auto cell = table->cellForRowAtIndexPath({0, 0});
    EXPECT_TRUE(cell->showsSeparator());
    // 15 is the table's default left inset, which each cell takes on.
    EXPECT_EQ(cell->separatorInset().left, 15);
    // The separator's height comes out of the 44-point row, leaving the rest for the content view.
    EXPECT_DOUBLE_EQ(cell->contentView()->frame().height(), 44 - TableViewCell::kSeparatorHeight);
    EXPECT_TRUE(table->showsEmptyRowSeparators());

    table->setSeparatorInset({});
    // A footer view, even an empty one, turns off the separators drawn for empty rows below the
    // last real row.
    table->setTableFooterView(std::make_shared<ui::View>());
    table->layoutIfNeeded();
    EXPECT_EQ(cell->separatorInset().left, 0);
    EXPECT_FALSE(table->showsEmptyRowSeparators());

    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->layoutIfNeeded();
    cell->layoutIfNeeded();
    EXPECT_FALSE(cell->showsSeparator());
    // With no separator, the content view takes the full 44 points.
    EXPECT_DOUBLE_EQ(cell->contentView()->frame().height(), 44);
}

TEST_F(TableViewTest, ACellsOwnSeparatorInsetSetAsItIsDisplayedWinsOverTheTables)
{
    rows->sections = {numbered("r", 30)};
    // willDisplay runs after the table applies its own inset, so the cell's zero inset wins.
    rows->willDisplay = [](TableViewCell& cell, const IndexPath&) { cell.setSeparatorInset({}); };
    auto table = makeTable();
    table->setContentOffset({0, 600});
    for (auto& cell : table->visibleCells()) {
        EXPECT_EQ(cell->separatorInset().left, 0);
    }
    // The cells' insets leave the table's own inset untouched.
    EXPECT_EQ(table->separatorInset().left, 15);
}

TEST_F(TableViewTest, ATableOutlivingItsDataSourceShowsNothing)
{
    rows->sections = {numbered("r", 5)};
    auto table = makeTable();
    table->visibleCells();
    // Once the fixture's reference is gone, the reload finds no data source and shows no sections.
    rows.reset();
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().empty());
    EXPECT_EQ(table->numberOfSections(), 0);
}

TEST(TableViewCellTest, StandardStylesPlaceTheirLabels)
{
    struct Case {
        ui::TableViewCellStyle style;
        ui::TableViewCellAccessoryType accessory;
        double contentWidth;
    };
    // The accessory narrows the content view: by 33 points for the disclosure indicator and by 39
    // for the checkmark.
    const Case cases[] = {
        {ui::TableViewCellStyle::Default, ui::TableViewCellAccessoryType::None, 320},
        {ui::TableViewCellStyle::Value1, ui::TableViewCellAccessoryType::DisclosureIndicator, 287},
        {ui::TableViewCellStyle::Subtitle, ui::TableViewCellAccessoryType::Checkmark, 281},
    };
    for (const auto& c : cases) {
        auto cell = std::make_shared<TableViewCell>(c.style, "x");
        cell->setFrame(Rect(0, 0, 320, 60));
        cell->setAccessoryType(c.accessory);
        cell->textLabel()->setText("标题");
        if (cell->detailTextLabel()) {
            cell->detailTextLabel()->setText("详情");
        }
        cell->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(cell->contentView()->frame().width(), c.contentWidth);
        Rect text = cell->textLabel()->frame();
        EXPECT_DOUBLE_EQ(text.x(), 15);
        if (c.style == ui::TableViewCellStyle::Value1) {
            Rect detail = cell->detailTextLabel()->frame();
            EXPECT_DOUBLE_EQ(detail.maxX(), c.contentWidth - 15);
            // Value1 centres the detail vertically in the 60-point cell and ends it 15 points
            // before the edge of the content view.
            EXPECT_DOUBLE_EQ(detail.midY(), 30);
            EXPECT_LE(text.maxX(), detail.minX());
        }
        if (c.style == ui::TableViewCellStyle::Subtitle) {
            // Subtitle stacks the detail directly under the title.
            EXPECT_DOUBLE_EQ(cell->detailTextLabel()->frame().y(), text.maxY());
        }
    }
}

}  // namespace

namespace {

// Adds a Driver on top of the touched table and its window.
class TableDriverTest : public TouchedTableTest {
protected:
    ui::Driver driver;
};

TEST_F(TableDriverTest, SelectingARowScrollsToItAndGoesThroughTheDelegate)
{
    // Row 30 is off screen at first, since rows 0 to 10 fill the view. selectRow scrolls to it and
    // taps it through the delegate.
    driver.selectRow(30);
    EXPECT_EQ(rows->log, (std::vector<std::string>{"willSelect [0, 30]", "didSelect [0, 30]"}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 30}));
    EXPECT_EQ(ui::visibleRowTexts(driver).back(), "r30");
}

TEST_F(TableDriverTest, SelectingARowThatCannotBeReachedSaysWhy)
{
    auto cover = std::make_shared<ui::View>(Rect(0, 0, 320, 480));
    struct Case {
        const char* name;
        int row;
        std::function<void()> arrange;
        std::string reason;
    };
    // Row 40 is one past the 40 rows, 0 to 39.
    const Case cases[] = {
        {"a row past the end", 40, [] {}, "section 0 of the table has 40 rows, no row 40"},
        {"selection switched off", 1, [&] { table->setAllowsSelection(false); }, "does not allow selection"},
        {"the delegate refuses", 1, [&] { rows->willSelect = [](const IndexPath&) { return std::nullopt; }; },
         "delegate refused"},
        {"a view lies over the table", 1, [&] { window->addSubview(cover); }, "covered by View"},
        {"the table is hidden", 1, [&] { table->setHidden(true); }, "no table is visible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        auto result = driver.trySelectRow(c.row);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        // Every arrangement is undone after each case, whichever one it was, so the next case
        // starts clean.
        table->setHidden(false);
        table->setAllowsSelection(true);
        rows->willSelect = nullptr;
        cover->removeFromSuperview();
    }
    // selectRow throws DriverError where trySelectRow returns a result, and the message carries
    // the reason and a dump of the view tree.
    try {
        driver.selectRow(99);
        FAIL() << "selecting a missing row must throw";
    } catch (const ui::DriverError& error) {
        std::string message = error.what();
        EXPECT_NE(message.find("no row 99"), std::string::npos);
        EXPECT_NE(message.find("TableView"), std::string::npos) << "the failure carries the tree dump";
    }
}

TEST_F(TableDriverTest, ARowSwipedOpenIsDeletedByTappingItsButton)
{
    // Row 0 refuses editing, so the try form fails for it.
    rows->canEdit = [](const IndexPath& p) { return p.row > 0; };
    EXPECT_FALSE(ui::trySwipeToDeleteRow(driver, 0).ok);
    ui::swipeToDeleteRow(driver, 5);
    // This taps the delete button by its title.
    driver.tap("删除");
    EXPECT_EQ(table->numberOfRowsInSection(0), 39);
    // Row 5 now shows r6, the row after the deleted one.
    EXPECT_EQ(ui::rowText(*ui::cellForRow(driver, 5)), "r6");
}

TEST_F(TableDriverTest, TheSectionIndexTakesTheDriverToTheSection)
{
    rows->sections = {numbered("a", 20), numbered("b", 20)};
    rows->indexTitles = {"A", "B"};
    // reloadData is needed because SetUp already loaded the table with 40 rows.
    table->reloadData();
    ui::tapSectionIndexTitle(driver, "B");
    EXPECT_EQ(ui::visibleRowTexts(driver).front(), "b0");
    EXPECT_FALSE(ui::tryTapSectionIndexTitle(driver, "Z").ok);
}

}  // namespace

namespace {

// A table view controller that is its own data source and delegate, recording each chosen name.
class NameListScreen : public ui::TableViewController {
public:
    std::vector<std::string> names = {"甲", "乙", "丙"};
    std::vector<std::string> chosen;

    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(names.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // Dequeuing without an index path can give null, so a cell is made when none is free.
        auto cell = table.dequeueReusableCell("Name");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(ui::TableViewCellStyle::Default, "Name");
        }
        cell->textLabel()->setText(names[path.row]);
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override { chosen.push_back(names[path.row]); }
};

TEST_F(TableViewTest, AListScreenServesItsOwnTableAndClearsTheSelectionWhenItComesBack)
{
    auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 480));
    auto screen = std::make_shared<NameListScreen>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    ui::Driver driver;
    driver.settle();

    // The controller's view is its table.
    EXPECT_EQ(screen->view(), screen->tableView());
    EXPECT_EQ(ui::visibleRowTexts(driver), (std::vector<std::string>{"甲", "乙", "丙"}));
    driver.selectRow(1);
    EXPECT_EQ(screen->chosen, std::vector<std::string>{"乙"});
    EXPECT_TRUE(screen->tableView()->indexPathForSelectedRow().has_value());

    // Disappearing and then appearing again, both without animation, clears the selection made
    // before.
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow().has_value());
    window->setVisible(false);
}

}  // namespace
