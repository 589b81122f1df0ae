/*
 * Tests a rich-text label built from a container of text, image and link runs, and a row-height
 * cache that measures table rows by configuring a template cell. reply builds the container used
 * throughout. A tap that hits an image or link run goes to the label's delegate, and any other tap
 * goes to its tap action. ReplyList asks the cache for each row's height. The cache measures again
 * only for rows reloaded through it, or after its own reloadData.
 */
#include <gtest/gtest.h>

#include "platform/ui/RichTextLabel.h"
#include "platform/ui/RowHeightCache.h"
#include "platform/ui/TextUtil.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

const Color kLinkColor = Color::rgb(87, 107, 149);

// The text is the name, then a 35-unit placeholder ("[", the 27-letter image name, ",30,15]"), a
// colon and the content. Ranges count UTF-16 units, so a two-character name gives nameUnits 2, and
// the picture run starts there and spans 35 units.
std::shared_ptr<RichTextContainer> reply(const std::string& name, const std::string& content, double width)
{
    std::string text = name + "[pomar_community_detailOwner,30,15]:" + content;
    auto c = std::make_shared<RichTextContainer>(text, width);
    size_t nameUnits = utf16Length(name);
    c->addImageRun({nameUnits, 35}, "pomar_community_detailOwner", {30, 15});
    // The whole text is set in 13-point system font. After that, the name's range gets a bold font
    // and a link carrying data "1001".
    c->addTextRun({0, utf16Length(text)}, platform::Font::systemFont(13));
    c->addTextRun({0, nameUnits}, platform::Font::boldSystemFont(13));
    c->addLinkRun({0, nameUnits}, std::string("1001"), kLinkColor);
    return c;
}

struct RunTaps : RichTextLabelDelegate {
    std::vector<std::string> tapped;
    // Image runs are logged by image name; other runs are logged only if they carry data text.
    void richTextLabelDidTapRun(RichTextLabel&, const RichTextRun& run) override
    {
        if (run.kind == RichTextRun::Kind::Image) {
            tapped.push_back("image:" + run.imageName);
        } else if (auto text = run.dataText()) {
            tapped.push_back("link:" + *text);
        }
    }
};

class RichTextLabelTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<ViewController>();
        show(screen);
    }
    std::shared_ptr<ViewController> screen;
};

TEST_F(RichTextLabelTest, TapsReachTheRunOrTheLine)
{
    auto label = std::make_shared<RichTextLabel>(Rect(20, 100, 300, 40));
    label->setTextContainer(reply("小明", "今天天气真好", 300));
    label->setHeight(label->sizeThatFits({300, 0}).height);
    auto taps = std::make_shared<RunTaps>();
    label->setDelegate(taps);
    int lineTaps = 0;
    label->setTapAction([&](RichTextLabel&) { ++lineTaps; });
    screen->view()->addSubview(label);
    driver.settle();

    ASSERT_TRUE(driver.find("小明[pomar_community_detailOwner,30,15]:今天天气真好"));
    label->tapAt({8, 8});    // the name
    // At about 14 points per name glyph, 2 × 14 covers the name, and 15 more reaches the middle of
    // the 30-point-wide picture.
    label->tapAt({2 * 14 + 15, 8});  // the owner picture
    // A point 4 in from the text's right end lies in the content, which has no run, so the line's
    // tap action runs instead of the delegate.
    label->tapAt({label->textContainer()->textSize().width - 4, 8});  // the content
    EXPECT_EQ(taps->tapped, (std::vector<std::string>{"link:1001", "image:pomar_community_detailOwner"}));
    EXPECT_EQ(lineTaps, 1);

    // Through the touch path as well.
    driver.tapAt({20 + 8, 100 + 8});
    driver.settle();
    // The window point (20 + 8, 100 + 8) is (8, 8) in the label, which is the name again, so a
    // third entry is logged.
    EXPECT_EQ(taps->tapped.size(), 3u);
}

// A table of rich-text rows whose heights come from the cache.
class ReplyCell : public TableViewCell {
public:
    ReplyCell(TableViewCellStyle style, const std::string& id) : TableViewCell(style, id)
    {
        label = std::make_shared<RichTextLabel>();
        contentView()->addSubview(label);
    }
    void setReply(std::shared_ptr<RichTextContainer> container)
    {
        label->setTextContainer(std::move(container));
        // The label sits at x 75, y 8 and takes the container's measured text size.
        label->setFrame(Rect(75, 8, label->textContainer()->textWidth(), label->textContainer()->textHeight()));
    }
    // The row height is the text height plus 8 above and 8 below the label; for example, text 36
    // high gives a 52-point row.
    Size sizeThatFits(Size size) const override { return {size.width, label->textContainer()->textHeight() + 16}; }
    std::shared_ptr<RichTextLabel> label;
};

