#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "news/comments/ReplyViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"
#include "tests/support/ServerTest.h"

namespace comments_testing {

// A comment as the news list sends it, with `replies` replies (reply i by
// "回复者<i>" to the author, ids "<id>0<i>").
platform::Json commentJson(int64_t id, int replies = 0);
// A page of comments first..first+count-1 in the news envelope.
std::string commentPage(int64_t first, int count, int replies = 0);

// The comment screens driven headless against the loopback server, pushed
// on a navigation container in a window.
class CommentsTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void replyJson(const std::string& path, const std::string& body);
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path)
    {
        return server().requestsTo("/a2a/" + path);
    }
    // The parameters sent, without "ts" and "sign".
    static std::vector<std::pair<std::string, std::string>> sent(const testing_support::RecordedRequest& request);
    void finishRequests();

    // Pushes the comment list of the item and lets its first load finish.
    std::shared_ptr<ReplyViewController> openScreen(const std::string& newsId, int64_t kind,
                                                    bool waitForLoad = true);
    void pullDown(ReplyViewController& screen);
    // The list's bar after comments of 1, 3 and 12 lines (the publish request answered by the test).
    void expectTheEmptiedBarIsOneLineAgain(ReplyViewController& screen);
    void pullUp(ReplyViewController& screen);
    static std::vector<int64_t> ids(const ReplyViewController& screen);

    std::vector<std::string> hints() const;
    void clearHints();

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    ui::Driver driver;
    // The member numbers of the profiles opened, in order.
    std::shared_ptr<std::vector<std::string>> profiles = std::make_shared<std::vector<std::string>>();
};

}  // namespace comments_testing
