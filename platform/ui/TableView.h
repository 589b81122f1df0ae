#pragma once

#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

// A height that the table works out itself (the style's default, or the
// cell's fitting size for rows).
inline constexpr double kTableViewAutomaticDimension = -1;

// Where a table's rows come from. Rows and cells are required; the rest is optional.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView& tableView) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // Usually a cell from tableView.dequeueReusableCell(identifier, indexPath).
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;

    // Shown in a plain header or footer view when the delegate gives no view.
    virtual std::string titleForHeaderInSection(TableView& tableView, int section) { return {}; }
    virtual std::string titleForFooterInSection(TableView& tableView, int section) { return {}; }

    // A row the user may swipe open (or edit in editing mode). Swipe-to-delete
    // is offered for rows answered true here whose editing style is Delete or
    // that have edit actions.
    virtual bool canEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) { return false; }
    // The user confirmed the delete (or insert) of a row. The data source
    // changes its data and deletes the row from the table.
    virtual void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, const IndexPath& indexPath)
    {
    }
    virtual bool canMoveRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) { return false; }
    virtual void moveRowAtIndexPath(TableView& tableView, const IndexPath& from, const IndexPath& to) {}

    // The index along the right edge; a tap on a title scrolls to its section.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView& tableView) { return {}; }
    virtual int sectionForSectionIndexTitle(TableView& tableView, const std::string& title, int index) { return index; }
};

// Heights, header and footer views, selection and editing. Every operation
// is optional; the defaults are the table's properties.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // Default: the table's rowHeight.
    virtual double heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
    // Used for rows not yet shown while the table's estimatedRowHeight is above 0.
    virtual double estimatedHeightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
    // Default: the table's sectionHeaderHeight / sectionFooterHeight. In the
    // grouped style 0 means the style's default height; a tiny height such as
    // 1e-11 gives a header of (next to) no height.
    virtual double heightForHeaderInSection(TableView& tableView, int section);
    virtual double heightForFooterInSection(TableView& tableView, int section);
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView& tableView, int section) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView& tableView, int section) { return nullptr; }

    virtual void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}
    virtual void didEndDisplayingCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}
    virtual void willDisplayHeaderView(TableView& tableView, View& view, int section) {}
    virtual void willDisplayFooterView(TableView& tableView, View& view, int section) {}

    virtual bool shouldHighlightRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) { return true; }
    virtual void didHighlightRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual void didUnhighlightRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    // Another row to select instead, or nothing to refuse the selection.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
    {
        return indexPath;
    }
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
    {
        return indexPath;
    }
    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual void didDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView& tableView, const IndexPath& indexPath) {}

    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
    {
        return TableViewCellEditingStyle::Delete;
    }
    // The title of the button behind a swiped row.
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView& tableView,
                                                                        const IndexPath& indexPath);
    // Buttons that replace the delete button behind a swiped row (first is rightmost).
    virtual std::vector<TableViewRowAction> editActionsForRowAtIndexPath(TableView& tableView,
                                                                         const IndexPath& indexPath)
    {
        return {};
    }
    virtual bool shouldIndentWhileEditingRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
    {
        return true;
    }
    virtual void willBeginEditingRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual void didEndEditingRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
};

