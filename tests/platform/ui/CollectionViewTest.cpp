/*
 * Tests the collection view with its flow layout: item placement, headers, cell reuse, deletes,
 * selection by tap, and selection through the driver. Items serves as both data source and flow
 * delegate, supplying texts per section and optionally overriding item size and section inset. The
 * fixture builds a fresh Items and layout in SetUp, and makeView registers the cell and header
 * factories and wires Items in. frames reads layout attributes for every item, while
 * expectShowsModel checks the cells actually on screen against the model.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TableDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopTest.h"

namespace {

using platform::EdgeInsets;
using platform::Point;
using platform::Rect;
using platform::Size;
using ui::CollectionView;
using ui::CollectionViewCell;
using ui::CollectionViewFlowLayout;
using ui::IndexPath;

// Cell whose accessibility text is the item text set by the data source.
class TaggedCell : public CollectionViewCell {
public:
    std::string text;
    std::string accessibilityText() const override { return text; }
};

class HeaderView : public ui::CollectionReusableView {
public:
    std::string className() const override { return "Header"; }
};

// Items as texts per section; sizes may vary per item through the flow delegate.
class Items : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    std::vector<std::vector<std::string>> sections;
    std::function<Size(const IndexPath&)> sizeFor;
    std::optional<EdgeInsets> inset;
    std::vector<std::string> log;
    bool headers = false;

    int numberOfSectionsInCollectionView(CollectionView&) override { return static_cast<int>(sections.size()); }
    int numberOfItemsInSection(CollectionView&, int section) override
    {
        return static_cast<int>(sections.at(section).size());
    }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& path) override
    {
        // The cast relies on makeView registering a factory that makes a TaggedCell for "Item".
        auto cell = std::static_pointer_cast<TaggedCell>(view.dequeueReusableCell("Item", path));
        cell->text = sections.at(path.section).at(path.row);
        return cell;
    }
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& view,
                                                                                  const std::string& kind,
                                                                                  const IndexPath& path) override
    {
        // With headers off, no supplementary view is returned.
        return headers ? view.dequeueReusableSupplementaryView(kind, "Head", path) : nullptr;
    }
    Size sizeForItemAtIndexPath(CollectionView& view, CollectionViewFlowLayout& layout, const IndexPath& path) override
    {
        // Without sizeFor, every item takes the layout's item size; without inset, every section
        // takes the layout's inset.
        return sizeFor ? sizeFor(path) : layout.itemSize();
    }
    EdgeInsets insetForSectionAtIndex(CollectionView& view, CollectionViewFlowLayout& layout, int section) override
    {
        return inset ? *inset : layout.sectionInset();
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& path) override
    {
        log.push_back("didSelect " + path.toString());
    }
    void didDeselectItemAtIndexPath(CollectionView&, const IndexPath& path) override
    {
        log.push_back("didDeselect " + path.toString());
    }
};

std::vector<std::string> numberedItems(int count)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) {
        items.push_back("item " + std::to_string(i));
    }
    return items;
}

class CollectionViewTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        items = std::make_shared<Items>();
        layout = std::make_shared<CollectionViewFlowLayout>();
    }

    // Each call to the cell factory bumps created, so tests can count how many cells were ever
    // made.
    std::shared_ptr<CollectionView> makeView(Rect frame = Rect(0, 0, 320, 480))
    {
        auto view = std::make_shared<CollectionView>(frame, layout);
        view->registerClass(
            [this] {
                ++created;
                return std::make_shared<TaggedCell>();
            },
            "Item");
        view->registerSupplementaryClass([] { return std::make_shared<HeaderView>(); },
                                         ui::kCollectionElementKindSectionHeader, "Head");
        view->setDataSource(items);
        view->setDelegate(items);
        return view;
    }

    // Reads frames from layout attributes, so items off screen, which have no cell, are included.
    std::vector<Rect> frames(CollectionView& view, int section = 0)
    {
        std::vector<Rect> result;
        for (int i = 0; i < view.numberOfItemsInSection(section); ++i) {
            result.push_back(view.layoutAttributesForItemAtIndexPath({section, i})->frame);
        }
        return result;
    }

    // Every visible item is shown by a cell with its own text in its own place.
    void expectShowsModel(CollectionView& view)
    {
        for (const auto& path : view.indexPathsForVisibleItems()) {
            auto cell = std::static_pointer_cast<TaggedCell>(view.cellForItemAtIndexPath(path));
            EXPECT_EQ(cell->text, items->sections[path.section][path.row]) << path.toString();
            EXPECT_EQ(cell->frame(), view.layoutAttributesForItemAtIndexPath(path)->frame) << path.toString();
            // A visible cell must also overlap the current bounds.
            EXPECT_TRUE(cell->frame().intersects(view.bounds())) << path.toString();
        }
    }

    std::shared_ptr<Items> items;
    std::shared_ptr<CollectionViewFlowLayout> layout;
    int created = 0;
};

TEST_F(CollectionViewTest, FlowLayoutFillsLinesAndSharesOutTheSpaceLeft)
{
    // third is exactly a third of 320; grid leaves 3 points for two gaps, which come out at 1.5
    // each.
    const double third = 320.0 / 3;
    const double grid = (320.0 - 3) / 3;
    struct Case {
        const char* name;
        Size item;
        double lineSpacing;
        double itemSpacing;
        EdgeInsets inset;
        int count;
        std::vector<Rect> expected;
    };
    // 100-point items with 10 spacing fill 320 exactly, and a lone last item centres at
    // (320-100)/2=110. Three 90-point items leave 50 points, giving two gaps of 25 (x 0, 115,
    // 230), and a last line of two puts them at both edges. With 5-point insets the usable width
    // is 310: two 145-point items leave 20 (x 5 and 170), and the lone third centres at
    // 5+(310-145)/2=87.5, on y 5+60+7=72.
    const Case cases[] = {
        {"three to a line, a lone last item centred", {100, 100}, 10, 10, {}, 4,
         {Rect(0, 0, 100, 100), Rect(110, 0, 100, 100), Rect(220, 0, 100, 100), Rect(110, 110, 100, 100)}},
        {"leftover space spread between items", {90, 40}, 5, 10, {}, 5,
         {Rect(0, 0, 90, 40), Rect(115, 0, 90, 40), Rect(230, 0, 90, 40), Rect(0, 45, 90, 40),
          Rect(230, 45, 90, 40)}},
        {"square grid with one and a half point gaps", {grid, grid}, 1.5, 1, {}, 4,
         {Rect(0, 0, grid, grid), Rect(grid + 1.5, 0, grid, grid), Rect(2 * grid + 3, 0, grid, grid),
          Rect((320 - grid) / 2, grid + 1.5, grid, grid)}},
        {"thirds of the width still fit three", {third, 50}, 0, 0, {}, 3,
         {Rect(0, 0, third, 50), Rect(third, 0, third, 50), Rect(2 * third, 0, third, 50)}},
        {"section insets frame the lines", {145, 60}, 7, 7, {5, 5, 5, 5}, 3,
         {Rect(5, 5, 145, 60), Rect(170, 5, 145, 60), Rect(87.5, 72, 145, 60)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layout = std::make_shared<CollectionViewFlowLayout>();
        layout->setItemSize(c.item);
        layout->setMinimumLineSpacing(c.lineSpacing);
        layout->setMinimumInteritemSpacing(c.itemSpacing);
        layout->setSectionInset(c.inset);
        items->sections = {numberedItems(c.count)};
        auto view = makeView();
        auto got = frames(*view);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // Positions are compared with a tolerance because the thirds and grid cases produce
            // fractional coordinates.
            EXPECT_NEAR(got[i].x(), c.expected[i].x(), 1e-9) << "item " << i;
            EXPECT_NEAR(got[i].y(), c.expected[i].y(), 1e-9) << "item " << i;
            EXPECT_EQ(got[i].size, c.expected[i].size) << "item " << i;
        }
    }
}

TEST_F(CollectionViewTest, ItemsOfDifferentHeightsAreCentredInTheirLine)
{
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(0);
    items->sections = {numberedItems(3)};
    // Item 1 is twice as tall, so the line is 80 high and item 0 centres at y 20. Item 2 starts a
    // second line at y 80, centred at x (320-160)/2=80, and the content height is 80+40=120.
    items->sizeFor = [](const IndexPath& p) { return p.row == 1 ? Size{160, 80} : Size{160, 40}; };
    auto view = makeView();
    auto got = frames(*view);
    EXPECT_EQ(got[0], Rect(0, 20, 160, 40));
    EXPECT_EQ(got[1], Rect(160, 0, 160, 80));
    EXPECT_EQ(got[2], Rect(80, 80, 160, 40));
    EXPECT_EQ(view->contentSize(), (Size{320, 120}));
}

TEST_F(CollectionViewTest, HorizontalPagesHoldOneColumnEach)
{
    // A strip of cards: three to a column, the column pitch equal to the width.
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // Down a column, three items of 72 use 216 of the 224 points, and the 8 left over become two
    // gaps of 4, giving y 0, 76 and 152. Across, inset 8, item 304 and line spacing 16 put the
    // second column at x 328, and with the right inset the content is 640 wide, one column per
    // 320-point page.
    layout->setItemSize({320 - 16, 72});
    layout->setSectionInset({0, 8, 0, 8});
    layout->setMinimumInteritemSpacing(2);
    layout->setMinimumLineSpacing(16);
    items->sections = {numberedItems(6)};
    auto view = makeView(Rect(0, 45, 320, 224));
    view->setPagingEnabled(true);

    auto got = frames(*view);
    EXPECT_EQ(got[0], Rect(8, 0, 304, 72));
    EXPECT_EQ(got[1], Rect(8, 76, 304, 72));
    EXPECT_EQ(got[2], Rect(8, 152, 304, 72));
    EXPECT_EQ(got[3], Rect(328, 0, 304, 72));
    EXPECT_EQ(view->contentSize(), (Size{640, 224}));

    // A 60-point drag left with a fast leftward velocity, given a second to finish, lands exactly
    // one page on at x 320.
    view->drag({-60, 0}, {-900, 0});
    advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{320, 0}));
    EXPECT_EQ(view->indexPathsForVisibleItems(),
              (std::vector<IndexPath>{{0, 3}, {0, 4}, {0, 5}}));
    expectShowsModel(*view);
}

TEST_F(CollectionViewTest, SectionHeadersSpanTheWidthAboveTheirItems)
{
    layout->setHeaderReferenceSize({0, 50});
    layout->setSectionInset({10, 0, 10, 0});
    items->headers = true;
    items->sections = {numberedItems(3), numberedItems(2)};
    auto view = makeView();
    auto header0 = view->supplementaryViewForElementKind(ui::kCollectionElementKindSectionHeader, {0, 0});
    auto header1 = view->supplementaryViewForElementKind(ui::kCollectionElementKindSectionHeader, {1, 0});
    ASSERT_TRUE(header0);
    ASSERT_TRUE(header1);
    EXPECT_EQ(header0->frame(), Rect(0, 0, 320, 50));
    EXPECT_DOUBLE_EQ(frames(*view, 0)[0].y(), 60);
    // Section 0: header 50, insets 20, one line of 50.
    EXPECT_EQ(header1->frame(), Rect(0, 120, 320, 50));
    // Section 1's header sits at 120, and adding 50 for the header and 10 for the inset puts its
    // items at 180. Section 1 adds 50+10+50+10, so the content height is 240.
    EXPECT_DOUBLE_EQ(frames(*view, 1)[0].y(), 180);
    EXPECT_DOUBLE_EQ(view->contentSize().height, 120 + 50 + 70);
}

TEST_F(CollectionViewTest, OnlyVisibleItemsHaveCellsAndTheyAreReused)
{
    layout->setItemSize({100, 100});
    items->sections = {numberedItems(3000)};  // 1000 lines of three
    auto view = makeView();
    EXPECT_EQ(view->visibleCells().size(), 15u);  // five lines in 480 points
    std::set<CollectionViewCell*> seen;
    // Each 130-point step moves the visible lines, and at most 18 cells (six lines) show at once.
    for (double y = 0; y < view->contentSize().height - 480; y += 130) {
        view->setContentOffset({0, y});
        for (auto& cell : view->visibleCells()) {
            seen.insert(cell.get());
        }
        EXPECT_LE(view->visibleCells().size(), 18u);
    }
    // At most 21 cells, seven lines' worth, are made for 3000 items, and every one made was on
    // screen at some sampled offset, so cells are reused rather than made per item.
    EXPECT_LE(created, 21);
    EXPECT_EQ(static_cast<int>(seen.size()), created);
    expectShowsModel(*view);
}

TEST_F(CollectionViewTest, DeletingItemsMovesTheRestAndTheirSelection)
{
    layout->setItemSize({100, 100});
    items->sections = {numberedItems(9)};
    auto view = makeView();
    // Selected before the delete so the test can see the selection follow its item.
    view->selectItemAtIndexPath({0, 5}, false, ui::CollectionViewScrollPosition::None);
    auto cellOf4 = view->cellForItemAtIndexPath({0, 4});

    // The model is changed first and the view told afterwards; the view checks the new count
    // against the data source.
    items->sections[0].erase(items->sections[0].begin() + 1);
    view->deleteItemsAtIndexPaths({{0, 1}});
    EXPECT_EQ(view->numberOfItemsInSection(0), 8);
    // Item 4 moves up to index 3 and keeps its cell, and the selection moves from 5 to 4. Index 3
    // starts the second line at y 110, where the cell now sits.
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 3}), cellOf4);
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 4}}));
    EXPECT_TRUE(view->cellForItemAtIndexPath({0, 4})->isSelected());
    EXPECT_EQ(cellOf4->frame(), Rect(0, 110, 100, 100));
    expectShowsModel(*view);

    // A delete the data source does not agree with: logged, everything reloaded.
    std::vector<std::string> lines;
    // The log sink is swapped to capture output, then restored from the previous sink that
    // setLogSink returns.
    auto previous = platform::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    // The model was not changed this time, so the data source still reports 8 items after a delete
    // of one; the view logs one "invalid update" line and reloads.
    view->deleteItemsAtIndexPaths({{0, 0}});
    platform::setLogSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("invalid update"), std::string::npos);
    EXPECT_EQ(view->numberOfItemsInSection(0), 8);
    expectShowsModel(*view);
}

TEST_F(CollectionViewTest, TappingItemsSelectsOneOrManyAsAllowed)
{
    items->sections = {numberedItems(6)};
    auto view = makeView();
    // With single selection, tapping item 2 first deselects item 1, so the delegate sees the
    // deselect between the two selects.
    EXPECT_TRUE(view->tapItemAtIndexPath({0, 1}));
    EXPECT_TRUE(view->tapItemAtIndexPath({0, 2}));
    EXPECT_EQ(items->log, (std::vector<std::string>{"didSelect [0, 1]", "didDeselect [0, 1]", "didSelect [0, 2]"}));

    items->log.clear();
    view->setAllowsMultipleSelection(true);
    EXPECT_TRUE(view->tapItemAtIndexPath({0, 4}));
    // In multiple-selection mode, tapping an already selected item deselects it and returns false;
    // true comes back only when a tap selects.
    EXPECT_FALSE(view->tapItemAtIndexPath({0, 2}));
    EXPECT_EQ(items->log, (std::vector<std::string>{"didSelect [0, 4]", "didDeselect [0, 2]"}));
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 4}}));

    view->setAllowsSelection(false);
    // Turning selection off and passing an index past the end both give false.
    EXPECT_FALSE(view->tapItemAtIndexPath({0, 5}));
    EXPECT_FALSE(view->tapItemAtIndexPath({0, 99}));
}

}  // namespace

namespace {

TEST_F(CollectionViewTest, TheDriverSelectsAnItemOutOfViewByScrollingToIt)
{
    layout->setItemSize({100, 100});
    items->sections = {numberedItems(60)};
    auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 480));
    auto view = makeView();
    window->addSubview(view);
    window->makeKeyAndVisible();
    settle();

    ui::Driver driver;
    // Item 50 is off screen at first; selectItem scrolls it into view, so its cell exists
    // afterwards.
    ui::selectItem(driver, 50);
    EXPECT_EQ(items->log, std::vector<std::string>{"didSelect [0, 50]"});
    EXPECT_TRUE(view->cellForItemAtIndexPath({0, 50}));
    // Index 60 equals the item count, and the failure reason names both.
    auto missing = ui::trySelectItem(driver, 60);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.reason.find("has 60 rows, no row 60"), std::string::npos) << missing.reason;
    window->setVisible(false);
}

}  // namespace
