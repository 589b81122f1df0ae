#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "circles/detail/ForumDetailViewController.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/Json.h"
#include "tests/circles/ForumScreenTest.h"

namespace topic_detail_testing {

// What a floor of a test carries.
struct FloorSpec {
    int64_t id = 1;
    std::string content = "楼层内容";
    int pictures = 0;
    int replies = 0;
    std::string pomar = "100002";
    int64_t host = 0;
};

platform::Json floorJson(const FloorSpec& spec);
// A reply envelope with the floors `first` .. `first + count - 1` (plain text floors).
platform::Json floorPage(int64_t first, int count);

// A profile page and a chat screen that remember how they were opened.
struct RecordingProfile : ui::ViewController, routes::OtherPeopleViewController {
    std::string pomar;
    void setPomarId(const std::string& value) override { pomar = value; }
};
struct RecordingChat : ui::ViewController, routes::ChatViewController {
    RecordingChat(std::string c, bool g) : chatter(std::move(c)), isGroup(g) {}
    std::string chatter;
    bool isGroup = false;
    std::string pomar;
    std::weak_ptr<ChatViewControllerDelegate> delegate;
    void setPomar(const std::string& value) override { pomar = value; }
    void setDelelgate(std::weak_ptr<ChatViewControllerDelegate> value) override { delegate = std::move(value); }
};

// The topic page pushed over a root screen in the forum's tab, against the
// loopback server; the profile and chat routes record what they open.
class TopicDetailTest : public forum_testing::ForumScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pushes a topic page for the topic (the page's first request answered).
    std::shared_ptr<ForumDetailViewController> open(const platform::Json& topic);
    void replyFloors(const platform::Json& page, const std::string& path = "forumReply/detailedShow");
    // Pulls the floor table up past its end and lets the request finish.
    void pullUp();
    ui::NavigationController* nav() const;

    std::shared_ptr<ForumDetailViewController> detail;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<std::vector<std::shared_ptr<RecordingProfile>>> profiles;
    std::shared_ptr<std::vector<std::shared_ptr<RecordingChat>>> chats;
};

// The form fields of a request, sorted, without its time stamp and signature.
using Params = std::vector<std::pair<std::string, std::string>>;
inline Params sent(const testing_support::RecordedRequest& request)
{
    Params out;
    for (const auto& [name, value] : request.formParameters) {
        if (name != "ts" && name != "sign") {
            out.emplace_back(name, value);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace topic_detail_testing
