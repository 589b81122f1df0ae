/*
 * Registers the factories behind the news screens' routes. Each `routes::fill` pairs a route
 * interface with a lambda that builds a new concrete controller on every call and wraps it with
 * `routes::made`. The leading `::` picks the global class over the route interface of the same
 * name in `routes`. One factory takes the frame its caller passes, and the headlines list is added
 * to `ScreenRegistry` under a name string instead of a route.
 */
#include "news/NewsRoutes.h"

#include "foundation/routes/ScreenRegistry.h"
#include "foundation/routes/ScreenRoutes.h"
#include "news/columns/NewsTableViewController.h"
#include "news/columns/OldCommunityVC.h"
#include "news/columns/QvSlowLifeView.h"
#include "news/columns/neighbourViewController.h"
#include "news/QantoNewsDetailViewController.h"
#include "news/comments/ReplyViewController.h"
#include "news/subjects/SubjectDetailsViewController.h"
#include "news/subjects/SubjectViewController.h"

void registerNewsRoutes()
{
    routes::fill<routes::QantoNewsDetailViewController>(
        [] { return routes::made<routes::QantoNewsDetailViewController>(std::make_shared<::QantoNewsDetailViewController>()); });
    routes::fill<routes::ReplyViewController>(
        [] { return routes::made<routes::ReplyViewController>(std::make_shared<::ReplyViewController>()); });
    routes::fill<routes::OldCommunityVC>(
        [] { return routes::made<routes::OldCommunityVC>(std::make_shared<::OldCommunityVC>()); });
    routes::fill<routes::neighbourViewController>([] {
        return routes::made<routes::neighbourViewController>(std::make_shared<::neighbourViewController>());
    });
    routes::fill<routes::QvSlowLifeView>([](ui::Rect frame) {
        // The only route here with a caller argument: the frame goes straight to `initWithFrame`
        // rather than a default-constructed controller.
        return routes::made<routes::QvSlowLifeView>(::QvSlowLifeView::initWithFrame(frame));
    });
    routes::fill<routes::SubjectDetailsViewController>([] {
        return routes::made<routes::SubjectDetailsViewController>(std::make_shared<::SubjectDetailsViewController>());
    });
    routes::fill<routes::SubjectViewController>(
        [] { return routes::made<routes::SubjectViewController>(std::make_shared<::SubjectViewController>()); });
    // No screen opens the headlines list; the runner reaches it by name.
    ScreenRegistry::add("NewsTableViewController", [](const std::string&) {
        // The name the registry passes in is ignored. Each lookup builds a new list carrying the
        // class's fixed title.
        auto list = std::make_shared<NewsTableViewController>();
        list->setTitle(NewsTableViewController::kTitle);
        return list;
    });
}
