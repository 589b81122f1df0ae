#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "home/HomeViewController.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/support/ServerTest.h"

namespace home_testing {

// A topic as the recommended list sends it.
platform::Json topicJson(int64_t id);
// A reply with the topics first .. first + count - 1.
std::string topicsReply(int64_t first, int count, int code = 1);
// A reply with the news items first .. first + count - 1 ("success" and "code" both `ok`).
std::string newsReply(int64_t first, int count, int ok = 1);
// A festival reply for a festival `days` days after the manual clock's day.
std::string festivalReply(const std::string& name, int days, const std::string& img = "http://api.lunavy.app/f.png");

// The topic detail as the strip opens it, recording what it was given.
struct RecordingTopicPage : ui::ViewController, routes::ForumDetailViewController {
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

// The home screen driven headless against the loopback server, in its
// navigation container inside a tab bar on the key window, on a manual
// clock in Asia/Shanghai.
class HomeScreenTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void replyJson(const std::string& path, const std::string& body);
    void replyWith(const std::string& path, testing_support::CannedReply reply);
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path)
    {
        return server().requestsTo("/a2a/" + path);
    }
    // The service paths asked for so far, in order (below "/a2a/").
    std::vector<std::string> requestedPaths() const;
    // The form fields of a request without "ts" and "sign", in order.
    static std::vector<std::pair<std::string, std::string>> fieldsOf(const testing_support::RecordedRequest& request);
    void waitUntil(const std::function<bool()>& condition);
    // Waits for every request in flight (replies to replies too) and settles.
    void finishRequests();
    // Stores the logged-in user with a stage (none when null).
    void storeUser(const platform::Json& emotionStage);
    // Marks the build as seen, so no swipe guide shows.
    void rememberThisBuild();

    // The home screen in its container inside a tab bar; waits for its loads.
    std::shared_ptr<HomeViewController> showHome();
    // The cell of a visible row (the table scrolled to it first).
    std::shared_ptr<ui::TableViewCell> rowCell(int row);
    void pullToRefresh();

    std::vector<std::string> hints() const;
    void clearHints();

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<HomeViewController> home;
    ui::Driver driver;
};

}  // namespace home_testing
