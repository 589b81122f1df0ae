/*
 * Tests the two-by-two article grid row on its own, hosted on a navigation stack in a fresh
 * window, with its detail and column routes filled by recording screens. The detail factory
 * appends an Opened entry when it builds a screen, and that screen's setters fill in the last
 * entry; the column factory appends its own entry. setWalkLifeArrCell hands the row a shared list
 * of articles. From three articles on, the grid shows three article tiles and a fourth "more"
 * tile, and articleTiles gathers the article tiles ordered by item index.
 */
#include <gtest/gtest.h>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/NqNavigationController.h"
#include "home/rows/WalkLifeCollectionViewCell.h"
#include "home/rows/WalkLifeTableViewCell.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Sublayers.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "foundation/requests/TvHttpTool.h"
#include "tests/support/ServerTest.h"

namespace {

// What the row opened through its routes.
struct Opened {
    std::string screen;
    newsDataModelPtr model;
    // Starts at -1 and true so that a test can tell a value the row set from one it never touched;
    // the tap test expects 1 and false.
    int64_t type = -1;
    bool isImpression = true;
};

// Each construction appends a new entry, and setModel, setType and setIsImpression write into
// log_->back(). They are therefore expected after construction and before any other detail screen
// is made.
class RecordingDetail : public ui::ViewController, public routes::QantoNewsDetailViewController {
public:
    explicit RecordingDetail(std::shared_ptr<std::vector<Opened>> log) : log_(std::move(log))
    {
        log_->push_back({"QantoNewsDetailViewController"});
    }
    std::string className() const override { return "RecordingDetail"; }
    void setModel(const std::shared_ptr<newsDataModel>& model) override { log_->back().model = model; }
    void setType(int64_t type) override { log_->back().type = type; }
    void setIsImpression(bool isImpression) override { log_->back().isImpression = isImpression; }

private:
    std::shared_ptr<std::vector<Opened>> log_;
};

// Records nothing itself; the column route's factory logs "OldCommunityVC" when it builds one.
class RecordingColumn : public ui::ViewController, public routes::OldCommunityVC {
public:
    std::string className() const override { return "RecordingColumn"; }
};

// The ID is 300 plus the index and the title is "文章" plus the index unless a title is given; for
// example, article(7) has ID "307" and title "文章7".
newsDataModelPtr article(int index, const std::string& title = "")
{
    auto item = std::make_shared<newsDataModel>();
    item->ID = std::to_string(300 + index);
    item->title = title.empty() ? "文章" + std::to_string(index) : title;
    item->img = "http://api.lunavy.app/pictures/news/" + std::to_string(index) + ".png";
    return item;
}

// Returns a shared list, so a test can change it after handing it to the row and hand the same
// object back.
WalkLifeTableViewCell::List articles(int count)
{
    auto list = std::make_shared<std::vector<newsDataModelPtr>>();
    for (int i = 0; i < count; ++i) {
        list->push_back(article(i));
    }
    return list;
}

class WalkLifeRowTest : public testing_support::ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ui::resetUiState();
        // Requests aimed at the service host and port are sent to the test server instead.
        server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
        auto log = opened;
        routes::fill<routes::QantoNewsDetailViewController>(
            [log] { return routes::made<routes::QantoNewsDetailViewController>(std::make_shared<RecordingDetail>(log)); });
        routes::fill<routes::OldCommunityVC>([log] {
            log->push_back({"OldCommunityVC"});
            return routes::made<routes::OldCommunityVC>(std::make_shared<RecordingColumn>());
        });
        window = std::make_shared<ui::Window>();
        home = std::make_shared<ui::ViewController>();
        window->setRootViewController(NqNavigationController::create(home));
        window->makeKeyAndVisible();
        driver.settle();
        const double w = ui::Screen::bounds().width();
        row = std::make_shared<WalkLifeTableViewCell>(ui::TableViewCellStyle::Default, "WalkLifeCell");
        // The row's height comes from rowHeight(w), which the first test expects to be w + 53: 53
        // points above the grid and a square grid w wide.
        row->setFrame(ui::Rect(0, 0, w, WalkLifeTableViewCell::rowHeight(w)));
        home->view()->addSubview(row);
        driver.settle();
    }
    void TearDown() override
    {
        // Releases the row and the screens first, then resets the routes and the UI state, and
        // runs the loop until idle so that no pending work outlives the server's teardown.
        row.reset();
        window->setRootViewController(nullptr);
        window.reset();
        routes::resetAll();
        ui::resetUiState();
        loop().runUntilIdle();
        ServerTest::TearDown();
    }
    std::vector<std::shared_ptr<WalkLifeCollectionViewCell>> articleTiles()
    {
        auto tiles = driver.findAllOf<WalkLifeCollectionViewCell>();
        // The tiles are sorted by their item index in the collection view, so index i in the
        // result is the i-th article.
        std::sort(tiles.begin(), tiles.end(), [this](const auto& a, const auto& b) {
            return row->collectionView->indexPathForCell(a.get())->item() <
                   row->collectionView->indexPathForCell(b.get())->item();
        });
        return tiles;
    }

    std::shared_ptr<std::vector<Opened>> opened = std::make_shared<std::vector<Opened>>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> home;
    std::shared_ptr<WalkLifeTableViewCell> row;
    ui::Driver driver;
};

