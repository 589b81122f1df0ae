#include "foundation/screens/BarItemFactory.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

ui::BarButtonItemPtr barItemWithImages(std::function<void()> action, const std::string& image,
                                       const std::string& highImage)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    auto normal = platform::Image::named(image);
    button->setImage(normal, ui::ControlStateNormal);
    button->setImage(platform::Image::named(highImage), ui::ControlStateHighlighted);
    platform::Size size = normal ? normal->size() : platform::Size{30, 30};
    button->setFrame(ui::Rect{0, 0, size.width, size.height});
    button->addAction(ui::ControlEventTouchUpInside, [action](ui::Control&) {
        if (action) {
            action();
        }
    });
    return ui::BarButtonItem::withCustomView(button);
}

std::pair<std::string, std::string> barItemImageNames(const ui::BarButtonItem& item)
{
    auto button = std::dynamic_pointer_cast<ui::Button>(item.customView());
    if (!button) {
        return {};
    }
    auto name = [&](unsigned state) {
        auto image = button->imageForState(state);
        return image ? image->name() : std::string();
    };
    return {name(ui::ControlStateNormal), name(ui::ControlStateHighlighted)};
}
