/*
 * Builds a bottom sheet of text rows over the front screen. It has a dimming full-screen button,
 * an optional title bar, and a KTSheetView holding a table and a cancel button. build attaches
 * these parts to a host view, ties the sheet to the front screen, and slides it up. AlertPlacement
 * then re-seats it whenever the keyboard changes the space. A row tap travels from the table
 * through the sheet view's delegate to sheetViewDidSelectIndex, which runs the select block and
 * then dismisses. Background and cancel taps dismiss directly. closing_ makes each close path run
 * once, and leaveWithScreen removes everything without running any block.
 */
#include "foundation/alerts/KTActionSheet.h"

#include <algorithm>

#include "platform/ui/AlertPlacement.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/FloatingTie.h"
#include "platform/ui/Window.h"

std::string ktSheetEntryText(const KTSheetEntry& entry)
{
    // An entry is either plain text or a shared item; a null item yields empty text.
    if (const auto* text = std::get_if<std::string>(&entry)) {
        return *text;
    }
    const auto& item = std::get<std::shared_ptr<const KTSheetItem>>(entry);
    return item ? item->sheetItemText() : std::string();
}

double KTActionSheet::fontSizeForScreenHeight(double height)
{
    // Exactly 667 gives 20, taller gives 21, and shorter gives 17. For example, 568 gives 17 and
    // 736 gives 21.
    if (height == 667) {
        return 20;
    }
    return height > 667 ? 21 : 17;
}

// --- KTSheetCell ---------------------------------------------------------------

KTSheetCell::KTSheetCell(const std::string& reuseIdentifier)
    : TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    myLabel_ = std::make_shared<ui::Label>();
    myLabel_->setTextAlignment(platform::TextAlignment::Center);
    myLabel_->setTextColor(platform::Color::darkGray());
    divLine_ = std::make_shared<ui::View>();
    divLine_->setBackgroundColor(platform::Color::rgb(221, 221, 221));
    contentView()->addSubview(myLabel_);
    contentView()->addSubview(divLine_);
}

void KTSheetCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    // The label stops half a point short so the divider fills the last half point. For example, a
    // 50-point row gets a 49.5-point label and a line at y 49.5.
    myLabel_->setFrame(ui::Rect(0, 0, b.width(), b.height() - 0.5));
    divLine_->setFrame(ui::Rect(0, b.height() - 0.5, b.width(), 0.5));
}

// --- KTSheetView ---------------------------------------------------------------

KTSheetView::KTSheetView(ui::Rect frame) : View(frame)
{
    setBackgroundColor(platform::Color::rgb(238, 238, 238));
    tableView_ = std::make_shared<ui::TableView>();
    // The table reads its rows from this view and reports taps back to it.
    tableView_->setDataSource(static_cast<ui::TableViewDataSource*>(this));
    tableView_->setDelegate(static_cast<ui::TableViewDelegate*>(this));
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setScrollEnabled(false);
    tableView_->setBackgroundColor(platform::Color::white());
    divLine_ = std::make_shared<ui::View>();
    divLine_->setBackgroundColor(platform::Color::rgb(221, 221, 221));
    cancleButton_ = ui::Button::create(ui::ButtonType::Custom);
    cancleButton_->setTitle("取消", ui::ControlStateNormal);
    cancleButton_->setTitleColor(platform::Color::darkGray(), ui::ControlStateNormal);
    cancleButton_->setBackgroundColor(platform::Color::white());
    cancleButton_->titleLabel()->setFont(
        platform::Font::boldSystemFont(KTActionSheet::fontSizeForScreenHeight(ui::Screen::bounds().height())));
    addSubview(tableView_);
    addSubview(divLine_);
    addSubview(cancleButton_);
}

void KTSheetView::setDataSource(std::vector<KTSheetEntry> items)
{
    items_ = std::move(items);
    tableView_->reloadData();
}

void KTSheetView::layoutSubviews()
{
    const ui::Rect b = bounds();
    // The rows get the height left over after the cancel area, clamped at zero. The initial
    // zero-height frame gives zero rows.
    const double rows = std::max(0.0, b.height() - kCancelAreaHeight);
    tableView_->setFrame(ui::Rect(0, 0, b.width(), rows));
    // The rows scroll when more than show (over six, or fewer above the keyboard).
    tableView_->setScrollEnabled(double(items_.size()) * kRowHeight > rows);
    divLine_->setFrame(ui::Rect(0, rows, b.width(), 0.5));
    // The 5-point gap above the cancel button shows this view's grey background as a separator.
    cancleButton_->setFrame(ui::Rect(0, rows + 5, b.width(), kCancelAreaHeight - 5));
}

int KTSheetView::numberOfRowsInSection(ui::TableView&, int)
{
    return int(items_.size());
}