TEST_F(WalkLifeRowTest, TheRowsLookUnderItsSectionTitle)
{
    const double w = ui::Screen::bounds().width();
    // At 375 points wide, for example, the row is 428 high.
    EXPECT_EQ(WalkLifeTableViewCell::rowHeight(w), w + 53);
    EXPECT_TRUE(driver.hasText("两性百科"));
    EXPECT_EQ(row->collectionView->frame(), ui::Rect(0, 53, w, w));
    row->setWalkLifeArrCell(articles(3));
    driver.settle();
    for (const auto& tile : articleTiles()) {
        // Each tile is a quarter of the square grid, w / 2 on a side; at 375 that is 187.5.
        EXPECT_EQ(tile->frame().size, ui::Size(w / 2, w / 2));
        // The shading: a gradient at the bottom of the lower half's layers.
        EXPECT_EQ(tile->maskView->frame(), ui::Rect(0, w / 4, w / 2, w / 4));
        // The mask covers the lower half of the tile, from y = w / 4 with a height of w / 4, and
        // must hold exactly one gradient layer.
        const auto& layers = ui::sublayersOf(*tile->maskView);
        ASSERT_EQ(layers.size(), 1u);
        auto gradient = std::dynamic_pointer_cast<ui::GradientLayer>(layers[0]);
        ASSERT_NE(gradient, nullptr);
        EXPECT_EQ(gradient->frame, tile->maskView->bounds());
        // The five colours run from clear at the top to an alpha of 0.6 at the bottom.
        ASSERT_EQ(gradient->colors.size(), 5u);
        EXPECT_TRUE(gradient->colors[0].isClear());
        EXPECT_DOUBLE_EQ(gradient->colors[4].a, 0.6);
        EXPECT_EQ(gradient->locations, (std::vector<double>{0, 0.3, 0.5, 0.7, 1.0, 1.0}));
    }
    auto more = driver.findOf<MoreWalkLifeCollectionViewCell>();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->frame(), ui::Rect(w / 2, w / 2, w / 2, w / 2)) << "bottom right";
    EXPECT_TRUE(driver.hasText("更多精彩内容"));
    EXPECT_EQ(ui::sublayersOf(*more->maskView).size(), 1u);
}

TEST_F(WalkLifeRowTest, TilesShowOnlyFromThreeItemsAndOnlyTheFirstThree)
{
    struct Case {
        int items;
        size_t tiles;
    };
    // Fewer than three articles give an empty section. Three or more give four items, three
    // article tiles plus the "more" tile, however long the list.
    for (const Case c : {Case{0, 0}, Case{2, 0}, Case{3, 3}, Case{10, 3}}) {
        SCOPED_TRACE(c.items);
        row->setWalkLifeArrCell(articles(c.items));
        driver.settle();
        EXPECT_EQ(row->collectionView->numberOfItemsInSection(0), c.tiles ? 4 : 0);
        auto tiles = articleTiles();
        ASSERT_EQ(tiles.size(), c.tiles);
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i]->dataModel, (*row->walkLifeArrCell)[i]);
            EXPECT_EQ(tiles[i]->titleLab->attributedText()->text(), "文章" + std::to_string(i));
        }
        EXPECT_EQ(driver.findOf<MoreWalkLifeCollectionViewCell>() != nullptr, c.tiles > 0);
        // "文章3" is the fourth article's title, so it must never show even when ten articles are
        // handed over.
        EXPECT_FALSE(driver.hasText("文章3"));
    }
}

TEST_F(WalkLifeRowTest, TheGridFollowsTheListItIsHandedAgain)
{
    auto list = articles(2);
    row->setWalkLifeArrCell(list);
    driver.settle();
    EXPECT_TRUE(articleTiles().empty());
    // The home screen refills its own list and configures the row again.
    list->push_back(article(7));
    (*list)[0] = article(5);
    // The same list object, now three long with a new first item, is handed back. The grid must
    // show its current contents, not those it saw first.
    row->setWalkLifeArrCell(list);
    driver.settle();
    auto tiles = articleTiles();
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(row->walkLifeArrCell, list) << "the very list, not a copy";
    EXPECT_EQ(tiles[0]->titleLab->attributedText()->text(), "文章5");
    EXPECT_EQ(tiles[2]->titleLab->attributedText()->text(), "文章7");
}

