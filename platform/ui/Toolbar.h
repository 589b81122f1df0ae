#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/BarItems.h"
#include "platform/ui/View.h"

namespace ui {

// A bar of items along the bottom of a screen. Items lay out from the left
// (flexible spaces share what is left); screens may also add views directly.
class Toolbar : public View {
public:
    explicit Toolbar(Rect frame = Rect());
    std::string className() const override { return "Toolbar"; }

    const std::vector<BarButtonItemPtr>& items() const { return items_; }
    void setItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    std::optional<Color> barTintColor() const { return barTint_; }
    void setBarTintColor(const Color& color) { barTint_ = color; }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    // The view showing an item (its custom view or the generated button), or null.
    std::shared_ptr<View> viewForItem(const BarButtonItem* item) const;

    void layoutSubviews() override;
    void draw(platform::Canvas& canvas) override;

private:
    std::vector<BarButtonItemPtr> items_;
    std::vector<std::pair<const BarButtonItem*, std::shared_ptr<View>>> views_;
    std::optional<Color> barTint_;
    bool translucent_ = true;
};

}  // namespace ui
