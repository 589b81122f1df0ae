/*
 * Shows a list of titles as tappable tag buttons and tracks which ones are selected. Setting the
 * titles or the pre-selection text rebuilds every tag through `addAllButtonWithDataArray`, which
 * selects each tag whose title stands as a word in that text. Taps go through `btnClick`, which
 * asks the delegate, keeps single or capped multiple selection, and then reports the change.
 * `selectArray_` is filled at build time in both modes, but taps update it only in multiple mode.
 * `btnOldSelected_` tracks the current tag in single mode.
 */
#include "foundation/controls/QSSelectView.h"

#include <algorithm>

#include "foundation/text/Localized.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/graphics/TextMeasure.h"

QSSelectView::QSSelectView(ui::Rect frame) : ScrollView(frame) {}

void QSSelectView::setDataArray(std::vector<std::string> titles)
{
    dataArray_ = std::move(titles);
    if (!dataArray_.empty()) {
        // An empty list does not rebuild, so any earlier tags stay on screen.
        addAllButtonWithDataArray(dataArray_, selectStr_);
    }
}

void QSSelectView::setSelectStr(const std::string& text)
{
    selectStr_ = text;
    // Clearing the text does not rebuild, so tags already selected stay selected.
    if (!text.empty() && !dataArray_.empty()) {
        addAllButtonWithDataArray(dataArray_, selectStr_);
    }
}

std::vector<std::shared_ptr<ui::Button>> QSSelectView::tagButtons() const
{
    std::vector<std::shared_ptr<ui::Button>> out;
    // Only `Button` subviews count, so other children of the scroll view survive a rebuild.
    for (const auto& sub : subviews()) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) {
            out.push_back(button);
        }
    }
    return out;
}

std::optional<std::pair<size_t, size_t>> QSSelectView::chosenTagRange(const std::string& text, const std::string& title)
{
    if (title.empty()) {
        return std::nullopt;
    }
    // Example: in "run hike" the title "hike" is found at 3 + 1 = 4, after a space, and ends the
    // text. `first` then steps back to 3, giving (3, 5). In "hike run" the result is (0, 5), which
    // takes the trailing space.
    for (size_t at = text.find(title); at != std::string::npos; at = text.find(title, at + 1)) {
        const bool startsWord = at == 0 || text[at - 1] == ' ' || text[at - 1] == '\n';
        const size_t end = at + title.size();
        if (!startsWord) {
            continue;
        }
        // The match must end at the text's end or at a space. A line break counts only before the
        // title.
        if (end != text.size() && text[end] != ' ') {
            continue;
        }
        size_t first = at;
        size_t last = end == text.size() ? end : end + 1;
        // The last word of the text takes the space before it as well.
        if (last == text.size() && first > 0 && text[first - 1] == ' ') {
            --first;
        }
        return std::make_pair(first, last - first);
    }
    return std::nullopt;
}

