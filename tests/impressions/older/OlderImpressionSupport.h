#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/JsonFwd.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/ui/Label.h"
#include "tests/impressions/list/ImpressionListSupport.h"

namespace older_testing {

using impression_testing::Params;
using impression_testing::RecordingDetail;

// The carousel as the impression home hosts it: what it was given and told.
class RecordingCarousel : public ui::View, public routes::ForumReusableView {
public:
    explicit RecordingCarousel(ui::Rect frame) : ui::View(frame) {}
    std::string className() const override { return "RecordingCarousel"; }
    void setIsImpression(bool value) override { isImpression = value; }
    void setModelArr(const std::vector<std::shared_ptr<QSFriendInfoModel>>& models) override
    {
        given.push_back(models);
    }
    void setRepeatTime(int64_t seconds) override { repeatTime = seconds; }
    void startAutoScroll() override { calls.push_back("start"); }
    void StopAutoScroll() override { calls.push_back("stop"); }
    bool isImpression = false;
    int64_t repeatTime = 0;
    std::vector<std::vector<std::shared_ptr<QSFriendInfoModel>>> given;
    std::vector<std::string> calls;
};

// The discover feed: a label in its view, and how often its view loaded.
class RecordingFeed : public ui::ViewController, public routes::neighbourViewController {
public:
    std::string className() const override { return "RecordingFeed"; }
    void viewDidLoad() override;
    int loads = 0;
};

class RecordingChat : public ui::ViewController, public routes::ChatViewController {
public:
    RecordingChat(std::string chatter, bool isGroup) : chatter(std::move(chatter)), isGroup(isGroup) {}
    std::string className() const override { return "RecordingChat"; }
    void setPomar(const std::string& value) override { pomar = value; }
    void setDelelgate(std::weak_ptr<ChatViewControllerDelegate> value) override { delegate = value; }
    std::string chatter;
    bool isGroup = true;
    std::string pomar;
    std::weak_ptr<ChatViewControllerDelegate> delegate;
};

class RecordingReplies : public ui::ViewController, public routes::ReplyViewController {
public:
    std::string className() const override { return "RecordingReplies"; }
    void setNewsId(const std::string& value) override { newsId = value; }
    void setReplytype(int64_t value) override { replytype = value; }
    std::string newsId;
    int64_t replytype = -1;
};

// One applicant as the service lists it: impression `id` of member `pomar`.
platform::Json applicantJson(int id, const std::string& pomar = "");
// A list reply ("success" 1) of `count` applicants numbered from `firstId`.
std::string applicantsReply(int firstId, int count);

// The older impression screens in a navigation container in a window, with
// recording screens behind the routes they open, against the loopback server
// and an instant-messaging service with the member's own client logged in.
class OlderImpressionTest : public impression_testing::ImpressionListTest {
protected:
    static constexpr const char* kOwnPomar = "100001";
    static constexpr const char* kBuddyPomar = "100002";

    void SetUp() override;
    void TearDown() override;

    // Answers the neighbour list by page: `pages[n]` is the count of page n + 1; later pages are empty.
    // Records of gender 2 are numbered from 1, of 1 from 101, of 0 from 201.
    void replyApplicantPages(std::vector<int> pages);
    void waitUntil(const std::function<bool()>& condition);
    // Makes the member with `pomar` a buddy of the own account (a second client accepts).
    void makeBuddy(const std::string& pomar);
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen, bool finish = true);

    std::vector<std::shared_ptr<RecordingCarousel>> carousels;
    std::vector<std::shared_ptr<RecordingFeed>> feeds;
    std::vector<std::shared_ptr<RecordingChat>> chats;
    std::vector<std::shared_ptr<RecordingReplies>> replies;
    std::shared_ptr<platform::ImService> imService;
    std::vector<std::shared_ptr<platform::ImClient>> peers;
};

}  // namespace older_testing
