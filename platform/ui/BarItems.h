#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Responder.h"

namespace ui {

using platform::Color;
using platform::Font;
using platform::ImagePtr;

class View;

// Control states, combinable as the platform combines them.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

// Title text attributes of bars and bar items (font, colour; shadow ignored).
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> color;
    bool operator==(const TextAttributes&) const = default;
};

// Something that a bar redraws when it changes.
class BarItemBase {
public:
    virtual ~BarItemBase() = default;
    // The bar showing this item; it is told to lay out again on changes.
    void setHost(const std::shared_ptr<View>& host) { host_ = host; }

protected:
    void changed();
    // The title attributes for `state`: those of the normal state, then the state's own; at each
    // step the item's own attributes win over the process-wide defaults.
    static TextAttributes resolveTitleAttributes(const std::map<unsigned, TextAttributes>& defaults,
                                                 const std::map<unsigned, TextAttributes>& own, ControlState state);

private:
    std::weak_ptr<View> host_;
};

enum class BarButtonSystemItem {
    None,
    Done,
    Cancel,
    Edit,
    Save,
    Add,
    FlexibleSpace,
    FixedSpace,
    Compose,
    Reply,
    Action,
    Trash,
    Refresh,
    Search,
};

enum class BarButtonItemStyle { Plain, Bordered, Done };

// An item on a navigation bar or toolbar: a title or a picture with an
// action, a custom view, or a fixed or flexible space. The screen owns its
// items, so an action should capture the screen weakly.
class BarButtonItem : public BarItemBase, public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem&)>;

    BarButtonItem() = default;
    static std::shared_ptr<BarButtonItem> withTitle(const std::string& title, Action action = {},
                                                    BarButtonItemStyle style = BarButtonItemStyle::Plain);
    static std::shared_ptr<BarButtonItem> withImage(ImagePtr image, Action action = {},
                                                    BarButtonItemStyle style = BarButtonItemStyle::Plain);
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> systemItem(BarButtonSystemItem item, Action action = {});
    static std::shared_ptr<BarButtonItem> fixedSpace(double width);
    static std::shared_ptr<BarButtonItem> flexibleSpace();

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style) { style_ = style; }
    BarButtonSystemItem systemItemKind() const { return system_; }
    double width() const { return width_; }
    void setWidth(double width);
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    std::optional<Color> tintColor() const { return tint_; }
    void setTintColor(const Color& color);

    void setAction(Action action) { action_ = std::move(action); }
    bool hasAction() const { return bool(action_); }
    // Runs the action (the bar's button calls this); the item stays alive meanwhile.
    void trigger();

    void setTitleTextAttributes(const TextAttributes& attributes, ControlState state);
    TextAttributes titleTextAttributes(ControlState state) const;

    bool isSpace() const { return system_ == BarButtonSystemItem::FixedSpace || system_ == BarButtonSystemItem::FlexibleSpace; }

    // Process-wide defaults for every bar button item.
    struct Appearance {
        std::map<unsigned, TextAttributes> titleTextAttributes;
        std::optional<Color> tintColor;
    };
    static Appearance& appearance();

private:
    std::string title_;
    ImagePtr image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    BarButtonSystemItem system_ = BarButtonSystemItem::None;
    double width_ = 0;
    std::shared_ptr<View> customView_;
    bool enabled_ = true;
    int tag_ = 0;
    std::optional<Color> tint_;
    Action action_;
    std::map<unsigned, TextAttributes> attributes_;
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

// What a screen shows on the navigation bar while it is on top.
class NavigationItem : public BarItemBase {
public:
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);
    const std::string& prompt() const { return prompt_; }
    void setPrompt(const std::string& prompt);

    BarButtonItemPtr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    void setLeftBarButtonItem(BarButtonItemPtr item, bool animated = false);
    const std::vector<BarButtonItemPtr>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    BarButtonItemPtr rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setRightBarButtonItem(BarButtonItemPtr item, bool animated = false);
    // The first item is outermost (rightmost), as on the platform.
    const std::vector<BarButtonItemPtr>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);

    // The item shown as the back button on the screen pushed above this one.
    const BarButtonItemPtr& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(BarButtonItemPtr item);
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool hides, bool animated = false);
    bool leftItemsSupplementBackButton() const { return supplementBack_; }
    void setLeftItemsSupplementBackButton(bool on);

private:
    // Puts the non-null `items` on one side.
    void replaceItems(std::vector<BarButtonItemPtr>& side, std::vector<BarButtonItemPtr> items);

    std::string title_;
    std::shared_ptr<View> titleView_;
    std::string prompt_;
    std::vector<BarButtonItemPtr> left_;
    std::vector<BarButtonItemPtr> right_;
    BarButtonItemPtr back_;
    bool hidesBack_ = false;
    bool supplementBack_ = false;
};

// What a screen shows on the tab bar.
class TabBarItem : public BarItemBase {
public:
    TabBarItem() = default;
    TabBarItem(const std::string& title, ImagePtr image, ImagePtr selectedImage)
        : title_(title), image_(std::move(image)), selectedImage_(std::move(selectedImage))
    {
    }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    const ImagePtr& selectedImage() const { return selectedImage_; }
    void setSelectedImage(ImagePtr image);
    // Empty: no badge.
    const std::string& badgeValue() const { return badge_; }
    void setBadgeValue(const std::string& badge);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    void setTitleTextAttributes(const TextAttributes& attributes, ControlState state);
    // This item's attributes for the state, over the process-wide ones.
    TextAttributes titleTextAttributes(ControlState state) const;
    Point titlePositionAdjustment() const { return titleAdjust_; }
    void setTitlePositionAdjustment(Point offset);

    struct Appearance {
        std::map<unsigned, TextAttributes> titleTextAttributes;
    };
    static Appearance& appearance();

private:
    std::string title_;
    ImagePtr image_;
    ImagePtr selectedImage_;
    std::string badge_;
    int tag_ = 0;
    bool enabled_ = true;
    Point titleAdjust_;
    std::map<unsigned, TextAttributes> attributes_;
};

}  // namespace ui
