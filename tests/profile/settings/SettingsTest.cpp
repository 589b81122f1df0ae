/*
 * Shared fixture for the settings tests. SetUp saves storedRecord, logs the app and the IM client
 * in, launches the app, and wraps the inbox route so that each clear adds an event. It also adds
 * an event for each "loginStateChange" post, then opens the Me tab. Each event carries a
 * loginState snapshot, so tests can check the order in which the flag, the token and the hint
 * changed. The other helpers find the settings screen, its overlay, presented flows, alerts and
 * cache folders.
 */
#include "tests/profile/settings/SettingsTest.h"

#include <filesystem>
#include <fstream>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/NqNavigationController.h"
#include "home/records/QSDownloadCache.h"
#include "platform/core/Json.h"
#include "platform/graphics/RemoteImageCache.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/TableViewCell.h"
#include "profile/WJMineHeaderView.h"

namespace settings_testing {

namespace fs = std::filesystem;

// The saved user record. Its "message" value is the token that loginState reports and logout
// empties, and tests compare the stored record against it.
platform::Json storedRecord()
{
    return {{"pomar", "10086"},   {"userName", "小明"}, {"message", "token-10086"},
            {"gender", "1"},      {"hxKey", "pomar10086"}, {"labelsList", {{{"id", 3}, {"name", "旅行"}}}},
            {"occId", "7"},       {"workDescript", "写代码"}};
}

namespace {

// The real inbox, with every `clear` noted first.
class WatchedInbox : public routes::ApplyViewController {
public:
    WatchedInbox(routes::Opening<routes::ApplyViewController> inner, std::function<void()> note)
        : inner_(std::move(inner)), note_(std::move(note))
    {
    }
    // The note runs before the inner clear, so the event shows the login state at the moment the
    // inbox was asked to clear.
    void clear() override
    {
        note_();
        inner_->clear();
    }

private:
    routes::Opening<routes::ApplyViewController> inner_;
    std::function<void()> note_;
};

}  // namespace

void SettingsTest::SetUp()
{
    ShellTest::SetUp();
    // The login flag, the record and the IM login come before launch, so the app starts logged in.
    markLoggedIn();
    TvuserInfoTool::SaveUserInfo(storedRecord());
    account = logInIm();
    launch();
    // The existing factory is captured before fill replaces it; the wrapper builds the real inbox
    // through it instead of calling itself.
    auto realInbox = routes::slot<routes::ApplyViewController>();
    routes::fill<routes::ApplyViewController>([this, realInbox] {
        // Without a real factory, an empty Opening is wrapped.
        auto inner = realInbox ? realInbox() : routes::Opening<routes::ApplyViewController>();
        auto watched = std::make_shared<WatchedInbox>(inner, [this] { events.push_back("inbox " + loginState()); });
        // The real inbox's screen is the one shown, while clear calls go through the wrapper.
        return routes::made<routes::ApplyViewController>(inner.screen(), watched);
    });
    stateObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, "loginStateChange", [this](const platform::Notification& note) {
            // any_cast on a pointer yields null when the object isn't a bool, and the event then
            // reads "loginStateChange - ".
            const bool* value = std::any_cast<bool>(&note.object);
            events.push_back(std::string("loginStateChange ") + (value ? (*value ? "YES " : "NO ") : "- ") +
                             loginState());
        });
    // Opens the Me tab, where openSettings looks for the header.
    driver.tap("我的");
    finish();
}

void SettingsTest::TearDown()
{
    // The observer is dropped first so that no post adds to events during teardown. Waiting on the
    // IO queue lets pending cache deletions end before the base teardown.
    stateObserver_ = {};
    platform::RemoteImageCache::shared().ioQueue().waitUntilIdle();
    ShellTest::TearDown();
}

void SettingsTest::finish()
{
    // Work queued while settling runs too, so one call leaves both queued work and the UI done.
    finishWork();
    driver.settle();
    finishWork();
}