std::shared_ptr<ui::TableViewCell> KTSheetView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath)
{
    // A cell is reused by identifier, or a new one is made when none is free.
    auto cell = std::dynamic_pointer_cast<KTSheetCell>(tableView.dequeueReusableCell("KTSheetCell"));
    if (!cell) {
        cell = std::make_shared<KTSheetCell>("KTSheetCell");
    }
    cell->myLabel()->setText(ktSheetEntryText(items_.at(size_t(indexPath.row))));
    cell->myLabel()->setFont(
        platform::Font::systemFont(KTActionSheet::fontSizeForScreenHeight(ui::Screen::bounds().height())));
    return cell;
}

double KTSheetView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

void KTSheetView::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, false);
    std::string title;
    // The title is taken from the visible cell's label, or from the entry itself when no cell is
    // returned.
    if (auto cell = std::dynamic_pointer_cast<KTSheetCell>(tableView.cellForRowAtIndexPath(indexPath))) {
        title = cell->myLabel()->text();
    } else {
        title = ktSheetEntryText(items_.at(size_t(indexPath.row)));
    }
    if (delegate_) {
        delegate_->sheetViewDidSelectIndex(indexPath.row, title);
    }
}

// --- KTActionSheet -------------------------------------------------------------

namespace {

// Prefers the application delegate's window, then the key window. Returns that window's root view
// controller's view if there is one, else the window. Null means no host.
std::shared_ptr<ui::View> sheetHost()
{
    std::shared_ptr<ui::Window> window;
    if (auto* delegate = ui::Application::shared().delegate()) {
        window = delegate->window();
    }
    if (!window) {
        window = ui::Window::keyWindowShared();
    }
    if (!window) {
        return nullptr;
    }
    if (auto* root = window->rootViewController()) {
        return root->view();
    }
    return window;
}

}  // namespace

std::shared_ptr<KTActionSheet> KTActionSheet::create(const std::string& title, std::vector<KTSheetEntry> items)
{
    auto sheet = std::make_shared<KTActionSheet>();
    sheet->build(title, std::move(items));
    return sheet;
}

void KTActionSheet::build(const std::string& title, std::vector<KTSheetEntry> items)
{
    items_ = std::move(items);
    const ui::Rect screen = ui::Screen::bounds();
    const double W = screen.width();
    const double H = screen.height();
    auto host = sheetHost();
    // Without a host, nothing is added and the sheet's parts and tie stay empty.
    if (!host) {
        return;
    }
    host_ = host;
    // The closures hold only a weak reference, so they never keep the sheet alive.
    std::weak_ptr<KTActionSheet> weak = std::static_pointer_cast<KTActionSheet>(sharedView());
    // It belongs to the screen in front.
    tie_ = ui::floatOver(*host, sharedView(), ui::FloatOwner::frontScreen(), [weak] {
        if (auto self = weak.lock()) {
            self->leaveWithScreen();
        }
    });

    // The background and the cancel button share this closure, so both close the sheet the same
    // way.
    auto dismiss = [weak](ui::Control&) {
        if (auto self = weak.lock()) {
            self->dismissSheetView();
        }
    };
    bgButton_ = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, W, H));
    bgButton_->setBackgroundColor(platform::Color::black());
    bgButton_->setAlpha(0.2);
    bgButton_->addAction(ui::ControlEventTouchUpInside, dismiss);
    host->addSubview(bgButton_);

    if (!title.empty()) {
        // The title bar starts just below the screen, at y = H, so it can slide up with the rows.
        myTitleBtn_ = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, H, W, 50));
        myTitleBtn_->setBackgroundColor(platform::Color::white());
        myTitleBtn_->setTitle(title, ui::ControlStateNormal);
        myTitleBtn_->setTitle(title, ui::ControlStateHighlighted);
        myTitleBtn_->setTitleColor(platform::Color::darkGray(), ui::ControlStateNormal);
        myTitleBtn_->setTitleColor(platform::Color::darkGray(), ui::ControlStateHighlighted);
        myTitleBtn_->titleLabel()->setFont(platform::Font::systemFont(fontSizeForScreenHeight(H)));
        host->addSubview(myTitleBtn_);
    }

    // The rows start 50 points below the screen with zero height; pushSheetView animates them into
    // place.
    sheetView_ = std::make_shared<KTSheetView>(ui::Rect(0, H + 50, W, 0));
    sheetView_->setDelegate(this);
    sheetView_->setDataSource(items_);
    sheetView_->cancleButton()->addAction(ui::ControlEventTouchUpInside, dismiss);
    host->addSubview(sheetView_);
    pushSheetView();
    // With the keyboard coming, going or changing the sheet stands again on
    // the foot of the room above it.
    placement_.follow([weak] {
        // Skipped once closing has begun, so a keyboard change cannot pull a departing sheet back
        // up.
        if (auto self = weak.lock(); self && !self->closing_) {
            self->placeSheetView();
        }
    });
}

