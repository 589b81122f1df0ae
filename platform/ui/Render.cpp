/*
 * Draws the view tree and the whole screen. View::render paints one view and then recurses into
 * its subviews under its transform, alpha, clip, background, shadow and border. renderWindows
 * stacks the windows by level, draws the keyboard in at its level, then paints a status bar on
 * top. The PNG helpers make a canvas at the screen's size and scale, render into it and write it
 * out. effectiveStatusBarStyle walks from the key window's root to the front screen to choose
 * white or black status text.
 */
#include "platform/ui/Render.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Sublayers.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

void View::render(platform::Canvas& canvas)
{
    // Nearly invisible or hidden views are skipped along with their whole subtree.
    if (hidden_ || alpha_ < 0.01) {
        return;
    }
    // Holds a reference so a draw or a subview that drops the last owner cannot free this view
    // mid-render.
    auto self = sharedView();
    canvas.save();
    canvas.concat(transformToSuperview());
    // Below full alpha, the view and its subviews are composed first and then faded once, so
    // overlapping children do not show through each other.
    bool group = alpha_ < 1;
    if (group) {
        canvas.beginTransparencyLayer(alpha_);
    }
    const Rect b = bounds_;
    const double radius = layer_.cornerRadius;
    auto body = [&] {
        // The inner save lets the clip cover background, content and subviews, while the border is
        // stroked after the restore and so is never clipped.
        canvas.save();
        if (layer_.masksToBounds) {
            if (radius > 0) {
                canvas.clipRoundedRect(b, radius);
            } else {
                canvas.clipRect(b);
            }
        }
        if (!backgroundColor_.isClear()) {
            if (radius > 0) {
                canvas.fillRoundedRect(b, radius, backgroundColor_);
            } else {
                canvas.fillRect(b, backgroundColor_);
            }
        }
        draw(canvas);
        drawSublayers(*this, canvas);
        // Subviews are rendered from a copy, so a change to the list during drawing does not
        // disturb the loop; stable_sort keeps the insertion order among equal zPosition values.
        auto snapshot = subviews_;
        std::stable_sort(snapshot.begin(), snapshot.end(),
                         [](const auto& a, const auto& c) { return a->layer_.zPosition < c->layer_.zPosition; });
        for (auto& sub : snapshot) {
            sub->render(canvas);
        }
        canvas.restore();
        if (layer_.borderWidth > 0 && !layer_.borderColor.isClear()) {
            canvas.strokeRoundedRect(b, radius, layer_.borderWidth, layer_.borderColor);
        }
    };
    if (layer_.shadowOpacity > 0 && !layer_.shadowColor.isClear()) {
        // The shadow falls from what the layer shows: an opaque background
        // casts its (rounded) rectangle; otherwise the drawn pixels (a label's
        // glyphs, a picture's shape) cast it.
        const Color shadow = layer_.shadowColor.withAlpha(layer_.shadowColor.a * layer_.shadowOpacity);
        // The shadow colour carries both alphas: a colour of alpha 0.5 at opacity 0.4 casts at
        // 0.2.
        const platform::Point offset{layer_.shadowOffset.width, layer_.shadowOffset.height};
        if (backgroundColor_.a >= 1) {
            canvas.drawShadow(b, radius, shadow, offset, layer_.shadowRadius);
            body();
        } else {
            canvas.drawWithShadow(b, shadow, offset, layer_.shadowRadius, body);
        }
    } else {
        body();
    }
    if (group) {
        canvas.endTransparencyLayer();
    }
    canvas.restore();
}

namespace {

// Windows from this level up are drawn over the keyboard.
constexpr double kKeyboardWindowLevel = WindowLevelStatusBar - 1;

// The screen in front: through presented screens, the top of navigation
// stacks and the selected tab.
const ViewController* frontScreen(const ViewController* controller)
{
    // Each step prefers a presented screen, then a navigation top, then a selected tab, and
    // repeats, so a tab holding a navigation stack holding a presented screen ends at that
    // presented screen. The result is null only for a null input.
    while (controller) {
        if (const ViewController* presented = controller->presentedViewController()) {
            controller = presented;
        } else if (auto* nav = dynamic_cast<const NavigationController*>(controller); nav && nav->topViewController()) {
            controller = nav->topViewController();
        } else if (auto* tabs = dynamic_cast<const TabBarController*>(controller);
                   tabs && tabs->selectedViewController()) {
            controller = tabs->selectedViewController();
        } else {
            break;
        }
    }
    return controller;
}

}  // namespace

StatusBarStyle effectiveStatusBarStyle()
{
    Application& app = Application::shared();
    // A light application setting overrides the screens. Otherwise the front screen decides,
    // falling back to the application's style when there is no key window or root screen.
    if (app.statusBarStyle() == StatusBarStyle::LightContent) {
        return StatusBarStyle::LightContent;
    }
    Window* key = Window::keyWindow();
    const ViewController* front = key ? frontScreen(key->rootViewController()) : nullptr;
    return front ? front->preferredStatusBarStyle() : app.statusBarStyle();
}

void renderWindows(platform::Canvas& canvas, const std::vector<Window*>& windows)
{
    Rect screen = Screen::bounds();
    // Black shows wherever no window covers the screen.
    canvas.fillRect(screen, Color::black());
    std::vector<Window*> ordered = windows;
    // stable_sort keeps the given order among windows of equal level.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](Window* a, Window* b) { return a->windowLevel() < b->windowLevel(); });
    // The keyboard lies over the application's windows and under the
    // windows that stand above it (its toolbar, the status bar's level).
    bool keyboardDrawn = false;
    for (Window* w : ordered) {
        // The keyboard is drawn once, just before the first window at or above its level. If no
        // window reaches that level, it is drawn after all of them.
        if (!keyboardDrawn && w->windowLevel() >= kKeyboardWindowLevel) {
            Keyboard::shared().draw(canvas);
            keyboardDrawn = true;
        }
        // Pending layout is applied first so the picture shows the current frames.
        w->layoutIfNeeded();
        w->render(canvas);
    }
    if (!keyboardDrawn) {
        Keyboard::shared().draw(canvas);
    }
    Application& app = Application::shared();
    // The status bar is drawn last, over windows and keyboard: a fixed clock text centred in the
    // top 16 points, and a battery outline at the right edge with a filled bar 2 points inside it.
    if (!app.isStatusBarHidden()) {
        Color text = effectiveStatusBarStyle() == StatusBarStyle::LightContent ? Color::white() : Color::black();
        canvas.drawText("9:41", Rect(0, 2, screen.width(), 16), platform::Font::boldSystemFont(12), text,
                        platform::TextAlignment::Center);
        canvas.strokeRoundedRect(Rect(screen.width() - 32, 6, 24, 10), 2, 1, text);
        canvas.fillRect(Rect(screen.width() - 30, 8, 18, 6), text);
    }
}

bool renderWindowToPng(const std::vector<Window*>& windows, const std::string& path)
{
    // An empty list stands for every visible window.
    std::vector<Window*> list = windows.empty() ? Window::visibleWindows() : windows;
    platform::Canvas canvas(Screen::bounds().size, Screen::scale());
    renderWindows(canvas, list);
    return canvas.writePng(path);
}

bool renderScreenToPng(const std::string& path)
{
    return renderWindowToPng({}, path);
}

}  // namespace ui
