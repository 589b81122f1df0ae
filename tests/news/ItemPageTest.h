#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/NqNavigationController.h"
#include "news/QantoNewsDetailViewController.h"
#include "news/records/newsDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/support/ServerTest.h"

namespace item_testing {

// What the recording routes opened, in order ("profile 100003", "chat <hxKey>", "login").
using OpenLog = std::shared_ptr<std::vector<std::string>>;

// A recording chat screen: what the opener set.
class RecordingChat : public ui::ViewController, public routes::ChatViewController {
public:
    RecordingChat(std::string chatterName, bool group) : chatter(std::move(chatterName)), isGroup(group) {}
    std::string className() const override { return "RecordingChat"; }
    void setPomar(const std::string& value) override { pomar = value; }
    void setDelelgate(std::weak_ptr<ChatViewControllerDelegate> value) override { delegate = std::move(value); }
    std::string chatter;
    bool isGroup = false;
    std::string pomar;
    std::weak_ptr<ChatViewControllerDelegate> delegate;
};

// An item as the lists hand it over; `poMarUser` when `author` is given.
newsDataModelPtr makeItem(const std::string& id, const std::string& star, const std::string& replyTimes,
                          const std::string& authorPomar = "");
// The page address the items carry (on the service host).
std::string pageURL(const std::string& id);

// Item pages driven headless against the loopback server, pushed on the
// navigation container of a tab as the application shows them.
class ItemPageTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Answers `body` for the path below "/a2a/".
    void replyJson(const std::string& path, const std::string& body);
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path)
    {
        return server().requestsTo("/a2a/" + path);
    }
    // The parameters sent, without "ts" and "sign".
    static std::vector<std::pair<std::string, std::string>> sent(const testing_support::RecordedRequest& request);
    void waitUntil(const std::function<bool()>& condition);
    void finishRequests();
    // Stores a logged-in member (or only the record, logged out).
    void storeUser(bool loggedIn = true);
    // Opens the member's followed-user cache with these members followed.
    void openFollowStore(const std::vector<std::string>& followedPomars);

    // A root screen in a tab's container with the page pushed on it, by
    // default with its web page in (the progress indicator takes the touches until then).
    std::shared_ptr<QantoNewsDetailViewController> openPage(const newsDataModelPtr& item, int64_t type,
                                                             bool isImpression, const std::string& title = "",
                                                             bool waitForPage = true);
    // Pops the page and lets it go; true when nothing keeps it alive.
    bool closePage(std::shared_ptr<QantoNewsDetailViewController>& page);

    std::vector<std::string> hints() const;
    void clearHints();

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::ViewController> root;
    ui::Driver driver;
    OpenLog opened = std::make_shared<std::vector<std::string>>();
};

}  // namespace item_testing
