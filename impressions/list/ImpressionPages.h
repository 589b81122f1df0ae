#pragma once

#include "foundation/controls/ListPager.h"
#include "impressions/records/QSFriendInfoModel.h"

namespace impression_pages {

// How the impression lists read a reply: one whose "data" is a list brings
// its impressions, and, when `judgesSuccess`, only with "success" 1; an
// impression is listed once by its edit id.
const PageRules<QSFriendInfoModelPtr>& rules(bool judgesSuccess);

// Shows what an answer without a page says: the service's message, the
// failure's description (nothing when there is none).
void hintWithoutPage(const PageAnswer& answer);

}  // namespace impression_pages
