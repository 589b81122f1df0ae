#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/BarItems.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TabBarController;

// One tab on the tab bar: picture over title, with an optional badge.
class TabBarButton : public Control {
public:
    explicit TabBarButton(std::shared_ptr<TabBarItem> item);
    std::string className() const override { return "TabBarButton"; }
    const std::shared_ptr<TabBarItem>& item() const { return item_; }
    void setItem(std::shared_ptr<TabBarItem> item);
    void setTint(const std::optional<Color>& selectedTint) { selectedTint_ = selectedTint; }
    const std::shared_ptr<Label>& titleLabel() const { return title_; }
    const std::shared_ptr<ImageView>& imageView() const { return image_; }
    // The badge label (hidden without a badge value).
    const std::shared_ptr<Label>& badgeLabel() const { return badge_; }
    void refresh();
    void layoutSubviews() override;
    std::string accessibilityText() const override;
    std::string dumpDetails() const override;

protected:
    void stateChanged() override { refresh(); }

private:
    void refreshContent();

    std::shared_ptr<TabBarItem> item_;
    std::shared_ptr<Label> title_;
    std::shared_ptr<ImageView> image_;
    std::shared_ptr<Label> badge_;
    std::optional<Color> selectedTint_;
};

// The bar of a tab container.
class TabBar : public View {
public:
    static constexpr double kHeight = 49;

    explicit TabBar(Rect frame = Rect());
    std::string className() const override { return "TabBar"; }

    void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    TabBarItem* selectedItem() const;
    std::shared_ptr<TabBarButton> buttonAt(size_t index) const;

    std::optional<Color> barTintColor() const;
    void setBarTintColor(const Color& color) { barTint_ = color; }
    std::optional<Color> selectedImageTintColor() const { return selectedTint_; }
    void setSelectedImageTintColor(const Color& color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    const ImagePtr& backgroundImage() const { return background_; }
    void setBackgroundImage(ImagePtr image) { background_ = std::move(image); }
    const ImagePtr& shadowImage() const { return shadow_; }
    // A shadow image set (even an empty one) takes the place of the hairline.
    void setShadowImage(ImagePtr image)
    {
        shadow_ = std::move(image);
        shadowSet_ = true;
        setNeedsLayout();
    }
    // The hairline along the top of the bar.
    const std::shared_ptr<View>& hairline() const { return hairline_; }

    // Runs when the user taps a tab.
    void setSelectAction(std::function<void(int)> action) { selectAction_ = std::move(action); }

    struct Appearance {
        std::optional<Color> barTintColor;
        std::optional<Color> selectedImageTintColor;
    };
    static Appearance& appearance();

    void layoutSubviews() override;
    void draw(platform::Canvas& canvas) override;

private:
    void rebuild();

    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<std::shared_ptr<TabBarButton>> buttons_;
    int selected_ = -1;
    std::optional<Color> barTint_;
    std::optional<Color> selectedTint_;
    bool translucent_ = true;
    ImagePtr background_;
    ImagePtr shadow_;
    bool shadowSet_ = false;
    std::shared_ptr<View> hairline_;
    std::function<void(int)> selectAction_;
};

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController& tabs, ViewController& controller) { return true; }
    virtual void didSelectViewController(TabBarController& tabs, ViewController& controller) {}
};

// Screens side by side, one shown at a time, chosen on the tab bar.
class TabBarController : public ViewController {
public:
    TabBarController();
    ~TabBarController() override;

    std::string className() const override { return "TabBarController"; }

    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const;
    void setSelectedViewController(const ViewController* controller);

    const std::shared_ptr<TabBar>& tabBar() const { return tabBar_; }
    // Selects a tab as a user tap does (asks and tells the delegate).
    void userSelectIndex(int index);

    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

    // Hides the bar while the selected navigation stack holds a screen that
    // hides the bottom bar when pushed; re-reads the items.
    void updateTabBarVisibility();
    void refreshTabBar();
    // Where the bar sits: along the bottom of the container, full width.
    Rect standardTabBarFrame() const;

    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
    void loadView() override;
    void layoutContainer();

private:
    void showSelected(int previous);

    std::vector<std::shared_ptr<ViewController>> tabs_;
    int selected_ = -1;
    std::shared_ptr<TabBar> tabBar_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
    Size laidOutSize_;
};

using TabBarControllerPtr = std::shared_ptr<TabBarController>;

}  // namespace ui
