#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/AlertPlacement.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace ui {
class FloatingTie;
}

// An item the list sheet shows by a name of its own (the region records).
class KTSheetItem {
public:
    virtual ~KTSheetItem() = default;
    virtual std::string sheetItemText() const = 0;
};

// A sheet item: a text shown as it is, or a record shown by its name.
using KTSheetEntry = std::variant<std::string, std::shared_ptr<const KTSheetItem>>;
std::string ktSheetEntryText(const KTSheetEntry& entry);

class KTSheetViewDelegate {
public:
    virtual ~KTSheetViewDelegate() = default;
    virtual void sheetViewDidSelectIndex(int index, const std::string& title) = 0;
};

// One row of the list: the item's text and a thin divider.
class KTSheetCell : public ui::TableViewCell {
public:
    explicit KTSheetCell(const std::string& reuseIdentifier);
    std::string className() const override { return "KTSheetCell"; }
    const std::shared_ptr<ui::Label>& myLabel() const { return myLabel_; }
    const std::shared_ptr<ui::View>& divLine() const { return divLine_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> myLabel_;
    std::shared_ptr<ui::View> divLine_;
};

// The list part: rows of 50 points, then a divider and the cancel button in
// the 55 points below them. Scrolls only when not all rows show.
class KTSheetView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 50;
    static constexpr double kCancelAreaHeight = 55;

    explicit KTSheetView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "KTSheetView"; }

    void setDelegate(KTSheetViewDelegate* delegate) { delegate_ = delegate; }
    void setDataSource(std::vector<KTSheetEntry> items);
    const std::vector<KTSheetEntry>& dataSource() const { return items_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::Button>& cancleButton() const { return cancleButton_; }

    void layoutSubviews() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    KTSheetViewDelegate* delegate_ = nullptr;
    std::vector<KTSheetEntry> items_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::View> divLine_;
    std::shared_ptr<ui::Button> cancleButton_;
};

// A picker that slides up from the bottom of the application's root screen:
// a dimming button, an optional title bar, at most 6 visible rows and a
// cancel button. With the keyboard up it stands above the keyboard and its
// bar, with as many rows as fit there (see ui::AlertPlacement). Creating it
// shows it; it removes itself when it closes.
class KTActionSheet : public ui::View, public KTSheetViewDelegate {
public:
    using Block = std::function<void(int index, const std::string& title)>;
    static constexpr double kAnimationDuration = 0.2;
    static constexpr int kMaxVisibleRows = 6;

    // Builds the sheet on the host and starts sliding it in.
    static std::shared_ptr<KTActionSheet> create(const std::string& title, std::vector<KTSheetEntry> items);

    std::string className() const override { return "KTActionSheet"; }

    void didFinishSelectIndex(Block select, Block cancel);
    double sheetHeight() const { return sheetHeight_; }
    const std::vector<KTSheetEntry>& dataSource() const { return items_; }
    const std::shared_ptr<ui::Button>& bgButton() const { return bgButton_; }
    const std::shared_ptr<ui::Button>& myTitleBtn() const { return myTitleBtn_; }
    const std::shared_ptr<KTSheetView>& sheetView() const { return sheetView_; }
    ui::View* hostView() const { return host_.lock().get(); }

    // Font size of the rows, the cancel button and the title for the screen height.
    static double fontSizeForScreenHeight(double height);

    void pushSheetView();
    // Closes once: later calls while the sheet slides away do nothing.
    void dismissSheetView();
    void sheetViewDidSelectIndex(int index, const std::string& title) override;

    KTActionSheet() = default;

private:
    void build(const std::string& title, std::vector<KTSheetEntry> items);
    // Puts the title bar and the list on the foot of the room they stand in.
    void placeSheetView();
    // The screen it was shown for went: it leaves at once, reporting nothing.
    void leaveWithScreen();

    std::weak_ptr<ui::View> host_;
    std::shared_ptr<ui::Button> bgButton_;
    std::shared_ptr<ui::Button> myTitleBtn_;
    std::shared_ptr<KTSheetView> sheetView_;
    std::vector<KTSheetEntry> items_;
    double sheetHeight_ = 0;
    bool closing_ = false;
    // To the screen in front when it was made: the sheet goes with it.
    std::shared_ptr<ui::FloatingTie> tie_;
    Block selectBlock_;
    Block cancelBlock_;
    ui::AlertPlacement placement_;
};
