#include "foundation/alerts/ViewControllerHUD.h"

#include <cfloat>
#include <cmath>
#include <map>

#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

struct HudEntry {
    std::weak_ptr<ui::Responder> owner;
    std::shared_ptr<ui::LoadingOverlay> overlay;
};

// The screens' kept overlays (the screen classes carry no slot for them).
std::map<const ui::ViewController*, HudEntry>& hudTable()
{
    static std::map<const ui::ViewController*, HudEntry> table;
    return table;
}

void purgeGoneScreens()
{
    auto& table = hudTable();
    for (auto it = table.begin(); it != table.end();) {
        if (it->second.owner.expired()) {
            it = table.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<ui::View> hintWindow()
{
    if (auto* delegate = ui::Application::shared().delegate()) {
        if (auto window = delegate->window()) {
            return window;
        }
    }
    return ui::Window::keyWindowShared();
}

void showHintFor(const std::string& text, double seconds, double extraOffset)
{
    auto window = hintWindow();
    if (!window) {
        platform::debugLog("hint without a window: %s", text.c_str());
        return;
    }
    auto overlay = std::make_shared<ui::LoadingOverlay>(*window);
    window->addSubview(overlay);
    overlay->setUserInteractionEnabled(false);
    overlay->setMode(ui::LoadingOverlayMode::Text);
    overlay->setLabelText(text);
    overlay->setMargin(10);
    overlay->setYOffset(hintBaseYOffset() + extraOffset);
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->show(true);
    overlay->hide(true, seconds);
}

}  // namespace

std::shared_ptr<ui::LoadingOverlay> HUD(const ui::ViewController& screen)
{
    purgeGoneScreens();
    auto it = hudTable().find(&screen);
    return it == hudTable().end() ? nullptr : it->second.overlay;
}

void setHUD(ui::ViewController& screen, std::shared_ptr<ui::LoadingOverlay> overlay)
{
    purgeGoneScreens();
    if (!overlay) {
        hudTable().erase(&screen);
        return;
    }
    hudTable()[&screen] = HudEntry{screen.weak_from_this(), std::move(overlay)};
}

void showHudInView(ui::ViewController& screen, ui::View& view, const std::string& hint)
{
    auto overlay = std::make_shared<ui::LoadingOverlay>(view);
    overlay->setLabelText(hint);
    view.addSubview(overlay);
    overlay->show(true);
    setHUD(screen, std::move(overlay));
}

void hideHud(ui::ViewController& screen)
{
    if (auto overlay = HUD(screen)) {
        overlay->hide(true);
    }
}

double hintBaseYOffset()
{
    return std::fabs(ui::Screen::bounds().height() - 568) < DBL_EPSILON ? 200 : 150;
}

void showHint(const std::string& text)
{
    showHintFor(text, kHintDuration, 0);
}

void showHint(ui::ViewController&, const std::string& text)
{
    showHint(text);
}

void showHint(const std::string& text, double seconds)
{
    showHintFor(text, seconds, 0);
}

void showHintYOffset(const std::string& text, float offset)
{
    showHintFor(text, kHintYOffsetDuration, offset);
}
