/*
 * Implements the picker fixture: each test gets a fresh key window whose navigation container is
 * rooted at a plain opener screen. A loopback server answers every path with success and null data
 * unless a test overrides it, and the member's record is saved before each test. Helpers push
 * screens or tap text, then settle the interface, wait for transfers and settle again. hints()
 * collects visible text overlays from every window.
 */
#include "tests/profile/pickers/PickersTest.h"

#include <algorithm>
#include <functional>

#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/Testing.h"

namespace pickers_testing {

// Tests compare stored() to this record, or to it with only occId and occupation replaced after a
// save.
platform::Json ownRecord()
{
    return {{"pomar", "10086"},
            {"userName", "小明"},
            {"message", "token-10086"},
            {"gender", "1"},
            {"occupation", "产品经理"},
            {"occId", "102"},
            {"labelsList", platform::Json::array({{{"labelId", "L9"}, {"labelName", "标签9"}}})}};
}

void PickersTest::SetUp()
{
    ServerTest::SetUp();
    ui::resetUiState();
    ui::PopupOverlay::reset();
    // Sends the app's service host and port to the loopback server, so every request meets a
    // canned reply.
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    // A catch-all, installed first so that path-specific replies added later by subclasses take
    // precedence.
    server().replyToAll(testing_support::CannedReply::json(R"({"success": 1, "code": 1, "message": "", "data": null})"));
    platform::UserDefaults::standard().reload();
    TvuserInfoTool::SaveUserInfo(ownRecord());
    window = std::make_shared<ui::Window>();
    opener = std::make_shared<ui::ViewController>();
    opener->setTitle("来处");
    window->makeKeyAndVisible();
    window->setRootViewController(NqNavigationController::create(opener));
    driver.settle();
}

void PickersTest::TearDown()
{
    // Waits for transfers before dismantling the window, so no reply lands on torn-down screens.
    // It then drains the main loop and the global queue before the server stops.
    waitForTransfers();
    if (window) {
        window->setRootViewController(nullptr);
        window->setVisible(false);
    }
    window.reset();
    opener.reset();
    ui::resetUiState();
    ui::PopupOverlay::reset();
    loop().runUntilIdle();
    platform::DispatchQueue::global().waitUntilIdle();
    ServerTest::TearDown();
}

void PickersTest::replyJson(const std::string& path, const std::string& body)
{
    reply(path, testing_support::CannedReply::json(body));
}

void PickersTest::reply(const std::string& path, testing_support::CannedReply canned)
{
    // Registers both methods so callers need not know which one the screen uses; the GET entry
    // gets a copy and POST takes the original.
    server().reply("GET", "/a2a/" + path, canned);
    server().reply("POST", "/a2a/" + path, std::move(canned));
}

void PickersTest::push(const std::shared_ptr<ui::ViewController>& screen)
{
    opener->navigationController()->pushViewController(screen, true);
    finish();
}

void PickersTest::finish()
{
    // The first settle lets the interface send its requests, the wait lets their replies arrive,
    // and the second settle runs the interface work those replies start.
    driver.settle();
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
}

void PickersTest::tapAndFinish(const std::string& text)
{
    driver.tap(text);
    finish();
}

void PickersTest::backToOpener()
{
    opener->navigationController()->popToRootViewController(true);
    finish();
}

void PickersTest::pass(double seconds)
{
    driver.advance(seconds);
    driver.settle();
}

std::vector<std::string> PickersTest::hints() const
{
    std::vector<std::string> texts;
    // Held in a std::function so the lambda can call itself. Only visible overlays in text mode
    // count as hints.
    std::function<void(const ui::View&)> walk = [&](const ui::View& view) {
        for (const auto& sub : view.subviews()) {
            if (auto overlay = std::dynamic_pointer_cast<ui::LoadingOverlay>(sub)) {
                if (overlay->mode() == ui::LoadingOverlayMode::Text && !overlay->isHidden()) {
                    texts.push_back(overlay->labelText());
                }
            }
            walk(*sub);
        }
    };
    for (ui::Window* w : ui::Window::windows()) {
        walk(*w);
    }
    return texts;
}

bool PickersTest::hintShown(const std::string& text) const
{
    const auto shown = hints();
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}

void PickersTest::clearHints()
{
    // Lets every hint run out, so later hints() calls see only new ones.
    driver.waitOutHints();
}

platform::Json PickersTest::stored() const
{
    return TvuserInfoTool::GetUserInfo();
}

}  // namespace pickers_testing
