#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/QSForumViewController.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/support/ServerTest.h"

namespace forum_testing {

// A topic as the service sends it: `pictures` pictures 600×300 with
// addresses ".../o<id>-<i>.png" and ".../m<id>-<i>.png".
platform::Json topicJson(int64_t id, int pictures = 0, int64_t forumType = 10);
// A reply envelope with the topics `first` .. `first + count - 1`.
std::string topicPage(int64_t first, int count, int pictures = 0);

// Forum screens driven headless against the loopback server standing in
// for the service, inside a tab bar and the navigation container as the
// application shows them.
class ForumScreenTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Answers `body` for the path below "/a2a/".
    void replyJson(const std::string& path, const std::string& body);
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path)
    {
        return server().requestsTo("/a2a/" + path);
    }
    // Runs the loop until the condition holds (waiting in real time for replies).
    void waitUntil(const std::function<bool()>& condition);
    // Waits for every request in flight and settles the interface.
    void finishRequests();
    // Stores the logged-in user's record with a relationship stage (a JSON value, or none when null).
    void storeUser(const platform::Json& emotionStage);

    // The forum tab root in its container inside a tab bar, on the key window.
    std::shared_ptr<QSForumViewController> showForumTab();
    // Shows any screen as the root of a navigation container inside a tab bar.
    void showInTab(std::shared_ptr<ui::ViewController> screen);

    // Texts of the hints on every window.
    std::vector<std::string> hints() const;
    // Lets the hints on screen go away.
    void clearHints();

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    ui::Driver driver;
};

}  // namespace forum_testing
