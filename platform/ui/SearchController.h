#pragma once

#include <memory>

#include "platform/ui/SearchBar.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

class SearchController;

// Told what to show for the search as it stands.
class SearchResultsUpdating {
public:
    virtual ~SearchResultsUpdating() = default;
    virtual void updateSearchResultsForSearchController(SearchController& searchController) = 0;
};

// The search of a screen: a search bar that the screen places itself (as a
// table's header, say) and an active flag. Editing the bar makes the search
// active (the bar shows its cancel button); the cancel button, or
// setActive(false), ends it: the bar empties, gives up the keyboard and
// hides its cancel button. The results updater is called when the search
// becomes active, when it ends, and at every change of the bar's text, with
// the controller whose state is already the new one. The search is shown in
// the screen that defines the presentation context: while active it may dim
// that screen's content below the bar and hide its navigation bar, as the
// two flags say (both on by default).
//
// The controller follows its bar as the bar's observer; the bar's delegate
// stays free for the screen. The bar's placeholder is "搜索" until the screen
// sets another.
class SearchController : public SearchBar::Observer, public std::enable_shared_from_this<SearchController> {
public:
    // `searchResultsController`: a separate results screen, or null when the
    // presenting screen shows the results itself.
    static std::shared_ptr<SearchController> create(std::shared_ptr<ViewController> searchResultsController = nullptr);
    explicit SearchController(std::shared_ptr<ViewController> searchResultsController = nullptr);
    ~SearchController() override;

    const std::shared_ptr<SearchBar>& searchBar() const { return bar_; }
    const std::shared_ptr<ViewController>& searchResultsController() const { return results_; }

    bool isActive() const { return active_; }
    void setActive(bool active);

    void setSearchResultsUpdater(std::weak_ptr<SearchResultsUpdating> updater) { updater_ = std::move(updater); }
    std::shared_ptr<SearchResultsUpdating> searchResultsUpdater() const { return updater_.lock(); }

    bool dimsBackgroundDuringPresentation() const { return dims_; }
    void setDimsBackgroundDuringPresentation(bool dims) { dims_ = dims; }
    bool hidesNavigationBarDuringPresentation() const { return hidesBar_; }
    void setHidesNavigationBarDuringPresentation(bool hides) { hidesBar_ = hides; }

    // The screen that defines the presentation context (not owned).
    void setPresentationContext(const std::shared_ptr<ViewController>& screen) { context_ = screen; }
    ViewController* presentationContext() const { return context_.lock().get(); }
    // The veil over the context's content while a dimming search is active (null otherwise).
    const std::shared_ptr<View>& dimmingView() const { return dimming_; }

    // The bar's reports.
    void searchBarDidBeginEditing(SearchBar& bar) override;
    void searchBarTextChanged(SearchBar& bar) override;
    void searchBarCancelled(SearchBar& bar) override;

private:
    void attach();
    void present();
    void dismiss();
    void update();

    std::shared_ptr<SearchBar> bar_;
    std::shared_ptr<ViewController> results_;
    std::weak_ptr<SearchResultsUpdating> updater_;
    std::weak_ptr<ViewController> context_;
    std::shared_ptr<View> dimming_;
    bool active_ = false;
    bool dims_ = true;
    bool hidesBar_ = true;
    bool hidBar_ = false;
    bool attached_ = false;
};

using SearchControllerPtr = std::shared_ptr<SearchController>;

}  // namespace ui
