/*
 * Builds table rows and section header/footer views. A cell owns a content view holding a text
 * label, an image view and, except in the Default style, a detail label; background,
 * selected-background, accessory and swipe buttons are separate subviews of the cell itself.
 * Setters only record state and call setNeedsLayout. layoutSubviews then settles which accessory
 * is shown, slides the content and accessory left by the width of any swipe buttons, and passes
 * the content bounds to layoutStandardViews, which places the labels for the chosen style. draw
 * paints the flat selection fill, the editing control and the separator, while showConfirmation
 * and hideConfirmation lay out at once so a swipe takes effect immediately.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewHelpers.h"

namespace ui {

namespace {

// Flat fill that draw paints when the row shows its selection and has no selected-background view.
const Color kSelectionColor = Color::rgb(217, 217, 217);
// Grey used only for the right-aligned detail text of the Value1 style.
const Color kDetailColor = Color::rgb(142, 142, 147);
// Space between the accessory and the content view.
constexpr double kAccessoryGap = 10;
// Smallest width of a button behind a swiped row; titles get 15 points each side.
constexpr double kConfirmationMinWidth = 74;
constexpr double kConfirmationPadding = 15;

// The accessories the platform draws itself.
class AccessoryView : public View {
public:
    // Frame starts at the origin at the type's fixed size; only the two detail-button types accept
    // touches, so a tap on a chevron or checkmark is not handled here.
    explicit AccessoryView(TableViewCellAccessoryType type) : type_(type)
    {
        setFrame(Rect(Point(), sizeFor(type)));
        setUserInteractionEnabled(hasButton());
    }

    // None, and any value not listed, gives a zero size, which ensureAccessory never builds
    // because it skips None.
    static Size sizeFor(TableViewCellAccessoryType type)
    {
        switch (type) {
        case TableViewCellAccessoryType::DisclosureIndicator:
            return {8, 13};
        case TableViewCellAccessoryType::Checkmark:
            return {14, 11};
        case TableViewCellAccessoryType::DetailButton:
            return {22, 22};
        case TableViewCellAccessoryType::DetailDisclosureButton:
            return {42, 22};
        case TableViewCellAccessoryType::None:
            break;
        }
        return {0, 0};
    }

    bool hasButton() const
    {
        return type_ == TableViewCellAccessoryType::DetailButton ||
               type_ == TableViewCellAccessoryType::DetailDisclosureButton;
    }

    std::string className() const override { return "TableViewCellAccessory"; }
    std::string dumpDetails() const override
    {
        switch (type_) {
        case TableViewCellAccessoryType::DisclosureIndicator:
            return "disclosure";
        case TableViewCellAccessoryType::Checkmark:
            return "checkmark";
        case TableViewCellAccessoryType::DetailButton:
            return "detail";
        case TableViewCellAccessoryType::DetailDisclosureButton:
            return "detail-disclosure";
        case TableViewCellAccessoryType::None:
            break;
        }
        return {};
    }

    // Does nothing; the tap is acted on only when the touch ends.
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override {}
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override
    {
        // The detail button reports through the table's delegate.
        for (View* v = superview(); v; v = v->superview()) {
            if (auto* cell = dynamic_cast<TableViewCell*>(v)) {
                if (TableView* table = cell->tableView()) {
                    if (auto path = table->indexPathForCell(cell)) {
                        table->tapAccessoryButtonForRowAtIndexPath(*path);
                    }
                }
                // The search stops at the first enclosing cell even when it has no table or index
                // path, so no outer cell is ever reached and nothing is reported in that case.
                return;
            }
        }
    }

    // The disclosure chevron is two grey 2-point strokes meeting at the right edge's vertical
    // middle; the checkmark bends at 38% of the width and uses the tint colour.
    void draw(platform::Canvas& canvas) override
    {
        Rect b = bounds();
        Color grey = Color::rgb(199, 199, 204);
        Color tint = tintColor();
        switch (type_) {
        case TableViewCellAccessoryType::DisclosureIndicator:
            canvas.strokeLine({1, 1}, {b.width() - 1.5, b.height() / 2}, 2, grey);
            canvas.strokeLine({b.width() - 1.5, b.height() / 2}, {1, b.height() - 1}, 2, grey);
            break;
        case TableViewCellAccessoryType::Checkmark:
            canvas.strokeLine({1, b.height() / 2}, {b.width() * 0.38, b.height() - 1.5}, 2, tint);
            canvas.strokeLine({b.width() * 0.38, b.height() - 1.5}, {b.width() - 1, 1}, 2, tint);
            break;
        case TableViewCellAccessoryType::DetailButton:
        case TableViewCellAccessoryType::DetailDisclosureButton: {
            // The circle is always 22 by 22 at the origin, so in the 42-wide detail-disclosure
            // form the chevron uses the rightmost 8 points: x = 34 and y = (22 - 13) / 2 = 4.5.
            Rect circle(0, 0, 22, 22);
            canvas.strokeEllipse(circle.insetBy(1, 1), 1, tint);
            canvas.drawText("i", circle.insetBy(0, 3), platform::Font::systemFont(14), tint,
                            platform::TextAlignment::Center);
            if (type_ == TableViewCellAccessoryType::DetailDisclosureButton) {
                double x = b.width() - 8;
                double y = (b.height() - 13) / 2;
                canvas.strokeLine({x + 1, y + 1}, {x + 6.5, y + 6.5}, 2, grey);
                canvas.strokeLine({x + 6.5, y + 6.5}, {x + 1, y + 12}, 2, grey);
            }
            break;
        }
        case TableViewCellAccessoryType::None:
            break;
        }
    }

private:
    // Fixed at construction; ensureAccessory builds a new view whenever the wanted type changes.
    TableViewCellAccessoryType type_;
};

// A button behind a swiped row.
class ConfirmationButton : public Control {
public:
    ConfirmationButton(std::string title, Color color) : title_(std::move(title)) { setBackgroundColor(color); }

    std::string className() const override { return "TableViewRowActionButton"; }
    std::string accessibilityText() const override { return title_; }
    // Ignores the proposed size and returns height 0, leaving the height to the cell's layout. A
    // 40.3-wide title gives ceil 41 + 30 = 71, raised to the 74 minimum; a 60-wide title gives 90.
    Size sizeThatFits(Size) const override
    {
        Size text = platform::measureText(title_, font(), Size());
        return {std::max(kConfirmationMinWidth, std::ceil(text.width) + 2 * kConfirmationPadding), 0};
    }
    // The same font is used for measuring and drawing, so the measured width matches the drawn
    // title.
    static platform::Font font() { return platform::Font::systemFont(17); }

    void draw(platform::Canvas& canvas) override
    {
        Rect b = bounds();
        double lineHeight = font().lineHeight();
        // The title is centred vertically as one line of the font's line height, always drawn in
        // white.
        canvas.drawText(title_, Rect(0, (b.height() - lineHeight) / 2, b.width(), lineHeight), font(), Color::white(),
                        platform::TextAlignment::Center);
    }

private:
    std::string title_;
};

}  // namespace

// An explicit colour wins unless it is clear; otherwise Normal actions get grey and every other
// style gets red.
Color TableViewRowAction::effectiveBackgroundColor() const
{
    if (!backgroundColor.isClear()) {
        return backgroundColor;
    }
    return style == Style::Normal ? Color::rgb(199, 199, 204) : Color::rgb(255, 59, 48);
}

// --- TableViewCell -------------------------------------------------------------------------

TableViewCell::TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(reuseIdentifier)
{
    setBackgroundColor(Color::white());
    // Starts at the cell's initial 320 by 44 bounds; layoutSubviews re-frames it on each pass.
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);

    textLabel_ = std::make_shared<Label>();
    textLabel_->setBackgroundColor(Color::clear());
    // Value2 turns the text label into a small, blue, right-aligned title for the fixed-width
    // column that layoutStandardViews gives it.
    textLabel_->setFont(platform::Font::systemFont(style == TableViewCellStyle::Value2 ? 12 : 17));
    textLabel_->setTextColor(style == TableViewCellStyle::Value2 ? Color::systemBlue() : Color::black());
    if (style == TableViewCellStyle::Value2) {
        textLabel_->setTextAlignment(platform::TextAlignment::Right);
    }
    contentView_->addSubview(textLabel_);

    // The Default style has no detail label, so detailTextLabel() returns null, and
    // layoutStandardViews touches it only in the other styles.
    if (style != TableViewCellStyle::Default) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setBackgroundColor(Color::clear());
        switch (style) {
        case TableViewCellStyle::Value1:
            detailTextLabel_->setFont(platform::Font::systemFont(17));
            detailTextLabel_->setTextColor(kDetailColor);
            detailTextLabel_->setTextAlignment(platform::TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2:
            detailTextLabel_->setFont(platform::Font::systemFont(12));
            detailTextLabel_->setTextColor(Color::black());
            break;
        // Covers Subtitle and any other style not handled above.
        default:
            detailTextLabel_->setFont(platform::Font::systemFont(12));
            detailTextLabel_->setTextColor(Color::black());
            break;
        }
        contentView_->addSubview(detailTextLabel_);
    }

    // Always created, even without an image; layoutStandardViews gives it a zero-size frame when
    // it has no image.
    imageView_ = std::make_shared<ImageView>();
    contentView_->addSubview(imageView_);
}

TableViewCell::~TableViewCell() = default;

// The raw-pointer getters lend the member without sharing ownership; the Shared variants hand out
// a reference that also keeps the view alive.
Label* TableViewCell::textLabel() const
{
    return textLabel_.get();
}

std::shared_ptr<Label> TableViewCell::textLabelShared() const
{
    return textLabel_;
}

// Null for the Default style.
Label* TableViewCell::detailTextLabel() const
{
    return detailTextLabel_.get();
}

std::shared_ptr<Label> TableViewCell::detailTextLabelShared() const
{
    return detailTextLabel_;
}

ImageView* TableViewCell::imageView() const
{
    return imageView_.get();
}

std::shared_ptr<ImageView> TableViewCell::imageViewShared() const
{
    return imageView_;
}

// Only an explicit accessibility label is reported; the label texts are not used, so an unlabelled
// cell gives an empty string.
std::string TableViewCell::accessibilityText() const
{
    if (!accessibilityLabel().empty()) {
        return accessibilityLabel();
    }
    return {};
}

// Builds a space-separated summary such as "id=row selected swiped"; the lambda adds a space only
// after existing text, so there is no leading space when the identifier is empty.
std::string TableViewCell::dumpDetails() const
{
    std::string text;
    if (!reuseIdentifier_.empty()) {
        text += "id=" + reuseIdentifier_;
    }
    auto flag = [&text](const char* name) {
        if (!text.empty()) {
            text += " ";
        }
        text += name;
    };
    if (selected_) {
        flag("selected");
    }
    if (highlighted_) {
        flag("highlighted");
    }
    if (editing_) {
        flag("editing");
    }
    if (showingDeleteConfirmation()) {
        flag("swiped");
    }
    return text;
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    replaceSlotView(*this, backgroundView_, std::move(view));
    if (backgroundView_) {
        // Index 0 puts the background at the bottom of the subview list, beneath the content view
        // and the accessory.
        insertSubview(backgroundView_, 0);
    }
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    // Not inserted here; layoutSubviews shows it only while the selection shows, at index 1 above
    // a background view or at index 0 without one.
    replaceSlotView(*this, selectedBackgroundView_, std::move(view));
    setNeedsLayout();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    accessoryType_ = type;
    setNeedsLayout();
}

// A custom accessory view takes precedence over the accessory type; ensureAccessory installs it at
// the next layout.
void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    accessoryView_ = std::move(view);
    setNeedsLayout();
}

bool TableViewCell::showsSelection() const
{
    // A highlighted row shows the same state as a selected one, and the None selection style
    // suppresses both.
    return selectionStyle_ != TableViewCellSelectionStyle::None && (selected_ || highlighted_);
}

void TableViewCell::setSelected(bool selected, bool animated)
{
    // Label and image highlighting change at once, while the selected-background view and the fill
    // wait for the next layout and draw.
    selected_ = selected;
    updateLabelHighlight();
    setNeedsLayout();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated)
{
    highlighted_ = highlighted;
    updateLabelHighlight();
    setNeedsLayout();
}

void TableViewCell::updateLabelHighlight()
{
    // The standard labels switch to their highlighted colours while the row shows its selection.
    bool on = showsSelection();
    // The text label and image view always exist; the detail label exists only outside the Default
    // style.
    textLabel_->setHighlighted(on);
    if (detailTextLabel_) {
        detailTextLabel_->setHighlighted(on);
    }
    imageView_->setHighlighted(on);
}

void TableViewCell::setEditing(bool editing, bool animated)
{
    // Editing changes the indent, the accessory type used and whether draw paints an editing
    // control, all taken up at the next layout.
    editing_ = editing;
    setNeedsLayout();
}

EdgeInsets TableViewCell::separatorInset() const
{
    // A per-cell override, when set, replaces the inset supplied by the table.
    return separatorInset_ ? *separatorInset_ : tableSeparatorInset_;
}

void TableViewCell::prepareForReuse()
{
    // Clears selection, highlight and any swipe buttons; editing state, accessories and label
    // contents are kept.
    selected_ = false;
    highlighted_ = false;
    updateLabelHighlight();
    if (showingDeleteConfirmation()) {
        hideConfirmation();
    }
}

void TableViewCell::ensureAccessory()
{
    std::shared_ptr<View> wanted = accessoryView_;
    // While editing, the editing accessory type applies, but a custom accessory view still wins
    // over it.
    TableViewCellAccessoryType type = editing_ ? editingAccessoryType_ : accessoryType_;
    if (!wanted && type != TableViewCellAccessoryType::None) {
        // Reuses the built-in view only if it was built for this same type. A custom view is
        // recorded with type None, so it is never mistaken for a built-in one.
        if (shownAccessory_ && !accessoryView_ && shownAccessoryType_ == type) {
            wanted = shownAccessory_;
        } else {
            wanted = std::make_shared<AccessoryView>(type);
        }
    }
    if (wanted != shownAccessory_) {
        // Removes the old view only if it is still this cell's subview, so a view that was moved
        // into another parent is left there.
        if (shownAccessory_ && shownAccessory_->superview() == this) {
            shownAccessory_->removeFromSuperview();
        }
        shownAccessory_ = wanted;
        if (shownAccessory_) {
            addSubview(shownAccessory_);
        }
    }
    // Recorded as None whenever a custom view is shown, which keeps the reuse check above from
    // matching it.
    shownAccessoryType_ = accessoryView_ ? TableViewCellAccessoryType::None : type;
}

double TableViewCell::accessoryReservedWidth() const
{
    if (!shownAccessory_) {
        return 0;
    }
    // For a disclosure indicator this is kMargin + 8 + 10; the content view loses this width from
    // its right side.
    return kMargin + shownAccessory_->frame().width() + kAccessoryGap;
}

void TableViewCell::layoutSubviews()
{
    View::layoutSubviews();
    // Runs first because the content and accessory frames below depend on which accessory is
    // shown.
    ensureAccessory();
    Rect b = bounds();
    double separator = separatorShown_ ? kSeparatorHeight : 0;
    // Removes the separator strip from the height, so the content, accessory and buttons stop
    // above the line.
    double height = std::max(0.0, b.height() - separator);

    double confirmationWidth = 0;
    for (auto& button : confirmationButtons_) {
        confirmationWidth += button->frame().width();
    }

    // The editing indent applies only while editing, when indentation is enabled and the editing
    // style draws a control.
    double indent = editing_ && shouldIndentWhileEditing_ && editingStyle_ != TableViewCellEditingStyle::None
                        ? kEditingControlWidth
                        : 0;
    double contentWidth = std::max(0.0, b.width() - accessoryReservedWidth() - indent);
    // The content slides left by the total button width. With 74- and 90-wide buttons and no
    // indent, its x becomes -164, uncovering the buttons at the right edge.
    contentView_->setFrame(Rect(indent - confirmationWidth, 0, contentWidth, height));
    if (shownAccessory_) {
        Rect f = shownAccessory_->frame();
        // The accessory sits kMargin in from the right edge, centred above the separator, and
        // moves left with the content during a swipe.
        shownAccessory_->setFrame(Rect(b.width() - kMargin - f.width() - confirmationWidth,
                                       (height - f.height()) / 2, f.width(), f.height()));
    }
    double x = b.width();
    // Buttons are placed from right to left in vector order, stretched to the row height. At width
    // 320, buttons 74 and 90 land at 246 to 320 and 156 to 246.
    for (auto& button : confirmationButtons_) {
        double w = button->frame().width();
        x -= w;
        button->setFrame(Rect(x, 0, w, height));
    }
    if (backgroundView_) {
        backgroundView_->setFrame(b);
    }
    if (selectedBackgroundView_) {
        // The selected background sits above a background view when one exists, and it is shown
        // only while showsSelection holds.
        showSlotView(*this, selectedBackgroundView_, showsSelection(), backgroundView_ ? 1 : 0);
        selectedBackgroundView_->setFrame(b);
    }
    // Runs last, because the content view's bounds are only final once its frame is set above.
    layoutStandardViews(contentView_->bounds());
}

void TableViewCell::layoutStandardViews(const Rect& content)
{
    // Each indentation level pushes the image and labels right by indentationWidth_.
    double indent = indentationLevel_ * indentationWidth_;
    double x = kMargin + indent;
    double h = content.height();
    platform::ImagePtr image = imageView_->image();
    if (image) {
        Size s = image->size();
        // The image keeps its natural size and is centred vertically; the labels then start
        // kMargin after it.
        imageView_->setFrame(Rect(x, (h - s.height) / 2, s.width, s.height));
        x += s.width + kMargin;
    } else {
        imageView_->setFrame(Rect(x, h / 2, 0, 0));
    }
    double right = content.width() - kMargin;
    double available = std::max(0.0, right - x);
    // Clamps the label's preferred width to the space offered, keeping its preferred height.
    auto fit = [](Label& label, double width) {
        Size s = label.sizeThatFits({width, 0});
        return Size{std::min(s.width, width), s.height};
    };
    switch (style_) {
    case TableViewCellStyle::Default:
        // The Default style gives its single label the whole available width and the full content
        // height.
        textLabel_->setFrame(Rect(x, 0, available, h));
        break;
    case TableViewCellStyle::Value1: {
        Size detail = fit(*detailTextLabel_, available);
        Size text = fit(*textLabel_, available);
        // The title gets priority, and the detail takes what is left after a 6-point gap. With 200
        // available, a 120 title and a 100 detail give a detail width of 74; with a 198 title the
        // detail gets 0 and the title shrinks to 194.
        double detailWidth = std::min(detail.width, std::max(0.0, available - text.width - 6));
        if (text.width + detailWidth + 6 > available) {
            text.width = std::max(0.0, available - detailWidth - 6);
        }
        textLabel_->setFrame(Rect(x, (h - text.height) / 2, text.width, text.height));
        detailTextLabel_->setFrame(Rect(right - detailWidth, (h - detail.height) / 2, detailWidth, detail.height));
        break;
    }
    case TableViewCellStyle::Value2: {
        // The title column is always 67 wide and right-aligned. The detail starts 6 points after
        // it and takes the rest of the width up to the right margin.
        const double titleWidth = 67;
        Size text = fit(*textLabel_, titleWidth);
        textLabel_->setFrame(Rect(x, (h - text.height) / 2, titleWidth, text.height));
        double dx = x + titleWidth + 6;
        Size detail = fit(*detailTextLabel_, std::max(0.0, right - dx));
        detailTextLabel_->setFrame(Rect(dx, (h - detail.height) / 2, std::max(0.0, right - dx), detail.height));
        break;
    }
    case TableViewCellStyle::Subtitle: {
        Size text = fit(*textLabel_, available);
        Size detail = fit(*detailTextLabel_, available);
        double total = text.height + detail.height;
        // The two lines are stacked and centred as a pair. With h 44 and heights 20 and 15, the
        // title starts at 4.5 and the detail at 24.5.
        double y = (h - total) / 2;
        textLabel_->setFrame(Rect(x, y, available, text.height));
        detailTextLabel_->setFrame(Rect(x, y + text.height, available, detail.height));
        break;
    }
    }
}

void TableViewCell::draw(platform::Canvas& canvas)
{
    Rect b = bounds();
    bool ticking = editing_ && editingStyle_ == TableViewCellEditingStyle::MultiSelect;
    // In multi-select editing the filled tick circle shows the selection, so the flat fill is
    // skipped; a selected-background view also replaces the fill.
    if (showsSelection() && !selectedBackgroundView_ && !ticking) {
        canvas.fillRect(b, kSelectionColor);
    }
    if (editing_ && editingStyle_ != TableViewCellEditingStyle::None) {
        // The editing control: a tick circle, a red minus or a green plus.
        Rect circle(TableViewCell::kMargin - 4, (b.height() - 22) / 2, 22, 22);
        if (editingStyle_ == TableViewCellEditingStyle::MultiSelect) {
            // Multi-select shows a tint-filled circle with a white tick when selected and a grey
            // outline otherwise.
            if (selected_) {
                canvas.fillEllipse(circle, tintColor());
                canvas.strokeLine({circle.x() + 6, circle.midY()}, {circle.x() + 10, circle.midY() + 4}, 1.5,
                                  Color::white());
                canvas.strokeLine({circle.x() + 10, circle.midY() + 4}, {circle.x() + 16, circle.midY() - 4}, 1.5,
                                  Color::white());
            } else {
                canvas.strokeEllipse(circle, 1, Color::rgb(199, 199, 204));
            }
        } else {
            // Delete gives a red minus; every other style that draws gets a green plus.
            bool remove = editingStyle_ == TableViewCellEditingStyle::Delete;
            canvas.fillEllipse(circle, remove ? Color::rgb(255, 59, 48) : Color::rgb(76, 217, 100));
            canvas.strokeLine({circle.x() + 6, circle.midY()}, {circle.maxX() - 6, circle.midY()}, 2, Color::white());
            if (!remove) {
                canvas.strokeLine({circle.midX(), circle.y() + 6}, {circle.midX(), circle.maxY() - 6}, 2,
                                  Color::white());
            }
        }
    }
    if (separatorShown_) {
        EdgeInsets inset = separatorInset();
        // The stroke is centred half its width above the bottom, so it fills exactly the strip
        // that layoutSubviews keeps free.
        double y = b.height() - kSeparatorHeight / 2;
        canvas.strokeLine({inset.left, y}, {b.width() - inset.right, y}, kSeparatorHeight, separatorColor_);
    }
}

std::shared_ptr<View> TableViewCell::makeConfirmationButton(const TableViewRowAction& action, std::function<void()> tap)
{
    auto button = std::make_shared<ConfirmationButton>(action.title, action.effectiveBackgroundColor());
    // The width comes from the title, with a minimum of 74. The height of 44 is replaced by the
    // row height at the next layout.
    button->setFrame(Rect(0, 0, button->sizeThatFits(Size()).width, 44));
    // The tap callback is moved into the action and runs when a touch is lifted inside the button.
    button->addAction(ControlEventTouchUpInside, [tap = std::move(tap)](Control&) { tap(); });
    return button;
}

void TableViewCell::showConfirmation(std::vector<std::shared_ptr<View>> buttons, std::vector<TableViewRowAction> actions)
{
    // Any earlier buttons are removed first. The actions are stored alongside the buttons, and the
    // immediate layout slides the row at once.
    hideConfirmation();
    confirmationButtons_ = std::move(buttons);
    confirmationActions_ = std::move(actions);
    for (auto& button : confirmationButtons_) {
        addSubview(button);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::hideConfirmation()
{
    // The buttons are moved into a local before removal, and the member is cleared explicitly
    // because a moved-from vector is only valid, not guaranteed empty.
    auto buttons = std::move(confirmationButtons_);
    confirmationButtons_.clear();
    confirmationActions_.clear();
    for (auto& button : buttons) {
        // Only buttons still parented to this cell are detached.
        if (button->superview() == this) {
            button->removeFromSuperview();
        }
    }
    setNeedsLayout();
    layoutIfNeeded();
}

// --- TableViewHeaderFooterView --------------------------------------------------------------

TableViewHeaderFooterView::TableViewHeaderFooterView(const std::string& reuseIdentifier)
    : View(Rect(0, 0, 320, 22)), reuseIdentifier_(reuseIdentifier)
{
    // The header starts 320 by 22; its content view is re-framed to the full bounds on each
    // layout.
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);
    textLabel_ = std::make_shared<Label>();
    textLabel_->setBackgroundColor(Color::clear());
    contentView_->addSubview(textLabel_);
}

Label* TableViewHeaderFooterView::textLabel() const
{
    return textLabel_.get();
}

std::string TableViewHeaderFooterView::accessibilityText() const
{
    return accessibilityLabel();
}

void TableViewHeaderFooterView::layoutSubviews()
{
    View::layoutSubviews();
    Rect b = bounds();
    contentView_->setFrame(b);
    double width = std::max(0.0, b.width() - 2 * TableViewCell::kMargin);
    // The label spans the width less kMargin on each side, and its height comes from the text
    // wrapped to that width.
    double height = textLabel_->sizeThatFits({width, 0}).height;
    // Short headers centre their title; taller ones (group titles) set it on their bottom edge.
    constexpr double kBottomGap = 6;
    // A 20-high title in a 22-high header does not fit 32, so it is centred at y = 1; in a 38-high
    // header it sits 6 above the bottom, at y = 12.
    double y = b.height() >= height + 2 * kBottomGap ? b.height() - height - kBottomGap : (b.height() - height) / 2;
    textLabel_->setFrame(Rect(TableViewCell::kMargin, y, width, height));
}

}  // namespace ui
