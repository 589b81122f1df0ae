/*
 * Builds the navigation-bar page switch. Its value-changed action calls `changed`, which the
 * control's action owns.
 */
#include "foundation/controls/TitleSwitch.h"

#include <utility>

#include "platform/graphics/Color.h"

std::shared_ptr<ui::SegmentedControl> makeTitleSwitch(const std::vector<std::string>& titles,
                                                      std::function<void()> changed)
{
    auto control = std::make_shared<ui::SegmentedControl>(titles);
    control->setFrame(ui::Rect(0, 0, 120, 27));
    control->setSelectedSegmentIndex(0);
    control->setTintColor(platform::Color::rgb(35, 177, 209));
    control->setBackgroundColor(platform::Color::white());
    control->setCornerRadius(6);
    control->addTarget(
        [changed = std::move(changed)](ui::Control&) {
            // An empty callback is allowed; the switch then changes pages with no further
            // reaction.
            if (changed) {
                changed();
            }
        },
        ui::ControlEventValueChanged);
    return control;
}
