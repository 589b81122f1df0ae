/*
 * Tests the news list cells against item models built in code. NewsListCell picks a tag picture
 * from a numeric kind and keeps the old tag when a reused row gets a kind with none. An offline
 * record's text kind never sets a tag. The checks also cover empty text and the placeholder
 * picture for missing data, fixed frames at a 320-wide screen, and the colours and borders of the
 * three cards. For CommunityCell, the checks cover which list screen its more button pushes for
 * each column title.
 */
#include <gtest/gtest.h>

#include "news/columns/CommunityCell.h"
#include "news/columns/CommunityNoHeadCell.h"
#include "news/columns/NewsListCell.h"
#include "news/columns/NewsTableViewController.h"
#include "news/columns/OldCommunityVC.h"
#include "news/columns/QantoCommonCell.h"
#include "platform/graphics/Image.h"
#include "tests/news/columns/ColumnsTestSupport.h"

using columns_testing::ColumnsTest;

namespace {

// A missing image yields an empty name, so "" in the expectations means no picture at all.
std::string pictureName(const ui::ImageView& view)
{
    return view.image() ? view.image()->name() : std::string();
}

// Clearing img makes every cell fall back to the "PlaceHolder" picture, and setting type lets one
// item test each tag.
newsDataModelPtr headline(int64_t type)
{
    auto item = item_testing::makeItem("9", "1", "0");
    item->img.clear();
    item->type = type;
    return item;
}

class NewsCellsTest : public ColumnsTest {};

TEST_F(NewsCellsTest, AHeadlineRowShowsTheTagOfItsKind)
{
    // Kinds 24, 0 and 7 map to no tag. On a fresh cell that shows as an empty picture name.
    const std::pair<int64_t, const char*> cases[] = {{20, "Local_News"},      {21, "Social_News"}, {22, "gossip_News"},
                                                     {23, "BuildKnown_News"}, {24, ""},            {25, "Hot_News"},
                                                     {0, ""},                 {7, ""}};
    for (const auto& [type, picture] : cases) {
        SCOPED_TRACE(type);
        // Each case gets a new cell, because a reused cell keeps its earlier tag.
        auto cellPtr = std::make_shared<NewsListCell>(ui::TableViewCellStyle::Default, "NewsListCell");
        NewsListCell& cell = *cellPtr;
        cell.setModel(headline(type));
        EXPECT_EQ(pictureName(*cell.typeImageView), picture);
        EXPECT_EQ(cell.titleLabel->text(), "标题9");
        EXPECT_EQ(cell.introductinLabel->text(), "摘要9");
        EXPECT_EQ(pictureName(*cell.NewsImageView), "PlaceHolder");
    }
}

TEST_F(NewsCellsTest, AReusedHeadlineRowKeepsTheTagWhenTheNextKindHasNone)
{
    auto cellPtr = std::make_shared<NewsListCell>(ui::TableViewCellStyle::Default, "NewsListCell");
        NewsListCell& cell = *cellPtr;
    cell.setModel(headline(21));
    // Kind 7 has no tag, so the row still shows the Social_News tag it got from kind 21.
    cell.setModel(headline(7));
    EXPECT_EQ(pictureName(*cell.typeImageView), "Social_News");

    // An offline record's kind is text: no tag number, whatever it says.
    auto offline = std::make_shared<NewsOffLineModel>();
    // "25" is text here and is not read as a kind number, so it does not switch the tag to
    // Hot_News.
    offline->type = "25";
    offline->title = "离线标题";
    offline->introduction = "离线摘要";
    cell.setModel(offline);
    EXPECT_EQ(pictureName(*cell.typeImageView), "Social_News");
    EXPECT_EQ(cell.titleLabel->text(), "离线标题");
    EXPECT_EQ(cell.introductinLabel->text(), "离线摘要");

    auto freshPtr = std::make_shared<NewsListCell>(ui::TableViewCellStyle::Default, "NewsListCell");
    NewsListCell& fresh = *freshPtr;
    // On a new cell the same offline record leaves no image, which shows the Social_News tag above
    // was only left over.
    fresh.setModel(offline);
    EXPECT_EQ(fresh.typeImageView->image(), nullptr);
}

TEST_F(NewsCellsTest, MissingFieldsShowEmptyTextsAndThePlaceholder)
{
    auto rowPtr = std::make_shared<NewsListCell>(ui::TableViewCellStyle::Default, "NewsListCell");
    NewsListCell& row = *rowPtr;
    // Setting an offline record and then a null model still leaves an empty title and the
    // placeholder picture.
    row.setModel(std::make_shared<NewsOffLineModel>());
    row.setModel(newsDataModelPtr());
    EXPECT_EQ(row.titleLabel->text(), "");
    EXPECT_EQ(pictureName(*row.NewsImageView), "PlaceHolder");

    auto cardPtr = std::make_shared<CommunityNoHeadCell>();
    CommunityNoHeadCell& card = *cardPtr;
    card.setNewsModel(std::make_shared<newsDataModel>());
    EXPECT_EQ(card.themeLabel->text(), "");
    EXPECT_EQ(pictureName(*card.themeImageView), "PlaceHolder");
    // A null model after an empty one must also leave the text fields blank.
    card.setNewsModel(nullptr);
    EXPECT_EQ(card.introLabel->text(), "");

    auto columnPtr = std::make_shared<CommunityCell>();
    CommunityCell& column = *columnPtr;
    column.setModel(nullptr);
    EXPECT_EQ(column.titleLabel->text(), "");
    EXPECT_EQ(pictureName(*column.ThemeImageView), "PlaceHolder");

    auto interviewPtr = std::make_shared<QantoCommonCell>();
    QantoCommonCell& interview = *interviewPtr;
    interview.setNewsModel(nullptr);
    EXPECT_EQ(interview.introLabel->text(), "");
}

TEST_F(NewsCellsTest, TheHeadlineRowIsLaidOutForTheScreenWidth)
{
    // The bounds are set before the cell is built, since the frames are checked with no settle. At
    // width 320, the picture spans 10 to 110 and the title runs from 120 to 310, keeping a
    // 10-point margin. The summary stops at 290, where the 20-point tag starts.
    ui::Screen::setBounds(ui::Rect(0, 0, 320, 568));
    auto cellPtr = std::make_shared<NewsListCell>(ui::TableViewCellStyle::Default, "NewsListCell");
        NewsListCell& cell = *cellPtr;
    EXPECT_EQ(cell.NewsImageView->frame(), ui::Rect(10, 10, 100, 61));
    EXPECT_EQ(cell.titleLabel->frame(), ui::Rect(120, 10, 190, 20));
    EXPECT_EQ(cell.introductinLabel->frame(), ui::Rect(120, 30, 170, 40));
    EXPECT_EQ(cell.typeImageView->frame(), ui::Rect(290, 48, 20, 20));
    EXPECT_EQ(cell.introductinLabel->numberOfLines(), 2);
    EXPECT_EQ(cell.NewsImageView->contentMode(), platform::ContentMode::AspectFill);
    EXPECT_EQ(cell.NewsImageView->superview(), &cell);
}

TEST_F(NewsCellsTest, TheCardsCarryTheirLookAndTheirItem)
{
    auto item = headline(21);
    auto cardPtr = std::make_shared<CommunityNoHeadCell>();
    CommunityNoHeadCell& card = *cardPtr;
    card.setNewsModel(item);
    EXPECT_EQ(card.newsModel, item);
    EXPECT_EQ(card.themeLabel->text(), "标题9");
    EXPECT_EQ(card.introLabel->text(), "摘要9");
    // The quote icon must keep its own colours (AlwaysOriginal) and not be tinted.
    auto quote = card.indicatorBtn->imageForState(ui::ControlStateNormal);
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->name(), "community_quote");
    EXPECT_EQ(quote->renderingMode(), platform::RenderingMode::AlwaysOriginal);
    EXPECT_EQ(card.bgView->layer().borderWidth, 0.5);
    EXPECT_EQ(card.bgView->layer().borderColor, platform::Color::rgb(202, 202, 202));

