/*
 * Registers the factories that build the forum's screens when their routes are opened. Each
 * routes::fill hands over a lambda that makes a fresh controller, wrapped by routes::made, every
 * time the route is used. The composer is added by name to ScreenRegistry instead, because it
 * takes its section as text. The carousel factory also takes the frame its caller passes.
 */
#include "circles/CirclesRoutes.h"

#include "circles/ForumNoticeViewController.h"
#include "circles/circlelist/QvForumVC.h"
#include "circles/compose/ImageDetailViewController.h"
#include "circles/compose/PostTopicViewController.h"
#include "circles/compose/WJPostDropdownMenuWithTitleVC.h"
#include "circles/records/ForumSections.h"
#include "circles/detail/ForumDetailViewController.h"
#include "circles/grid/ForumReusableView.h"
#include "circles/grid/ForumViewController.h"
#include "circles/sections/MyPostsViewController.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/routes/ScreenRoutes.h"

void registerCirclesRoutes()
{
    routes::fill<routes::ForumNoticeViewController>([] {
        return routes::made<routes::ForumNoticeViewController>(std::make_shared<::ForumNoticeViewController>());
    });
    routes::fill<routes::ForumDetailViewController>(
        [] { return routes::made<routes::ForumDetailViewController>(std::make_shared<::ForumDetailViewController>()); });
    routes::fill<routes::ImageDetailViewController>([] {
        return routes::made<routes::ImageDetailViewController>(std::make_shared<::ImageDetailViewController>());
    });
    routes::fill<routes::WJPostDropdownMenuWithTitleVC>([] {
        return routes::made<routes::WJPostDropdownMenuWithTitleVC>(std::make_shared<::WJPostDropdownMenuWithTitleVC>());
    });
    // The composer as a section list opens it (pushed); TEXT is the section, 10 when not given.
    ScreenRegistry::add("PostTopicViewController", [](const std::string& text) {
        auto composer = std::make_shared<PostTopicViewController>();
        composer->postViewVC = 1;
        composer->forumType = ForumSections::kComposerDefaultSection;
        // Only an all-digit text of 1 to 3 characters replaces the default, which also keeps stoll
        // within range: "12" gives 12, while "1000", "-3", "1a" and the empty text keep
        // kComposerDefaultSection.
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 4) {
            composer->forumType = std::stoll(text);
        }
        composer->mostImgsCount = 6;
        return composer;
    });
    routes::fill<routes::MyPostsViewController>(
        [] { return routes::made<routes::MyPostsViewController>(std::make_shared<::MyPostsViewController>()); });
    routes::fill<routes::ForumViewController>(
        [] { return routes::made<routes::ForumViewController>(std::make_shared<::ForumViewController>()); });
    routes::fill<routes::QvForumVC>([] { return routes::made<routes::QvForumVC>(std::make_shared<::QvForumVC>()); });
    // The screens that host the carousel through its route all move it on every 4 seconds.
    routes::fill<routes::ForumReusableView>([](ui::Rect frame) {
        // The carousel is sized by the frame the opener supplies, and its repeat time is set
        // before the route returns it.
        auto carousel = std::make_shared<::ForumReusableView>(frame);
        carousel->setRepeatTime(4);
        return routes::made<routes::ForumReusableView>(carousel);
    });
}
