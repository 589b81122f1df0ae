#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/Json.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"
#include "tests/support/ServerTest.h"

namespace pickers_testing {

// The stored record of the logged-in member before each test.
platform::Json ownRecord();

// An opener that records what the pickers hand back.
class RecordingTarget : public routes::BackOccupationTarget, public routes::BackLabelTarget {
public:
    void backOccupation(const platform::Json& choice) override { occupations.push_back(choice); }
    void backLabel(const platform::Json& choice) override { labels.push_back(choice); }
    std::vector<platform::Json> occupations;
    std::vector<platform::Json> labels;
};

// A picker pushed, animated, over a plain opener screen in a navigation
// container on the key window, against the loopback server.
class PickersTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Answers `body` for the path below "/a2a/" (GET and POST).
    void replyJson(const std::string& path, const std::string& body);
    void reply(const std::string& path, testing_support::CannedReply reply);
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path)
    {
        return server().requestsTo("/a2a/" + path);
    }
    // Pushes the screen on the opener's stack and lets its requests finish.
    void push(const std::shared_ptr<ui::ViewController>& screen);
    // Waits for every request in flight and settles the interface.
    void finish();
    // Taps the control showing the text, then finishes.
    void tapAndFinish(const std::string& text);
    // Pops every screen above the opener.
    void backToOpener();
    // Lets `seconds` of the manual clock pass and the interface settle.
    void pass(double seconds);

    bool isTop(const ui::ViewController& screen) const { return driver.topScreen() == &screen; }
    bool openerIsTop() const { return driver.topScreen() == opener.get(); }
    // Hints now on screen; lets them go away.
    std::vector<std::string> hints() const;
    bool hintShown(const std::string& text) const;
    void clearHints();
    platform::Json stored() const;

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> opener;
    ui::Driver driver;
};

}  // namespace pickers_testing
