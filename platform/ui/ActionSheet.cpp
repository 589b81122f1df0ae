/*
 * Builds, lays out and reports on a sheet of buttons in the overlay panel base class. The
 * constructor fixes the index order (destructive, other titles, cancel). rebuild makes the view
 * tree: a rounded scrolling group holding the title and the non-cancel buttons with hairlines
 * between them, and a separately rounded cancel button. layoutSubviews then sizes that tree to the
 * room AlertPlacement reports. showInView picks the owning screen and enters the overlay; arrive
 * tells the delegate, starts placement and puts the sheet on screen, and withdrawn and
 * reportDidDismiss stop placement again.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/AlertMetrics.h"
#include "platform/ui/AlertPlacement.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/FloatingTie.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
constexpr double kRowHeight = 57;
constexpr double kSheetCornerRadius = 13;
constexpr double kSeparator = 0.5;
}  // namespace

ActionSheet::ActionSheet(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                         const std::optional<std::string>& cancelButtonTitle,
                         const std::optional<std::string>& destructiveButtonTitle,
                         const std::vector<std::string>& otherTitles)
    : OverlayPanel(Screen::bounds()), title_(title), delegate_(std::move(delegate))
{
    // Each optional title takes the next free slot, so from an empty list "Delete", {"A","B"},
    // "Cancel" gives destructive 0, others 1 and 2, cancel 3.
    if (destructiveButtonTitle) {
        destructiveIndex_ = int(buttonTitles_.size());
        buttonTitles_.push_back(*destructiveButtonTitle);
    }
    for (const auto& t : otherTitles) {
        buttonTitles_.push_back(t);
    }
    if (cancelButtonTitle) {
        cancelIndex_ = int(buttonTitles_.size());
        buttonTitles_.push_back(*cancelButtonTitle);
    }
    // Dims everything behind the sheet; the whole panel spans the screen, which is how
    // touchesEnded sees taps outside the sheet.
    setBackgroundColor(Color::black().withAlpha(0.4));
}

std::shared_ptr<ActionSheet> ActionSheet::create(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                                                 const std::optional<std::string>& cancelButtonTitle,
                                                 const std::optional<std::string>& destructiveButtonTitle,
                                                 const std::vector<std::string>& otherTitles)
{
    return std::make_shared<ActionSheet>(title, std::move(delegate), cancelButtonTitle, destructiveButtonTitle,
                                         otherTitles);
}

// Returns the lowest index that is neither cancel nor destructive, or -1 when every button is one
// of those two (or there are none); in the example above that is 1.
int ActionSheet::firstOtherButtonIndex() const
{
    for (int i = 0; i < int(buttonTitles_.size()); ++i) {
        if (i != cancelIndex_ && i != destructiveIndex_) {
            return i;
        }
    }
    return -1;
}

// Rebuilds the tree from scratch, so title or button changes take effect on the next rebuild;
// separators_ is cleared first because the lambda appends each new hairline in top-to-bottom
// order, the order layoutSubviews consumes them in.
void ActionSheet::rebuild()
{
    removeAllSubviews();
    panel_ = std::make_shared<View>();
    addSubview(panel_);
    group_ = std::make_shared<ScrollView>();
    group_->setCornerRadius(kSheetCornerRadius);
    group_->setClipsToBounds(true);
    panel_->addSubview(group_);
    titleLabel_.reset();
    separators_.clear();
    auto separator = [this] {
        auto line = std::make_shared<View>();
        line->setBackgroundColor(Color::rgb(205, 205, 210));
        line->setUserInteractionEnabled(false);
        separators_.push_back(line);
        return line;
    };
    if (!title_.empty()) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setFont(platform::Font::systemFont(13));
        titleLabel_->setTextColor(Color::gray());
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setText(title_);
        titleLabel_->setBackgroundColor(Color::white().withAlpha(0.97));
        group_->addSubview(titleLabel_);
    }
    buttons_.clear();
    // With a title the first button already needs a hairline above it; without one the first
    // button has none.
    bool first = !titleLabel_;
    for (int i = 0; i < int(buttonTitles_.size()); ++i) {
        auto button =
            makeButton(i, i == cancelIndex_ ? platform::Font::boldSystemFont(20) : platform::Font::systemFont(20));
        button->setBackgroundColor(Color::white().withAlpha(0.97));
        if (i == destructiveIndex_) {
            button->setTitleColor(Color::rgb(255, 59, 48));
        }
        buttons_.push_back(button);
        // Cancel neither gets a hairline nor clears `first`, so the group holds exactly one
        // hairline fewer than its rows.
        if (i == cancelIndex_) {
            // Cancel stands apart, below a gap, rounded on its own.
            button->setCornerRadius(kSheetCornerRadius);
            button->setClipsToBounds(true);
            panel_->addSubview(button);
            continue;
        }
        group_->addSubview(button);
        if (!first) {
            group_->addSubview(separator());
        }
        first = false;
    }
    // Laid out at once so every frame is set before the sheet goes on screen.
    setNeedsLayout();
    layoutSubviews();
}

void ActionSheet::layoutSubviews()
{
    // Nothing to place until rebuild has made the panel.
    if (!panel_) {
        return;
    }
    Rect b = bounds();
    double w = b.width() - 2 * kSheetMargin;
    double y = 0;
    size_t line = 0;
    auto placeSeparator = [&](double at) {
        if (line < separators_.size()) {
            separators_[line++]->setFrame(Rect(0, at, w, kSeparator));
        }
    };
    // The title gets 14 points above and below its text, with 16 points of inset on each side for
    // wrapping.
    if (titleLabel_) {
        Size s = titleLabel_->sizeThatFits({w - 32, 0});
        titleLabel_->setFrame(Rect(0, y, w, s.height + 28));
        y += s.height + 28;
    }
    // The same `first` rule as rebuild, so the nth hairline placed is the nth one built;
    // placeSeparator ignores any beyond those.
    bool first = !titleLabel_;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (int(i) == cancelIndex_) {
            continue;
        }
        if (!first) {
            placeSeparator(y);
            y += kSeparator;
        }
        first = false;
        buttons_[i]->setFrame(Rect(0, y, w, kRowHeight));
        y += kRowHeight;
    }
    // Choices that do not fit the room above the keyboard scroll; the cancel
    // button stays whole below them.
    const SheetRoom room = AlertPlacement::sheetRoom(*this);
    const bool cancel = cancelIndex_ >= 0 && size_t(cancelIndex_) < buttons_.size();
    // Space under the group: one row for cancel plus a margin gap when the group has content; with
    // only a cancel button y is 0 and below is one row.
    const double below = cancel ? kRowHeight + (y > 0 ? kSheetMargin : 0) : 0;
    // Three rows with two hairlines give y = 3 × 57 + 2 × 0.5 = 172; the group shows all 172 if
    // the room allows, otherwise what fits above cancel, but never less than one row.
    const double shown = std::min(y, std::max(kRowHeight, room.height() - 2 * kSheetMargin - below));
    group_->setContentSize({w, y});
    // When everything fits, any earlier scroll is undone so the top row is not left shifted.
    if (shown >= y) {
        group_->setContentOffset({0, 0});
    }
    group_->setFrame(Rect(0, 0, w, shown));
    group_->setHidden(y <= 0);
    if (cancel) {
        buttons_[size_t(cancelIndex_)]->setFrame(Rect(0, shown + below - kRowHeight, w, kRowHeight));
    }
    // The panel's bottom edge sits one margin above the foot of the room.
    panel_->setFrame(Rect(kSheetMargin, room.foot - shown - below - kSheetMargin, w, shown + below));
}

void ActionSheet::showInView(View* view)
{
    // Ignored while already shown, or when sharedView() yields nothing to put in the overlay.
    if (visible_ || !sharedView()) {
        return;
    }
    // Owner order: the screen showing `view`, else the delegate if it is a ViewController, else
    // the front screen.
    auto listener = delegate();
    if (view) {
        enterOverlay(FloatOwner::screenShowing(*view));
    } else if (auto* screen = dynamic_cast<ViewController*>(listener.get())) {
        enterOverlay(FloatOwner::screen(*screen));
    } else {
        enterOverlay(FloatOwner::frontScreen());
    }
}

void ActionSheet::arrive()
{
    if (auto listener = delegate()) {
        listener->willPresentActionSheet(*this);
    }
    placement_.follow(*this);
    putOnScreen();
}

void ActionSheet::withdrawn()
{
    placement_.stop();
}

// The delegate hears first; the handler is copied so it survives even if the call replaces
// clickHandler_.
void ActionSheet::reportClicked(int index)
{
    if (auto d = delegate()) {
        d->actionSheetClickedButtonAtIndex(*this, index);
    }
    if (auto handler = clickHandler_) {
        handler(*this, index);
    }
}

void ActionSheet::reportWillDismiss(int index)
{
    if (auto d = delegate()) {
        d->actionSheetWillDismissWithButtonIndex(*this, index);
    }
}

void ActionSheet::reportDidDismiss(int index)
{
    placement_.stop();
    if (auto d = delegate()) {
        d->actionSheetDidDismissWithButtonIndex(*this, index);
    }
}

// Only the first touch counts, and only when a cancel button exists; taps inside the panel are
// left to its buttons.
void ActionSheet::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    // A tap on the dimmed area outside the panel.
    if (cancelIndex_ >= 0 && !touches.empty() && panel_ &&
        !panel_->frame().contains(touches.front().locationInView(this))) {
        tapButton(cancelIndex_);
    }
}

// The tag is listed only when it is not zero.
std::string ActionSheet::dumpDetails() const
{
    std::string d = "title=\"" + title_ + "\"";
    if (tag() != 0) {
        d += " tag=" + std::to_string(tag());
    }
    return d;
}

}  // namespace ui
