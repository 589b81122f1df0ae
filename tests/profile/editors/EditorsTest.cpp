/*
 * Provides the helpers shared by the basic-information editor tests, on top of MeTabTest. SetUp
 * sets the device time zone before the base setup runs, clears the image picker environment, and
 * routes the occupation picker to a recording screen. TearDown resets the picker environment, the
 * keyboard and the JPEG encoder before the base teardown. The lookups find the editor on the third
 * tab's navigation stack and read row values from its table. They also locate the first text
 * field, shown hints, a screen's HUD and a presented image picker through the driver. When
 * something is missing, a helper reports it with driver.dump(), either as a non-fatal failure or
 * as an exception.
 */
#include "tests/profile/editors/EditorsTest.h"

#include <algorithm>

#include "foundation/text/NSDateFormatter.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/Json.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Keyboard.h"

namespace profile_testing {

void EditorsTest::SetUp()
{
    // Set before MeTabTest::SetUp, so the time zone is already in effect while the base setup
    // runs.
    NSDateFormatter::setDeviceTimeZone("Asia/Shanghai");
    MeTabTest::SetUp();
    ui::ImagePickerEnvironment::shared().reset();
    // Each time the route is asked for an occupation screen, it makes a new RecordingScreen and
    // appends it to occupationScreens, so tests can see every screen it produced, in order. A test
    // can replace this fill with its own.
    routes::fill<routes::OccupationViewController>([this] {
        auto screen = std::make_shared<RecordingScreen<routes::OccupationViewController>>();
        occupationScreens.push_back(screen);
        return routes::made<routes::OccupationViewController>(screen);
    });
}

void EditorsTest::TearDown()
{
    // These are shared singletons that outlive the fixture, so they are reset here before the base
    // teardown.
    ui::ImagePickerEnvironment::shared().reset();
    ui::Keyboard::shared().reset();
    TvHttpTool::setJpegEncoder(nullptr);
    MeTabTest::TearDown();
}

WJBasicInformationViewController& EditorsTest::openBasicInformation()
{
    showMeTab();
    driver.tap("基本资料");
    finish();
    return basicInformation();
}

WJBasicInformationViewController& EditorsTest::basicInformation() const
{
    // Tab index 2 is treated as the Me tab's navigation controller; at() throws if there are fewer
    // than three tabs.
    auto nav = std::dynamic_pointer_cast<NqNavigationController>(tabs().viewControllers().at(2));
    // The first WJBasicInformationViewController on the stack is returned by reference.
    for (const auto& screen : nav->nq_viewControllers()) {
        if (auto editor = std::dynamic_pointer_cast<WJBasicInformationViewController>(screen)) {
            return *editor;
        }
    }
    throw std::runtime_error("the basic information editor is not on the Me tab's stack\n" + driver.dump());
}

std::string EditorsTest::rowText(const std::string& title) const
{
    auto& editor = basicInformation();
    // Only sections 0 and 1 are searched. The first cell whose title equals `title` wins, and
    // cells the table returns as null are skipped.
    for (int section = 0; section < 2; ++section) {
        for (int row = 0; row < editor.tableView->numberOfRowsInSection(section); ++row) {
            auto cell = editor.tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(row, section));
            if (!cell || cell->textLabel()->text() != title) {
                continue;
            }
            // The 星座 row's value is read from the editor's constellationLab rather than the cell's
            // detail label; "(no label)" marks a missing label.
            if (title == "星座") {
                return editor.constellationLab ? editor.constellationLab->text() : "(no label)";
            }
            return cell->detailTextLabel()->text();
        }
    }
    // A non-fatal failure plus an empty string, so the test goes on and its later checks still
    // report.
    ADD_FAILURE() << "no row " << title << "\n" << driver.dump();
    return {};
}

void EditorsTest::tapAndFinish(const std::string& text)
{
    driver.tap(text);
    finish();
}

std::string EditorsTest::topScreenName() const
{
    auto* top = driver.topScreen();
    return top ? ui::Driver::screenName(*top) : std::string();
}

platform::Json EditorsTest::stored() const
{
    return TvuserInfoTool::GetUserInfo();
}

// The record is taken by value, so the caller's copy keeps its keys. For example,
// without(stored(), {"userName"}) compares everything but the name.
platform::Json EditorsTest::without(platform::Json record, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        record.erase(key);
    }
    return record;
}

std::shared_ptr<ui::TextField> EditorsTest::field() const
{
    // When several fields are shown, the first one the driver finds is used.
    auto fields = driver.findAllOf<ui::TextField>();
    if (fields.empty()) {
        ADD_FAILURE() << "no text field is shown\n" << driver.dump();
        return nullptr;
    }
    return fields.front();
}

bool EditorsTest::hintShown(const std::string& text) const
{
    auto shown = hints();
    // True only when a shown hint equals `text` exactly.
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}

bool EditorsTest::hudShowing(const ui::ViewController& screen)
{
    auto hud = HUD(screen);
    // A screen without a HUD counts as not showing.
    return hud && hud->isShowing();
}

std::string EditorsTest::hudText(const ui::ViewController& screen)
{
    auto hud = HUD(screen);
    return hud ? hud->labelText() : std::string();
}

std::shared_ptr<ui::ImagePickerController> EditorsTest::picker() const
{
    // Presented by the screen or by one of its containers.
    std::vector<ui::ViewController*> presenters = {root(), tabs().viewControllers().at(2).get()};
    // Presenters are checked in order: the root, the Me tab's container, then each screen on the
    // driver's stack. The first one whose presented controller is an ImagePickerController is
    // returned.
    for (auto* screen : driver.screenStack()) {
        presenters.push_back(screen);
    }
    for (auto* presenter : presenters) {
        if (auto found = std::dynamic_pointer_cast<ui::ImagePickerController>(
                presenter ? presenter->presentedViewControllerPtr() : nullptr)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace profile_testing
