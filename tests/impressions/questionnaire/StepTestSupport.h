#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "impressions/questionnaire/ResumeStepHostViewController.h"
#include "platform/core/JsonFwd.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Driver.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/Window.h"
#include "tests/support/ServerTest.h"

namespace step_testing {

using Params = std::vector<std::pair<std::string, std::string>>;

// The query of how many members share a step's answer.
inline constexpr const char* kDynamicParamQuery = "impressApi/dynamicParamQuery";
// The grey of a step's choice label while it shows its placeholder.
inline const platform::Color kPlaceholderGrey = platform::Color::rgb(193, 193, 193);

// The member profile page as the steps' host opens it: the number it was given.
class RecordingProfile : public ui::ViewController, public routes::OtherPeopleViewController {
public:
    std::string className() const override { return "RecordingProfile"; }
    void setPomarId(const std::string& value) override { pomarId = value; }
    std::string pomarId;
};

// A reply of "impressApi/dynamicParamQuery" with `count` members numbered
// from `first` ("pomar" "2000<n>", avatar "http://img/m<n>.png").
std::string membersReply(int first, int count);

// Questionnaire steps on their host screen, pushed on a navigation
// container in a window, against the loopback server, with a recording
// profile page behind the member-profile route and a seeded random source.
class StepTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pushes a host of the step and returns the step.
    template <class T>
    std::shared_ptr<T> open(ResumeStepHostViewController::Step step)
    {
        host = std::make_shared<ResumeStepHostViewController>(step);
        root->navigationController()->pushViewController(host, false);
        driver.settle();
        return std::dynamic_pointer_cast<T>(host->step());
    }

    void replyJson(const std::string& path, const std::string& body);
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path) const;
    // The parameters of the n-th request to the path, without "ts" and "sign".
    Params sentTo(const std::string& path, size_t index) const;
    void finishRequests();

    // The text hint showing `text`, or null.
    std::shared_ptr<ui::LoadingOverlay> hint(const std::string& text) const;
    // Lets every hint run out.
    void clearHints();
    // Fails unless exactly the hint "网络错误" shows, where a hint moved by
    // the offset 0 shows (150 points below the centre), then lets it run out.
    void expectNetworkHint();

    // The profiles opened so far, in order.
    std::vector<std::string> openedProfiles() const;

    // A screen of that size: a new window and container of its size, with a new root.
    void useScreen(platform::Size size);

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ResumeStepHostViewController> host;
    std::vector<std::shared_ptr<RecordingProfile>> profiles;
    ui::Driver driver;
};

}  // namespace step_testing
