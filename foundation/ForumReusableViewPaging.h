#pragma once
// The automatic paging of the forum's carousel, for the screens that host it
// through its route (routes::ForumReusableView) and start and stop it as they
// appear and go: the carousel view that the route creates also answers this
// interface.

#include <cstdint>

#include "foundation/ScreenRoutes.h"

namespace routes {

struct ForumReusableViewPaging {
    virtual ~ForumReusableViewPaging() = default;
    // Seconds between automatic page turns.
    virtual void setRepeatTime(int64_t seconds) = 0;
    // Starts the paging again (with more than one page).
    virtual void startAutoScroll() = 0;
    virtual void StopAutoScroll() = 0;
};

// The paging of the carousel an opening made; null when the route is not filled
// or its view does not page.
inline ForumReusableViewPaging* pagingOf(const Opening<ForumReusableView>& carousel)
{
    return dynamic_cast<ForumReusableViewPaging*>(carousel.screen().get());
}

}  // namespace routes
