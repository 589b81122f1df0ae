#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"

namespace ui {

class Label;
class ImageView;
class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
// MultiSelect (Delete and Insert together) ticks rows in editing mode.
enum class TableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2, MultiSelect = 3 };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

// A button offered behind a row swiped to the left.
struct TableViewRowAction {
    enum class Style { Default, Destructive, Normal };

    Style style = Style::Default;
    std::string title;
    // Clear: the style's colour (red for Default and Destructive, grey for Normal).
    Color backgroundColor = Color::clear();
    std::function<void(const TableViewRowAction& action, const IndexPath& indexPath)> handler;

    Color effectiveBackgroundColor() const;
};

// One row of a table. The subviews a row shows go into `contentView`; the
// standard styles fill `textLabel`, `detailTextLabel` and `imageView`.
class TableViewCell : public View {
public:
    // Thickness of a row separator (one pixel at scale 2).
    static constexpr double kSeparatorHeight = 0.5;
    // Space the standard layouts keep at the left and right edges.
    static constexpr double kMargin = 15;

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           const std::string& reuseIdentifier = std::string());
    ~TableViewCell() override;

    std::string className() const override { return "TableViewCell"; }
    std::string accessibilityText() const override;
    std::string dumpDetails() const override;

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const std::string& identifier) { reuseIdentifier_ = identifier; }

    // The table showing this row, or null.
    TableView* tableView() const { return tableView_; }

    // --- Content ------------------------------------------------------------
    View* contentView() const { return contentView_.get(); }
    const std::shared_ptr<View>& contentViewShared() const { return contentView_; }
    // The standard label (every style has one).
    Label* textLabel() const;
    std::shared_ptr<Label> textLabelShared() const;
    // The second label of the Value1, Value2 and Subtitle styles; null in Default.
    Label* detailTextLabel() const;
    std::shared_ptr<Label> detailTextLabelShared() const;
    // The picture at the leading edge; takes space only while it shows a picture.
    ImageView* imageView() const;
    std::shared_ptr<ImageView> imageViewShared() const;

    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    // --- Accessory ----------------------------------------------------------
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // A custom accessory replaces the type's.
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    TableViewCellAccessoryType editingAccessoryType() const { return editingAccessoryType_; }
    void setEditingAccessoryType(TableViewCellAccessoryType type) { editingAccessoryType_ = type; }
    // The accessory as shown now (custom, built-in, or null).
    View* currentAccessoryView() const { return shownAccessory_.get(); }

    // --- State --------------------------------------------------------------
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    virtual void setHighlighted(bool highlighted, bool animated);
    // The selection (or highlight) shows: drawn in the selection colour.
    bool showsSelection() const;

    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);
    bool showsReorderControl() const { return showsReorderControl_; }
    void setShowsReorderControl(bool on) { showsReorderControl_ = on; }
    bool shouldIndentWhileEditing() const { return shouldIndentWhileEditing_; }
    void setShouldIndentWhileEditing(bool on) { shouldIndentWhileEditing_ = on; }
    // The editing control shown while editing (set by the table for editable rows).
    TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    // Width the editing control takes at the leading edge.
    static constexpr double kEditingControlWidth = 38;
    // The row has been swiped open and shows its confirmation buttons.
    bool showingDeleteConfirmation() const { return !confirmationButtons_.empty(); }
    const std::vector<std::shared_ptr<View>>& confirmationButtons() const { return confirmationButtons_; }

    int indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(int level) { indentationLevel_ = level; }
    double indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(double width) { indentationWidth_ = width; }

    // The separator under this row runs from separatorInset.left to the right
    // edge minus separatorInset.right. Unset: the table's inset.
    EdgeInsets separatorInset() const;
    void setSeparatorInset(const EdgeInsets& inset) { separatorInset_ = inset; }
    bool hasOwnSeparatorInset() const { return separatorInset_.has_value(); }
    const EdgeInsets& layoutMargins() const { return layoutMargins_; }
    void setLayoutMargins(const EdgeInsets& margins) { layoutMargins_ = margins; }
    bool preservesSuperviewLayoutMargins() const { return preservesSuperviewLayoutMargins_; }
    void setPreservesSuperviewLayoutMargins(bool on) { preservesSuperviewLayoutMargins_ = on; }
    // Whether the table draws a separator under this row.
    bool showsSeparator() const { return separatorShown_; }

    // Called before the table hands out this cell again.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void draw(platform::Canvas& canvas) override;

private:
    friend class TableView;

    void ensureAccessory();
    void updateLabelHighlight();
    void layoutStandardViews(const Rect& content);
    double accessoryReservedWidth() const;
    static std::shared_ptr<View> makeConfirmationButton(const TableViewRowAction& action, std::function<void()> tap);
    void showConfirmation(std::vector<std::shared_ptr<View>> buttons, std::vector<TableViewRowAction> actions);
    void hideConfirmation();

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    TableView* tableView_ = nullptr;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellAccessoryType editingAccessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> shownAccessory_;
    TableViewCellAccessoryType shownAccessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
    bool showsReorderControl_ = false;
    bool shouldIndentWhileEditing_ = true;
    int indentationLevel_ = 0;
    double indentationWidth_ = 10;
    std::optional<EdgeInsets> separatorInset_;
    EdgeInsets layoutMargins_{8, 8, 8, 8};
    bool preservesSuperviewLayoutMargins_ = false;
    // Set by the table that shows the row.
    bool separatorShown_ = false;
    EdgeInsets tableSeparatorInset_{0, kMargin, 0, 0};
    Color separatorColor_ = Color::rgb(200, 199, 204);
    std::vector<std::shared_ptr<View>> confirmationButtons_;
    std::vector<TableViewRowAction> confirmationActions_;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

// A reusable section header or footer with a title label.
class TableViewHeaderFooterView : public View {
public:
    explicit TableViewHeaderFooterView(const std::string& reuseIdentifier = std::string());

    std::string className() const override { return "TableViewHeaderFooterView"; }
    std::string accessibilityText() const override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const std::string& identifier) { reuseIdentifier_ = identifier; }
    View* contentView() const { return contentView_.get(); }
    Label* textLabel() const;
    std::shared_ptr<Label> textLabelShared() const { return textLabel_; }

    virtual void prepareForReuse() {}
    void layoutSubviews() override;

private:
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
};

}  // namespace ui