void SettingsTest::openSettings()
{
    auto header = driver.findOf<WJMineHeaderView>();
    ASSERT_TRUE(header) << driver.dump();
    driver.tap(*header->settingBtn);
    finish();
    ASSERT_TRUE(settings()) << driver.dump();
}

void SettingsTest::leaveSettings()
{
    driver.pressBack();
    finish();
}

// Returns the first SettingViewController on the selected tab's stack, or null when that tab isn't
// a navigation controller or holds none.
std::shared_ptr<SettingViewController> SettingsTest::settings() const
{
    auto* nav = dynamic_cast<NqNavigationController*>(tabs().selectedViewController());
    if (!nav) {
        return nullptr;
    }
    for (const auto& screen : nav->nq_viewControllers()) {
        if (auto found = std::dynamic_pointer_cast<SettingViewController>(screen)) {
            return found;
        }
    }
    return nullptr;
}

void SettingsTest::tapRow(const std::string& text)
{
    driver.tap(text);
    finish();
}

std::string SettingsTest::pictureFolder() const
{
    return platform::RemoteImageLoader::shared().diskFolder();
}

std::string SettingsTest::audioFolder() const
{
    return QSDownloadCachePath();
}

void SettingsTest::fillFolder(const std::string& folder, const std::vector<uintmax_t>& sizes)
{
    // Emptying and recreating the folder leaves only these files. Each one, named file0, file1 and
    // so on, is created empty and then resized to its exact size.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string path = folder + "/file" + std::to_string(i);
        std::ofstream(path, std::ios::binary).close();
        fs::resize_file(path, sizes[i]);
    }
}

size_t SettingsTest::filesIn(const std::string& folder) const
{
    std::error_code ec;
    size_t count = 0;
    // With the error_code form, a missing folder counts 0 instead of throwing. Directories are
    // counted along with files.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        ++count;
    }
    return count;
}

std::optional<std::string> SettingsTest::indicator() const
{
    auto screen = settings();
    // With no settings screen on the stack, the result is nullopt.
    auto overlay = screen ? HUD(*screen) : nullptr;
    if (!overlay || !overlay->isShowing()) {
        return std::nullopt;
    }
    return overlay->labelText();
}

NqNavigationController* SettingsTest::presentedContainer() const
{
    // Walks the presentation chain from root and returns the first presented navigation container,
    // or null.
    for (ui::ViewController* screen = root(); screen; screen = screen->presentedViewController()) {
        if (auto* container = dynamic_cast<NqNavigationController*>(screen->presentedViewController())) {
            return container;
        }
    }
    return nullptr;
}

std::vector<std::string> SettingsTest::presentedFlow() const
{
    std::vector<std::string> names;
    if (auto* container = presentedContainer()) {
        for (const auto& screen : container->nq_viewControllers()) {
            names.push_back(screen->className());
        }
    }
    return names;
}

std::vector<std::string> SettingsTest::alertLines() const
{
    std::vector<std::string> lines;
    for (auto* screen : driver.screenStack()) {
        if (auto* alert = dynamic_cast<ui::AlertController*>(screen)) {
            std::string line = alert->title() + "|" + alert->message();
            for (const auto& action : alert->actions()) {
                line += "|" + action->title();
            }
            lines.push_back(line);
        }
    }
    return lines;
}

std::string SettingsTest::loginState() const
{
    bool hint = false;
    // hint is 1 once any hint so far reads "退出成功".
    for (const auto& text : hints()) {
        hint = hint || text == "退出成功";
    }
    const platform::Json record = TvuserInfoTool::GetUserInfo();
    // The token is "-" when the record isn't an object, or when "message" is missing or not a
    // string.
    const std::string token = record.is_object() && record.contains("message") && record["message"].is_string()
                                  ? record["message"].get<std::string>()
                                  : "-";
    return std::string("login=") + (TvuserInfoTool::isLogin() ? "1" : "0") + "|token=" + token +
           "|hint=" + (hint ? "1" : "0");
}

}  // namespace settings_testing
