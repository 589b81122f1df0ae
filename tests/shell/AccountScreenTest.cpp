/*
 * Base fixture for the account screen tests: SetUp resets the interface, points the service host
 * at the loopback server, reloads defaults, installs a fresh messaging service under the test
 * home, and records each notification's name and boolean object. Tests show a screen in a
 * navigation controller, install canned replies, wait for transfers, and read or dismiss alerts.
 * TearDown undoes this in order: transfers finish, the observer goes, the window is released, the
 * loop and global queue drain, then the shared messaging objects are cleared.
 */
#include "tests/shell/AccountScreenTest.h"

#include "foundation/account/FriendData.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/services/Location.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/AdaptiveWebView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Testing.h"

namespace account_testing {

// A hidden or almost transparent view is skipped with all its subviews; each clipping view narrows
// the clip to its own frame. A part counts when more than half a point of it shows both ways, and
// its subviews are then skipped, so a button's inner label is not listed twice.
void partsInside(const ui::View& view, const ui::Rect& band, ui::Rect clip, std::vector<std::string>& found)
{
    if (view.isHidden() || view.alpha() < 0.01) {
        return;
    }
    ui::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    if (view.clipsToBounds()) {
        clip = clip.intersection(frame);
    }
    const ui::Rect drawn = frame.intersection(clip).intersection(band);
    const bool part = dynamic_cast<const ui::Label*>(&view) || dynamic_cast<const ui::Button*>(&view) ||
                      dynamic_cast<const ui::ImageView*>(&view) || dynamic_cast<const ui::TextField*>(&view);
    if (part && drawn.width() > 0.5 && drawn.height() > 0.5) {
        found.push_back(view.className() + " \"" + ui::Driver::textOf(view) + "\"");
        return;
    }
    for (const auto& sub : view.subviews()) {
        partsInside(*sub, band, clip, found);
    }
}

const char* const kPomar = "10086";
const char* const kToken = "tok-8f3a";
const char* const kLoginReply = R"({"success": 1, "code": 1, "message": "tok-8f3a",
    "data": {"pomar": "10086", "userName": "林小月", "tel": "13912345678", "gender": "2",
             "img": "http://img.lunavy.app/a/10086.jpg", "hxKey": "x", "fansCount": 3}})";

void AccountScreenTest::SetUp()
{
    ServerTest::SetUp();
    ui::resetUiState();
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    platform::UserDefaults::standard().reload();
    platform::ImService::setShared(platform::ImService::create(home() + "/im-service"));
    platform::ImClient::setShared(nullptr);
    platform::LocationEnvironment::shared().reset();
    ui::ImagePickerEnvironment::shared().reset();
    platform::WeChatClient::shared().setInstalled(true);
    platform::WeChatClient::shared().log.clear();
    // The vectors are shared with the observer's callback, which captures them by value instead of
    // `this`.
    posted_ = std::make_shared<std::vector<std::string>>();
    flags_ = std::make_shared<std::vector<std::pair<std::string, std::optional<bool>>>>();
    auto posted = posted_;
    auto flags = flags_;
    observer_ = platform::NotificationCenter::defaultCenter().observe(
        this, "", [posted, flags](const platform::Notification& note) {
            posted->push_back(note.name);
            // The pointer form of any_cast yields null when the object is not a bool, which
            // records nullopt.
            const bool* flag = std::any_cast<bool>(&note.object);
            flags->emplace_back(note.name, flag ? std::optional<bool>(*flag) : std::nullopt);
        });
    window = std::make_shared<ui::Window>();
}

void AccountScreenTest::TearDown()
{
    // Transfers finish before the observer and the window go, so late replies still run against a
    // live setup.
    waitForTransfers();
    observer_.reset();
    if (window) {
        window->setRootViewController(nullptr);
        window->setVisible(false);
    }
    window.reset();
    ui::resetUiState();
    // The loop and then the global queue are drained before the messaging service is cleared, so
    // queued work does not find it gone.
    loop().runUntilIdle();
    platform::DispatchQueue::global().waitUntilIdle();
    platform::ImClient::setShared(nullptr);
    platform::ImService::setShared(nullptr);
    ServerTest::TearDown();
}

void AccountScreenTest::showInNavigation(std::shared_ptr<ui::ViewController> screen)
{
    window->makeKeyAndVisible();
    window->setRootViewController(std::make_shared<ui::NavigationController>(std::move(screen)));
    driver.settle();
}

void AccountScreenTest::replyJson(const std::string& path, const std::string& body)
{
    // Both verbs get the reply so a screen is answered whichever one it uses.
    server().reply("POST", "/a2a/" + path, testing_support::CannedReply::json(body));
    server().reply("GET", "/a2a/" + path, testing_support::CannedReply::json(body));
}

void AccountScreenTest::waitUntil(const std::function<bool()>& condition)
{
    // A failed assert returns from this helper only; callers keep running.
    ASSERT_TRUE(waitFor(condition)) << driver.dump();
}

void AccountScreenTest::finishRequests()
{
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
}

std::string AccountScreenTest::alertMessage()
{
    driver.settle();
    // A plain alert view is looked for first, then an alert controller on the screen stack; empty
    // when neither is shown.
    if (auto alert = driver.findOf<ui::AlertView>()) {
        return alert->message();
    }
    for (auto* screen : driver.screenStack()) {
        if (auto* controller = dynamic_cast<ui::AlertController*>(screen)) {
            return controller->message();
        }
    }
    return {};
}

std::string AccountScreenTest::dismissAlert()
{
    std::string message = alertMessage();
    // Taps only when an alert is up, so with none it returns the empty message and does nothing.
    if (driver.isAlertShown()) {
        driver.tapAlertButton("确定");
        driver.settle();
    }
    return message;
}

std::optional<bool> AccountScreenTest::postedFlag(const std::string& name) const
{
    // The first post with that name wins, even when later ones carried other objects.
    for (const auto& [posted, flag] : *flags_) {
        if (posted == name) {
            return flag;
        }
    }
    return std::nullopt;
}

void AccountScreenTest::storeRememberedUser(const std::string& tel, const std::string& img)
{
    FriendData user;
    user.pomar = kPomar;
    user.userName = "林小月";
    user.tel = tel;
    if (!img.empty()) {
        user.img = img;
    }
    // An empty message leaves the stored member without the token field that basics fills, which
    // is what makes the user stored here logged out.
    user.message = "";
    TvuserInfoTool::saveLoginUserData(user);
}

}  // namespace account_testing
