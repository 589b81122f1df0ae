/*
 * Builds the title row. Each added title gets a button tagged from 1 upward, and the first is
 * selected at creation. A tap selects its button, slides the underline under it and tells the
 * delegate the index (tag minus 1); selectToItemAtIndex does the same from the paging side without
 * calling the delegate. Layout gives each button a third of the width inside 10-point side insets,
 * spreads the leftover as gaps, and keeps the underline centred in a button at the bottom edge.
 */
#include "circles/QSForumSelectView.h"

#include "platform/ui/Animation.h"

namespace {

const platform::Color kTitleColour = platform::Color::rgb(33, 33, 33);
const platform::Color kUnderline = platform::Color::rgb(255, 218, 68);
constexpr double kUnderlineWidth = 50;
constexpr double kUnderlineHeight = 2;
constexpr double kButtonHeight = 32;
constexpr double kSideInset = 10;

}  // namespace

QSForumSelectView::QSForumSelectView(ui::Rect frame) : ui::View(frame)
{
    // currentTag counts the added titles, so the first button gets tag 1.
    currentTag = 0;
    setUpUI();
}

std::shared_ptr<QSForumSelectView> QSForumSelectView::initWithItemTitles(const std::vector<std::string>& titles)
{
    auto view = std::make_shared<QSForumSelectView>(ui::Rect());
    for (const auto& title : titles) {
        view->addSelectedItemWithTitle(title);
    }
    // With no titles nothing is selected and lastSelectedBtn stays null.
    if (!view->btnArray.empty()) {
        view->btnArray.front()->setSelected(true);
        view->lastSelectedBtn = view->btnArray.front();
    }
    return view;
}

void QSForumSelectView::awakeFromNib()
{
    currentTag = 0;
    setUpUI();
}

double QSForumSelectView::underlineInset() const
{
    // Centres the 50-point underline in a button a third of the inner width wide: for a width of
    // 275, (275 - 20) / 3 = 85, and (85 - 50) / 2 = 17.5.
    return ((width() - 2 * kSideInset) / 3 - kUnderlineWidth) * 0.5;
}

void QSForumSelectView::setUpUI()
{
    // Built while the width may still be 0, so this x is provisional; setFrame places the
    // underline again once a width arrives.
    sliderView = std::make_shared<ui::View>(ui::Rect(underlineInset() + kSideInset, 0, kUnderlineWidth, kUnderlineHeight));
    sliderView->setBackgroundColor(kUnderline);
    addSubview(sliderView);
}

void QSForumSelectView::addSelectedItemWithTitle(const std::string& title)
{
    ++currentTag;
    auto button = selectItemWithTitle(title);
    button->setTag(int(currentTag));
    addSubview(button);
    btnArray.push_back(button);
}

std::shared_ptr<ui::Button> QSForumSelectView::selectItemWithTitle(const std::string& title)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlStateNormal);
    button->titleLabel()->setFont(platform::Font::named("Helvetica-Bold", 16));
    button->setTitleColor(kTitleColour, ui::ControlStateNormal);
    button->setTitleColor(kTitleColour, ui::ControlStateSelected);
    button->addAction(ui::ControlEventTouchUpInside,
                      [this](ui::Control& control) { btnSelected(static_cast<ui::Button&>(control)); });
    return button;
}

void QSForumSelectView::btnSelected(ui::Button& button)
{
    // A tap on the title already chosen does nothing and does not reach the delegate.
    if (&button == lastSelectedBtn.get()) {
        return;
    }
    // Looked up by tag to get the shared handle btnArray holds; a button with no match is ignored.
    auto shared = buttonWithTag(button.tag());
    if (!shared) {
        return;
    }
    selectButtonItem(shared);
    if (auto owner = delegate.lock()) {
        owner->seletedItemAtIndex(button.tag() - 1);
    }
}

void QSForumSelectView::selectToItemAtIndex(int64_t index)
{
    // Index 0 maps to tag 1. An index with no button, or the button already selected, changes
    // nothing.
    auto button = buttonWithTag(index + 1);
    if (button && button != lastSelectedBtn) {
        selectButtonItem(button);
    }
}

void QSForumSelectView::selectButtonItem(const std::shared_ptr<ui::Button>& button)
{
    if (lastSelectedBtn) {
        lastSelectedBtn->setSelected(false);
    }
    button->setSelected(true);
    // The target x is the button's own x plus the inset, so it depends on layoutSubviews having
    // placed the buttons.
    const double x = button->x() + underlineInset();
    ui::animate(0.5, [this, x] { sliderView->setX(x); });
    lastSelectedBtn = button;
}

void QSForumSelectView::setFrame(const ui::Rect& frame)
{
    const double previousWidth = width();
    ui::View::setFrame(frame);
    // Only the first frame with a width places the underline, under the first title at the bottom
    // edge. Later frame changes leave it to layoutSubviews and to selection.
    if (previousWidth == 0) {
        sliderView->setFrame(
            ui::Rect(underlineInset() + kSideInset, height() - kUnderlineHeight, kUnderlineWidth, kUnderlineHeight));
    }
}

void QSForumSelectView::layoutSubviews()
{
    const double n = double(btnArray.size());
    if (n == 0) {
        return;
    }
    const double b = (width() - 2 * kSideInset) / 3;
    // Example: a width of 275 with 3 titles gives b = 85 and g = (255 - 255) / 2 = 0. With 2
    // titles, g = (255 - 170) / 1 = 85, so the second button ends at the right inset. A single
    // title gets no gap.
    const double g = n > 1 ? (width() - 2 * kSideInset - b * n) / (n - 1) : 0;
    for (size_t i = 0; i < btnArray.size(); ++i) {
        btnArray[i]->setFrame(
            ui::Rect(kSideInset + double(i) * (b + g), (height() - kButtonHeight) * 0.5, b, kButtonHeight));
    }
    // Only the underline's y is set here; its x stays where the last selection put it.
    sliderView->setY(height() - kUnderlineHeight);
}

std::shared_ptr<ui::Button> QSForumSelectView::buttonWithTag(int64_t tag) const
{
    for (const auto& button : btnArray) {
        if (button->tag() == tag) {
            return button;
        }
    }
    return nullptr;
}
