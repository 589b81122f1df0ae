#pragma once

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/NotificationCenter.h"
#include "platform/im/ImService.h"
#include "platform/ui/Driver.h"
#include "shell/launch/AppDelegate.h"
#include "shell/launch/TvTabBarViewController.h"
#include "tests/support/ServerTest.h"

namespace shell_testing {

// Every notification posted under one name, with its boolean object when it has one.
class PostRecorder {
public:
    explicit PostRecorder(const std::string& name);
    // "YES", "NO", or "-" for a post without a boolean object.
    std::vector<std::string> posts;
    std::vector<std::any> objects;

private:
    platform::ObserverToken token_;
};

// The real start-up on a manual clock, a temporary home, the loopback server
// standing in for the service and a fresh in-process instant-messaging
// service. Every request path answers a success envelope unless a test says
// otherwise.
class ShellTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Stored states before a launch.
    void storeUser(const std::string& pomar = "10086", const std::string& userName = "小明");
    void markNotFirstRun();
    void markLoggedIn();
    // An instant-messaging account for the stored user, logged in on the shared client.
    std::string logInIm(const std::string& pomar = "10086");

    // Runs the class-load step and the launch; waits for the start-up task.
    void launch(const platform::Json& options);
    void launch();
    // Lets the background work and the replies finish.
    void finishWork();

    std::shared_ptr<AppDelegate> delegate() const { return AppDelegate::shared(); }
    ui::ViewController* root() const;
    TvTabBarViewController& tabs() const;
    // The screens shown by the selected tab's container (wrapped or not).
    std::vector<std::string> selectedTabScreens() const;
    // Texts of the hints now on the window.
    std::vector<std::string> hints() const;
    // Alerts shown ("title|message|buttons…"), oldest first.
    std::vector<std::string> alerts() const;

    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path)
    {
        return server().requestsTo("/a2a/" + path);
    }
    void replyJson(const std::string& path, const std::string& body);

    platform::ImService& imService() { return *imService_; }
    ui::Driver driver;

private:
    std::shared_ptr<platform::ImService> imService_;
};

}  // namespace shell_testing
