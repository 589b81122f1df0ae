/*
 * Tests for the two impression list cards: the QvQantoCell card loaded from its layout file and
 * the OthersApplyCollectionViewCell tile. Records are built from JSON literals through record()
 * and handed to each card. The tests then compare label texts, hidden states, frames and image
 * names. Tile frames are checked against fractions of the tile's height at several sizes. A final
 * test renders tiles and a card to a PNG whose width is checked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "impressions/list/OthersApplyCollectionViewCell.h"
#include "impressions/list/QvQantoCell.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Render.h"
#include "tests/impressions/list/ImpressionListSupport.h"

using impression_testing::ImpressionListTest;
using platform::Json;

namespace {

QSFriendInfoModelPtr record(const Json& json)
{
    return QSFriendInfoModel::fromJson(json);
}

// An image view with no image gives an empty name, so a comparison fails cleanly instead of
// dereferencing null.
std::string pictureName(const ui::ImageView& view)
{
    return view.image() ? view.image()->name() : std::string();
}

std::string snapshotFolder()
{
    // Snapshots go to LUNAVY_SNAPSHOT_DIR when it is set and to the system temp directory
    // otherwise.
    const char* dir = std::getenv("LUNAVY_SNAPSHOT_DIR");
    return dir ? dir : std::filesystem::temp_directory_path().string();
}

void checkPicture(const std::string& path)
{
    auto picture = platform::Image::fromFile(path);
    ASSERT_TRUE(picture) << path;
    EXPECT_EQ(picture->pixelWidth(), 750);
    // Without the variable the snapshot was only written to check it, so it is deleted afterwards.
    if (!std::getenv("LUNAVY_SNAPSHOT_DIR")) {
        std::filesystem::remove(path);
    }
}

// Every picture the impression screens name is in the resources.
TEST(ImpressionPictures, EveryPictureTheScreensNameIsPresent)
{
    // Each name must resolve to a real image with a positive width, not to a placeholder.
    for (const char* name : {"impression_dropdown", "home_user_mask", "home_user_mask2", "home_user_placeholder", "6.jpg",
                             "impression_apply_bg", "PlaceHolder", "AvatarPlaceHolder", "msg_navbar_dropdownlist",
                             "pomar_community_navbar_edit", "pomar_community_navbar_edit_pressed"}) {
        auto image = platform::Image::named(name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_FALSE(image->isPlaceholder()) << name;
        EXPECT_GT(image->size().width, 0) << name;
    }
}

using QvQantoCellTest = ImpressionListTest;

TEST_F(QvQantoCellTest, TheCardShowsItsRecord)
{
    // One row of the table: the record's JSON and the label texts expected for it, where a null
    // occupation means the label is hidden.
    struct Case {
        const char* name;
        Json json;
        const char* interview;
        const char* age;
        const char* occupation;  // null: hidden
        const char* userName;
    };
    // Only impressType 10 gives the in-person text; 0, 1, 11 and a missing type all give the
    // online text. The age reads the same as a string or a number, and an age that is absent or
    // null leaves the label empty. A shown occupation gains a trailing space, while an empty, null
    // or missing one hides the label.
    const Case cases[] = {
        {"in person", {{"impressType", 10}, {"userAge", "26"}, {"occupation", "护士"}, {"userName", "小林"}},
         "线下采访", "26岁", "护士 ", "小林"},
        {"online 0", {{"impressType", 0}, {"userAge", 31}, {"occupation", "教师"}, {"userName", "阿明"}},
         "线上采访", "31岁", "教师 ", "阿明"},
        {"online 1", {{"impressType", 1}, {"occupation", ""}}, "线上采访", "", nullptr, ""},
        {"online 11", {{"impressType", 11}, {"occupation", nullptr}, {"userAge", nullptr}}, "线上采访", "", nullptr, ""},
        {"nothing", Json::object(), "线上采访", "", nullptr, ""},
    };
    auto cell = QvQantoCell::loadFromNib();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same cell is reused for every row, so each row also checks that no value is left
        // over from the one before.
        cell->setModel(record(c.json));
        EXPECT_EQ(cell->nameLabel->text(), c.userName);
        EXPECT_EQ(cell->interviewLabel->text(), c.interview);
        EXPECT_EQ(cell->ageLabel->text(), c.age);
        EXPECT_EQ(cell->occupationLabel->isHidden(), c.occupation == nullptr);
        if (c.occupation) {
            EXPECT_EQ(cell->occupationLabel->text(), c.occupation);
        }
        // No row has a picture address, so the indicator keeps the placeholder image.
        EXPECT_EQ(pictureName(*cell->indicatorView), "PlaceHolder") << "no picture address";
    }
    // Reused for a record with an occupation, the hidden label shows again.
    cell->setModel(record({{"occupation", "建筑师"}, {"introduction", "喜欢老房子"}}));
    EXPECT_FALSE(cell->occupationLabel->isHidden());
    EXPECT_EQ(cell->occupationLabel->text(), "建筑师 ");
    EXPECT_EQ(cell->introLabel->text(), "喜欢老房子");
    EXPECT_EQ(cell->model->occupation, "建筑师");
}

TEST_F(QvQantoCellTest, LoadingTheLayoutRoundsTheCardAndFillsThePicture)
{
    auto cell = QvQantoCell::loadFromNib();
    EXPECT_TRUE(cell->bgView->clipsToBounds());
    EXPECT_EQ(cell->bgView->cornerRadius(), 5);
    EXPECT_TRUE(cell->indicatorView->clipsToBounds());
    EXPECT_EQ(cell->indicatorView->contentMode(), platform::ContentMode::AspectFill);
    EXPECT_EQ(cell->reuseIdentifier(), "QvQantoCell");
}

using OthersApplyCellTest = ImpressionListTest;

TEST_F(OthersApplyCellTest, LabelsSitAtTheTilesFractions)
{
    struct Case {
        double w, h;
    };
    // 125 by 135 is the default tile, 138 by 149.04 keeps the same ratio, and 100 by 270 uses the
    // full 270 base height.
    for (const Case c : {Case{125, 135}, Case{138, 149.04}, Case{100, 270}}) {
        SCOPED_TRACE(c.w);
        auto tile = OthersApplyCollectionViewCell::initWithFrame(ui::Rect(0, 0, c.w, c.h));
        // The name sits 15 above the point that is 56/270 of the height up from the bottom. At 135
        // high that gives 135 − 28 − 15 = 92, and the age then lies 15 + 135·8/270 = 19 below it,
        // at 111.
        const double nameTop = c.h - c.h * 56 / 270 - 15;
        EXPECT_NEAR(tile->userNameLab()->frame().y(), nameTop, 1e-9);
        EXPECT_EQ(tile->userNameLab()->frame().x(), 10);
        EXPECT_EQ(tile->userNameLab()->frame().width(), c.w - 20);
        EXPECT_EQ(tile->userNameLab()->frame().height(), 15);
        EXPECT_NEAR(tile->userAgeLab()->frame().y(), nameTop + 15 + c.h * 8 / 270, 1e-9);
        EXPECT_EQ(tile->userAgeLab()->frame(), ui::Rect(16, tile->userAgeLab()->frame().y(), c.w - 32, 13));
        EXPECT_EQ(tile->userImage()->frame(), ui::Rect(0, 0, c.w, c.h));
        EXPECT_EQ(tile->userImage()->contentMode(), platform::ContentMode::AspectFill);
        EXPECT_EQ(pictureName(*tile->userImage()), "6.jpg");
        EXPECT_EQ(tile->userAgeLab()->text(), "24岁");
        EXPECT_EQ(tile->userNameLab()->textColor(), platform::Color::white());
    }
    auto tile = OthersApplyCollectionViewCell::initWithFrame(ui::Rect(0, 0, 125, 135));
    EXPECT_DOUBLE_EQ(tile->userNameLab()->frame().y(), 92);
    EXPECT_DOUBLE_EQ(tile->userAgeLab()->frame().y(), 111);
    // The masks lie between the picture and the labels, the second over the lower half.
    const auto& parts = tile->contentView()->subviews();
    // The content view holds five subviews; the two masks are at indices 1 and 2.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(pictureName(*std::dynamic_pointer_cast<ui::ImageView>(parts[1])), "home_user_mask");
    // The second mask covers the lower half: at 135 high it starts at 67.5 and is 67.5 tall.
    EXPECT_EQ(parts[2]->frame(), ui::Rect(0, 67.5, 125, 67.5));
    EXPECT_EQ(pictureName(*std::dynamic_pointer_cast<ui::ImageView>(parts[2])), "home_user_mask2");
}

// The strip makes its tiles at the default size and then gives each a third
// of the screen's width: at each width the picture, the masks and the labels
// follow the tile and stay inside it, and a long name shows its start.
TEST_F(OthersApplyCellTest, ATileLaysItselfOutAtTheSizeTheStripGivesIt)
{
    // Each tile is a third of the screen's width with height in the 135:125 ratio, so at 375 wide
    // it is exactly 125 by 135.
    for (const double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        auto tile = std::make_shared<OthersApplyCollectionViewCell>();
        tile->updateCellWithQSFriendInfoModel(record({{"userName", "晴空信号乐队主唱林晓川"}, {"userAge", "26"}}));
        const ui::Size size{width / 3, width / 3 * 135 / 125};
        tile->setFrame(ui::Rect(ui::Point{0, 0}, size));
        tile->layoutIfNeeded();
        for (const auto& part : tile->contentView()->subviews()) {
            const ui::Rect r = part->frame();
            EXPECT_GE(r.minX(), 0) << part->className();
            EXPECT_GE(r.minY(), 0) << part->className();
            // The small tolerance absorbs rounding from the fractional sizes, such as 320/3.
            EXPECT_LE(r.maxX(), size.width + 1e-9) << part->className();
            EXPECT_LE(r.maxY(), size.height + 1e-9) << part->className();
        }
        EXPECT_EQ(tile->userImage()->frame(), ui::Rect(ui::Point{0, 0}, size));
        EXPECT_EQ(tile->userNameLab()->frame(), ui::Rect(10, size.height - size.height * 56 / 270 - 15, size.width - 20, 15));
        EXPECT_EQ(tile->userNameLab()->lineBreakMode(), platform::LineBreakMode::TruncateTail)
            << "a name longer than the tile keeps its first characters";
    }
}

TEST_F(OthersApplyCellTest, AnUpdateShowsTheRecordAndAReusedTileTheNewOne)
{
    // A record without userImg shows the placeholder picture.
    auto tile = OthersApplyCollectionViewCell::initWithFrame(ui::Rect(0, 0, 125, 135));
    tile->updateCellWithQSFriendInfoModel(record({{"userName", "苏晴"}, {"userAge", "30"}}));
    EXPECT_EQ(tile->userNameLab()->text(), "苏晴");
    EXPECT_EQ(tile->userAgeLab()->text(), "30岁");
    EXPECT_EQ(pictureName(*tile->userImage()), "home_user_placeholder");

    tile->updateCellWithQSFriendInfoModel(
        record({{"userName", "陈默"}, {"userAge", 28}, {"userImg", "http://api.lunavy.app/pictures/none.png"}}));
    EXPECT_EQ(tile->userNameLab()->text(), "陈默");
    EXPECT_EQ(tile->userAgeLab()->text(), "28岁");
    EXPECT_EQ(pictureName(*tile->userImage()), "home_user_placeholder") << "the placeholder while it loads";

    // A null name empties the label, and a missing age leaves the age label empty rather than
    // showing only the unit.
    tile->updateCellWithQSFriendInfoModel(record({{"userName", nullptr}}));
    EXPECT_EQ(tile->userNameLab()->text(), "");
    EXPECT_EQ(tile->userAgeLab()->text(), "") << "never a bare 岁";
    // A null record must also be accepted and must empty the name.
    tile->updateCellWithQSFriendInfoModel(nullptr);
    EXPECT_EQ(tile->userNameLab()->text(), "");
}

// The tiles in a strip and a card, drawn for a look by eye ($LUNAVY_SNAPSHOT_DIR).
TEST_F(OthersApplyCellTest, TilesAndACardRender)
{
    auto screen = std::make_shared<ui::ViewController>();
    root->navigationController()->pushViewController(screen, false);
    driver.settle();
    auto& view = *screen->view();
    view.setBackgroundColor(platform::Color::rgb(242, 242, 242));
    const char* names[] = {"苏晴", "许安然", "林小月"};
    for (int i = 0; i < 3; ++i) {
        // The three tiles sit side by side at x 0, 125 and 250, a third each of a 375-wide screen.
        auto tile = OthersApplyCollectionViewCell::initWithFrame(ui::Rect(i * 125, 0, 125, 135));
        tile->updateCellWithQSFriendInfoModel(record({{"userName", names[i]}, {"userAge", std::to_string(26 + i)}}));
        view.addSubview(tile);
    }
    auto cell = QvQantoCell::loadFromNib();
    auto model = record({{"userName", "小林"}, {"userAge", "27"}, {"occupation", "摄影师"}, {"impressType", 10},
                         {"introduction", "镜头后面的她，总在等一个好天气。周末她会去郊外的山上徒步。"}});
    // The card is made 380 plus the intro's height tall, so the whole introduction fits inside it.
    cell->setFrame(ui::Rect(0, 140, 375, model->introHeight() + 380));
    cell->setModel(model);
    view.addSubview(cell);
    driver.settle();
    const std::string path = snapshotFolder() + "/impression_tiles_and_card.png";
    ASSERT_TRUE(ui::renderScreenToPng(path));
    checkPicture(path);
}

}  // namespace