// A vertical list of rows in sections. Rows are laid out from their heights
// (all asked up front, or estimated until shown); only the rows inside the
// visible bounds have cells, which go back to a pool by reuse identifier when
// they scroll out and are handed out again by dequeueReusableCell.
class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;
    using HeaderFooterFactory = std::function<std::shared_ptr<TableViewHeaderFooterView>()>;

    // The default title of the button behind a swiped row.
    static const char* const kDefaultDeleteTitle;
    // Width of the section index along the right edge.
    static constexpr double kSectionIndexWidth = 15;

    explicit TableView(Rect frame = Rect(), TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    std::string className() const override { return "TableView"; }
    std::string dumpDetails() const override;

    TableViewStyle style() const { return style_; }

    // Weak (a screen held by shared_ptr) or plain (an owner that outlives the table).
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDataSource* dataSource() const { return dataSource_.get(); }
    // The table delegate is also its scroll view delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* tableDelegate() const { return tableDelegate_.get(); }

    // The rows' total height (brought up to date with the data source first).
    Size contentSize() const;

    // --- Metrics ------------------------------------------------------------
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);

    // --- Views around the rows ------------------------------------------------
    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Fills the table behind the rows and does not scroll.
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // --- Separators -----------------------------------------------------------
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    const Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);
    const EdgeInsets& separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& inset);
    const EdgeInsets& layoutMargins() const { return layoutMargins_; }
    void setLayoutMargins(const EdgeInsets& margins) { layoutMargins_ = margins; }
    // A plain table without a footer view draws separators for empty rows below the last row.
    bool showsEmptyRowSeparators() const;

    // --- Section index ------------------------------------------------------------
    std::vector<std::string> sectionIndexTitles();
    // As a tap on the index title at `index`: scrolls to the section it names.
    bool selectSectionIndexTitle(int index);
    const Color& sectionIndexColor() const { return sectionIndexColor_; }
    void setSectionIndexColor(const Color& color) { sectionIndexColor_ = color; }
    const Color& sectionIndexBackgroundColor() const { return sectionIndexBackgroundColor_; }
    void setSectionIndexBackgroundColor(const Color& color) { sectionIndexBackgroundColor_ = color; }
    int sectionIndexMinimumDisplayRowCount() const { return sectionIndexMinimumDisplayRowCount_; }
    void setSectionIndexMinimumDisplayRowCount(int count) { sectionIndexMinimumDisplayRowCount_ = count; }

    // --- Cells ------------------------------------------------------------------
    void registerClass(CellFactory factory, const std::string& identifier);
    // Registers the cell type T (constructed with the style and the identifier).
    template <class T>
    void registerClass(const std::string& identifier, TableViewCellStyle style = TableViewCellStyle::Default)
    {
        registerClass([identifier, style] { return std::make_shared<T>(style, identifier); }, identifier);
    }
    // A cell from the pool or a new one of the registered class; null when
    // none is free and no class is registered (the caller makes its own).
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // A cell from the pool or a new one of the registered class (null and a
    // log line when the identifier is not registered).
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
    void registerHeaderFooterClass(HeaderFooterFactory factory, const std::string& identifier);
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterView(const std::string& identifier);

    // --- Data -------------------------------------------------------------------
    // Asks the data source again for everything; the shown cells go back to the pool.
    void reloadData();
    void reloadSectionIndexTitles() { setNeedsLayout(); }
    int numberOfSections();
    int numberOfRowsInSection(int section);

    // Changes of rows and sections. Outside beginUpdates/endUpdates each call is
    // its own batch. Within one batch deletes and reloads name the rows as they
    // were before it, inserts as they are after it. The data source must agree
    // with the counts after the batch; when it does not, a line is logged and
    // the table reloads everything.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void insertSections(const std::set<int>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::set<int>& sections, TableViewRowAnimation animation);
    void reloadSections(const std::set<int>& sections, TableViewRowAnimation animation);
    void moveRowAtIndexPath(const IndexPath& from, const IndexPath& to);
    // Inserts rows (and deletes rows) for a long list that grows at its ends,
    // such as a chat's history: only the inserted rows are measured, the
    // others keep their heights, and the rows in view stay where they are on
    // screen (the content offset moves by what went in and out above them).
    // Deletes name rows as they were, inserts as they are after; the section
    // count stays. Inside beginUpdates/endUpdates it joins the batch as plain
    // inserts and deletes.
    void insertRowsKeepingVisibleRows(const std::vector<IndexPath>& inserts,
                                      const std::vector<IndexPath>& deletes = {});
    // The animation kind of the last row or section change (for tests and dumps).
    TableViewRowAnimation lastRowAnimation() const { return lastRowAnimation_; }

    // --- Geometry -----------------------------------------------------------------
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell);

    // --- Visible rows ---------------------------------------------------------------
    // The cell of a visible row, else null.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // The header or footer view shown for a section, else null.
    std::shared_ptr<View> headerViewForSection(int section);
    std::shared_ptr<View> footerViewForSection(int section);
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);
    void scrollToNearestSelectedRow(TableViewScrollPosition position, bool animated);

    // --- Selection --------------------------------------------------------------------
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on);
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool on) { allowsSelectionDuringEditing_ = on; }
    // In editing mode, editable rows tick on and off (as the MultiSelect editing style does).
    bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleSelectionDuringEditing_; }
    void setAllowsMultipleSelectionDuringEditing(bool on) { allowsMultipleSelectionDuringEditing_ = on; }
    // Whether a tap on the row may select it now (selection switches, editing mode, tick rows).
    bool canTapSelectRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    // Selection from code: the delegate is not told.
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    // Selection as by a tap on the row: highlight, will select, deselect the
    // previous row, select, did select. Returns whether a row was selected.
    bool tapRowAtIndexPath(const IndexPath& indexPath);
    // A tap on the accessory button of a row.
    void tapAccessoryButtonForRowAtIndexPath(const IndexPath& indexPath);

    // --- Editing ----------------------------------------------------------------------
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool editing, bool animated);
    // As a swipe to the left over the row: shows its confirmation buttons when
    // the data source lets the row be edited. Returns whether it opened.
    bool swipeToDeleteRowAtIndexPath(const IndexPath& indexPath);
    // The row showing its confirmation buttons, if any.
    std::optional<IndexPath> indexPathForSwipedRow() const { return swipedRow_; }
    // Whether a swipe would open the row's buttons.
    bool canSwipeRowAtIndexPath(const IndexPath& indexPath);
    // Closes an open row without deleting (a tap elsewhere, a scroll).
    void hideDeleteConfirmation();
    // As a tap on the swiped row's button at `index` (0: the delete button or
    // the first edit action).
    bool tapDeleteConfirmationButton(size_t index = 0);

    // --- Driving --------------------------------------------------------------------------
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

    // A sideways pan begins only to open an editable row (leftwards) or to close an open one.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

    void layoutSubviews() override;
    void draw(platform::Canvas& canvas) override;

