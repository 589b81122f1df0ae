/*
 * Tests a search display controller built over a plain search bar. The screen is the bar's
 * delegate and also the data source and delegate of the results table, so each text change
 * refilters names into results, and the results table shows them. Beginning editing turns on the
 * cancel button, and tapping it ends the search even after its title is changed. A last test
 * removes the bar's background, then lets the bar go while keeping its text field alive.
 */
#include <gtest/gtest.h>

#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableViewCell.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class SearchTest : public ui_test::UiTest {};

// A list screen filtering its names as the user types.
class FilteringScreen : public ViewController,
                        public SearchBarDelegate,
                        public TableViewDataSource,
                        public TableViewDelegate {
public:
    void viewDidLoad() override
    {
        bar = SearchBar::create();
        bar->setPlaceholder("搜索");
        bar->setDelegate(sharedAs<SearchBarDelegate>());
        view()->addSubview(bar);
        bar->setFrame(Rect(0, 64, 375, 44));
        display = SearchDisplayController::create(bar, this);
        display->setSearchResultsDataSource(sharedAs<TableViewDataSource>());
        display->setSearchResultsDelegate(sharedAs<TableViewDelegate>());
    }
    void searchBarTextDidChange(SearchBar&, const std::string& text) override
    {
        // Each text is recorded before filtering, so typed holds exactly one entry per change.
        typed.push_back(text);
        results.clear();
        for (const auto& n : names) {
            // This is a substring match on the UTF-8 bytes. An empty text matches every name, so
            // results fill again with all four.
            if (n.find(text) != std::string::npos) {
                results.push_back(n);
            }
        }
    }
    void searchBarTextDidBeginEditing(SearchBar& b) override { b.setShowsCancelButton(true); }
    int numberOfRowsInSection(TableView&, int) override { return int(results.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // Dequeuing without an index path can give null, so a new cell with the same identifier is
        // made when none is free.
        auto cell = table.dequeueReusableCell("name");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "name");
        }
        // The row indexes results, whose size numberOfRowsInSection reports.
        cell->textLabel()->setText(results[size_t(path.row)]);
        return cell;
    }

    std::vector<std::string> names{"张三", "李四", "张伟", "王五"};
    std::vector<std::string> results;
    std::vector<std::string> typed;
    std::shared_ptr<SearchBar> bar;
    std::shared_ptr<SearchDisplayController> display;
};

TEST_F(SearchTest, TypingShowsFilteredResultsAndCancelEndsTheSearch)
{
    auto screen = std::make_shared<FilteringScreen>();
    show(screen);
    EXPECT_EQ(screen->bar->textField()->className(), "SearchBarTextField");
    // The field is inset by 8 on each side of the 375 by 44 bar: 375 - 16 = 359 wide and 44 - 16 =
    // 28 high.
    EXPECT_EQ(screen->bar->textField()->frame(), Rect(8, 8, 359, 28));

    driver.type("搜索", "张");
    EXPECT_TRUE(screen->display->isActive());
    EXPECT_TRUE(screen->display->isShowingResults());
    EXPECT_EQ(screen->typed, (std::vector<std::string>{"张"}));
    EXPECT_TRUE(driver.hasText("张三"));
    EXPECT_TRUE(driver.hasText("张伟"));
    EXPECT_FALSE(driver.hasText("李四"));

    // The cancel button is a direct button subview of the bar.
    ASSERT_TRUE(screen->bar->cancelButton());
    EXPECT_EQ(screen->bar->cancelButton()->superview(), screen->bar.get());
    // The driver taps by title, so renaming the button shows that the button itself, not its
    // default title, ends the search.
    screen->bar->cancelButton()->setTitle("确定");
    driver.tap("确定");
    EXPECT_FALSE(screen->display->isActive());
    EXPECT_FALSE(screen->display->isShowingResults());
    EXPECT_EQ(screen->bar->text(), "");
    EXPECT_FALSE(screen->bar->isFirstResponder());
}

TEST_F(SearchTest, BarPartsCanBeRemovedAndTheBarOutlivedByThem)
{
    std::shared_ptr<SearchBarTextField> field;
    {
        auto bar = SearchBar::create();
        // Removing the background leaves the text field as the bar's only subview, as the size
        // check shows.
        bar->background()->removeFromSuperview();
        field = bar->textField();
        EXPECT_EQ(bar->subviews().size(), 1u);
    }
    // Typing into a field whose bar is gone reaches no one.
    EXPECT_TRUE(field->insertText("x"));
    EXPECT_EQ(field->text(), "x");
}

}  // namespace
