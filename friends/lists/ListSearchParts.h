#pragma once
#include <memory>
#include <string>

#include "foundation/search/RealtimeSearchUtil.h"
#include "platform/ui/ElasticRefreshView.h"
#include "platform/ui/SearchBar.h"

class EMSearchBar;
class EMSearchDisplayController;

// The parts the friends lists share: their search bar, their grey elastic
// pull-to-refresh and the realtime search that fills a results table.
namespace list_parts {

// A search bar with the localized "search" placeholder on the light grey of the lists.
std::shared_ptr<EMSearchBar> makeSearchBar(std::weak_ptr<ui::SearchBarDelegate> delegate);
// The grey elastic refresh of the lists: no top inset, vanishing when pulled back.
std::shared_ptr<ui::ElasticRefreshView> makeSlimeView(std::weak_ptr<ui::ElasticRefreshViewDelegate> delegate);

// Searches `source` (kept alive by the caller until the next search) for
// `text`; a delivered list replaces the controller's results on the main
// queue and reloads its table. A missing list changes nothing.
void search(const std::shared_ptr<const RealtimeSearchUtil::Items>& source, const std::string& text,
            RealtimeSearchUtil::Selector selector, std::weak_ptr<EMSearchDisplayController> controller);
// The cancel button: empties the text, stops the search, hides keyboard and button.
void cancel(ui::SearchBar& bar);

}  // namespace list_parts
