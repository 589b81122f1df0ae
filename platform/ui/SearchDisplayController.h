#pragma once

#include <memory>
#include <string>

#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

class SearchDisplayController;

class SearchDisplayDelegate {
public:
    virtual ~SearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController& controller) {}
    virtual void searchDisplayControllerDidBeginSearch(SearchDisplayController& controller) {}
    virtual void searchDisplayControllerWillEndSearch(SearchDisplayController& controller) {}
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController& controller) {}
    // Whether the results table reloads after the search text changed.
    virtual bool shouldReloadTableForSearchString(SearchDisplayController& controller, const std::string& text)
    {
        return true;
    }
};

// Shows a results table over a screen while its search bar holds text.
// Editing the bar makes it active; the cancel button (or setActive(false))
// ends the search: the bar empties, the keyboard goes, the table leaves.
class SearchDisplayController : public SearchBar::Observer,
                                public std::enable_shared_from_this<SearchDisplayController> {
public:
    SearchDisplayController(std::shared_ptr<SearchBar> bar, ViewController* contents);
    // Creates one and attaches it to the bar (the bar then reports to it).
    static std::shared_ptr<SearchDisplayController> create(std::shared_ptr<SearchBar> bar, ViewController* contents);
    // For subclasses made with std::make_shared: attaches to the bar.
    void attach();

    const std::shared_ptr<SearchBar>& searchBar() const { return bar_; }
    ViewController* searchContentsController() const { return contents_.lock().get(); }
    const std::shared_ptr<TableView>& searchResultsTableView();
    void setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> source);
    void setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate);
    void setDelegate(std::weak_ptr<SearchDisplayDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& searchResultsTitle() const { return resultsTitle_; }
    void setSearchResultsTitle(const std::string& title) { resultsTitle_ = title; }

    bool isActive() const { return active_; }
    void setActive(bool active, bool animated = false);
    // The results table is on screen.
    bool isShowingResults() const;

    void searchBarDidBeginEditing(SearchBar& bar) override;
    void searchBarTextChanged(SearchBar& bar) override;
    void searchBarCancelled(SearchBar& bar) override;

private:
    void updateResults();

    std::shared_ptr<SearchBar> bar_;
    std::weak_ptr<ViewController> contents_;
    std::shared_ptr<TableView> table_;
    std::weak_ptr<TableViewDataSource> source_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    std::weak_ptr<SearchDisplayDelegate> delegate_;
    std::string resultsTitle_;
    bool active_ = false;
};

}  // namespace ui