TEST_F(WalkLifeRowTest, TapsOpenTheArticleAsASlowLifeItemOrTheColumn)
{
    auto list = articles(4);
    row->setWalkLifeArrCell(list);
    driver.settle();
    // Each of the three tiles must open the detail route with its own model, type 1 and
    // isImpression false, on a screen titled 两性百科. pressBack returns to the grid before the next
    // tap.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        opened->clear();
        driver.tap(*articleTiles()[size_t(i)]);
        driver.settle();
        ASSERT_EQ(opened->size(), 1u);
        const Opened& detail = opened->front();
        EXPECT_EQ(detail.screen, "QantoNewsDetailViewController");
        EXPECT_EQ(detail.model, (*list)[size_t(i)]);
        EXPECT_EQ(detail.type, 1);
        EXPECT_FALSE(detail.isImpression);
        ASSERT_EQ(driver.topScreen()->className(), "RecordingDetail");
        EXPECT_EQ(driver.topScreen()->title(), "两性百科");
        driver.pressBack();
        driver.settle();
    }
    opened->clear();
    // The "more" tile opens the column route instead, under the same title.
    driver.tap(*driver.findOf<MoreWalkLifeCollectionViewCell>());
    driver.settle();
    ASSERT_EQ(opened->size(), 1u);
    EXPECT_EQ(opened->front().screen, "OldCommunityVC");
    EXPECT_EQ(driver.topScreen()->className(), "RecordingColumn");
    EXPECT_EQ(driver.topScreen()->title(), "两性百科");
}

TEST_F(WalkLifeRowTest, ALongTitleKeepsTwoLinesWithItsLineSpacing)
{
    // A tile made directly, without a collection view, shows its initial title and the "4.jpg"
    // picture before any model arrives.
    WalkLifeCollectionViewCell tile;
    EXPECT_EQ(tile.titleLab->text(), WalkLifeCollectionViewCell::kInitialTitle);
    ASSERT_NE(tile.backImage->image(), nullptr);
    EXPECT_EQ(tile.backImage->image()->name(), "4.jpg");
    const std::string title = "一个很长很长的标题，长到两行也放不下：周末不赶路，陪喜欢的人走一段长长的河岸，说些平时来不及说的话";
    auto item = article(0, title);
    tile.setDataModel(item);
    ASSERT_TRUE(tile.titleLab->attributedText().has_value());
    const auto& runs = tile.titleLab->attributedText()->runs;
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, title);
    EXPECT_EQ(runs[0].lineSpacing, 5);
    EXPECT_EQ(tile.titleLab->numberOfLines(), 2);
    const double side = tile.frame().width();
    // The title is inset 10 points on each side and is 50 high, ending 1 point above the tile's
    // bottom; for a side s, y = s - 51.
    EXPECT_EQ(tile.titleLab->frame(), ui::Rect(10, side - 51, side - 20, 50));
    // Measuring with 0 lines gives the full height the text needs, and with 2 lines the height it
    // is cut to; the long title must need more than two lines allow.
    const ui::Size needed = platform::sizeThatFitsAttributed(*tile.titleLab->attributedText(),
                                                             {tile.titleLab->width(), 0}, 0);
    const ui::Size shown = platform::sizeThatFitsAttributed(*tile.titleLab->attributedText(),
                                                            {tile.titleLab->width(), 0}, 2);
    EXPECT_GT(needed.height, shown.height) << "the title is cut at its second line";
    // The picture waits over the placeholder; the same record again changes nothing.
    EXPECT_EQ(tile.backImage->image()->name(), "home_article_placeholder");
    // Handing over the same record again must leave the label alone, so the hand-set "changed"
    // survives.
    tile.titleLab->setText("changed");
    tile.setDataModel(item);
    EXPECT_EQ(tile.titleLab->text(), "changed");
}

TEST_F(WalkLifeRowTest, TheMorePictureKeepsItsPlaceholderWhenMissingOrBroken)
{
    MoreWalkLifeCollectionViewCell tile;
    ASSERT_NE(tile.backImage->image(), nullptr);
    EXPECT_EQ(tile.backImage->image()->name(), "home_article_more_bg");
    // An empty URL switches the picture to the article placeholder.
    tile.setMoreWalkLifeCell("");
    EXPECT_EQ(tile.backImage->image()->name(), "home_article_placeholder");
    // The server answers with text labelled as a PNG. The tile keeps the URL but stays on the
    // placeholder.
    server().reply("GET", "/pictures/broken.png", testing_support::CannedReply::text("not a picture", "image/png"));
    tile.setMoreWalkLifeCell("http://api.lunavy.app/pictures/broken.png");
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
    EXPECT_EQ(tile.MoreWalkLifeCell, "http://api.lunavy.app/pictures/broken.png");
    EXPECT_EQ(tile.backImage->image()->name(), "home_article_placeholder");

    // Handed to the row after the grid showed, the picture reaches the tile.
    row->setWalkLifeArrCell(articles(3));
    driver.settle();
    // The picture URL is given after the grid was shown, and it must still reach the "more" tile
    // already on screen.
    row->setMoreWalkLifeCellStr("http://api.lunavy.app/pictures/more.png");
    driver.settle();
    auto more = driver.findOf<MoreWalkLifeCollectionViewCell>();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->MoreWalkLifeCell, "http://api.lunavy.app/pictures/more.png");
}

}  // namespace
