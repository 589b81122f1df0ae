#pragma once

// Test and runner support, beside the driver: no screen of the application
// uses it.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Driver.h"

namespace ui {

class ScrollView;
class TableViewCell;

// Driver steps for tables and collections, beside Driver::selectRow. Each
// finds the front-most visible table (or collection) that has the row, unless
// one is given, scrolls the row into view and acts on it as a finger would;
// the plain forms throw DriverError with a tree dump when they cannot.

// A sideways swipe that opens the row's delete (or action) buttons; tap them
// afterwards by their titles (driver.tap("删除")).
DriverResult trySwipeToDeleteRow(Driver& driver, int row, int section = 0, View* table = nullptr);
void swipeToDeleteRow(Driver& driver, int row, int section = 0, View* table = nullptr);

// A tap on an item of a collection view.
DriverResult trySelectItem(Driver& driver, int item, int section = 0, View* collection = nullptr);
void selectItem(Driver& driver, int item, int section = 0, View* collection = nullptr);

// A tap on a title of the section index along a table's right edge.
DriverResult tryTapSectionIndexTitle(Driver& driver, const std::string& title, View* table = nullptr);
void tapSectionIndexTitle(Driver& driver, const std::string& title, View* table = nullptr);

// The cell showing a row, scrolled into view first (null when there is none).
std::shared_ptr<TableViewCell> cellForRow(Driver& driver, int row, int section = 0, View* table = nullptr);
// What a row reads: the texts shown in the cell, front to back, joined by " ".
std::string rowText(const View& cell);
// The texts of the visible rows of the front-most table, top to bottom.
std::vector<std::string> visibleRowTexts(Driver& driver, View* table = nullptr);

// Scrolls to the end of a list as a user does: rows measured as they come
// into view move the end, so it scrolls again until the end stays.
void scrollToMeasuredEnd(ScrollView& scroll);

}  // namespace ui
