#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

enum class BarStyle { Default, Black };

// The bar at the top of a navigation container: the back button, the left
// items, the title (or title view) and the right items of the top item.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;

    explicit NavigationBar(Rect frame = Rect());

    std::string className() const override { return "NavigationBar"; }

    // The stack of items, bottom first (the container keeps it in step with its screens).
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    NavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back().get(); }
    NavigationItem* backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2].get(); }

    std::optional<Color> barTintColor() const;
    void setBarTintColor(const Color& color);
    Color barTint() const { return barTintColor().value_or(Color::rgb(248, 248, 248)); }
    const TextAttributes& titleTextAttributes() const;
    void setTitleTextAttributes(const TextAttributes& attributes);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style) { barStyle_ = style; }
    ImagePtr backgroundImage() const;
    void setBackgroundImage(ImagePtr image);
    // An image without pixels (or the appearance's) hides the hairline under the bar.
    ImagePtr shadowImage() const;
    void setShadowImage(ImagePtr image);
    bool hasShadowImageSet() const { return shadowSet_; }

    // Runs when the back button is tapped (the container pops).
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    // The back button on screen, or null.
    std::shared_ptr<Button> backButton() const { return backButton_; }
    // The view showing a bar button item (its custom view or the generated button), or null.
    std::shared_ptr<View> viewForItem(const BarButtonItem* item) const;
    // The title label on screen (null while a title view is shown).
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }

    // Process-wide defaults for every bar.
    struct Appearance {
        std::optional<Color> barTintColor;
        std::optional<Color> tintColor;
        TextAttributes titleTextAttributes;
        ImagePtr backgroundImage;
        ImagePtr shadowImage;
        bool shadowImageSet = false;
    };
    static Appearance& appearance();

    void layoutSubviews() override;
    void draw(platform::Canvas& canvas) override;
    std::string dumpDetails() const override;

private:
    std::shared_ptr<View> viewFor(const std::shared_ptr<BarButtonItem>& item);

    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::optional<Color> barTint_;
    std::optional<TextAttributes> titleAttributes_;
    bool translucent_ = true;
    BarStyle barStyle_ = BarStyle::Default;
    ImagePtr background_;
    bool backgroundSet_ = false;
    ImagePtr shadow_;
    bool shadowSet_ = false;
    std::function<void()> backAction_;
    std::shared_ptr<Button> backButton_;
    std::shared_ptr<Label> titleLabel_;
    std::vector<std::pair<std::weak_ptr<BarButtonItem>, std::shared_ptr<View>>> itemViews_;
    std::vector<std::shared_ptr<View>> shown_;
};

}  // namespace ui
