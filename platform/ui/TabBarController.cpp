/*
 * Builds the tab container out of three types. TabBarButton shows one TabBarItem as a picture, a
 * title and a badge. TabBar lays its buttons out side by side and passes taps to its select
 * action. TabBarController owns the child screens, the selected index and the bar. A tap runs the
 * bar's action, then userSelectIndex, which asks the delegate and calls setSelectedIndex; that
 * calls showSelected, which swaps the child view under the bar with appearance callbacks.
 * TabContainerView sends its layout to layoutContainer, which keeps the bar along the bottom; the
 * selected index is -1 while there are no tabs.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

class TabContainerView : public View {
public:
    using View::View;
    std::string className() const override { return "TabContainerView"; }
    void layoutSubviews() override
    {
        // The container reaches its controller through viewDelegate; with any other delegate,
        // layout does nothing.
        if (auto* tabs = dynamic_cast<TabBarController*>(viewDelegate())) {
            tabs->layoutContainer();
        }
    }
};

}  // namespace

// --- TabBarButton -------------------------------------------------------------------

TabBarButton::TabBarButton(std::shared_ptr<TabBarItem> item)
    : item_(std::move(item)),
      title_(std::make_shared<Label>()),
      image_(std::make_shared<ImageView>()),
      badge_(std::make_shared<Label>())
{
    title_->setFont(platform::Font::systemFont(10));
    title_->setTextAlignment(TextAlignment::Center);
    image_->setContentMode(ContentMode::Center);
    badge_->setFont(platform::Font::systemFont(13));
    badge_->setTextAlignment(TextAlignment::Center);
    badge_->setTextColor(Color::white());
    badge_->setBackgroundColor(Color::rgb(255, 59, 48));
    badge_->setClipsToBounds(true);
}

void TabBarButton::setItem(std::shared_ptr<TabBarItem> item)
{
    item_ = std::move(item);
    refresh();
}

void TabBarButton::refresh()
{
    refreshContent();
    setNeedsLayout();
}

void TabBarButton::refreshContent()
{
    // The pieces are added once the button is held by a shared pointer, and only while the title
    // is not yet its subview, so repeated refreshes do not add them again.
    if (sharedView() && title_->superview() != this) {
        addSubview(image_);
        addSubview(title_);
        addSubview(badge_);
    }
    if (!item_) {
        return;
    }
    unsigned state = isSelected() ? ControlStateSelected : ControlStateNormal;
    TextAttributes attrs = item_->titleTextAttributes(ControlState(state));
    title_->setText(item_->title());
    if (attrs.font) {
        title_->setFont(*attrs.font);
    }
    // Without a colour in the title attributes, a selected title uses the tint or system blue and
    // an unselected one uses grey.
    Color fallback = isSelected() ? selectedTint_.value_or(Color::systemBlue()) : Color::rgb(146, 146, 146);
    title_->setTextColor(attrs.color.value_or(fallback));
    // The selected picture is used only when the item has one; otherwise the normal picture shows
    // in both states.
    image_->setImage(isSelected() && item_->selectedImage() ? item_->selectedImage() : item_->image());
    badge_->setText(item_->badgeValue());
    badge_->setHidden(item_->badgeValue().empty());
}

void TabBarButton::layoutSubviews()
{
    refreshContent();
    double w = bounds().width(), h = bounds().height();
    Size img = image_->image() ? image_->image()->size() : Size{0, 0};
    // The picture is centred across the button 5 points from the top, and its height is capped at
    // 30; for example a 24-wide image in an 80-wide button sits at x 28.
    image_->setFrame(Rect((w - img.width) / 2, 5, img.width, std::min(img.height, 30.0)));
    Size t = title_->sizeThatFits({w, 0});
    Point adj = item_ ? item_->titlePositionAdjustment() : Point{};
    // The title is centred and sits 2 points above the bottom edge, shifted by the item's position
    // adjustment.
    title_->setFrame(Rect((w - t.width) / 2 + adj.x, h - t.height - 2 + adj.y, t.width, t.height));
    if (!badge_->isHidden()) {
        Size b = badge_->sizeThatFits({0, 0});
        // The badge is at least 18 wide, otherwise its text width plus 10. A radius of 9, half its
        // 18-point height, rounds its ends.
        double bw = std::max(18.0, b.width + 10);
        badge_->setFrame(Rect(w / 2 + 6, 2, bw, 18));
        badge_->setCornerRadius(9);
    }
}

std::string TabBarButton::accessibilityText() const
{
    return item_ ? item_->title() : std::string();
}

std::string TabBarButton::dumpDetails() const
{
    std::string d = Control::dumpDetails();
    if (item_ && !item_->badgeValue().empty()) {
        d += (d.empty() ? "badge=" : " badge=") + item_->badgeValue();
    }
    if (auto img = image_->image()) {
        d += (d.empty() ? "img=" : " img=") + describeImage(img);
    }
    // The item's picture of the other state.
    if (item_) {
        // The other state's picture is listed only when it differs from the one shown.
        const ImagePtr& other = isSelected() ? item_->image() : item_->selectedImage();
        if (other && other != image_->image()) {
            d += std::string(isSelected() ? " normal.img=" : " selected.img=") + describeImage(other);
        }
    }
    return d;
}

// --- TabBar -------------------------------------------------------------------------

TabBar::TabBar(Rect frame) : View(frame) {}

TabBar::Appearance& TabBar::appearance()
{
    // Never freed: what goes at exit may still reach it.
    static auto* a = new Appearance;
    return *a;
}

std::optional<Color> TabBar::barTintColor() const
{
    // The bar's own tint wins over the shared appearance.
    return barTint_ ? barTint_ : appearance().barTintColor;
}

void TabBar::setSelectedImageTintColor(const Color& color)
{
    selectedTint_ = color;
    for (auto& b : buttons_) {
        b->setTint(color);
        b->refresh();
    }
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items)
{
    items_ = std::move(items);
    rebuild();
}

void TabBar::rebuild()
{
    auto self = sharedView();
    // Each rebuild throws the old buttons away and makes new ones from the items, so button state
    // comes fresh from the items and the selected index.
    for (auto& b : buttons_) {
        b->removeFromSuperview();
    }
    buttons_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        auto button = std::make_shared<TabBarButton>(items_[i]);
        button->setTint(selectedTint_ ? selectedTint_ : appearance().selectedImageTintColor);
        button->setSelected(int(i) == selected_);
        // The action holds the bar weakly so a button does not keep its bar alive, and it captures
        // its own index by value.
        std::weak_ptr<View> weakBar = self;
        int index = int(i);
        button->addAction(ControlEventTouchUpInside, [weakBar, index](Control&) {
            if (auto bar = std::static_pointer_cast<TabBar>(weakBar.lock())) {
                if (auto action = bar->selectAction_) {
                    action(index);
                }
            }
        });
        items_[i]->setHost(button);
        buttons_.push_back(button);
        addSubview(button);
        button->refresh();
    }
    setNeedsLayout();
}

void TabBar::setSelectedIndex(int index)
{
    selected_ = index;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setSelected(int(i) == index);
        buttons_[i]->refresh();
    }
}

TabBarItem* TabBar::selectedItem() const
{
    return selected_ >= 0 && size_t(selected_) < items_.size() ? items_[size_t(selected_)].get() : nullptr;
}

std::shared_ptr<TabBarButton> TabBar::buttonAt(size_t index) const
{
    return index < buttons_.size() ? buttons_[index] : nullptr;
}

void TabBar::layoutSubviews()
{
    // The hairline along the top stays over anything put into the bar.
    if (!hairline_) {
        hairline_ = std::make_shared<View>();
        hairline_->setBackgroundColor(Color::rgb(178, 178, 178));
        hairline_->setUserInteractionEnabled(false);
    }
    if (hairline_->superview() != this) {
        addSubview(hairline_);
    }
    hairline_->setFrame(Rect(0, 0, bounds().width(), 0.5));
    hairline_->setHidden(shadowSet_);
    // The hairline is brought to the front on every layout so buttons added later do not cover it;
    // once a shadow image is set it stays hidden.
    bringSubviewToFront(hairline_.get());
    if (buttons_.empty()) {
        return;
    }
    // Buttons share the width equally; for example a 320-wide bar with 4 buttons gives 80 points
    // each.
    double w = bounds().width() / double(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setFrame(Rect(w * double(i), 0, w, bounds().height()));
        buttons_[i]->refresh();
    }
}

void TabBar::draw(platform::Canvas& canvas)
{
    if (background_) {
        canvas.drawImage(*background_, bounds(), platform::ContentMode::ScaleToFill, std::nullopt);
    } else {
        Color c = barTintColor().value_or(Color::rgb(248, 248, 248));
        // When translucent, the fill's alpha is capped at 0.94.
        canvas.fillRect(bounds(), translucent_ ? c.withAlpha(std::min(c.a, 0.94)) : c);
    }
}

// --- TabBarController ---------------------------------------------------------------

TabBarController::TabBarController() : tabBar_(std::make_shared<TabBar>()) {}

TabBarController::~TabBarController() = default;

void TabBarController::loadView()
{
    setView(std::make_shared<TabContainerView>(Screen::bounds()));
    view()->setBackgroundColor(Color::white());
    std::weak_ptr<ViewController> weak = sharedController();
    // The bar's action holds the controller weakly, so the bar it owns does not keep it alive.
    tabBar_->setSelectAction([weak](int index) {
        if (auto tabs = std::static_pointer_cast<TabBarController>(weak.lock())) {
            tabs->userSelectIndex(index);
        }
    });
    Rect b = view()->bounds();
    // The bar sits along the bottom; for example a 568-high container puts it at y 519.
    tabBar_->setFrame(Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
    laidOutSize_ = b.size;
    view()->addSubview(tabBar_);
    refreshTabBar();
    if (selected_ >= 0) {
        // -1 means there is no earlier screen to tell that it disappears.
        showSelected(-1);
    }
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    auto self = sharedController();
    // A controller that is still appearing counts as shown, so its children get appearance calls
    // too.
    bool shown = isVisible() || appearanceState() == Appearance::Appearing;
    ViewController* oldSelected = selectedViewController();
    if (oldSelected && shown) {
        oldSelected->beginAppearanceTransition(false, false);
    }
    // Only the screens missing from the new list are detached; screens that stay keep their parent
    // link.
    for (auto& old : tabs_) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
            if (old->viewIfLoaded()) {
                old->viewIfLoaded()->removeFromSuperview();
            }
            old->willMoveToParentViewController(nullptr);
            old->removeFromParentViewController();
        }
    }
    // The old selection's disappearance ends only after the removed views have left the container.
    if (oldSelected && shown) {
        oldSelected->endAppearanceTransition();
    }
    tabs_.clear();
    for (auto& c : controllers) {
        if (!c) {
            continue;
        }
        // Null entries are dropped, and screens that are already children are not added a second
        // time.
        if (c->parentViewController() != this) {
            addChildViewController(c);
            c->didMoveToParentViewController(this);
        }
        tabs_.push_back(c);
    }
    // The old index is clamped to the new count; for example index 3 with 2 tabs becomes 1, and no
    // tabs gives -1.
    selected_ = tabs_.empty() ? -1 : std::clamp(selected_, 0, int(tabs_.size()) - 1);
    refreshTabBar();
    if (isViewLoaded()) {
        // Any negative previous index, -2 included, means no screen is told that it disappears.
        showSelected(-2);
    }
}

ViewController* TabBarController::selectedViewController() const
{
    return selected_ >= 0 && size_t(selected_) < tabs_.size() ? tabs_[size_t(selected_)].get() : nullptr;
}

void TabBarController::setSelectedIndex(int index)
{
    // Out-of-range and repeated indices are ignored, so they cause no appearance calls.
    if (index < 0 || size_t(index) >= tabs_.size() || index == selected_) {
        return;
    }
    int previous = selected_;
    selected_ = index;
    tabBar_->setSelectedIndex(index);
    if (isViewLoaded()) {
        showSelected(previous);
    }
}

void TabBarController::setSelectedViewController(const ViewController* controller)
{
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].get() == controller) {
            setSelectedIndex(int(i));
            return;
        }
    }
}

void TabBarController::userSelectIndex(int index)
{
    if (index < 0 || size_t(index) >= tabs_.size()) {
        return;
    }
    // The strong reference keeps the controller alive while the delegate runs.
    auto self = sharedController();
    auto target = tabs_[size_t(index)];
    if (auto d = delegate()) {
        if (!d->shouldSelectViewController(*this, *target)) {
            return;
        }
    }
    // A tap on the tab already selected does not change the selection.
    if (index == selected_) {
        // A second tap on the selected tab takes its navigation stack back to the root.
        if (auto* nav = dynamic_cast<NavigationController*>(target.get())) {
            nav->popToRootViewController(true);
        }
    } else {
        setSelectedIndex(index);
    }
    // The delegate hears of the selection even after a repeat tap.
    if (auto d = delegate()) {
        d->didSelectViewController(*this, *target);
    }
}

void TabBarController::showSelected(int previous)
{
    View* container = viewIfLoaded();
    if (!container) {
        return;
    }
    bool shown = isVisible() || appearanceState() == Appearance::Appearing;
    std::shared_ptr<ViewController> from =
        previous >= 0 && size_t(previous) < tabs_.size() ? tabs_[size_t(previous)] : nullptr;
    auto to = selected_ >= 0 ? tabs_[size_t(selected_)] : nullptr;
    // Both transitions begin before the views change and end after, so each screen's will and did
    // calls bracket the swap.
    if (from && shown) {
        from->beginAppearanceTransition(false, false);
    }
    if (to && shown) {
        to->beginAppearanceTransition(true, false);
    }
    // Only the views of other tabs that sit in this container are removed.
    for (auto& tab : tabs_) {
        if (tab != to && tab->viewIfLoaded() && tab->viewIfLoaded()->superview() == container) {
            tab->viewIfLoaded()->removeFromSuperview();
        }
    }
    if (to) {
        const auto& v = to->view();
        v->setFrame(container->bounds());
        v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        if (v->superview() != container) {
            // The screen goes below the bar so the bar stays on top of it.
            container->insertSubviewBelow(v, tabBar_.get());
        }
    }
    tabBar_->setSelectedIndex(selected_);
    if (from && shown) {
        from->endAppearanceTransition();
    }
    if (to && shown) {
        to->endAppearanceTransition();
    }
    updateTabBarVisibility();
}

void TabBarController::refreshTabBar()
{
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& tab : tabs_) {
        // Each tab's item is read again, so a change to a tab's item shows after a refresh.
        items.push_back(tab->tabBarItemPtr());
    }
    tabBar_->setItems(std::move(items));
    tabBar_->setSelectedIndex(selected_);
}

void TabBarController::updateTabBarVisibility()
{
    bool hide = false;
    if (auto* nav = dynamic_cast<NavigationController*>(selectedViewController())) {
        const auto& stack = nav->viewControllers();
        // The root, at index 0, is skipped; any screen pushed above it that hides the bottom bar
        // hides the bar.
        for (size_t i = 1; i < stack.size(); ++i) {
            if (stack[i]->hidesBottomBarWhenPushed()) {
                hide = true;
            }
        }
    }
    bool wasHidden = tabBar_->isHidden();
    tabBar_->setHidden(hide);
    // The container owns the bar's place: whatever a screen did to its frame
    // while it was out of sight, it comes back where it belongs.
    if (!hide && (wasHidden || !(tabBar_->frame() == standardTabBarFrame()))) {
        tabBar_->setFrame(standardTabBarFrame());
    }
    if (auto* nav = dynamic_cast<NavigationController*>(selectedViewController())) {
        // The navigation stack lays itself out again after the bar may have changed.
        nav->layoutContainer();
    }
}

Rect TabBarController::standardTabBarFrame() const
{
    View* container = viewIfLoaded();
    Rect b = container ? container->bounds() : Screen::bounds();
    return Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight);
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearance() const
{
    if (selected_ < 0 || size_t(selected_) >= tabs_.size()) {
        return {};
    }
    return {tabs_[size_t(selected_)]};
}

void TabBarController::layoutContainer()
{
    View* container = viewIfLoaded();
    if (!container) {
        return;
    }
    Size size = container->bounds().size;
    // The bar's frame is reset when the container's size changes, or when a visible bar has moved
    // away from its place.
    if (!(size == laidOutSize_) || (!tabBar_->isHidden() && !(tabBar_->frame() == standardTabBarFrame()))) {
        laidOutSize_ = size;
        tabBar_->setFrame(standardTabBarFrame());
    }
    ViewController* selected = selectedViewController();
    if (selected && selected->viewIfLoaded()) {
        selected->viewIfLoaded()->setFrame(container->bounds());
    }
    // The selected screen lies under the bar; views put over the container
    // (the launch picture) stay over both.
    if (tabBar_->superview() == container && selected && selected->viewIfLoaded() &&
        selected->viewIfLoaded()->superview() == container &&
        container->indexOfSubview(selected->viewIfLoaded()) > container->indexOfSubview(tabBar_.get())) {
        container->insertSubviewBelow(selected->view(), tabBar_.get());
    }
}

}  // namespace ui