    auto columnPtr = std::make_shared<CommunityCell>();
    CommunityCell& column = *columnPtr;
    column.setModel(item);
    EXPECT_EQ(column.model, item);
    EXPECT_EQ(column.titleLabel->text(), "标题9");
    EXPECT_EQ(column.introLabel->text(), "摘要9");
    EXPECT_EQ(column.markLabel->backgroundColor(), platform::Color::rgb(86, 208, 235));
    EXPECT_EQ(column.markLabel->layer().cornerRadius, 4);
    EXPECT_TRUE(column.markLabel->clipsToBounds());
    EXPECT_EQ(column.introLabel->textColor(), platform::Color::rgb(125, 125, 125));
    EXPECT_EQ(column.indicatorBtn->titleColorForState(ui::ControlStateNormal), platform::Color::rgb(125, 125, 125));
    EXPECT_EQ(column.bgView->layer().borderWidth, 0.5);

    auto interviewPtr = std::make_shared<QantoCommonCell>();
    QantoCommonCell& interview = *interviewPtr;
    interview.setNewsModel(item);
    EXPECT_EQ(interview.newsModel, item);
    // The interview card shows the item's title in its introLabel.
    EXPECT_EQ(interview.introLabel->text(), "标题9");
    EXPECT_EQ(interview.nameLabel->textColor(), platform::Color::rgb(125, 125, 125));
    EXPECT_EQ(interview.bgView->layer().borderColor, platform::Color::rgb(202, 202, 202));
}

TEST_F(NewsCellsTest, TheColumnCardsMoreOpensTheListOfItsColumn)
{
    struct Case {
        const char* column;
        const char* screen;
        const char* path;
    };
    // The column title alone picks the screen and path. The last two rows share OldCommunityVC and
    // the "news/sd/list" path, the empty title included.
    const Case cases[] = {{"鲜煮头条", "NewsTableViewController", "news/r/list"},
                          {"MR/MS.Right", "OldCommunityVC", "news/qanto/list"},
                          {"两性百科", "OldCommunityVC", "news/sd/list"},
                          {"", "OldCommunityVC", "news/sd/list"}};
    showRoot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Requests are cleared per case, so exactly one request to the expected path counts.
        server().clearRequests();
        auto cell = std::make_shared<CommunityCell>();
        cell->ThemeLabel->setText(c.column);
        cell->setFrame(ui::Rect(0, 100, 375, CommunityCell::kRowHeight));
        root->view()->addSubview(cell);
        driver.settle();
        driver.tap(*cell->indicatorBtn);
        driver.settle();
        auto* top = driver.topScreen();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->className(), c.screen);
        // The pushed screen takes the column's title as its own, an empty one included.
        EXPECT_EQ(top->title(), c.column);
        finishRequests();
        EXPECT_EQ(requestsTo(c.path).size(), 1u);
        // Popping to the root and removing the cell let the next case start from the same state.
        root->navigationController()->popToRootViewController(false);
        cell->removeFromSuperview();
        driver.settle();
    }
}

}  // namespace
