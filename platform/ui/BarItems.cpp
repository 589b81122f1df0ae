/*
 * Implements bar items whose setters store a value and then call changed(), which asks the hosting
 * view, held weakly, to lay out again. BarButtonItem factories build items with preset titles,
 * styles and widths. Title text attributes are resolved by merging the process-wide appearance
 * tables with each item's own per-state table. NavigationItem and TabBarItem follow the same
 * store-then-notify pattern, and NavigationItem filters out null bar button items.
 */
#include "platform/ui/BarItems.h"

#include "platform/ui/View.h"

namespace ui {

void BarItemBase::changed()
{
    // Nothing happens when no host was set or the bar has already been destroyed.
    if (auto host = host_.lock()) {
        host->setNeedsLayout();
    }
}

TextAttributes BarItemBase::resolveTitleAttributes(const std::map<unsigned, TextAttributes>& defaults,
                                                   const std::map<unsigned, TextAttributes>& own, ControlState state)
{
    TextAttributes result;
    // Only the fields a table entry sets are copied, so an entry with just a colour keeps the font
    // chosen at an earlier step.
    auto overlay = [&result](const std::map<unsigned, TextAttributes>& table, unsigned s) {
        if (auto it = table.find(s); it != table.end()) {
            if (it->second.font) {
                result.font = it->second.font;
            }
            if (it->second.color) {
                result.color = it->second.color;
            }
        }
    };
    // The order is normal defaults, normal own, state defaults, state own, with later steps
    // winning. For example, a default Normal font A plus an own Highlighted red colour resolve
    // Highlighted to font A in red. For the Normal state the same key is visited twice, which
    // changes nothing.
    for (unsigned s : {unsigned(ControlStateNormal), unsigned(state)}) {
        overlay(defaults, s);
        overlay(own, s);
    }
    return result;
}

// --- BarButtonItem ----------------------------------------------------------------

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(const std::string& title, Action action,
                                                        BarButtonItemStyle style)
{
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = title;
    item->action_ = std::move(action);
    item->style_ = style;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(ImagePtr image, Action action, BarButtonItemStyle style)
{
    auto item = std::make_shared<BarButtonItem>();
    item->image_ = std::move(image);
    item->action_ = std::move(action);
    item->style_ = style;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view)
{
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::systemItem(BarButtonSystemItem kind, Action action)
{
    auto item = std::make_shared<BarButtonItem>();
    item->system_ = kind;
    item->action_ = std::move(action);
    // Only these five kinds get a title; Done and Save also get the Done style, and every other
    // kind keeps an empty title and the Plain style.
    switch (kind) {
    case BarButtonSystemItem::Done:
        item->title_ = "Done";
        item->style_ = BarButtonItemStyle::Done;
        break;
    case BarButtonSystemItem::Cancel:
        item->title_ = "Cancel";
        break;
    case BarButtonSystemItem::Edit:
        item->title_ = "Edit";
        break;
    case BarButtonSystemItem::Save:
        item->title_ = "Save";
        item->style_ = BarButtonItemStyle::Done;
        break;
    case BarButtonSystemItem::Add:
        item->title_ = "+";
        break;
    default:
        break;
    }
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width)
{
    // Building through systemItem gives the item the FixedSpace kind, so isSpace answers true for
    // it.
    auto item = systemItem(BarButtonSystemItem::FixedSpace);
    item->width_ = width;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace()
{
    return systemItem(BarButtonSystemItem::FlexibleSpace);
}

void BarButtonItem::setTitle(const std::string& title)
{
    title_ = title;
    changed();
}

void BarButtonItem::setImage(ImagePtr image)
{
    image_ = std::move(image);
    changed();
}

void BarButtonItem::setWidth(double width)
{
    width_ = width;
    changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view)
{
    customView_ = std::move(view);
    changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    enabled_ = enabled;
    changed();
}

void BarButtonItem::setTintColor(const Color& color)
{
    tint_ = color;
    changed();
}

void BarButtonItem::trigger()
{
    if (!enabled_ || !action_) {
        return;
    }
    // Holding self keeps the item alive if the action drops its last owner, for example by
    // replacing the bar's items. The action runs from a local copy, so an action that calls
    // setAction does not destroy the function while it is running.
    auto self = shared_from_this();
    auto action = action_;
    action(*this);
}

void BarButtonItem::setTitleTextAttributes(const TextAttributes& attributes, ControlState state)
{
    attributes_[state] = attributes;
    changed();
}

TextAttributes BarButtonItem::titleTextAttributes(ControlState state) const
{
    return resolveTitleAttributes(appearance().titleTextAttributes, attributes_, state);
}

// Shared by every bar button item; changing it notifies no host, and items read it only when their
// attributes are asked for.
BarButtonItem::Appearance& BarButtonItem::appearance()
{
    // Never freed: what goes at exit may still reach it.
    static auto* a = new Appearance;
    return *a;
}

// --- NavigationItem ---------------------------------------------------------------

void NavigationItem::setTitle(const std::string& title)
{
    title_ = title;
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view)
{
    titleView_ = std::move(view);
    changed();
}

void NavigationItem::setPrompt(const std::string& prompt)
{
    prompt_ = prompt;
    changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item, bool animated)
{
    // A null item clears the side, because replaceItems drops nulls.
    replaceItems(left_, {std::move(item)});
}

void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated)
{
    replaceItems(left_, std::move(items));
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item, bool animated)
{
    replaceItems(right_, {std::move(item)});
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated)
{
    replaceItems(right_, std::move(items));
}

void NavigationItem::replaceItems(std::vector<BarButtonItemPtr>& side, std::vector<BarButtonItemPtr> items)
{
    // The side is emptied before filling, so {a, nullptr, b} leaves {a, b}; changed() runs even
    // when the contents end up the same.
    side.clear();
    for (auto& i : items) {
        if (i) {
            side.push_back(std::move(i));
        }
    }
    changed();
}

void NavigationItem::setBackBarButtonItem(BarButtonItemPtr item)
{
    back_ = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool animated)
{
    hidesBack_ = hides;
    changed();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool on)
{
    supplementBack_ = on;
    changed();
}

// --- TabBarItem -------------------------------------------------------------------

void TabBarItem::setTitle(const std::string& title)
{
    title_ = title;
    changed();
}

void TabBarItem::setImage(ImagePtr image)
{
    image_ = std::move(image);
    changed();
}

void TabBarItem::setSelectedImage(ImagePtr image)
{
    selectedImage_ = std::move(image);
    changed();
}

void TabBarItem::setBadgeValue(const std::string& badge)
{
    badge_ = badge;
    changed();
}

void TabBarItem::setEnabled(bool enabled)
{
    enabled_ = enabled;
    changed();
}

void TabBarItem::setTitleTextAttributes(const TextAttributes& attributes, ControlState state)
{
    attributes_[state] = attributes;
    changed();
}

TextAttributes TabBarItem::titleTextAttributes(ControlState state) const
{
    // Resolution works the same way as for bar button items, but uses the tab bar items' own
    // process-wide table.
    return resolveTitleAttributes(appearance().titleTextAttributes, attributes_, state);
}

void TabBarItem::setTitlePositionAdjustment(Point offset)
{
    titleAdjust_ = offset;
    changed();
}

TabBarItem::Appearance& TabBarItem::appearance()
{
    // Never freed: what goes at exit may still reach it.
    static auto* a = new Appearance;
    return *a;
}

}  // namespace ui
