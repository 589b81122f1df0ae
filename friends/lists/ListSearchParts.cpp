/*
 * Builds the search bar and grey elastic refresh view that the friends lists share, and runs
 * realtime name searches whose results fill a search display controller. search hands its source,
 * text and selector to the shared RealtimeSearchUtil. It then hops to the main queue before
 * touching the controller, which it holds only weakly. cancel resets the bar and stops that same
 * shared search.
 */
#include "friends/lists/ListSearchParts.h"

#include "foundation/search/EMSearchBar.h"
#include "foundation/search/EMSearchDisplayController.h"
#include "foundation/text/Localized.h"
#include "platform/core/DispatchQueue.h"

namespace list_parts {

std::shared_ptr<EMSearchBar> makeSearchBar(std::weak_ptr<ui::SearchBarDelegate> delegate)
{
    auto bar = EMSearchBar::create();
    bar->setDelegate(std::move(delegate));
    bar->setPlaceholder(Localized("search"));
    bar->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    return bar;
}

std::shared_ptr<ui::ElasticRefreshView> makeSlimeView(std::weak_ptr<ui::ElasticRefreshViewDelegate> delegate)
{
    auto view = std::make_shared<ui::ElasticRefreshView>();
    view->setDelegate(std::move(delegate));
    view->topInset = 0;
    view->vanishesWhenPulledBack = true;
    view->bodyColor = platform::Color::gray();
    view->skinColor = platform::Color::gray();
    view->shadowColor = platform::Color::gray();
    view->lineWidth = 1.0;
    view->shadowBlur = 4.0;
    return view;
}

void search(const std::shared_ptr<const RealtimeSearchUtil::Items>& source, const std::string& text,
            RealtimeSearchUtil::Selector selector, std::weak_ptr<EMSearchDisplayController> controller)
{
    RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(
        source, text, std::move(selector), [controller](std::shared_ptr<const RealtimeSearchUtil::Items> results) {
            // A null result list is dropped and leaves the results already shown untouched.
            if (!results) {
                return;
            }
            // Delivered on the search queue: the lists change only on the main one.
            platform::DispatchQueue::main().async([controller, results] {
                // If the controller has gone by the time the main queue runs this, the results are
                // thrown away.
                if (auto search = controller.lock()) {
                    // The results are copied into resultsSource, replacing the previous ones,
                    // before the results table reloads.
                    search->resultsSource.assign(results->begin(), results->end());
                    search->searchResultsTableView()->reloadData();
                }
            });
        });
}

void cancel(ui::SearchBar& bar)
{
    // Clears the text and stops the shared realtime search before the keyboard and the cancel
    // button are dismissed.
    bar.setText("");
    RealtimeSearchUtil::currentUtil().realtimeSearchStop();
    bar.resignFirstResponder();
    bar.setShowsCancelButton(false, true);
}

}  // namespace list_parts
