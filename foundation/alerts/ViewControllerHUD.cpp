#include "foundation/alerts/ViewControllerHUD.h"

#include "foundation/alerts/HintTurns.h"
#include "foundation/controls/ViewUtils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <map>

#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace {

struct HudEntry {
    std::weak_ptr<ui::Responder> owner;
    std::shared_ptr<ui::LoadingOverlay> overlay;
};

// The screens' kept overlays (the screen classes carry no slot for them).
// Never freed: a screen that goes at exit finds it (emptied by the end).
std::map<const ui::ViewController*, HudEntry>& hudTable()
{
    static auto* table = new std::map<const ui::ViewController*, HudEntry>;
    return *table;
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

// The room a hint keeps above the keyboard (or the bar on it) while that shows.
constexpr double kHintAboveKeyboard = 12;

struct PendingHint {
    std::string text;
    double seconds;
    double extraOffset;
};

// Hints take turns on the window: the one on screen, and those waiting for it
// to go, in the order they were given.
struct HintTurns {
    std::weak_ptr<ui::View> window;
    std::weak_ptr<ui::LoadingOverlay> shown;
    std::string shownText;
    std::deque<PendingHint> waiting;
};

// Never freed, as the overlays' table.
HintTurns& hintTurns()
{
    static auto* turns = new HintTurns;
    return *turns;
}

void showNextHint();

void putHintOnWindow(const std::shared_ptr<ui::View>& window, const PendingHint& hint)
{
    auto overlay = std::make_shared<ui::LoadingOverlay>(*window);
    window->addSubview(overlay);
    overlay->setUserInteractionEnabled(false);
    overlay->setMode(ui::LoadingOverlayMode::Text);
    overlay->setLabelText(hint.text);
    overlay->setMargin(10);
    overlay->setYOffset(hintBaseYOffset() + hint.extraOffset);
    // With the keyboard up, the hint rises to show whole above it (and its bar).
    const double coverTop = ui::KeyboardAvoider::shared().coveredFrom();
    if (const ui::Rect box = overlay->boxFrame(); box.maxY() + kHintAboveKeyboard > coverTop) {
        overlay->setYOffset(overlay->yOffset() - (box.maxY() + kHintAboveKeyboard - coverTop));
    }
    overlay->setRemoveFromSuperViewOnHide(true);
    auto& turns = hintTurns();
    turns.window = window;
    turns.shown = overlay;
    turns.shownText = hint.text;
    // Once this hint has gone, the next waiting one gets its full time.
    std::weak_ptr<ui::LoadingOverlay> weak = overlay;
    overlay->setCompletion([weak] {
        auto& turns = hintTurns();
        if (turns.shown.lock() == weak.lock()) {
            turns.shown.reset();
            turns.shownText.clear();
            showNextHint();
        }
    });
    overlay->show(true);
    overlay->hide(true, hint.seconds);
}

void showNextHint()
{
    auto& turns = hintTurns();
    auto window = turns.window.lock();
    if (!window || turns.waiting.empty()) {
        turns.waiting.clear();
        return;
    }
    auto next = std::move(turns.waiting.front());
    turns.waiting.pop_front();
    putHintOnWindow(window, next);
}

// The hint on the given window, still there (not taken off some other way).
bool aHintShowsOn(const ui::View& window)
{
    auto& turns = hintTurns();
    auto shown = turns.shown.lock();
    return shown && !shown->isHidden() && shown->superview() == &window && turns.window.lock().get() == &window;
}

void showHintFor(const std::string& text, double seconds, double extraOffset)
{
    auto window = hintWindow();
    if (!window) {
        platform::debugLog("hint without a window: %s", text.c_str());
        return;
    }
    auto& turns = hintTurns();
    if (!aHintShowsOn(*window)) {
        // Nothing shows there: hints still waiting belonged to a hint that is gone.
        turns.waiting.clear();
        putHintOnWindow(window, PendingHint{text, seconds, extraOffset});
        return;
    }
    // Two hints never lie on top of each other: this one waits its turn, once.
    if (turns.shownText == text) {
        return;
    }
    for (const auto& waiting : turns.waiting) {
        if (waiting.text == text) {
            return;
        }
    }
    turns.waiting.push_back(PendingHint{text, seconds, extraOffset});
}

// The screen in front inside a container: the one it presents, its selected
// tab, the top of its stack, or the child in its window last added (a
// wrapper's one-screen stack).
ui::ViewController* frontScreenIn(ui::ViewController& container)
{
    if (auto* presented = container.presentedViewController()) {
        return presented;
    }
    if (auto* tabs = dynamic_cast<ui::TabBarController*>(&container)) {
        return tabs->selectedViewController();
    }
    if (auto* stack = dynamic_cast<ui::NavigationController*>(&container)) {
        return stack->topViewController();
    }
    const auto& children = container.childViewControllers();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->isViewLoaded() && (*it)->viewIfLoaded()->window()) {
            return it->get();
        }
    }
    return nullptr;
}

// Where a screen's overlay goes: over the page, never over a navigation bar,
// so that back always works while it waits. A view that holds a bar (the
// window, a navigation container's view) gives way to the view of the
// screen in front under it: the screen itself, or the one a container shows.
ui::View& overlayHost(ui::ViewController& screen, ui::View& view)
{
    if (!view_utils::holdsNavigationBar(view)) {
        return view;
    }
    ui::ViewController* front = &screen;
    for (int depth = 0; depth < 16 && front->viewIfLoaded() && view_utils::holdsNavigationBar(*front->viewIfLoaded());
         ++depth) {
        ui::ViewController* next = frontScreenIn(*front);
        if (!next || !next->viewIfLoaded()) {
            break;
        }
        front = next;
    }
    ui::View* host = front->viewIfLoaded();
    return host && !view_utils::holdsNavigationBar(*host) ? *host : view;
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
    ui::View& host = overlayHost(screen, view);
    auto overlay = std::make_shared<ui::LoadingOverlay>(host);
    overlay->setLabelText(hint);
    host.addSubview(overlay);
    overlay->show(true);
    setHUD(screen, std::move(overlay));
}

void hideHud(ui::ViewController& screen)
{
    if (auto overlay = HUD(screen)) {
        overlay->hide(true);
    }
}

void dropHudsAndHints()
{
    // Taken out first: an overlay that goes may reach the tables.
    auto kept = std::move(hudTable());
    hudTable().clear();
    auto turns = std::move(hintTurns());
    hintTurns() = HintTurns();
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

std::vector<std::string> waitingHints()
{
    std::vector<std::string> texts;
    auto window = hintWindow();
    if (!window || !aHintShowsOn(*window)) {
        return texts;
    }
    for (const auto& hint : hintTurns().waiting) {
        texts.push_back(hint.text);
    }
    return texts;
}

std::vector<std::string> hintsShownOrWaiting()
{
    auto texts = ui::Driver().hints();
    for (auto& waiting : waitingHints()) {
        texts.push_back(std::move(waiting));
    }
    return texts;
}

bool hintShownOrWaiting(const std::string& text)
{
    const auto texts = hintsShownOrWaiting();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}
