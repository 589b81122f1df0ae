/*
 * Tests a search controller that a screen sets up in viewDidLoad, where the screen is both the
 * presentation context and the results updater. Each change of activity or text reaches
 * updateSearchResultsForSearchController and is recorded as "active:text" or "inactive:text".
 * Typing through the driver activates the search, and cancelling clears the text and resigns the
 * bar. Calls to setActive from code report only real changes. The second test turns on dimming and
 * bar hiding and checks the veil below the bar and the navigation bar while the search is active.
 */
#include <gtest/gtest.h>

#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchController.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class SearchControllerTest : public ui_test::UiTest {};

// A screen with its search bar on top, noting each update as "active:text".
class SearchingScreen : public ViewController, public SearchResultsUpdating {
public:
    // Both flags default to false, so the first test sees no dimming view and no hidden navigation
    // bar. They are read only in viewDidLoad, so they must be given at construction, before the
    // screen is shown.
    explicit SearchingScreen(bool dims = false, bool hidesBar = false) : dims_(dims), hidesBar_(hidesBar) {}
    void viewDidLoad() override
    {
        search = SearchController::create();
        search->setSearchResultsUpdater(sharedAs<SearchResultsUpdating>());
        search->setPresentationContext(sharedController());
        search->setDimsBackgroundDuringPresentation(dims_);
        search->setHidesNavigationBarDuringPresentation(hidesBar_);
        search->searchBar()->setFrame(Rect(0, 64, 375, 44));  // below the navigation bar
        view()->addSubview(search->searchBar());
    }
    void updateSearchResultsForSearchController(SearchController& controller) override
    {
        // The prefix comes from isActive at the moment of the call, so the report after cancelling
        // reads "inactive:" followed by the text that has already been cleared.
        updates.push_back(std::string(controller.isActive() ? "active:" : "inactive:") +
                          controller.searchBar()->text());
    }
    std::shared_ptr<SearchController> search;
    std::vector<std::string> updates;

private:
    bool dims_;
    bool hidesBar_;
};

TEST_F(SearchControllerTest, TheUpdaterHearsTheStartEveryChangeAndTheEnd)
{
    auto screen = std::make_shared<SearchingScreen>();
    auto nav = std::make_shared<NavigationController>(screen);
    show(nav);
    // The next driver.type call finds the bar by this same placeholder text, so the two strings
    // must match.
    EXPECT_EQ(screen->search->searchBar()->placeholder(), "搜索");
    EXPECT_FALSE(screen->search->isActive());

    driver.type("搜索", "周末");
    EXPECT_TRUE(screen->search->isActive());
    EXPECT_TRUE(screen->search->searchBar()->showsCancelButton());
    // There are three reports: one on activation with the empty text, then one per typed
    // character, so a two-character text gives three entries.
    EXPECT_EQ(screen->updates, (std::vector<std::string>{"active:", "active:周", "active:周末"}));
    driver.clearText(*screen->search->searchBar()->textField());
    EXPECT_TRUE(screen->search->isActive()) << "an empty text keeps the search";
    EXPECT_EQ(screen->updates.back(), "active:");

    screen->updates.clear();
    driver.type(*screen->search->searchBar()->textField(), "恋");
    driver.tap("取消");
    EXPECT_FALSE(screen->search->isActive());
    EXPECT_EQ(screen->updates, (std::vector<std::string>{"active:恋", "inactive:"}));
    EXPECT_EQ(screen->search->searchBar()->text(), "");
    EXPECT_FALSE(screen->search->searchBar()->isFirstResponder());
    EXPECT_FALSE(screen->search->searchBar()->showsCancelButton());

    // Set from the code: the same reports, once each.
    screen->updates.clear();
    // The second setActive(true) changes nothing and adds no report, which is why only two entries
    // follow the three calls.
    screen->search->setActive(true);
    screen->search->setActive(true);
    screen->search->setActive(false);
    EXPECT_EQ(screen->updates, (std::vector<std::string>{"active:", "inactive:"}));
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(screen->search->dimmingView(), nullptr) << "nothing dims";
}

TEST_F(SearchControllerTest, ByDefaultItDimsTheContextAndHidesItsNavigationBarWhileActive)
{
    auto screen = std::make_shared<SearchingScreen>(true, true);
    auto nav = std::make_shared<NavigationController>(screen);
    show(nav);
    driver.tap(*screen->search->searchBar()->textField());
    // settle lets the presentation finish before the navigation bar and the veil are checked.
    driver.settle();
    EXPECT_TRUE(nav->isNavigationBarHidden());
    auto veil = screen->search->dimmingView();
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->superview(), screen->view().get());
    // The veil starts at the bar's bottom edge: 64 + 44 = 108, from the frame set in viewDidLoad.
    EXPECT_EQ(veil->frame().y(), screen->search->searchBar()->frame().maxY());
    // The veil gives way to results once there is a text.
    driver.type(*screen->search->searchBar()->textField(), "x");
    EXPECT_EQ(screen->search->dimmingView(), nullptr);
    // The test still holds veil here, so it can check that the removed view has left its
    // superview.
    EXPECT_EQ(veil->superview(), nullptr);
    screen->search->setActive(false);
    driver.settle();
    EXPECT_FALSE(nav->isNavigationBarHidden());
}

}  // namespace
