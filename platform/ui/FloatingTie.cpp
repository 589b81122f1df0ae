#include "platform/ui/FloatingTie.h"

#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

struct Ties {
    std::vector<std::weak_ptr<FloatingTie>> all;
    // Alive while a look is posted (a loop that drops its work drops it too).
    std::weak_ptr<int> lookPosted;
    bool looking = false;
};

Ties& ties()
{
    // Never freed: what goes at exit may still reach it.
    static auto* held = new Ties;
    return *held;
}

void forgetEnded()
{
    auto& list = ties().all;
    std::erase_if(list, [](const std::weak_ptr<FloatingTie>& tie) { return tie.expired(); });
}

// The screen a container shows in front, one level down (null for no container).
ViewController* shownChild(ViewController& controller)
{
    if (auto* nav = dynamic_cast<NavigationController*>(&controller)) {
        return nav->topViewController();
    }
    if (auto* tabs = dynamic_cast<TabBarController*>(&controller)) {
        return tabs->selectedViewController();
    }
    // A screen that only wraps a container shown in its view.
    View* own = controller.viewIfLoaded();
    for (const auto& child : controller.childViewControllers()) {
        const bool container = dynamic_cast<NavigationController*>(child.get()) ||
                               dynamic_cast<TabBarController*>(child.get());
        View* childView = child->viewIfLoaded();
        if (container && own && childView && childView->isDescendantOf(own)) {
            return child.get();
        }
    }
    return nullptr;
}

}  // namespace

Window* shownWindow(const View& view)
{
    const View* root = &view;
    while (root->superview()) {
        root = root->superview();
    }
    if (auto* window = dynamic_cast<const Window*>(root)) {
        return const_cast<Window*>(window);
    }
    // A screen out of the window only while a piece presented for it covers it.
    ViewController* screen = root->viewDelegate();
    ViewController* presented = screen ? screen->presentedViewController() : nullptr;
    if (presented && presented->floatsOverPresenter() && presented->viewIfLoaded()) {
        return shownWindow(*presented->viewIfLoaded());
    }
    return nullptr;
}

ViewController* frontScreenOf(ViewController& container)
{
    ViewController* screen = &container;
    for (ViewController* next = shownChild(*screen); next; next = shownChild(*screen)) {
        screen = next;
    }
    return screen;
}

ViewController* screenShowing(const View& view)
{
    for (const View* v = &view; v; v = v->superview()) {
        if (ViewController* screen = v->viewDelegate()) {
            return frontScreenOf(*screen);
        }
    }
    return nullptr;
}

ViewController* frontScreen()
{
    Window* window = nullptr;
    if (auto* delegate = Application::shared().delegate()) {
        window = delegate->window().get();
    }
    if (!window || !window->rootViewController()) {
        window = Window::keyWindow();
    }
    ViewController* screen = window ? window->rootViewController() : nullptr;
    if (!screen) {
        return nullptr;
    }
    // Past the screens presented over it, but for the pieces presented for one.
    for (ViewController* top = screen->presentedViewController(); top && !top->floatsOverPresenter();
         top = top->presentedViewController()) {
        screen = top;
    }
    return frontScreenOf(*screen);
}

// ---- Ties ---------------------------------------------------------------------------------

FloatingTie::~FloatingTie() = default;

std::shared_ptr<FloatingTie> FloatingTie::make(const std::shared_ptr<View>& anchor,
                                               std::weak_ptr<ViewController> screen, Leave leave, bool holdsForever)
{
    auto tie = std::make_shared<FloatingTie>(Passkey{});
    tie->anchor_ = anchor;
    tie->hadScreen_ = !screen.expired();
    tie->screen_ = std::move(screen);
    tie->holdsForever_ = holdsForever || !anchor;
    if (anchor) {
        if (Window* window = shownWindow(*anchor)) {
            tie->window_ = window->sharedView();
        }
    }
    tie->leave_ = std::move(leave);
    forgetEnded();
    ties().all.push_back(tie);
    return tie;
}

std::shared_ptr<FloatingTie> FloatingTie::toView(const std::shared_ptr<View>& anchor, Leave leave)
{
    return make(anchor, {}, std::move(leave), false);
}

std::shared_ptr<FloatingTie> FloatingTie::toScreen(ViewController& screen, Leave leave)
{
    auto shared = screen.sharedController();
    return make(screen.view(), shared, std::move(leave), false);
}

std::shared_ptr<FloatingTie> FloatingTie::toScreenShowing(const View& view, Leave leave)
{
    if (ViewController* screen = screenShowing(view)) {
        return toScreen(*screen, std::move(leave));
    }
    return make(const_cast<View&>(view).sharedView(), {}, std::move(leave), false);
}

std::shared_ptr<FloatingTie> FloatingTie::toFrontScreen(Leave leave)
{
    if (ViewController* screen = frontScreen()) {
        return toScreen(*screen, std::move(leave));
    }
    return make(nullptr, {}, std::move(leave), true);
}

bool FloatingTie::anchorShows() const
{
    if (holdsForever_) {
        return true;
    }
    if (hadScreen_ && screen_.expired()) {
        return false;
    }
    auto anchor = anchor_.lock();
    if (!anchor) {
        return false;
    }
    auto window = window_.lock();
    return shownWindow(*anchor) == static_cast<View*>(window.get());
}

bool FloatingTie::holds() const
{
    return !left_ && anchorShows();
}

void FloatingTie::cut()
{
    left_ = true;
    leave_ = nullptr;
}

void FloatingTie::treeChanged()
{
    auto& state = ties();
    if (state.all.empty() || !state.lookPosted.expired() || state.looking) {
        return;
    }
    auto posted = std::make_shared<int>(0);
    state.lookPosted = posted;
    platform::RunLoop::main().post([posted]() mutable {
        posted.reset();
        lookNow();
    });
}

void FloatingTie::lookNow()
{
    auto& state = ties();
    if (state.looking) {
        return;
    }
    state.looking = true;
    forgetEnded();
    // The pieces whose anchors went, let go after the look (letting go changes the tree).
    std::vector<std::pair<std::shared_ptr<FloatingTie>, Leave>> gone;
    for (const auto& weak : std::vector<std::weak_ptr<FloatingTie>>(state.all)) {
        auto tie = weak.lock();
        if (tie && !tie->left_ && !tie->anchorShows()) {
            tie->left_ = true;
            gone.emplace_back(tie, std::move(tie->leave_));
            tie->leave_ = nullptr;
        }
    }
    state.looking = false;
    for (auto& [tie, leave] : gone) {
        if (leave) {
            leave();
        }
    }
}

size_t FloatingTie::liveTies()
{
    forgetEnded();
    return ties().all.size();
}

}  // namespace ui
