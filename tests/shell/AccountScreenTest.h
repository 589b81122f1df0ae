#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ServerTest.h"

namespace account_testing {

// The parts of a page (texts, buttons, pictures, fields) that show inside
// `band` on screen, clipped as they are drawn: class and text of each.
void partsInside(const ui::View& view, const ui::Rect& band, ui::Rect clip, std::vector<std::string>& found);

// A user record as the service returns it after a login or a registration.
extern const char* const kLoginReply;
// The member number and token in it.
extern const char* const kPomar;
extern const char* const kToken;

// Account screens driven headless against the loopback server standing in
// for the service: a key window, a driver, a fresh instant-messaging service
// and fresh location, picker and WeChat stand-ins.
class AccountScreenTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the screen as the root of a plain navigation controller.
    void showInNavigation(std::shared_ptr<ui::ViewController> screen);
    // Answers `body` for the path below "/a2a/" (GET and POST).
    void replyJson(const std::string& path, const std::string& body);
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path)
    {
        return server().requestsTo("/a2a/" + path);
    }
    // Runs the loop until the condition holds (waiting in real time for replies).
    void waitUntil(const std::function<bool()>& condition);
    // Waits for every request in flight and settles the interface.
    void finishRequests();

    // The message of the alert on screen ("" when none), and taps it away.
    std::string alertMessage();
    std::string dismissAlert();
    // Whether a text is shown anywhere (hints and overlays included).
    bool shows(const std::string& text) { return bool(driver.findContaining(text)); }
    // Names of the notifications posted since the test began, in order.
    const std::vector<std::string>& posted() const { return *posted_; }
    // The object a notification carried as a bool, when it did.
    std::optional<bool> postedFlag(const std::string& name) const;

    // Stores a remembered user (logged out) with a phone number and an avatar address.
    void storeRememberedUser(const std::string& tel, const std::string& img = {});

    std::shared_ptr<ui::Window> window;
    ui::Driver driver;

private:
    std::shared_ptr<std::vector<std::string>> posted_;
    std::shared_ptr<std::vector<std::pair<std::string, std::optional<bool>>>> flags_;
    platform::ObserverToken observer_;
};

}  // namespace account_testing
