/*
 * Ties floating pieces such as menus and sheets to the view they were opened for, and runs a
 * piece's leave callback once that view stops showing in the window it showed in. A FloatOwner
 * captures the anchor, an optional screen and the anchor's window when it is made. FloatingTie::to
 * wraps the owner in a tie kept weakly in a process-wide list, so the piece owns the tie and ended
 * ties are pruned. treeChanged folds view-tree changes into one posted lookNow on the main loop,
 * which marks lapsed ties as left and then runs their callbacks.
 */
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
    // A navigation container answers its top screen, and a tab container its selected one.
    if (auto* nav = dynamic_cast<NavigationController*>(&controller)) {
        return nav->topViewController();
    }
    if (auto* tabs = dynamic_cast<TabBarController*>(&controller)) {
        return tabs->selectedViewController();
    }
    // A screen that only wraps a container shown in its view.
    View* own = controller.viewIfLoaded();
    for (const auto& child : controller.childViewControllers()) {
        const bool container =
            dynamic_cast<NavigationController*>(child.get()) || dynamic_cast<TabBarController*>(child.get());
        View* childView = child->viewIfLoaded();
        // A child counts only if it is a container whose already-loaded view lies inside this
        // screen's loaded view, so nothing gets loaded here.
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
    // A covering piece is followed only if it floats over its presenter and its view is loaded.
    // The recursion handles a chain of such pieces.
    if (presented && presented->floatsOverPresenter() && presented->viewIfLoaded()) {
        return shownWindow(*presented->viewIfLoaded());
    }
    return nullptr;
}

ViewController* frontScreenOf(ViewController& container)
{
    ViewController* screen = &container;
    // Descends one container level at a time: a tab container selecting a navigation container
    // ends at that navigation container's top screen.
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
    // Prefers the application delegate's window, and falls back to the key window when there is
    // none or it has no root.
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

// ---- Owners -------------------------------------------------------------------------------

FloatOwner FloatOwner::of(const std::shared_ptr<View>& anchor, std::weak_ptr<ViewController> screen)
{
    FloatOwner owner;
    owner.anchor_ = anchor;
    // Records whether a live screen was given, so its later expiry can be told apart from never
    // having one.
    owner.hadScreen_ = !screen.expired();
    owner.screen_ = std::move(screen);
    // With no anchor, as when no screen is in front, the tie holds for ever.
    owner.holdsForever_ = !anchor;
    if (anchor) {
        // The window is captured now; anchorShows compares against it later.
        if (Window* window = shownWindow(*anchor)) {
            owner.window_ = window->sharedView();
            owner.hadWindow_ = true;
        }
    }
    return owner;
}

FloatOwner FloatOwner::screen(ViewController& screen)
{
    ViewController& front = *frontScreenOf(screen);
    return of(front.view(), front.sharedController());
}

FloatOwner FloatOwner::screenShowing(const View& view)
{
    if (ViewController* screen = ui::screenShowing(view)) {
        return FloatOwner::screen(*screen);
    }
    return of(const_cast<View&>(view).sharedView(), {});
}

FloatOwner FloatOwner::frontScreen()
{
    if (ViewController* screen = ui::frontScreen()) {
        return FloatOwner::screen(*screen);
    }
    return of(nullptr, {});
}

FloatOwner FloatOwner::view(const std::shared_ptr<View>& anchor)
{
    return of(anchor, {});
}

FloatOwner FloatOwner::noScreen()
{
    FloatOwner owner;
    owner.noScreen_ = true;
    return owner;
}

// ---- Ties ---------------------------------------------------------------------------------

FloatingTie::~FloatingTie() = default;

std::shared_ptr<FloatingTie> FloatingTie::to(const FloatOwner& owner, Leave leave)
{
    if (owner.noScreen_) {
        // Pieces of no screen get no tie, so callers must accept null.
        return nullptr;
    }
    auto tie = std::make_shared<FloatingTie>(Passkey{});
    tie->owner_ = owner;
    tie->leave_ = std::move(leave);
    // Pruning on each registration keeps dead entries from piling up.
    forgetEnded();
    ties().all.push_back(tie);
    return tie;
}

std::shared_ptr<FloatingTie> FloatingTie::toView(const std::shared_ptr<View>& anchor, Leave leave)
{
    return to(FloatOwner::view(anchor), std::move(leave));
}

std::shared_ptr<FloatingTie> FloatingTie::toScreen(ViewController& screen, Leave leave)
{
    return to(FloatOwner::screen(screen), std::move(leave));
}

std::shared_ptr<FloatingTie> FloatingTie::toScreenShowing(const View& view, Leave leave)
{
    return to(FloatOwner::screenShowing(view), std::move(leave));
}

std::shared_ptr<FloatingTie> FloatingTie::toFrontScreen(Leave leave)
{
    return to(FloatOwner::frontScreen(), std::move(leave));
}

std::shared_ptr<FloatingTie> floatOver(View& layer, const std::shared_ptr<View>& piece, const FloatOwner& owner,
                                       FloatingTie::Leave leave)
{
    auto tie = FloatingTie::to(owner, std::move(leave));
    layer.addSubview(piece);
    return tie;
}

bool FloatingTie::anchorShows() const
{
    if (owner_.holdsForever_) {
        return true;
    }
    if (owner_.hadScreen_ && owner_.screen_.expired()) {
        return false;
    }
    auto anchor = owner_.anchor_.lock();
    if (!anchor) {
        return false;
    }
    // A window that ended is no window the anchor shows in, even where the
    // anchor now shows nowhere.
    auto window = owner_.window_.lock();
    if (owner_.hadWindow_ && !window) {
        return false;
    }
    // For an anchor that showed nowhere, both sides are null, so the tie holds while it still
    // shows nowhere and lets go once it enters a window.
    return shownWindow(*anchor) == static_cast<View*>(window.get());
}

bool FloatingTie::holds() const
{
    return !left_ && anchorShows();
}

void FloatingTie::cut()
{
    left_ = true;
    // Clearing the callback also releases what it captured.
    leave_ = nullptr;
}

void FloatingTie::treeChanged()
{
    auto& state = ties();
    // No post is made when there are no ties, a look is already posted, or a look is running. The
    // token expires once the posted task runs or is dropped, which allows the next post.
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
            // Moving the callback out and clearing it means it runs at most once.
            gone.emplace_back(tie, std::move(tie->leave_));
            tie->leave_ = nullptr;
        }
    }
    // Cleared before the callbacks run, so tree changes they make can post a new look.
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
    // Counts only ties whose pieces still own them.
    return ties().all.size();
}

}  // namespace ui
