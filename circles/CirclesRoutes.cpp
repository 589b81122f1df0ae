#include "circles/CirclesRoutes.h"

#include "circles/ForumNoticeViewController.h"
#include "circles/detail/ForumDetailViewController.h"
#include "foundation/ScreenRoutes.h"

void registerCirclesRoutes()
{
    routes::fill<routes::ForumNoticeViewController>([] {
        return routes::made<routes::ForumNoticeViewController>(std::make_shared<ForumNoticeViewController>(),
                            std::make_shared<routes::ForumNoticeViewController>());
    });
    routes::fill<routes::ForumDetailViewController>(
        [] { return routes::made<routes::ForumDetailViewController>(std::make_shared<::ForumDetailViewController>()); });
}
