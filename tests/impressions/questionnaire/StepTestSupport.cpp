/*
 * Provides shared setup and helpers for the questionnaire step tests. SetUp points the HTTP tool
 * at the loopback server, seeds the random source and answers the login call. It also routes the
 * member-profile page to recording stubs and then builds a window around a navigation container.
 * Tests register canned replies and read recorded requests under the "/a2a/" prefix, and drive the
 * UI through the shared driver. TearDown drains transfers and queues before it releases the views
 * and reseeds the random source from the system.
 */
#include "tests/impressions/questionnaire/StepTestSupport.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Random.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Testing.h"

namespace step_testing {

using testing_support::CannedReply;

std::string membersReply(int first, int count)
{
    // Each member gets numbered fields; for first=1, count=3 the "pomar" values are "20001",
    // "20002" and "20003", and for i=10 plain concatenation gives "200010".
    platform::Json data = platform::Json::array();
    for (int i = first; i < first + count; ++i) {
        data.push_back({{"pomar", "2000" + std::to_string(i)},
                        {"headImg", "http://img/h" + std::to_string(i) + ".png"},
                        {"userName", "会员" + std::to_string(i)},
                        {"signature", "签名"},
                        {"hxKey", "hx" + std::to_string(i)},
                        {"userImg", "http://img/m" + std::to_string(i) + ".png"},
                        {"gender", "1"}});
    }
    // The envelope carries success and code as the number 1, so the steps read it as an accepted
    // reply with members.
    return platform::Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}}.dump();
}

void StepTest::SetUp()
{
    // The base SetUp runs first so that server() exists before the redirect and the canned replies
    // below.
    ServerTest::SetUp();
    ui::resetUiState();
    // A fixed seed makes anything drawn from the random source repeat from run to run.
    platform::seedRandom(42);
    // Requests that the HTTP tool sends to its service host and port go to the loopback server
    // instead.
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    platform::UserDefaults::standard().reload();
    replyJson("logs/login", R"({"code":1,"success":1})");
    // Each time a step opens the member-profile route, a new RecordingProfile is made and appended
    // to profiles, so openedProfiles() lists openings in order.
    routes::fill<routes::OtherPeopleViewController>([this] {
        auto profile = std::make_shared<RecordingProfile>();
        profiles.push_back(profile);
        return routes::made<routes::OtherPeopleViewController>(profile);
    });
    // Builds the first window at the screen's current size; tests can call useScreen again for
    // another size.
    useScreen(ui::Screen::bounds().size);
}

void StepTest::useScreen(platform::Size size)
{
    // The old window drops its controller chain and hides before it is replaced, so only the new
    // window is key.
    if (window) {
        window->setRootViewController(nullptr);
        window->setVisible(false);
    }
    // The screen bounds are set before the window is created so that the new window takes the
    // requested size.
    ui::Screen::setBounds(ui::Rect({0, 0}, size));
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    root->setTitle("首页");
    window->setRootViewController(NqNavigationController::create(root));
    window->makeKeyAndVisible();
    // Lets layout and the unanimated push settle before the test inspects any views.
    driver.settle();
}

void StepTest::TearDown()
{
    // In-flight replies land while the window and step still exist, before anything below is
    // released.
    waitForTransfers();
    window->setRootViewController(nullptr);
    window.reset();
    root.reset();
    host.reset();
    profiles.clear();
    // Clears the profile factory installed in SetUp so that later tests do not record into this
    // fixture.
    routes::resetAll();
    ui::resetUiState();
    // Work queued by the released views runs on the loop and the global queue before the server
    // goes down.
    loop().runUntilIdle();
    platform::DispatchQueue::global().waitUntilIdle();
    platform::seedRandomFromSystem();
    ServerTest::TearDown();
}

void StepTest::replyJson(const std::string& path, const std::string& body)
{
    server().reply("POST", "/a2a/" + path, CannedReply::json(body));
}

std::vector<testing_support::RecordedRequest> StepTest::requestsTo(const std::string& path) const
{
    return const_cast<StepTest*>(this)->server().requestsTo("/a2a/" + path);
}

Params StepTest::sentTo(const std::string& path, size_t index) const
{
    Params out;
    const auto requests = requestsTo(path);
    // An index past the recorded requests yields an empty list rather than failing, so the
    // comparison in the test reports the mismatch.
    if (index >= requests.size()) {
        return out;
    }
    for (const auto& [name, value] : requests[index].formParameters) {
        // The fields named "ts" and "sign" are dropped so that expectations compare only the
        // step's own fields.
        if (name != "ts" && name != "sign") {
            out.emplace_back(name, value);
        }
    }
    return out;
}

void StepTest::finishRequests()
{
    // Settles once to start the transfers, waits for them, then settles again so the reply
    // handlers update the views. The ASSERT leaves only this helper, and the caller carries on
    // after it.
    driver.settle();
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
}

std::shared_ptr<ui::LoadingOverlay> StepTest::hint(const std::string& text) const
{
    for (auto& overlay : driver.findAllOf<ui::LoadingOverlay>()) {
        // Only a visible overlay in text mode with exactly this label matches; spinners and hidden
        // overlays are skipped.
        if (overlay->mode() == ui::LoadingOverlayMode::Text && !overlay->isHidden() && overlay->labelText() == text) {
            return overlay;
        }
    }
    return nullptr;
}

void StepTest::clearHints()
{
    driver.waitOutHints();
}

void StepTest::expectNetworkHint()
{
    // The driver must report exactly one hint, so a second hint of any text fails.
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"网络错误"});
    auto overlay = hint("网络错误");
    ASSERT_TRUE(overlay);
    // For example, a window 667 points tall has midY 333.5, so the hint box must be centred at
    // 483.5.
    EXPECT_DOUBLE_EQ(overlay->boxFrame().midY(), window->bounds().midY() + 150);
    clearHints();
    EXPECT_TRUE(driver.hints().empty());
}

std::vector<std::string> StepTest::openedProfiles() const
{
    std::vector<std::string> out;
    for (const auto& profile : profiles) {
        // The ids are those passed to setPomarId on each recorded profile, in the order the route
        // made them.
        out.push_back(profile->pomarId);
    }
    return out;
}

}  // namespace step_testing
