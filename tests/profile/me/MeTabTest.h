#pragma once

#include <optional>

#include <memory>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/JsonFwd.h"
#include "profile/WJMineViewController.h"
#include "tests/shell/ShellTest.h"

namespace profile_testing {

// A topic as the service lists it.
platform::Json topicJson(int64_t id, int64_t forumType = 10);
// A "forum/myForum" reply with the topics `first` .. `first + count - 1`.
std::string topicsReply(int64_t first, int count);

// The topic page as a recording route: it keeps what the opener set.
class RecordingTopicPage : public ui::ViewController, public routes::ForumDetailViewController {
public:
    std::string className() const override { return "ForumDetailViewController"; }
    void setModel(const std::shared_ptr<ForumListDataModel>& value) override { model = value; }
    void setRow(int64_t value) override { row = value; }
    void setForumType(int64_t value) override { forumType = value; }
    void setRefreshBlock(std::function<void(int64_t)> block) override { refreshBlock = std::move(block); }

    std::shared_ptr<ForumListDataModel> model;
    int64_t row = -1;
    int64_t forumType = -1;
    std::function<void(int64_t)> refreshBlock;
};

// A screen of another subsystem opened through its route, by class name.
template <class Route>
class RecordingScreen : public ui::ViewController, public Route {
public:
    std::string className() const override { return Route::className; }
};

// The logged-in launch with the Me tab selected: the stored record holds the
// facts of a demo member, "forum/myForum" answers two topics, and the
// screens the Me tab opens elsewhere are recording routes.
class MeTabTest : public shell_testing::ShellTest {
protected:
    void SetUp() override;

    // Stores the record (any JSON value) as the logged-in member's.
    void storeRecord(const platform::Json& record);
    // Selects the Me tab (its screen appears and reloads) and lets the replies arrive.
    void showMeTab();
    // Leaves for the home tab and comes back.
    void returnToMeTab();
    // Lets replies arrive and transitions end.
    void finish();

    WJMineViewController& me() const;
    std::vector<std::string> factTexts() const;
    // The cards of the posts strip now shown.
    size_t cardCount() const;
    // The parameters of topics request `index` as "name=value", signing left out.
    std::vector<std::string> topicsParameters(size_t index);

    // The screen the launch lays out for (the default one when not set).
    std::optional<platform::Size> screenSize;

    std::vector<std::shared_ptr<RecordingTopicPage>> topicPages;
    std::vector<std::shared_ptr<ui::ViewController>> followingScreens;
};

}  // namespace profile_testing
