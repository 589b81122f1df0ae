/*
 * Checks the own-application card in two forms: the banner view, whose text, arrow and label
 * position follow an integer state, and the collection cell that hosts it, which also offers older
 * faces picked by a text value. One banner instance is driven through a run of states, so each
 * case also shows that a change undoes the one before it. All frames are read after layoutIfNeeded
 * on a 125 × 135 tile.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "impressions/row/MyApplyCollectionViewCell.h"
#include "impressions/row/QSImpressionApplyView.h"
#include "platform/graphics/Image.h"

namespace {

TEST(QSImpressionApplyViewTest, EachStateShowsItsTextAndArrow)
{
    struct Case {
        int64_t state;
        const char* text;
        bool arrow;
        // Vertical centre of the 30-high label: the card's middle when the arrow is hidden, 10
        // points above it when the arrow shows.
        double labelCenterY;
    };
    // A 125 × 135 card: the middle is at 67.5.
    const Case cases[] = {
        {1, "审核中", false, 67.5},  {0, "我要申请", true, 57.5}, {3, "申请成功", true, 57.5},
        {5, "申请成功", true, 57.5},  // unknown: the text stays, the arrow shows
        {1, "审核中", false, 67.5},  {-2, "审核中", true, 57.5}, {2, "我要申请", true, 57.5},
    };
    QSImpressionApplyView banner(ui::Rect(0, 0, 125, 135));
    EXPECT_EQ(banner.lblApply()->text(), "我要申请");
    EXPECT_EQ(banner.applyState, 0);
    // Only the bottom and top places are pinned; index 1 is not checked.
    ASSERT_EQ(banner.subviews().size(), 3u);
    EXPECT_EQ(banner.subviews()[0], banner.backImgView()) << "the picture at the bottom";
    EXPECT_EQ(banner.subviews()[2], banner.imgApply()) << "the arrow on top";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        banner.updateWithApplyState(c.state);
        // Layout runs after each state change, so the label frame read below reflects the new
        // state.
        banner.layoutIfNeeded();
        EXPECT_EQ(banner.applyState, c.state);
        EXPECT_EQ(banner.lblApply()->text(), c.text);
        EXPECT_EQ(banner.imgApply()->isHidden(), !c.arrow);
        // The label is 100 wide and centred: (125 − 100) / 2 = 12.5; with the arrow, y = 57.5 − 15
        // = 42.5.
        EXPECT_EQ(banner.lblApply()->frame(), ui::Rect(12.5, c.labelCenterY - 15, 100, 30));
        // The 16 × 16 arrow keeps one place in every state: x = (125 − 16) / 2 = 54.5, y = 67.5 +
        // 8.
        EXPECT_EQ(banner.imgApply()->frame(), ui::Rect(54.5, 75.5, 16, 16));
        EXPECT_EQ(banner.backImgView()->frame(), ui::Rect(0, 0, 125, 135));
    }
    ASSERT_NE(banner.backImgView()->image(), nullptr);
    EXPECT_EQ(banner.backImgView()->image()->name(), "home_user_bg");
    ASSERT_NE(banner.imgApply()->image(), nullptr);
    EXPECT_EQ(banner.imgApply()->image()->name(), "home_more_large");
}

TEST(MyApplyCollectionViewCellTest, TheCardFillsTheTileAndTakesTheState)
{
    auto cell = std::make_shared<MyApplyCollectionViewCell>();
    cell->setFrame(ui::Rect(0, 0, 125, 135));
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->applyView()->frame(), ui::Rect(0, 0, 125, 135));
    EXPECT_EQ(cell->backgroundColor(), platform::Color::cyan());
    cell->updateCellWithApplyState(1);
    EXPECT_EQ(cell->applyView()->lblApply()->text(), "审核中");
    EXPECT_TRUE(cell->applyView()->imgApply()->isHidden());
}

TEST(MyApplyCollectionViewCellTest, TheOlderFacesFollowTheirText)
{
    // This cell is built with its frame and is not laid out first, unlike the cell in the previous
    // test.
    auto cell = std::make_shared<MyApplyCollectionViewCell>(ui::Rect(0, 0, 125, 135));
    // "2" before any apply face changes nothing.
    cell->setDecideApplyCell("2");
    EXPECT_EQ(cell->applyLab, nullptr);

    cell->setDecideApplyCell("1");
    ASSERT_NE(cell->applyLab, nullptr);
    EXPECT_EQ(cell->applyLab->text(), "立即申请");
    // The 62 × 62 icon is centred across: (125 − 62) / 2 = 31.5.
    EXPECT_EQ(cell->applyIcon->frame(), ui::Rect(31.5, 36.5, 62, 62));
    EXPECT_EQ(cell->applyLab->frame(), ui::Rect(0, 106.5, 125, 15));

    cell->setDecideApplyCell("3");
    EXPECT_TRUE(cell->applyIcon->isHidden());
    EXPECT_EQ(cell->applyLab->text(), "申请中");
    // Once the icon hides, the label moves up from 106.5 to 55.5.
    EXPECT_EQ(cell->applyLab->frame(), ui::Rect(0, 55.5, 125, 15));
    cell->setDecideApplyCell("2");
    EXPECT_EQ(cell->applyLab->text(), "申请失败");

    cell->setDecideApplyCell("success");
    // The text is kept as given, and this value brings a face with name and age labels over a
    // background image.
    EXPECT_EQ(cell->decideApplyCell, "success");
    ASSERT_NE(cell->myAgeLab, nullptr);
    EXPECT_EQ(cell->myAgeLab->text(), "24岁");
    EXPECT_EQ(cell->myNameLab->frame(), ui::Rect(16, 88, 93, 15));
    EXPECT_EQ(cell->myAgeLab->frame(), ui::Rect(16, 107, 93, 15));
    ASSERT_NE(cell->applyBackImage->image(), nullptr);
    EXPECT_EQ(cell->applyBackImage->image()->name(), "3.jpg");
}

}  // namespace
