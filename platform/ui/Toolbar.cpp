/*
 * Builds and places the views for a bar's items. setItems turns each item that is not a space into
 * its custom view or a generated system button, and records an item-to-view pair for each.
 * layoutSubviews walks the items twice: first it sums the fixed widths and view widths, then it
 * places the views left to right while flexible spaces share the leftover width. draw paints the
 * tinted background and a thin top line.
 */
#include "platform/ui/Toolbar.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Button.h"

namespace ui {

Toolbar::Toolbar(Rect frame) : View(frame) {}

void Toolbar::setItems(std::vector<BarButtonItemPtr> items, bool animated)
{
    // Only views still parented here are removed, so a custom view that was moved into another
    // view keeps its new superview.
    for (auto& [item, view] : views_) {
        if (view->superview() == this) {
            view->removeFromSuperview();
        }
    }
    views_.clear();
    items_ = std::move(items);
    for (auto& item : items_) {
        if (!item || item->isSpace()) {
            continue;
        }
        std::shared_ptr<View> view = item->customView();
        if (!view) {
            auto button = Button::create(ButtonType::System);
            button->setTitle(item->title());
            button->setImage(item->image());
            button->setEnabled(item->isEnabled());
            // The action holds the item weakly, so the button does not extend the item's lifetime;
            // once the item is released a tap does nothing.
            std::weak_ptr<BarButtonItem> weak = item;
            button->addAction(ControlEventTouchUpInside, [weak](Control&) {
                if (auto it = weak.lock()) {
                    it->trigger();
                }
            });
            Size s = button->sizeThatFits({0, 0});
            // An item width of 0 falls back to the fitted width with a floor of 30: fitted 22
            // gives 30, fitted 50 gives 50; the height is always 30.
            button->setFrame(Rect(0, 0, item->width() > 0 ? item->width() : std::max(s.width, 30.0), 30));
            view = button;
        }
        // The pairs are keyed by raw pointer; items_ keeps each item alive while its pair exists.
        views_.emplace_back(item.get(), view);
        addSubview(view);
    }
    setNeedsLayout();
}

std::shared_ptr<View> Toolbar::viewForItem(const BarButtonItem* item) const
{
    for (const auto& [i, view] : views_) {
        if (i == item) {
            return view;
        }
    }
    return nullptr;
}

void Toolbar::layoutSubviews()
{
    const double margin = 12, spacing = 8;
    double used = 0;
    int flexible = 0;
    for (auto& item : items_) {
        if (!item) {
            continue;
        }
        if (item->systemItemKind() == BarButtonSystemItem::FlexibleSpace) {
            ++flexible;
        } else if (item->systemItemKind() == BarButtonSystemItem::FixedSpace) {
            used += item->width();
        } else if (auto v = viewForItem(item.get())) {
            // Spacing is counted after every view, the last one included, so layout leaves a
            // trailing gap before the right margin.
            used += v->width() + spacing;
        }
    }
    // Example: width 320, margins 24, used 200 leaves 96, so two flexible spaces get 48 each;
    // overflow clamps to 0 and the items run past the right edge.
    double free = std::max(0.0, bounds().width() - 2 * margin - used);
    double x = margin;
    for (auto& item : items_) {
        if (!item) {
            continue;
        }
        if (item->systemItemKind() == BarButtonSystemItem::FlexibleSpace) {
            x += flexible ? free / flexible : 0;
        } else if (item->systemItemKind() == BarButtonSystemItem::FixedSpace) {
            x += item->width();
        } else if (auto v = viewForItem(item.get())) {
            // Each view keeps its own size and is centred vertically in the bar.
            v->setFrame(Rect(x, (bounds().height() - v->height()) / 2, v->width(), v->height()));
            x += v->width() + spacing;
        }
    }
}

void Toolbar::draw(platform::Canvas& canvas)
{
    Color c = barTint_.value_or(Color::rgb(248, 248, 248));
    // A translucent bar caps the tint's alpha at 0.94; an opaque one uses the tint unchanged.
    canvas.fillRect(bounds(), translucent_ ? c.withAlpha(std::min(c.a, 0.94)) : c);
    canvas.fillRect(Rect(0, 0, bounds().width(), 0.5), Color::rgb(178, 178, 178));
}

}  // namespace ui