void QSSelectView::addAllButtonWithDataArray(const std::vector<std::string>& titles, const std::string& selectStr)
{
    for (const auto& button : tagButtons()) {
        button->removeFromSuperview();
    }
    selectArray_.clear();
    double x = 1;
    double y = 1;
    const auto color = tagColor();
    const auto font = tagFont();
    // The tap actions hold this view weakly, so a button's action never keeps the view alive.
    std::weak_ptr<QSSelectView> weak = std::static_pointer_cast<QSSelectView>(sharedView());
    for (const auto& title : titles) {
        const double textWidth = platform::measureText(title, font, {1e9, kTagHeight}).width;
        const double w = textWidth + 10;
        // A tag wraps unless it and the gap after it fit strictly inside the width. Example: in a
        // 300-wide view with x at 250, a 50-wide tag gives 250 + 50 + 10 = 310, so it starts the
        // next row at x 1, y 42.
        if (!(x + w + kGap < width())) {
            y += kRowStep;
            x = 1;
        }
        auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(x, y, w, kTagHeight));
        x = button->x() + w + kGap;
        button->setClipsToBounds(true);
        button->setCornerRadius(7);
        button->setBorder(0.5, color);
        button->setTitle(title, ui::ControlStateNormal);
        button->setTitleColor(color, ui::ControlStateNormal);
        button->setTitleColor(platform::Color::white(), ui::ControlStateSelected);
        button->titleLabel()->setFont(font);
        button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& control) {
            if (auto self = weak.lock()) {
                self->btnClick(static_cast<ui::Button&>(control));
            }
        });
        if (!selectStr.empty() && chosenTagRange(selectStr, title)) {
            button->setSelected(true);
            button->setBackgroundColor(color);
            selectArray_.push_back(button);
            // When several tags are pre-selected in single mode, the last one in the list becomes
            // `btnOldSelected_`.
            if (!isMultipleSelect_) {
                btnOldSelected_ = button;
            }
        } else {
            button->setSelected(false);
            button->setBackgroundColor(platform::Color::clear());
        }
        addSubview(button);
    }
    // Only the height matters: the bottom of the last row plus a 1-point margin. Two rows give 42
    // + 31 + 1 = 74.
    setContentSize({0, y + kTagHeight + 1});
}

void QSSelectView::btnClick(ui::Button& button)
{
    // Holds this view alive while delegate callbacks run.
    auto keep = sharedView();
    auto tapped = std::static_pointer_cast<ui::Button>(button.sharedView());
    auto delegate = delegate_.lock();
    // A tag about to be selected that the delegate refuses stays as it is.
    const bool selecting = !button.isSelected();
    // When multiple selection is at its cap, the delegate is not asked; the hint path below
    // handles the tap instead. With the default `maxNumber_` of 0, every unselected tap in
    // multiple mode gets the hint.
    const bool withinMaximum = !isMultipleSelect_ || selectArray_.size() < static_cast<uint64_t>(maxNumber_);
    if (selecting && withinMaximum && delegate && !delegate->qsSelectViewShouldSelectButton(*this, button)) {
        return;
    }
    // Tapping the selected tag deselects it, and selecting another tag clears the previous one.
    // `btnOldSelected_` follows the last tap either way.
    if (!isMultipleSelect_) {
        button.setSelected(!button.isSelected());
        if (button.isSelected()) {
            button.setBackgroundColor(tagColor());
            if (btnOldSelected_ && btnOldSelected_ != tapped) {
                btnOldSelected_->setSelected(false);
                btnOldSelected_->setBackgroundColor(platform::Color::clear());
            }
        } else {
            button.setBackgroundColor(platform::Color::clear());
        }
        btnOldSelected_ = tapped;
    } else {
        const uint64_t n = selectArray_.size();
        const uint64_t m = static_cast<uint64_t>(maxNumber_);
        // Below the cap a tap toggles. At the cap a selected tag can still be turned off. An
        // unselected tag gets the hint and returns without telling the delegate.
        if (n < m) {
            button.setSelected(!button.isSelected());
        } else if (button.isSelected()) {
            button.setSelected(false);
        } else {
            // The hint appears on the owning screen when one is found, otherwise without a screen.
            if (auto* screen = view_utils::ViewController(*this)) {
                showHint(*screen, formatWithInteger("最多只能选%ld个", maxNumber_));
            } else {
                showHint(formatWithInteger("最多只能选%ld个", maxNumber_));
            }
            return;
        }
        if (button.isSelected()) {
            selectArray_.push_back(tapped);
            button.setBackgroundColor(tagColor());
        } else {
            selectArray_.erase(std::remove(selectArray_.begin(), selectArray_.end(), tapped), selectArray_.end());
            button.setBackgroundColor(platform::Color::clear());
        }
    }
    // The delegate hears about both selecting and deselecting, after the state has changed.
    if (delegate) {
        delegate->qsSelectViewDidSelectButton(*this, button);
    }
}
