/*
 * Drives a search's active state from its bar's reports: create makes the controller the bar's
 * observer, so beginning an edit or entering text calls setActive(true) and the cancel button
 * calls setActive(false). setActive changes active_ first, then present or dismiss changes the
 * screen (cancel button, navigation bar, results view or dimming veil below the bar), and then
 * update calls the updater, so the updater always sees the new state. The presentation context and
 * the updater are held weakly; with no context, present shows only the cancel button, and with no
 * updater, update does nothing.
 */
#include "platform/ui/SearchController.h"

#include <algorithm>

#include "platform/ui/NavigationController.h"

namespace ui {

std::shared_ptr<SearchController> SearchController::create(std::shared_ptr<ViewController> searchResultsController)
{
    auto controller = std::make_shared<SearchController>(std::move(searchResultsController));
    // weak_from_this is empty until a shared_ptr owns the object, so attaching cannot happen in
    // the constructor.
    controller->attach();
    return controller;
}

SearchController::SearchController(std::shared_ptr<ViewController> searchResultsController)
    : bar_(SearchBar::create()), results_(std::move(searchResultsController))
{
    // The platform's own word for a search field until the screen sets another.
    bar_->setPlaceholder("搜索");
}

SearchController::~SearchController()
{
    // The veil was added to the context's view, so it is taken out of that view rather than left
    // over the content.
    if (dimming_) {
        dimming_->removeFromSuperview();
    }
}

void SearchController::attach()
{
    // Only the first call registers the observer; later calls from setActive do nothing.
    if (!attached_) {
        attached_ = true;
        bar_->setObserver(weak_from_this());
    }
}

void SearchController::setActive(bool active)
{
    // A controller made with make_shared but not through create still starts following its bar
    // here.
    attach();
    if (active == active_) {
        return;
    }
    // The navigation controller, the bar and the updater are called below; this strong reference
    // keeps the controller alive even if one of them drops its last other owner.
    auto keep = shared_from_this();
    if (active) {
        active_ = true;
        present();
    } else {
        active_ = false;
        dismiss();
    }
    // Runs after both branches, so the updater hears both the start and the end of the search.
    update();
}

void SearchController::present()
{
    bar_->setShowsCancelButton(true);
    auto context = context_.lock();
    if (!context) {
        return;
    }
    // hidBar_ records that this controller hid the bar, so dismiss shows again only a bar it hid,
    // not one the screen had hidden itself.
    if (hidesBar_) {
        if (auto* nav = context->navigationController(); nav && !nav->isNavigationBarHidden()) {
            nav->setNavigationBarHidden(true);
            hidBar_ = true;
        }
    }
    View* host = context->view().get();
    const Rect barInHost = bar_->window() ? bar_->convertRectToView(bar_->bounds(), host) : Rect();
    const Rect bounds = host->bounds();
    // With the bar in no window, barInHost is empty and the area starts at the host's top.
    // Example: host 320x480, bar bottom at 44 gives (0, 44, 320, 436); a bar bottom below 480
    // gives height 0.
    const Rect below(0, barInHost.maxY(), bounds.width(), std::max(0.0, bounds.height() - barInHost.maxY()));
    if (results_) {
        results_->view()->setFrame(below);
        host->addSubview(results_->view());
    }
    // A separate results screen already covers that area, so the veil is added only when there is
    // none.
    if (dims_ && !results_) {
        dimming_ = std::make_shared<View>(below);
        dimming_->setBackgroundColor(Color::rgb(0, 0, 0, 0.4));
        // The veil takes the touches meant for the content below it.
        dimming_->setUserInteractionEnabled(true);
        host->addSubview(dimming_);
    }
}

void SearchController::dismiss()
{
    // The bar reports this change to its observer; active_ is already false and the text empty, so
    // searchBarTextChanged returns without starting the search again.
    bar_->setText("");
    bar_->resignFirstResponder();
    bar_->setShowsCancelButton(false);
    if (dimming_) {
        dimming_->removeFromSuperview();
        dimming_.reset();
    }
    // A results view that was never loaded cannot be on screen, so it is not loaded just to be
    // removed.
    if (results_ && results_->isViewLoaded()) {
        results_->view()->removeFromSuperview();
    }
    if (hidBar_) {
        hidBar_ = false;
        if (auto context = context_.lock()) {
            if (auto* nav = context->navigationController()) {
                nav->setNavigationBarHidden(false);
            }
        }
    }
}

void SearchController::update()
{
    if (auto updater = updater_.lock()) {
        updater->updateSearchResultsForSearchController(*this);
    }
}

void SearchController::searchBarDidBeginEditing(SearchBar&)
{
    setActive(true);
}

void SearchController::searchBarTextChanged(SearchBar& bar)
{
    if (!active_) {
        // Emptied while ending the search, or text set without editing.
        if (!bar.text().empty()) {
            setActive(true);
        }
        return;
    }
    if (dimming_ && !bar.text().empty()) {
        // Results replace the veil once there is something to search for.
        dimming_->removeFromSuperview();
        dimming_.reset();
    }
    // The updater may release the last other owner of this controller while it runs.
    auto keep = shared_from_this();
    update();
}

void SearchController::searchBarCancelled(SearchBar&)
{
    setActive(false);
}

}  // namespace ui
