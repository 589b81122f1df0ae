#include "circles/CirclesRoutes.h"

#include "circles/ForumNoticeViewController.h"
#include "foundation/ScreenRoutes.h"

void registerCirclesRoutes()
{
    routes::fill<routes::ForumNoticeViewController>([] {
        return routes::made<routes::ForumNoticeViewController>(std::make_shared<ForumNoticeViewController>(),
                            std::make_shared<routes::ForumNoticeViewController>());
    });
}
