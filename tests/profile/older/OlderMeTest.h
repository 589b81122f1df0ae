#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/Json.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Window.h"
#include "profile/older/MineViewController.h"
#include "tests/support/ServerTest.h"

namespace older_testing {

// The logged-in member of the tests.
inline const std::string kOwnPomar = "100001";

// A screen of another subsystem opened through its route; the member's
// topics keep every member number they were given.
template <class Route>
class RecordingScreen : public ui::ViewController, public Route {
public:
    std::string className() const override { return Route::className; }
};
class RecordingPosts : public RecordingScreen<routes::MyPostsViewController> {
public:
    void setPomarId(const std::string& pomarId) override { pomarIds.push_back(pomarId); }
    std::vector<std::string> pomarIds;
};

// The older Me screen as the root of a navigation container on the key
// window, against the loopback server, logged in with a full stored record;
// the followed users, the member's topics and the occupation picker are
// recording routes.
class OlderMeTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A stored record with every key the older screens show.
    static platform::Json fullRecord();
    static platform::Json stored();
    // Stores the value as the current-user record (any JSON value).
    static void store(const platform::Json& record);
    // The stored value as it is, dictionary or not.
    static platform::Json storedValue();
    // The record without the keys.
    static platform::Json without(platform::Json record, std::initializer_list<const char*> keys);

    // Opens the older Me screen with the record stored.
    std::shared_ptr<MineViewController> openMine();
    // Taps the text and lets replies arrive and transitions end.
    void tapAndFinish(const std::string& text);
    void finish();

    void replyJson(const std::string& path, const std::string& body);
    void reply(const std::string& path, testing_support::CannedReply reply);
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path)
    {
        return server().requestsTo("/a2a/" + path);
    }

    ui::ViewController* top() const { return driver.topScreen(); }
    std::string topName() const;
    // Hints now shown; lets them go away.
    bool hintShown(const std::string& text) const;
    void clearHints();
    // Alert views shown: "title|message|button…".
    std::vector<std::string> alerts() const;
    static bool hudShowing(const ui::ViewController& screen);
    // The picture picker presented, or null.
    std::shared_ptr<ui::ImagePickerController> picker() const;

    std::shared_ptr<ui::Window> window;
    ui::Driver driver;
    std::vector<std::shared_ptr<ui::ViewController>> followingScreens;
    std::vector<std::shared_ptr<RecordingPosts>> postsScreens;
    std::vector<std::shared_ptr<ui::ViewController>> occupationScreens;
};

}  // namespace older_testing
