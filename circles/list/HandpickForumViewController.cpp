/*
 * Gives the handpicked page two kinds of request: the recommended list for the member's emotion
 * stage and, for the request right after each loadData, the pushed list for that stage. prepare
 * reads the stage from the stored user info, and after that it follows the stage-change
 * notification, with each change reloading the list.
 */
#include "circles/list/HandpickForumViewController.h"

#include <cstdio>
#include <utility>

#include "circles/records/ForumSections.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/text/NotificationObject.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"

int HandpickForumViewController::stageFromStoredValue(int64_t stored)
{
    // A stored 0 or 1 gives stage 1; any other value, 3 or -1 for example, gives 2.
    return stored == 1 || stored == 0 ? 1 : 2;
}

PostButtonPlacement& HandpickForumViewController::placement()
{
    static PostButtonPlacement shared;
    return shared;
}

void HandpickForumViewController::prepare()
{
    loginUserEmotionStage = stageFromStoredValue(TvReply::intValue(TvuserInfoTool::GetUserInfo(), "emotionStage"));
    std::weak_ptr<HandpickForumViewController> weak =
        std::static_pointer_cast<HandpickForumViewController>(sharedController());
    // The weak capture keeps the observer from holding the page alive; once the page is gone,
    // notes are dropped.
    stageObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, app_notifications::kChangeLoginUserEmotionStage, [weak](const platform::Notification& note) {
            if (auto page = weak.lock()) {
                page->changeLoginUserEmotionStage(note);
            }
        });
    navigationItem().setTitle("");
    forumType_ = ForumSections::currentSectionsFilter();
    sort_ = 2;
}

PageRequest HandpickForumViewController::loadHandpickDate(const PageTicket&)
{
    char stage[16];
    std::snprintf(stage, sizeof stage, "%d", loginUserEmotionStage);
    // Always asks for page 1 with a page size of 12, whatever page the ticket names.
    return requestTopics("forum/recommend/withIndexImg", platform::Json::array({
                                                             {{"emotionStage", stage}},
                                                             {{"page", "1"}},
                                                             {{"pageSize", "12"}},
                                                         }));
}

void HandpickForumViewController::changeLoginUserEmotionStage(const platform::Notification& note)
{
    loginUserEmotionStage = int(notificationIntValue(note));
    // Another stage's topics are another list: its page replaces the rows
    // shown, whatever was loaded more before.
    reload();
}

PageRequest HandpickForumViewController::load(const PageTicket& page)
{
    // std::exchange reads and clears the flag in one step. Only the first request after loadData
    // goes to the pushed list; every later one, a load-more included, asks for the recommended
    // list again.
    if (!std::exchange(pushedAsked_, false)) {
        return loadHandpickDate(page);
    }
    char path[48];
    std::snprintf(path, sizeof path, "forum/push/%d", loginUserEmotionStage);
    return requestTopics(path, platform::Json::array({
                                   {{"forumType", forumType_}},
                                   {{"sort", sort_}},
                                   {{"page", page.page()}},
                                   {{"pageSize", kPageSize}},
                               }));
}

void HandpickForumViewController::loadData()
{
    // The flag is set before reload, so the request that reload leads to sees it.
    pushedAsked_ = true;
    reload();
}
