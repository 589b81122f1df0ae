/*
 * Lays out and draws a navigation bar from its stack of navigation items. The top item supplies
 * the left and right button items and the title or title view; the item under it names the back
 * button. Tint, title attributes, background and shadow each fall back to a process-wide
 * appearance unless the bar sets its own. layoutSubviews places views from both edges inward,
 * centres the title in the gap, and reconciles the subviews it added before with those wanted now.
 * It caches one view per button item across layouts.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

namespace ui {

namespace {
constexpr double kMargin = 8;
constexpr double kSpacing = 8;
}  // namespace

NavigationBar::NavigationBar(Rect frame) : View(frame) {}

// Values set on it apply to every bar without its own setting; each getter reads them at call
// time.
NavigationBar::Appearance& NavigationBar::appearance()
{
    // Never freed: what goes at exit may still reach it.
    static auto* a = new Appearance;
    return *a;
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items)
{
    // Each item gets the bar as its host, so a change to the item lays the bar out again. A bar
    // not held by a shared pointer is only marked for layout.
    items_ = std::move(items);
    auto self = sharedView();
    for (auto& item : items_) {
        item->setHost(self);
    }
    setNeedsLayout();
    if (self) {
        layoutSubviews();
    }
}

std::optional<Color> NavigationBar::barTintColor() const
{
    return barTint_ ? barTint_ : appearance().barTintColor;
}

void NavigationBar::setBarTintColor(const Color& color)
{
    barTint_ = color;
}

const TextAttributes& NavigationBar::titleTextAttributes() const
{
    return titleAttributes_ ? *titleAttributes_ : appearance().titleTextAttributes;
}

void NavigationBar::setTitleTextAttributes(const TextAttributes& attributes)
{
    titleAttributes_ = attributes;
    setNeedsLayout();
}

ImagePtr NavigationBar::backgroundImage() const
{
    return backgroundSet_ ? background_ : appearance().backgroundImage;
}

// Setting a null background clears the bar's own value and falls back to the appearance's.
void NavigationBar::setBackgroundImage(ImagePtr image)
{
    background_ = std::move(image);
    backgroundSet_ = bool(background_);
}

ImagePtr NavigationBar::shadowImage() const
{
    return shadowSet_ ? shadow_ : appearance().shadowImage;
}

void NavigationBar::setShadowImage(ImagePtr image)
{
    // Unlike the background, even a null shadow counts as set: it hides the appearance's shadow
    // and, in draw, the hairline.
    shadow_ = std::move(image);
    shadowSet_ = true;
}

// Finds only views recorded by the last layout.
std::shared_ptr<View> NavigationBar::viewForItem(const BarButtonItem* item) const
{
    for (const auto& [weak, view] : itemViews_) {
        if (weak.lock().get() == item) {
            return view;
        }
    }
    return nullptr;
}

// A custom view is used as it is. Otherwise the button cached by the last layout for the same item
// is reused; otherwise a new system button is made whose tap triggers the item. The new button
// holds the item weakly, and it is cached only when layoutSubviews records it in kept.
std::shared_ptr<View> NavigationBar::viewFor(const std::shared_ptr<BarButtonItem>& item)
{
    // A change of the item (enabled, title, picture) lays the bar out again.
    item->setHost(sharedView());
    if (item->customView()) {
        return item->customView();
    }
    for (auto& [weak, view] : itemViews_) {
        if (weak.lock() == item) {
            return view;
        }
    }
    auto button = Button::create(ButtonType::System);
    std::weak_ptr<BarButtonItem> weakItem = item;
    button->addAction(ControlEventTouchUpInside, [weakItem](Control&) {
        if (auto it = weakItem.lock()) {
            it->trigger();
        }
    });
    return button;
}

// Nothing is laid out until a shared pointer owns the bar. Two cursors move inward: left through
// the back button and left items, right through the right items, and the title goes in the gap
// between them.
void NavigationBar::layoutSubviews()
{
    auto self = sharedView();
    if (!self) {
        return;
    }
    // Views of items no longer shown leave the bar.
    std::vector<std::pair<std::weak_ptr<BarButtonItem>, std::shared_ptr<View>>> kept;
    std::vector<std::shared_ptr<View>> wanted;
    NavigationItem* top = topItem();
    // The appearance's tint, when set, overrides the bar's own tint.
    Color tint = tintColor();
    if (appearance().tintColor) {
        tint = *appearance().tintColor;
    }

    double w = bounds().width(), h = bounds().height();
    double left = kMargin;
    double right = w - kMargin;

    // Back button.
    bool showBack = top && items_.size() >= 2 && !top->hidesBackButton() &&
                    (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
    if (showBack) {
        NavigationItem* back = backItem();
        std::string title = "Back";
        if (back && back->backBarButtonItem()) {
            title = back->backBarButtonItem()->title();
        } else if (back && !back->title().empty()) {
            title = back->title();
        }
        // Made once and reused; it holds the bar weakly and runs backAction_ only when one is set.
        if (!backButton_) {
            backButton_ = Button::create(ButtonType::System);
            std::weak_ptr<View> weakBar = self;
            backButton_->addAction(ControlEventTouchUpInside, [weakBar](Control&) {
                if (auto bar = std::static_pointer_cast<NavigationBar>(weakBar.lock())) {
                    if (auto action = bar->backAction_) {
                        action();
                    }
                }
            });
        }
        backButton_->setTitle(title);
        backButton_->setTitleColor(tint);
        backButton_->setAccessibilityLabel("");
        Size s = backButton_->sizeThatFits({0, 0});
        // At least 30 by 30 and centred vertically: a 20-point-high title on a 44-point bar gets
        // height 30 at y = 7.
        backButton_->setFrame(Rect(left, (h - std::max(s.height, 30.0)) / 2, std::max(s.width, 30.0),
                                   std::max(s.height, 30.0)));
        left += backButton_->width() + kSpacing;
        wanted.push_back(backButton_);
    } else if (backButton_) {
        backButton_->removeFromSuperview();
        backButton_.reset();
    }

    auto placeItems = [&](const std::vector<BarButtonItemPtr>& items, bool fromLeft) {
        for (const auto& item : items) {
            // Spaces get no view; a fixed space moves the cursor by its width and any other space
            // by 0.
            if (item->isSpace()) {
                double width = item->systemItemKind() == BarButtonSystemItem::FixedSpace ? item->width() : 0;
                if (fromLeft) {
                    left += width;
                } else {
                    right -= width;
                }
                continue;
            }
            auto view = viewFor(item);
            // Only buttons the bar made take the item's title, image, colours, font and enabled
            // state; a custom view keeps its own.
            if (auto* button = dynamic_cast<Button*>(view.get()); button && !item->customView()) {
                button->setTitle(item->title());
                button->setImage(item->image());
                TextAttributes normal = item->titleTextAttributes(ControlStateNormal);
                TextAttributes disabled = item->titleTextAttributes(ControlStateDisabled);
                // Colour order: the normal attributes' colour, then the item's tint, then the
                // bar's tint.
                button->setTitleColor(normal.color.value_or(item->tintColor().value_or(tint)));
                button->setTitleColor(disabled.color.value_or(Color::lightGray()), ControlStateDisabled);
                if (normal.font) {
                    button->titleLabel()->setFont(*normal.font);
                }
                button->setEnabled(item->isEnabled());
            }
            // A custom view keeps its own size. Others are measured, at least 30 wide and 30 to h
            // high: a measured height of 50 on a 44-point bar becomes 44.
            Size s = view->frame().size;
            if (!item->customView()) {
                s = view->sizeThatFits({0, 0});
                if (item->width() > 0) {
                    s.width = item->width();
                }
                s.width = std::max(s.width, 30.0);
                s.height = std::min(std::max(s.height, 30.0), h);
            }
            double y = (h - s.height) / 2;
            if (fromLeft) {
                view->setFrame(Rect(left, y, s.width, s.height));
                left += s.width + kSpacing;
            } else {
                // Right items go from the edge inward, so the first right item is the outermost.
                view->setFrame(Rect(right - s.width, y, s.width, s.height));
                right -= s.width + kSpacing;
            }
            // Recording item and view lets the next layout reuse the same button.
            kept.emplace_back(item, view);
            wanted.push_back(view);
        }
    };
    if (top) {
        placeItems(top->leftBarButtonItems(), true);
        placeItems(top->rightBarButtonItems(), false);
    }

    // Title in the middle (centred on the bar when it fits between the items).
    if (top && top->titleView()) {
        auto tv = top->titleView();
        Size s = tv->frame().size;
        double x = (w - s.width) / 2;
        // Centred on the whole bar, then pushed right of the left items or left of the right
        // items, and the left side wins when it cannot fit. With w 320, a title 100 wide and left
        // at 120, x goes from 110 to 120.
        x = std::clamp(x, left, std::max(left, right - s.width));
        tv->setFrame(Rect(x, (h - s.height) / 2, s.width, s.height));
        wanted.push_back(tv);
        // A title view replaces the text label.
        if (titleLabel_) {
            titleLabel_->removeFromSuperview();
            titleLabel_.reset();
        }
    } else if (top) {
        if (!titleLabel_) {
            titleLabel_ = std::make_shared<Label>();
            titleLabel_->setTextAlignment(TextAlignment::Center);
        }
        const TextAttributes& attrs = titleTextAttributes();
        titleLabel_->setFont(attrs.font.value_or(platform::Font::boldSystemFont(17)));
        // With no attributes, the title is bold 17 and white on a black bar style, black
        // otherwise.
        titleLabel_->setTextColor(attrs.color.value_or(barStyle_ == BarStyle::Black ? Color::white() : Color::black()));
        titleLabel_->setText(top->title());
        Size s = titleLabel_->sizeThatFits({0, 0});
        // The label is no wider than the gap between the items; a gap that has closed up gives
        // width 0.
        double maxWidth = std::max(0.0, right - left);
        s.width = std::min(s.width, maxWidth);
        double x = (w - s.width) / 2;
        x = std::clamp(x, left, std::max(left, right - s.width));
        titleLabel_->setFrame(Rect(x, (h - s.height) / 2, s.width, s.height));
        wanted.push_back(titleLabel_);
    }

    // Drop what is no longer wanted; add what is missing, keeping other subviews (an overlay) as they are.
    for (auto& view : shown_) {
        // Only views this bar placed in the last layout (shown_) are removed, and only while they
        // are still its subviews.
        if (std::find(wanted.begin(), wanted.end(), view) == wanted.end() && view->superview() == this) {
            view->removeFromSuperview();
        }
    }
    itemViews_ = std::move(kept);
    for (auto& view : wanted) {
        // Views already in the bar are not added again.
        if (view->superview() != this) {
            addSubview(view);
        }
    }
    shown_ = std::move(wanted);
}

// A background image is stretched over the area. Without one the bar's tint fills it, with alpha
// capped at 0.94 when translucent.
void NavigationBar::draw(platform::Canvas& canvas)
{
    // The background reaches up under the status bar.
    Rect area(0, -20, bounds().width(), bounds().height() + 20);
    if (auto bg = backgroundImage()) {
        canvas.drawImage(*bg, area, platform::ContentMode::ScaleToFill, std::nullopt);
    } else {
        Color c = barTint();
        if (translucent_) {
            c = c.withAlpha(std::min(c.a, 0.94));
        }
        canvas.fillRect(area, c);
    }
    // A 0.5-point grey hairline along the bottom edge, drawn only when neither the bar nor the
    // appearance has set a shadow image.
    bool hairline = !(shadowSet_ || appearance().shadowImageSet);
    if (hairline) {
        canvas.fillRect(Rect(0, bounds().height() - 0.5, bounds().width(), 0.5), Color::rgb(178, 178, 178));
    }
}

std::string NavigationBar::dumpDetails() const
{
    return translucent_ ? "translucent" : "";
}

}  // namespace ui
