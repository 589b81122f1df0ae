#pragma once

#include <string>

#include "circles/list/ForumTopicListPage.h"
#include "platform/core/NotificationCenter.h"

// The forum tab's first page ("精选"): the topics hand-picked for the user's
// relationship stage (1 single, 2 in love), reloaded when the stage changes.
class HandpickForumViewController : public ForumTopicListPage {
public:
    std::string className() const override { return "HandpickForumViewController"; }

    int loginUserEmotionStage = 1;

    // The hand-picked topics are one page: every request asks for page "1"
    // (a load-more brings no topic twice).
    PageRequest loadHandpickDate(const PageTicket& page);
    void changeLoginUserEmotionStage(const platform::Notification& note);
    // Sends page 1 of the stage's pushed topics, which replaces the rows; nothing calls it.
    void loadData();

    // The stage a stored "emotionStage" stands for: 1 for 1, 0 or none; 2 for any other value.
    static int stageFromStoredValue(int64_t stored);

protected:
    void prepare() override;
    PageRequest load(const PageTicket& page) override;
    PostButtonPlacement& placement() override;

private:
    platform::ObserverToken stageObserver_;
    std::string forumType_;
    int64_t sort_ = 2;
    bool pushedAsked_ = false;  // the next request is of the pushed topics
};