void KTActionSheet::placeSheetView()
{
    auto host = host_.lock();
    if (!host) {
        return;
    }
    const double W = host->bounds().width();
    const ui::SheetRoom room = ui::AlertPlacement::sheetRoom(*host);
    // The rows that fit the room above the title bar and the cancel area, at
    // least one.
    const double titleHeight = myTitleBtn_ ? 50 : 0;
    // int() truncates, so a room leaving 3.9 rows' worth of height fits 3. A negative result is
    // lifted to 1 on the next line.
    const int fit = int((room.height() - titleHeight - KTSheetView::kCancelAreaHeight) / KTSheetView::kRowHeight);
    // Takes the smallest of the item count, kMaxVisibleRows, and the fit. For example, ten items
    // in a room fitting four show four, and the table scrolls. Zero items leave only the cancel
    // area.
    const int visible = std::min({int(items_.size()), kMaxVisibleRows, std::max(fit, 1)});
    sheetHeight_ = visible * KTSheetView::kRowHeight + KTSheetView::kCancelAreaHeight;
    if (myTitleBtn_) {
        // The title bar sits directly above the rows, and both are measured up from room.foot.
        myTitleBtn_->setFrame(ui::Rect(0, room.foot - sheetHeight_ - 50, W, 50));
    }
    sheetView_->setFrame(ui::Rect(0, room.foot - sheetHeight_, W, sheetHeight_));
}

// A later call replaces both blocks.
void KTActionSheet::didFinishSelectIndex(Block select, Block cancel)
{
    selectBlock_ = std::move(select);
    cancelBlock_ = std::move(cancel);
}

void KTActionSheet::pushSheetView()
{
    ui::animate(kAnimationDuration, [this] {
        // Placing the sheet inside the animation makes its frames slide from their below-screen
        // start.
        placeSheetView();
        bgButton_->setAlpha(0.2);
    });
}

void KTActionSheet::sheetViewDidSelectIndex(int index, const std::string& title)
{
    // Once closing has begun, further row taps are ignored.
    if (closing_) {
        return;
    }
    if (tie_ && !tie_->holds()) {
        // Its screen went: the choice runs nothing.
        leaveWithScreen();
        return;
    }
    // The strong reference keeps the sheet alive while the select block runs, even if the block
    // drops the owner's reference.
    auto keep = sharedView();
    if (selectBlock_) {
        // Calling a copy leaves the running block intact if it replaces selectBlock_ through
        // didFinishSelectIndex.
        auto block = selectBlock_;
        block(index, title);
    }
    // A selection then dismisses, which also calls the cancel block with (0, "").
    dismissSheetView();
}

void KTActionSheet::leaveWithScreen()
{
    // Setting closing_ blocks later taps and placement updates; this path runs no block and no
    // animation.
    closing_ = true;
    placement_.stop();
    auto keep = sharedView();
    for (const auto& part :
         {std::static_pointer_cast<ui::View>(sheetView_), std::static_pointer_cast<ui::View>(bgButton_),
          std::static_pointer_cast<ui::View>(myTitleBtn_)}) {
        // The title bar is null when the sheet has no title, so it is skipped here.
        if (part) {
            part->removeFromSuperview();
        }
    }
    removeFromSuperview();
}

void KTActionSheet::dismissSheetView()
{
    // A second tap while the sheet slides away closes nothing more.
    if (closing_) {
        return;
    }
    closing_ = true;
    placement_.stop();
    auto keep = sharedView();
    if (cancelBlock_) {
        auto block = cancelBlock_;
        // The cancel block always receives index 0 and an empty title, whether the close came from
        // cancel, the background or a selection.
        block(0, "");
    }
    // The sheet slides to just below the screen bounds, not below the placement room.
    const ui::Rect screen = ui::Screen::bounds();
    const double W = screen.width();
    const double H = screen.height();
    ui::animate(
        kAnimationDuration,
        [this, W, H] {
            if (myTitleBtn_) {
                myTitleBtn_->setFrame(ui::Rect(0, H, W, 50));
            }
            sheetView_->setFrame(ui::Rect(0, H + 50, W, sheetHeight_));
            bgButton_->setAlpha(0);
        },
        [keep](bool) {
            auto* self = static_cast<KTActionSheet*>(keep.get());
            self->sheetView_->removeFromSuperview();
            self->bgButton_->removeFromSuperview();
            if (self->myTitleBtn_) {
                self->myTitleBtn_->removeFromSuperview();
            }
            self->removeFromSuperview();
        });
}
