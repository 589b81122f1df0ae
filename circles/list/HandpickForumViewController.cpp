#include "circles/list/HandpickForumViewController.h"

#include <any>
#include <cstdio>

#include "circles/records/ForumSections.h"
#include "foundation/TvReply.h"
#include "foundation/TvuserInfoTool.h"
#include "platform/core/Json.h"

namespace {

// The notification's object as an integer (numbers, booleans and texts holding one).
int intFromObject(const std::any& object)
{
    if (auto v = std::any_cast<int>(&object)) {
        return *v;
    }
    if (auto v = std::any_cast<int64_t>(&object)) {
        return int(*v);
    }
    if (auto v = std::any_cast<long long>(&object)) {
        return int(*v);
    }
    if (auto v = std::any_cast<double>(&object)) {
        return int(*v);
    }
    if (auto v = std::any_cast<bool>(&object)) {
        return *v ? 1 : 0;
    }
    if (auto v = std::any_cast<std::string>(&object)) {
        return std::atoi(v->c_str());
    }
    if (auto v = std::any_cast<const char*>(&object)) {
        return *v ? std::atoi(*v) : 0;
    }
    return 0;
}

}  // namespace

int HandpickForumViewController::stageFromStoredValue(int64_t stored)
{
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
    stageObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, "ChangeLoginUserEmotionStage", [weak](const platform::Notification& note) {
            if (auto page = weak.lock()) {
                page->changeLoginUserEmotionStage(note);
            }
        });
    navigationItem().setTitle("");
    forumType_ = ForumSections::currentSectionsFilter();
    sort_ = 2;
}

void HandpickForumViewController::loadHandpickDate()
{
    char stage[16];
    std::snprintf(stage, sizeof stage, "%d", loginUserEmotionStage);
    requestTopics("forum/recommend/withIndexImg", platform::Json::array({
                                                      {{"emotionStage", stage}},
                                                      {{"page", "1"}},
                                                      {{"pageSize", "12"}},
                                                  }));
}

void HandpickForumViewController::changeLoginUserEmotionStage(const platform::Notification& note)
{
    loginUserEmotionStage = intFromObject(note.object);
    loadHandpickDate();
}

void HandpickForumViewController::loadData()
{
    char path[48];
    std::snprintf(path, sizeof path, "forum/push/%d", loginUserEmotionStage);
    requestTopics(path, platform::Json::array({
                            {{"forumType", forumType_}},
                            {{"sort", sort_}},
                            {{"page", pageIndex}},
                            {{"pageSize", kPageSize}},
                        }));
}
