/*
 * Tests the privacy settings screen pushed over the older Me screen: its two rows and their
 * layout, switches that start on and keep no state, and building screens by class name through the
 * route registry. The fixture opens the Me screen once per test and pushes a new privacy screen
 * over it at each openPrivacy, so leaving and reopening gives a new controller over the same Me
 * screen. storedPreferences snapshots the preference files on disk and serviceRequests filters the
 * server's log, so a test can compare before and after a tap to show that no write and no request
 * happened.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "foundation/routes/ScreenRegistry.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "profile/ProfileRoutes.h"
#include "profile/settings/PrivacySettingsViewController.h"
#include "tests/profile/older/OlderMeTest.h"

namespace older_testing {
namespace {

using Texts = std::vector<std::string>;

// Every file of the preferences folder with its bytes, after the pending writes.
std::map<std::string, std::string> storedPreferences()
{
    // Flushing pending writes first makes the files on disk hold every write made so far; a write
    // still buffered would otherwise slip past the before-and-after comparison.
    platform::UserDefaults::standard().synchronize();
    std::map<std::string, std::string> files;
    std::error_code ec;
    // The error_code overloads end the walk on a missing folder or an unreadable entry instead of
    // throwing, leaving an empty or partial map.
    for (std::filesystem::recursive_directory_iterator it(platform::Sandbox::preferences(), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_regular_file()) {
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            // Keyed by full path, so a file added, removed or changed anywhere under the folder
            // makes two snapshots unequal.
            files[it->path().string()] = bytes.str();
        }
    }
    return files;
}

class PrivacySettingsTest : public OlderMeTest {
protected:
    void TearDown() override
    {
        // The registry is reset before the base teardown so routes registered by one test do not
        // carry into the next.
        ScreenRegistry::reset();
        OlderMeTest::TearDown();
    }
    std::shared_ptr<PrivacySettingsViewController> openPrivacy()
    {
        // The Me screen is opened once per test; a second openPrivacy after leave pushes onto that
        // same Me screen again.
        if (!mine) {
            mine = openMine();
        }
        auto screen = std::make_shared<PrivacySettingsViewController>();
        mine->navigationController()->pushViewController(screen, false);
        finish();
        return screen;
    }
    // The requests that reached the service, the pictures the screens under
    // it load left out (they may come in at any time).
    std::vector<std::string> serviceRequests()
    {
        std::vector<std::string> paths;
        for (const auto& request : server().requests()) {
            // rfind from position 0 is a prefix test: "/a2a/x" is kept and "/img/a2a/x" is
            // dropped.
            if (request.path.rfind("/a2a/", 0) == 0) {
                paths.push_back(request.path);
            }
        }
        return paths;
    }
    void leave()
    {
        driver.pressBack();
        finish();
    }
    std::vector<std::shared_ptr<ui::Switch>> switches() const { return driver.findAllOf<ui::Switch>(); }
    std::vector<bool> states() const
    {
        std::vector<bool> on;
        for (const auto& control : switches()) {
            on.push_back(control->isOn());
        }
        return on;
    }

    std::shared_ptr<MineViewController> mine;
};

TEST_F(PrivacySettingsTest, TwoRowsEachWithASwitchThatIsOn)
{
    auto screen = openPrivacy();
    EXPECT_EQ(screen->title(), "隐私设置");
    // privacy is the screen's table view; section and row counts, cells and header titles are all
    // read from it.
    auto& table = *screen->privacy;
    ASSERT_EQ(table.numberOfSections(), 2);
    Texts rows;
    for (int section = 0; section < 2; ++section) {
        ASSERT_EQ(table.numberOfRowsInSection(section), 1);
        rows.push_back(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, section))->textLabel()->text());
        EXPECT_EQ(screen->heightForRowAtIndexPath(table, ui::IndexPath::forRow(0, section)), 45);
    }
    EXPECT_EQ(rows, (Texts{"加我为好友时需要认证", "允许陌生人看我照片"}));
    EXPECT_EQ(screen->titleForHeaderInSection(table, 0), "通讯录");
    EXPECT_EQ(screen->titleForHeaderInSection(table, 1), " ");
    EXPECT_EQ(screen->heightForHeaderInSection(table, 0), 30);
    // The second header only has to be effectively zero high, so any value under 0.001 passes.
    EXPECT_LT(screen->heightForHeaderInSection(table, 1), 0.001);
    EXPECT_TRUE(driver.find("通讯录"));
    EXPECT_EQ(states(), (std::vector<bool>{true, true}));

    // Each switch sits on its row's title, 14 points from the row's right edge.
    for (int section = 0; section < 2; ++section) {
        auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, section));
        finish();
        std::shared_ptr<ui::Switch> control;
        for (const auto& view : cell->subviews()) {
            // If a cell held more than one switch, the last one found would be the one checked.
            if (auto found = std::dynamic_pointer_cast<ui::Switch>(view)) {
                control = found;
            }
        }
        ASSERT_TRUE(control);
        // Layout is forced so the frame reflects the cell's current bounds: on a 375-point-wide
        // row the switch must end at x = 361.
        cell->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(control->frame().maxX(), cell->bounds().width() - 14);
    }
}

TEST_F(PrivacySettingsTest, TurningASwitchOffSendsNothingKeepsNothingAndItIsOnAgainNextTime)
{
    // Both snapshots are taken before the screen opens, so anything the screen writes or changes
    // counts as a difference.
    const auto keysBefore = storedPreferences();
    const auto pushBefore = platform::ImClient::shared().imPushOptions();
    openPrivacy();
    // Requests made while opening are cleared so only what the taps cause is counted.
    server().clearRequests();
    for (size_t index : {0u, 1u}) {
        auto control = switches().at(index);
        driver.tap(*control);
        finish();
        EXPECT_FALSE(control->isOn());
    }
    EXPECT_EQ(states(), (std::vector<bool>{false, false}));
    EXPECT_EQ(serviceRequests(), std::vector<std::string>{});
    EXPECT_EQ(storedPreferences(), keysBefore);
    EXPECT_EQ(platform::ImClient::shared().imPushOptions().displayStyle, pushBefore.displayStyle);

    // The older Me screen under it reloads as it shows again; what it asks is its own.
    leave();
    openPrivacy();
    // Cleared again after reopening because the Me screen reloads as it shows, and those requests
    // are not the privacy screen's.
    server().clearRequests();
    EXPECT_EQ(states(), (std::vector<bool>{true, true}));
    // Rows built again on the same screen are on as well.
    driver.tap(*switches().at(0));
    finish();
    auto* privacy = dynamic_cast<PrivacySettingsViewController*>(driver.topScreen());
    ASSERT_TRUE(privacy);
    // Rebuilding the rows on the same controller shows the switches on again, so the off state
    // lived only in the switch views.
    privacy->privacy->reloadData();
    finish();
    EXPECT_EQ(states(), (std::vector<bool>{true, true}));
    EXPECT_EQ(serviceRequests(), std::vector<std::string>{});
}

TEST_F(PrivacySettingsTest, TheRunnerOpensItByName)
{
    // The routes must be registered before ScreenRegistry::make can build any of the three names.
    registerProfileRoutes();
    for (const char* name : {"PrivacySettingsViewController", "CertificationViewController",
                             "PersonalSettingsViewController"}) {
        SCOPED_TRACE(name);
        auto screen = ScreenRegistry::make(name, "");
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->className(), name);
    }
    EXPECT_EQ(ScreenRegistry::make("CertificationViewController", "")->title(), "个人认证");
}

}  // namespace
}  // namespace older_testing
