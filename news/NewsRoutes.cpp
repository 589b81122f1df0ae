#include "news/NewsRoutes.h"

#include "foundation/ScreenRoutes.h"
#include "news/OldCommunityVC.h"
#include "news/QantoNewsDetailViewController.h"
#include "news/comments/ReplyViewController.h"

void registerNewsRoutes()
{
    routes::fill<routes::QantoNewsDetailViewController>(
        [] { return routes::made<routes::QantoNewsDetailViewController>(std::make_shared<::QantoNewsDetailViewController>()); });
    routes::fill<routes::ReplyViewController>(
        [] { return routes::made<routes::ReplyViewController>(std::make_shared<::ReplyViewController>()); });
    routes::fill<routes::OldCommunityVC>(
        [] { return routes::made<routes::OldCommunityVC>(std::make_shared<::OldCommunityVC>()); });
}