protected:
    void contentOffsetDidChange() override;
    void contentInsetDidChange() override;
    void draggingWillBegin() override;
    // A sideways pan over a row opens (leftwards) or closes its swipe buttons.
    void handlePan(PanGestureRecognizer& recognizer) override;

private:
    struct SectionLayout {
        int rows = 0;
        double top = 0;           // section start (the header's top)
        double headerHeight = 0;
        double footerHeight = 0;
        std::string headerTitle;
        std::string footerTitle;
        // Deques, so that rows put in at either end cost only themselves.
        std::deque<double> heights;
        std::deque<char> measured;  // real height known (estimates are replaced once shown)
        // rows + 1 running positions: a row spans edges[r] to edges[r + 1],
        // less edges[0] (which is 0 after a full pass, below it once rows went
        // in at the top: only the rows above or below a change are moved).
        std::deque<double> edges{0.0};
        double rowTop(int r) const { return edges[static_cast<size_t>(r)] - edges.front(); }
        double rowsHeight() const { return edges.back() - edges.front(); }
        double rowsTop() const { return top + headerHeight; }
        double bottom() const { return rowsTop() + rowsHeight() + footerHeight; }
        // Row changes that keep the other rows' heights.
        void insertRow(int r, double height, bool isMeasured);
        void eraseRow(int r);
        void setHeight(int r, double height);
    };

    struct UpdateBatch {
        std::set<IndexPath> deletes;
        std::set<IndexPath> inserts;
        std::set<IndexPath> reloads;
        std::set<int> deletedSections;
        std::set<int> insertedSections;
        std::set<int> reloadedSections;
        bool empty() const
        {
            return deletes.empty() && inserts.empty() && reloads.empty() && deletedSections.empty() &&
                   insertedSections.empty() && reloadedSections.empty();
        }
    };

    std::shared_ptr<TableViewDataSource> lockedDataSource() const { return dataSource_.lock(); }
    std::shared_ptr<TableViewDelegate> lockedTableDelegate() const { return tableDelegate_.lock(); }

    void rebuildGeometry();
    void updateGeometryIfNeeded();
    void measureSection(int section, SectionLayout& layout);
    void recomputeOffsets();
    double realRowHeight(const IndexPath& indexPath);
    double resolvedHeaderHeight(int section, bool hasTitle);
    double resolvedFooterHeight(int section, bool hasTitle);
    double headerTop() const;
    void updateContentSize();
    bool validIndexPath(const IndexPath& indexPath);

    void ensureTiled();
    void tile();
    void visibleRange(const Rect& rect, std::vector<IndexPath>& rows);
    void configureCell(TableViewCell& cell, const IndexPath& indexPath);
    void recycleCell(const IndexPath& indexPath, std::shared_ptr<TableViewCell> cell, bool tellDelegate);
    void tileSectionViews(const Rect& visible);
    std::shared_ptr<View> makeSectionView(int section, bool header);
    void recycleSectionView(std::shared_ptr<View> view);
    void placeFixedViews();
    void layoutTableHeaderFooter();

    void applyBatch(UpdateBatch batch, TableViewRowAnimation animation);
    void queueOrApply(const std::function<void(UpdateBatch&)>& change, TableViewRowAnimation animation);

    bool selectFromUser(const IndexPath& target);
    TableViewCellEditingStyle editingStyleOf(const IndexPath& indexPath);
    bool multipleSelectionFor(const IndexPath& indexPath);
    void runConfirmationButton(const TableViewCell* cell, size_t index);

    DelegateRef<TableViewDataSource> dataSource_;
    DelegateRef<TableViewDelegate> tableDelegate_;
    TableViewStyle style_;

    double rowHeight_ = 44;
    double estimatedRowHeight_ = 0;
    double sectionHeaderHeight_ = kTableViewAutomaticDimension;
    double sectionFooterHeight_ = kTableViewAutomaticDimension;

    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> indexView_;

    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::rgb(200, 199, 204);
    EdgeInsets separatorInset_{0, TableViewCell::kMargin, 0, 0};
    EdgeInsets layoutMargins_{0, TableViewCell::kMargin, 0, TableViewCell::kMargin};
    Color sectionIndexColor_ = Color::systemBlue();
    Color sectionIndexBackgroundColor_ = Color::clear();
    int sectionIndexMinimumDisplayRowCount_ = 0;
    std::vector<std::string> indexTitles_;

    std::unordered_map<std::string, CellFactory> cellFactories_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewCell>>> cellPool_;
    std::unordered_map<std::string, HeaderFooterFactory> headerFooterFactories_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewHeaderFooterView>>> headerFooterPool_;

    std::vector<SectionLayout> sections_;
    bool geometryDirty_ = true;
    bool offsetsDirty_ = false;
    bool tilesDirty_ = true;
    bool dropVisibleOnTile_ = false;
    bool tiling_ = false;
    Size tiledSize_{-1, -1};
    double placedHeaderTop_ = 0;
    double placedFooterHeight_ = 0;

    std::map<IndexPath, std::shared_ptr<TableViewCell>> visibleCells_;
    std::map<int, std::shared_ptr<View>> headerViews_;
    std::map<int, std::shared_ptr<View>> footerViews_;
    std::set<IndexPath> selectedRows_;

    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool allowsSelectionDuringEditing_ = false;
    bool allowsMultipleSelectionDuringEditing_ = false;
    bool editing_ = false;
    std::optional<IndexPath> swipedRow_;

    int updateDepth_ = 0;
    UpdateBatch pendingBatch_;
    TableViewRowAnimation pendingAnimation_ = TableViewRowAnimation::None;
    TableViewRowAnimation lastRowAnimation_ = TableViewRowAnimation::None;

    std::optional<IndexPath> touchedRow_;
    Point touchStart_;
    bool swallowTouch_ = false;
    bool rowSwipe_ = false;
    std::optional<IndexPath> swipeStartRow_;
};

using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace ui
