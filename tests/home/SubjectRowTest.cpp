/*
 * Drives the home screen's subject row through the HomeScreenTest fixture, with both subject
 * routes filled by recording screens that append what was opened to one shared log. Each test
 * shows the home screen, using a canned subject reply where it needs one, then takes the row by
 * its index and checks its frames, its picture and which route a tap reaches. The last test builds
 * a cell on its own and calls setUI to check the strip of six round buttons and its two label
 * setters.
 */
#include <gtest/gtest.h>

#include "foundation/routes/ScreenRoutes.h"
#include "home/rows/SubjectTableViewCell.h"
#include "news/records/newsDataModel.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Render.h"
#include "platform/ui/Window.h"
#include "tests/home/HomeScreenTest.h"
#include "tests/support/Pixels.h"

namespace home_testing {
namespace {

using testing_support::CannedReply;

// What the row opened, in order ("list 往期故事", "detail 详情 <id>").
using Opened = std::shared_ptr<std::vector<std::string>>;

// Stands in for the past-subjects screen. It logs nothing itself, because the route's factory
// appends "list" when asked for a screen; the tests find it on top of the stack by its class name.
struct RecordingSubjectList : ui::ViewController, routes::SubjectViewController {
    std::string className() const override { return "RecordingSubjectList"; }
};

// Stands in for the subject detail screen and logs when it is handed a model. The entry joins the
// screen's title at that moment with the model's ID, or "none" for a null model. The expected
// "detail 详情 61" therefore shows that the row sets the title before it hands over the model.
struct RecordingSubjectPage : ui::ViewController, routes::SubjectDetailsViewController {
    explicit RecordingSubjectPage(Opened log) : log_(std::move(log)) {}
    std::string className() const override { return "RecordingSubjectPage"; }
    void setNewsDataModel(const std::shared_ptr<newsDataModel>& model) override
    {
        log_->push_back("detail " + title() + " " + (model ? model->ID : std::string("none")));
    }
    // Points to the same vector as the fixture's opened, so the tests can read and clear what this
    // screen wrote.
    Opened log_;
};

class SubjectRowTest : public HomeScreenTest {
protected:
    void SetUp() override
    {
        HomeScreenTest::SetUp();
        // The factories capture a copy of the shared pointer, not the fixture, so every entry
        // lands in the vector the tests inspect.
        auto log = opened;
        // The entry is appended before the screen is built, so one tap on a past-subjects target
        // gives exactly one "list" entry.
        routes::fill<routes::SubjectViewController>([log] {
            log->push_back("list");
            return routes::made<routes::SubjectViewController>(std::make_shared<RecordingSubjectList>());
        });
        routes::fill<routes::SubjectDetailsViewController>([log] {
            return routes::made<routes::SubjectDetailsViewController>(std::make_shared<RecordingSubjectPage>(log));
        });
        rememberThisBuild();
    }
    // Returns null when the cell at kSubjectRow is missing or is not a SubjectTableViewCell, so
    // callers assert before use.
    std::shared_ptr<SubjectTableViewCell> subjectRow()
    {
        return std::dynamic_pointer_cast<SubjectTableViewCell>(rowCell(HomeViewController::kSubjectRow));
    }
    void backToHome()
    {
        // Pops without animation; the settle that follows lets the home screen come back on top
        // before the next tap.
        home->navigationController()->popToRootViewController(false);
        driver.settle();
    }
    // Builds a success envelope with count subjects whose IDs start at 61. For count 2 the IDs are
    // 61 and 62, and only the first one's picture should reach the row.
    static std::string subjectsReply(int count)
    {
        platform::Json data = platform::Json::array();
        for (int id = 61; id < 61 + count; ++id) {
            data.push_back({{"id", std::to_string(id)},
                            {"title", "专题" + std::to_string(id)},
                            {"img", "http://api.lunavy.app/pictures/home/s" + std::to_string(id) + ".png"}});
        }
        return platform::Json{{"success", 1}, {"data", data}}.dump();
    }
    Opened opened = std::make_shared<std::vector<std::string>>();
};

TEST_F(SubjectRowTest, TheRowsLayout)
{
    showHome();
    auto row = subjectRow();
    ASSERT_TRUE(row);
    // At a width of 375, the row height the home screen gives must equal the cell's own constant.
    EXPECT_EQ(home->heightForRow(HomeViewController::kSubjectRow, 375), SubjectTableViewCell::kRowHeight);
    EXPECT_TRUE(driver.hasText("Lunavi故事"));
    // The frames are checked at a width of 375. The button starts at 375 - 66 = 309, and the arrow
    // starts 7 points after the button's 30-point width, at 346, half a point lower than the
    // button.
    EXPECT_EQ(row->pastEventsButton->frame(), ui::Rect(375 - 66, 23, 30, 15));
    EXPECT_EQ(row->pastEventsButton->titleForState(ui::ControlStateNormal).value_or(""), "往期");
    EXPECT_EQ(row->arrowImage->frame(), ui::Rect(375 - 66 + 30 + 7, 23.5, 15, 15));
    ASSERT_NE(row->arrowImage->image(), nullptr);
    EXPECT_EQ(row->arrowImage->image()->name(), "home_more_large");
    EXPECT_EQ(row->subjectImage->frame(), ui::Rect(0, 53, 375, 130));
    EXPECT_EQ(row->subjectImage->contentMode(), platform::ContentMode::AspectFill);
    EXPECT_TRUE(row->subjectImage->clipsToBounds());
}

// The arrow beside "往期" is seen on the row: the pixels where it is drawn are
// not all the row's ground.
TEST_F(SubjectRowTest, TheArrowShowsOnTheRow)
{
    showHome();
    auto row = subjectRow();
    ASSERT_TRUE(row);
    // Converting to a null view gives the arrow's rectangle in window coordinates, the same space
    // the rendered canvas uses.
    const ui::Rect arrow = row->arrowImage->convertRectToView(row->arrowImage->bounds(), nullptr);
    // The canvas covers the whole screen at scale 2, and every visible window is drawn into it, so
    // the arrow is judged on the composed picture.
    platform::Canvas canvas(ui::Screen::bounds().size, 2);
    ui::renderWindows(canvas, ui::Window::visibleWindows());
    // The row's ground just right of the arrow.
    const platform::Color ground = canvas.pixelAt({arrow.maxX() + 4, arrow.midY()});
    // Requiring more than 20 pixels that differ keeps a few stray pixels from passing as a visible
    // arrow.
    EXPECT_GT(testing_support::pixelsApartFrom(canvas, arrow, ground), 20) << "the arrow is lost in the row's ground";
}

TEST_F(SubjectRowTest, ThePlaceholderUntilASubjectCameThenTheFirstSubjectsPicture)
{
    // Neither reply gives a subject: one is a failure envelope and the other a success with an
    // empty list. Both must leave the placeholder with no image URL.
    for (const char* reply : {R"({"success": 0, "message": "x"})", R"({"success": 1, "data": []})"}) {
        SCOPED_TRACE(reply);
        replyJson("news/dissertation", reply);
        showHome();
        auto row = subjectRow();
        ASSERT_TRUE(row);
        ASSERT_NE(row->subjectImage->image(), nullptr);
        EXPECT_EQ(row->subjectImage->image()->name(), SubjectTableViewCell::kPlaceholder);
        EXPECT_TRUE(row->subjectImage->imageURL().empty());
        // A tap without a subject opens nothing.
        driver.tap(*row->subjectImage);
        driver.settle();
        EXPECT_TRUE(opened->empty());
        EXPECT_EQ(driver.topScreen(), home.get());
        // Clearing the root screen lets the next showHome build a fresh home screen that reads the
        // next canned reply.
        window->setRootViewController(nullptr);
        driver.settle();
    }

    // Two subjects are served, but the row must show the first one's picture only.
    replyJson("news/dissertation", subjectsReply(2));
    showHome();
    auto row = subjectRow();
    EXPECT_EQ(row->subjectImage->imageURL(), "http://api.lunavy.app/pictures/home/s61.png");
    EXPECT_EQ(row->subjectOneArrCell, home->subjetcArr()) << "the home screen's own list";
}

TEST_F(SubjectRowTest, ThePictureOpensTheFirstSubjectAndTheLinkAndArrowThePastSubjects)
{
    replyJson("news/dissertation", subjectsReply(1));
    showHome();
    auto row = subjectRow();
    ASSERT_TRUE(row);
    driver.tap(*row->subjectImage);
    driver.settle();
    EXPECT_EQ(*opened, std::vector<std::string>{"detail 详情 61"});
    EXPECT_EQ(driver.topScreen()->className(), "RecordingSubjectPage");
    backToHome();

    // The 往期 button and the arrow beside it must both open the past-subjects list. The log is
    // cleared for each target, and the row is fetched again after each return home.
    for (auto* target : {static_cast<ui::View*>(row->pastEventsButton.get()), static_cast<ui::View*>(row->arrowImage.get())}) {
        opened->clear();
        row = subjectRow();
        driver.tap(*target);
        driver.settle();
        EXPECT_EQ(*opened, std::vector<std::string>{"list"});
        ASSERT_EQ(driver.topScreen()->className(), "RecordingSubjectList");
        // The list screen is expected to carry the title 往期故事 set by the row.
        EXPECT_EQ(driver.topScreen()->title(), "往期故事");
        backToHome();
    }
}

TEST_F(SubjectRowTest, TheStripLayoutThatNoRowBuilds)
{
    // A cell made directly has no strip until setUI builds it.
    auto cell = std::make_shared<SubjectTableViewCell>(ui::TableViewCellStyle::Default, "strip");
    EXPECT_EQ(cell->scrollView, nullptr);
    cell->setUI();
    ASSERT_NE(cell->scrollView, nullptr);
    EXPECT_EQ(cell->scrollView->frame(), ui::Rect(0, 0, 375, 120));
    EXPECT_EQ(cell->scrollView->contentSize(), ui::Size(750, 100));
    ASSERT_EQ(cell->subjectTag.size(), 6u);
    ASSERT_EQ(cell->titleTag.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        auto* button = cell->subjectTag[i]->superview();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->tag(), int(10 + i));
        // The buttons sit 125 points apart from x = 16. The sixth starts at 5 × 125 + 16 = 641 and
        // ends at 731, inside the 750-point content width.
        EXPECT_EQ(button->frame(), ui::Rect(i * 125.0 + 16, 23, 90, 90));
        EXPECT_EQ(button->cornerRadius(), 45);
        EXPECT_EQ(cell->subjectTag[i]->text(), "专题一");
        EXPECT_EQ(cell->subjectTag[i]->frame(), ui::Rect(0, 20, 90, 30));
        EXPECT_EQ(cell->titleTag[i]->text(), "");
        EXPECT_EQ(cell->titleTag[i]->frame(), ui::Rect(0, 40, 90, 30));
    }
    // Six names fill all six subject labels. The two-name title list below fills only the first
    // two title labels; the rest keep their empty text.
    cell->setSubjectTitleName({"一", "二", "三", "四", "五", "六"});
    cell->setTitleName({"甲", "乙"});  // a short list names the first labels only
    EXPECT_EQ(cell->subjectTag[5]->text(), "六");
    EXPECT_EQ(cell->titleTag[1]->text(), "乙");
    EXPECT_EQ(cell->titleTag[2]->text(), "");
}

}  // namespace
}  // namespace home_testing