class ReplyList : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::string> contents;
    std::shared_ptr<TableView> table;
    RowHeightCache heights;
    int cellsMade = 0;

    void viewDidLoad() override
    {
        table = std::make_shared<TableView>(view()->bounds());
        // The factory counts every cell it builds, the measuring template included, so the test
        // can bound how many were made.
        table->registerClass(
            [this] {
                ++cellsMade;
                return std::make_shared<ReplyCell>(TableViewCellStyle::Default, "Reply");
            },
            "Reply");
        auto self = std::static_pointer_cast<ReplyList>(sharedController());
        table->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        table->setDelegate(std::weak_ptr<TableViewDelegate>(self));
        view()->addSubview(table);
    }
    std::shared_ptr<RichTextContainer> containerFor(int row) const
    {
        // Text is laid out 90 points narrower than the table. The same call feeds both the shown
        // cell and the measuring template, so their heights agree.
        return reply("用户" + std::to_string(row), contents[size_t(row)], table->bounds().width() - 90);
    }
    int numberOfRowsInSection(TableView&, int) override { return int(contents.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override
    {
        auto cell = std::static_pointer_cast<ReplyCell>(t.dequeueReusableCell("Reply", p));
        cell->setReply(containerFor(p.row));
        return cell;
    }
    double heightForRowAtIndexPath(TableView& t, const IndexPath& p) override
    {
        // The cache configures its template cell with this row's reply before asking it to fit;
        // rows that already have a height do not measure again.
        return heights.heightForCell(t, "Reply", p, [&](TableViewCell& cell) {
            static_cast<ReplyCell&>(cell).setReply(containerFor(p.row));
        });
    }
};

TEST_F(RichTextLabelTest, RowHeightsAreCachedAndInvalidated)
{
    auto list = std::make_shared<ReplyList>();
    for (int i = 0; i < 30; ++i) {
        // Lengths cycle through 12, 24, 36 and 48 characters, so row 0 is the shortest and row 3
        // the longest.
        list->contents.push_back(std::string(size_t(i % 4 + 1) * 12, 'x'));
    }
    show(list);
    size_t first = list->heights.measurements();
    EXPECT_EQ(first, 30u) << "each row measured once";
    double shortRow = list->table->rectForRowAtIndexPath({0, 0}).height();
    double longRow = list->table->rectForRowAtIndexPath({0, 3}).height();
    EXPECT_GT(longRow, shortRow);

    list->table->setContentOffset({0, 400});
    driver.settle();
    list->table->reloadData();
    driver.settle();
    EXPECT_EQ(list->heights.measurements(), first) << "scrolling and a plain reload take heights from the cache";

    // Row 0 now has 48 characters like row 3, and its name is just as long, so it should measure
    // the same as the long row.
    list->contents[0] = std::string(48, 'y');
    // Reloading through the cache drops only row 0's height, which costs one measurement.
    list->heights.reloadRows(*list->table, {{0, 0}}, TableViewRowAnimation::Fade);
    driver.settle();
    EXPECT_EQ(list->heights.measurements(), first + 1);
    EXPECT_DOUBLE_EQ(list->table->rectForRowAtIndexPath({0, 0}).height(), longRow);

    // The cache's own reloadData clears every height, so all 30 rows are measured again.
    list->heights.reloadData(*list->table);
    driver.settle();
    EXPECT_EQ(list->heights.measurements(), first + 1 + 30);
    EXPECT_LE(list->cellsMade, 1 + int(list->table->indexPathsForVisibleRows().size()) + 4)
        << "cells for the visible rows, a few more and the template";
}

TEST_F(RichTextLabelTest, UnregisteredIdentifierFallsBackToTheRowHeight)
{
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 400));
    RowHeightCache cache;
    // With an unregistered identifier and an empty configure callback, the table's default row
    // height comes back and nothing is cached.
    EXPECT_DOUBLE_EQ(cache.heightForCell(*table, "Missing", {0, 0}, {}), table->rowHeight());
    EXPECT_FALSE(cache.hasHeight({0, 0}));
}

}  // namespace
