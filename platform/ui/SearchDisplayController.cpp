/*
 * Shows a results table over the contents screen while the search is active and its bar holds
 * text. The controller follows its bar as observer: beginning an edit, or non-empty text while
 * inactive, activates it, and cancel ends it. setActive wraps the change of active_ in the
 * delegate's will/did calls; updateResults puts the table below the bar in the contents view,
 * takes it away when the text is empty, and reloads it unless the delegate declines. The table is
 * made lazily and takes on any data source and delegate set before it existed.
 */
#include "platform/ui/SearchDisplayController.h"

namespace ui {

SearchDisplayController::SearchDisplayController(std::shared_ptr<SearchBar> bar, ViewController* contents)
    : bar_(std::move(bar))
{
    if (contents) {
        // Held weakly; with no contents, or once the screen is gone, updateResults does nothing.
        contents_ = contents->sharedController();
    }
}

std::shared_ptr<SearchDisplayController> SearchDisplayController::create(std::shared_ptr<SearchBar> bar,
                                                                         ViewController* contents)
{
    auto controller = std::make_shared<SearchDisplayController>(std::move(bar), contents);
    // Attaching needs weak_from_this, which is empty until a shared_ptr owns the object.
    controller->attach();
    return controller;
}

void SearchDisplayController::attach()
{
    if (bar_) {
        bar_->setObserver(weak_from_this());
    }
}

const std::shared_ptr<TableView>& SearchDisplayController::searchResultsTableView()
{
    if (!table_) {
        table_ = std::make_shared<TableView>(Rect(), TableViewStyle::Plain);
        // Only a data source or delegate that is still alive is handed to the new table.
        if (auto s = source_.lock()) {
            table_->setDataSource(source_);
        }
        if (auto d = tableDelegate_.lock()) {
            table_->setDelegate(tableDelegate_);
        }
    }
    return table_;
}

void SearchDisplayController::setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> source)
{
    source_ = source;
    // Calling searchResultsTableView here creates the table if it does not exist yet.
    searchResultsTableView()->setDataSource(std::move(source));
}

void SearchDisplayController::setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    tableDelegate_ = delegate;
    searchResultsTableView()->setDelegate(std::move(delegate));
}

bool SearchDisplayController::isShowingResults() const
{
    // A table that was created but never added, or was removed, counts as not showing.
    return table_ && table_->superview() && !table_->isHidden();
}

void SearchDisplayController::setActive(bool active, bool animated)
{
    if (active == active_) {
        return;
    }
    // Delegate callbacks may drop the last other owner of this controller.
    auto keep = shared_from_this();
    auto d = delegate_.lock();
    if (active) {
        if (d) {
            d->searchDisplayControllerWillBeginSearch(*this);
        }
        active_ = true;
        if (d) {
            d->searchDisplayControllerDidBeginSearch(*this);
        }
        // The table appears now only if the bar already holds text; an edit begun on an empty bar
        // shows nothing yet.
        updateResults();
        return;
    }
    if (d) {
        d->searchDisplayControllerWillEndSearch(*this);
    }
    active_ = false;
    // The bar reports this to its observer; with active_ already false, searchBarTextChanged
    // reaches updateResults, which returns at once.
    bar_->setText("");
    bar_->resignFirstResponder();
    if (table_) {
        table_->removeFromSuperview();
    }
    if (d) {
        d->searchDisplayControllerDidEndSearch(*this);
    }
}

void SearchDisplayController::updateResults()
{
    auto contents = contents_.lock();
    if (!contents || !active_) {
        return;
    }
    const auto& table = searchResultsTableView();
    std::string text = bar_->text();
    if (text.empty()) {
        table->removeFromSuperview();
        return;
    }
    View* host = contents->view().get();
    Rect barInHost = bar_->convertRectToView(bar_->bounds(), host);
    Rect b = host->bounds();
    // A bar outside any window puts the table at the host's top. Example: host 320x480, bar bottom
    // at 44 gives a table frame of (0, 44, 320, 436).
    double top = bar_->window() ? barInHost.maxY() : 0;
    table->setFrame(Rect(0, top, b.width(), std::max(0.0, b.height() - top)));
    // Adding only when it has another superview keeps repeated updates from re-adding the table.
    if (table->superview() != host) {
        host->addSubview(table);
    }
    bool reload = true;
    if (auto d = delegate_.lock()) {
        reload = d->shouldReloadTableForSearchString(*this, text);
    }
    if (reload) {
        table->reloadData();
    }
}

void SearchDisplayController::searchBarDidBeginEditing(SearchBar& bar)
{
    setActive(true);
}

void SearchDisplayController::searchBarTextChanged(SearchBar& bar)
{
    // Text set while inactive starts the search; setActive already calls updateResults, hence the
    // return.
    if (!active_ && !bar.text().empty()) {
        setActive(true);
        return;
    }
    updateResults();
}

void SearchDisplayController::searchBarCancelled(SearchBar& bar)
{
    setActive(false);
}

}  // namespace ui
