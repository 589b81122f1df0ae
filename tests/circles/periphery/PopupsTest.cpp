/*
 * Exercises the forum screening bar and its two pop-ups, the sort list and the section switcher.
 * The fixture shows a plain screen in a tab and puts a counting button on the window where the
 * pop-ups open, so a tap that reaches it proves nothing covers it. RecordingChoices writes each
 * delegate call into a log. A size observer on the pop-up's list or panel adds "closing" when its
 * height falls to zero, so the log shows whether a choice is told before or after closing.
 * Animation durations are read from the recorded animations.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circles/screening/QSCommunityExchange.h"
#include "circles/screening/QSCommunityScreeningView.h"
#include "circles/screening/QSCommunitySortCell.h"
#include "circles/screening/QSCommunitySortView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/PropertyObservation.h"
#include "platform/ui/Window.h"
#include "tests/circles/ForumScreenTest.h"

namespace {

// Frames built from thirds of the width may differ in the last bits, so each part is compared
// within 1e-9 rather than for equality.
void expectNear(const ui::Rect& actual, const ui::Rect& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// Hears the pop-ups' choices and writes them into a shared log.
class RecordingChoices : public QSCommunitySortViewDelegate, public QSCommunityExchangeDelegate {
public:
    // The log belongs to the fixture, which also holds this object, so the pointer outlives every
    // call.
    explicit RecordingChoices(std::vector<std::string>* log) : log_(log) {}
    void didSelectTheRowWithModel(const QSCommunitySortModelPtr& model) override
    {
        // A sort choice logs as "sort <title> <code>", e.g. "sort 按回帖数 3".
        log_->push_back("sort " + model->title + " " + std::to_string(model->sort));
    }
    void didSelectButton(const std::shared_ptr<QSCommunityExchangeButton>& button) override
    {
        // forumType is text and is joined as is, e.g. "section 断章 6".
        log_->push_back("section " + button->model()->title + " " + button->model()->forumType);
    }

private:
    std::vector<std::string>* log_;
};

// A pop-up over a plain screen with a button underneath it.
class PopupsTest : public forum_testing::ForumScreenTest {
protected:
    void SetUp() override
    {
        ForumScreenTest::SetUp();
        host = std::make_shared<ui::ViewController>();
        showInTab(host);
        const ui::Rect screen = ui::Screen::bounds();
        // At (20, 500), inside the area the pop-ups cover, which starts at 109.
        under = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect(20, 500, 100, 40));
        under->setTitle("底下的按钮");
        under->addTarget([this](ui::Control&) { ++underTaps; }, ui::ControlEventTouchUpInside);
        // Added to the window like the pop-ups, so the two are siblings and the topmost view that
        // accepts the touch gets it.
        host->view()->window()->addSubview(under);
        // The pop-ups fill the screen below y = 109; on the 375 × 667 screen that is 375 × 558.
        popupFrame = ui::Rect(0, 109, screen.width(), screen.height() - 109);
        choices = std::make_shared<RecordingChoices>(&log);
    }

    std::shared_ptr<QSCommunitySortView> makeSortView()
    {
        auto sort = std::make_shared<QSCommunitySortView>(popupFrame);
        // Aliasing constructor: the delegate pointer shares ownership with choices but points at
        // its sort-delegate base.
        sort->setDelegate(std::shared_ptr<QSCommunitySortViewDelegate>(choices, choices.get()));
        host->view()->window()->addSubview(sort);
        // Logs "closing" once the list's height reaches zero. The returned token is kept in the
        // fixture, and a later make call overwrites it.
        heightToken = ui::observeSize(*sort->tableView(), [this](ui::Size size) {
            if (size.height <= 0) {
                log.push_back("closing");
            }
        });
        return sort;
    }
    std::shared_ptr<QSCommunityExchange> makeSwitcher()
    {
        auto switcher = std::make_shared<QSCommunityExchange>(popupFrame);
        switcher->setDelegate(std::shared_ptr<QSCommunityExchangeDelegate>(choices, choices.get()));
        host->view()->window()->addSubview(switcher);
        // Every height is kept, so a test can see the panel's starting height as well as where it
        // ends.
        heightToken = ui::observeSize(*switcher->backView(), [this](ui::Size size) {
            heights.push_back(size.height);
            if (size.height <= 0) {
                log.push_back("closing");
            }
        });
        return switcher;
    }
    std::vector<std::string> selectedSortTitles(const QSCommunitySortView& sort)
    {
        std::vector<std::string> titles;
        // Reads the models' own selected flags, so it reports the state the view holds rather than
        // what the cells draw.
        for (const auto& model : sort.dataArray) {
            if (model->isSelected) {
                titles.push_back(model->title);
            }
        }
        return titles;
    }
    std::vector<std::string> selectedButtons(const QSCommunityExchange& switcher)
    {
        std::vector<std::string> titles;
        for (const auto& button : switcher.buttons) {
            if (button->isSelected()) {
                // Buttons are named by their normal-state title.
                titles.push_back(*button->titleForState(ui::ControlStateNormal));
            }
        }
        return titles;
    }
    double lastAnimation() const
    {
        // -1 when no animation has been recorded since the last clear.
        return ui::recordedAnimations().empty() ? -1 : ui::recordedAnimations().back().duration;
    }

    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<ui::Button> under;
    int underTaps = 0;
    ui::Rect popupFrame;
    std::vector<std::string> log;
    std::vector<double> heights;
    std::shared_ptr<RecordingChoices> choices;
    std::shared_ptr<void> heightToken;
};

TEST_F(PopupsTest, TheBarStartsWithTheSelectedSortAndAllSections)
{
    // The bar and the sort view are built separately; the bar's left text must equal the sort
    // view's initial choice followed by two spaces.
    QSCommunityScreeningView bar(ui::Rect(0, 0, 375, 45));
    QSCommunitySortView sort(popupFrame);
    EXPECT_EQ(bar.leftLabel()->text(), sort.oldModel->title + "  ");
    EXPECT_EQ(bar.leftLabel()->text(), "按发帖时间  ");
    EXPECT_EQ(bar.rightLabel()->text(), "全部  ");
    // Two halves of the 375-wide bar, 187.5 each.
    EXPECT_EQ(bar.leftButton()->frame(), ui::Rect(0, 0, 187.5, 45));
    EXPECT_EQ(bar.rightButton()->frame(), ui::Rect(187.5, 0, 187.5, 45));
    // Each arrow follows its label.
    EXPECT_DOUBLE_EQ(bar.leftImgView()->left(), bar.leftLabel()->right());
    EXPECT_DOUBLE_EQ(bar.rightImgView()->left(), bar.rightLabel()->right());
    ASSERT_TRUE(bar.leftImgView()->image());
    EXPECT_EQ(bar.leftImgView()->image()->name(), "home_sort_arrow");

    // The sort list: titles and codes in order, the first chosen.
    std::vector<std::pair<std::string, int64_t>> entries;
    // Entries come in the list's order; the first, 按发帖时间, carries code 2, so the initial order is
    // not code 1.
    for (const auto& model : sort.dataArray) {
        entries.emplace_back(model->title, model->sort);
    }
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, int64_t>>{
                           {"按发帖时间", 2}, {"按最近更新", 1}, {"按回帖数", 3}, {"按点赞数", 4}}));
}

TEST_F(PopupsTest, ASortChoiceTellsAtOnceAndClosesATenthOfASecondLater)
{
    auto sort = makeSortView();
    // Before show, the pop-up lets the tap through.
    EXPECT_TRUE(under->isUserInteractionEnabled());
    EXPECT_TRUE(driver.tryTap(*under));
    EXPECT_EQ(underTaps, 1);

    ui::clearRecordedAnimations();
    // Right after show, the end values are already set, alpha 1 and a list height of 178, and a
    // 0.4 s animation is recorded.
    sort->show();
    EXPECT_DOUBLE_EQ(lastAnimation(), 0.4);
    EXPECT_DOUBLE_EQ(sort->alpha(), 1);
    EXPECT_DOUBLE_EQ(sort->tableView()->height(), 178);
    driver.settle();
    // Open, it covers what lies below.
    EXPECT_FALSE(driver.tryTap(*under));

    // The current order again: nothing happens, the list stays open.
    driver.tap("按发帖时间");
    // A whole second passes with no delegate call and no closing.
    driver.advance(1);
    EXPECT_TRUE(log.empty());
    EXPECT_DOUBLE_EQ(sort->tableView()->height(), 178);

    ui::clearRecordedAnimations();
    // Another order calls the delegate at once, before any animation and while the list is still
    // open; the selection, oldModel and row styles change with it.
    driver.tap("按回帖数");
    EXPECT_EQ(log, (std::vector<std::string>{"sort 按回帖数 3"}));
    EXPECT_TRUE(ui::recordedAnimations().empty());
    EXPECT_DOUBLE_EQ(sort->tableView()->height(), 178);
    EXPECT_EQ(selectedSortTitles(*sort), (std::vector<std::string>{"按回帖数"}));
    EXPECT_EQ(sort->oldModel->title, "按回帖数");
    // The rows show the new choice.
    auto chosen = std::static_pointer_cast<QSCommunitySortCell>(sort->tableView()->cellForRowAtIndexPath({0, 2}));
    auto first = std::static_pointer_cast<QSCommunitySortCell>(sort->tableView()->cellForRowAtIndexPath({0, 0}));
    // The chosen row shows its right picture and a yellow title; the others hide it and use grey.
    EXPECT_FALSE(chosen->rightImgView->isHidden());
    EXPECT_TRUE(first->rightImgView->isHidden());
    EXPECT_EQ(chosen->titleLabel->textColor(), platform::Color::rgb(248, 215, 28));
    EXPECT_EQ(first->titleLabel->textColor(), platform::Color::rgb(131, 131, 131));

    // The close waits a tenth of a second; then the list height reaches zero with a 0.4 s
    // animation and alpha 0.
    driver.advance(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"sort 按回帖数 3", "closing"}));
    EXPECT_DOUBLE_EQ(lastAnimation(), 0.4);
    EXPECT_DOUBLE_EQ(sort->alpha(), 0);
    driver.settle();
    // Closed, it lets touches through.
    EXPECT_TRUE(driver.tryTap(*under));
    EXPECT_EQ(underTaps, 2);
}

TEST_F(PopupsTest, ATouchOnTheDimmedAreaClosesAndKeepsTheChoice)
{
    auto sort = makeSortView();
    sort->show();
    driver.settle();
    ui::clearRecordedAnimations();
    // (200, 600) lies below the open list, whose bottom is at 109 + 178 = 287, so it hits the
    // dimmed area.
    ASSERT_TRUE(driver.tapAt({200, 600}));
    EXPECT_EQ(log, (std::vector<std::string>{"closing"}));
    EXPECT_DOUBLE_EQ(lastAnimation(), 0.4);
    EXPECT_EQ(selectedSortTitles(*sort), (std::vector<std::string>{"按发帖时间"}));

    auto switcher = makeSwitcher();
    // Drops the sort view's entries so only the switcher's closings are counted.
    log.clear();
    switcher->show();
    driver.settle();
    // The dimmed area, then the panel's own strip right of the grid.
    const ui::Point touches[] = {{200, 600}, {ui::Screen::bounds().width() - 0.5, 109 + 60}};
    // Columns start at 0, w and 2w with w = (375 − 1.5) / 3 = 124.5, so they end at 373.5. x =
    // 374.5 therefore hits the panel but no button, and y = 169 lies in its second row (153.5 to
    // 198).
    for (const auto& point : touches) {
        // Reopened each time so that every touch closes an open panel.
        switcher->show();
        driver.settle();
        ui::clearRecordedAnimations();
        ASSERT_TRUE(driver.tapAt(point));
        // The switcher closes in 0.5 s, the sort list in 0.4 s.
        EXPECT_DOUBLE_EQ(lastAnimation(), 0.5);
        EXPECT_DOUBLE_EQ(switcher->backView()->height(), 0);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"closing", "closing"}));
    // Neither touch changes the selection; all sections stay chosen.
    EXPECT_EQ(selectedButtons(*switcher), (std::vector<std::string>{"全部"}));
}

TEST_F(PopupsTest, ASectionChoiceClosesAtOnceThenTellsAndRestylesTheButtons)
{
    auto switcher = makeSwitcher();
    EXPECT_EQ(selectedButtons(*switcher), (std::vector<std::string>{"全部"}));
    ui::clearRecordedAnimations();
    // The panel is first set to a height of 1 and then opened to 179.5; its four 44.5 rows end at
    // 178.
    switcher->show();
    // Opening starts from a height of 1.
    EXPECT_EQ(heights, (std::vector<double>{1, 179.5}));
    EXPECT_DOUBLE_EQ(lastAnimation(), 0.5);
    EXPECT_DOUBLE_EQ(switcher->alpha(), 1);
    driver.settle();
    EXPECT_FALSE(driver.tryTap(*under));

    driver.tap("全部");
    driver.advance(1);
    EXPECT_TRUE(log.empty());
    EXPECT_DOUBLE_EQ(switcher->backView()->height(), 179.5);

    ui::clearRecordedAnimations();
    driver.tap("断章");
    // Unlike the sort list, the switcher closes first and only then tells its delegate, so
    // "closing" comes before the choice.
    EXPECT_EQ(log, (std::vector<std::string>{"closing", "section 断章 6"}));
    EXPECT_DOUBLE_EQ(lastAnimation(), 0.5);
    EXPECT_EQ(selectedButtons(*switcher), (std::vector<std::string>{"断章"}));
    // oldButton now points at the chosen button.
    EXPECT_EQ(switcher->oldButton->model()->forumType, "6");
    driver.settle();
    EXPECT_TRUE(driver.tryTap(*under));

    // And back to all sections.
    switcher->show();
    driver.settle();
    driver.tap("全部");
    EXPECT_EQ(selectedButtons(*switcher), (std::vector<std::string>{"全部"}));
    // 全部 carries section type "0".
    EXPECT_EQ(log.back(), "section 全部 0");
}

TEST_F(PopupsTest, TheSwitcherHoldsAllAndTheNineOlderSectionsAtEveryWidth)
{
    for (double width : {375.0, 320.0}) {
        SCOPED_TRACE(width);
        // The switcher reads the screen width while building; the bounds are put back after the
        // loop for later tests.
        ui::Screen::setBounds(ui::Rect(0, 0, width, 568));
        QSCommunityExchange switcher(ui::Rect(0, 109, width, 459));
        ASSERT_EQ(switcher.buttons.size(), 10u);
        // Worked: 375 gives 124.5 and 320 gives 106.1666…. 全部 fills the first 44.5-high row alone,
        // then the sections follow three per row. Button i ≥ 1 sits in row (i − 1) / 3 + 1 and
        // column (i − 1) % 3, e.g. button 5 at (w, 89).
        const double w = (width - 1.5) / 3;
        expectNear(switcher.buttons[0]->frame(), ui::Rect(0, 0, width, 44.5));
        expectNear(switcher.buttons[1]->frame(), ui::Rect(0, 44.5, w, 44.5));
        expectNear(switcher.buttons[5]->frame(), ui::Rect(w, 89, w, 44.5));
        expectNear(switcher.buttons[9]->frame(), ui::Rect(2 * w, 133.5, w, 44.5));
        std::vector<std::string> titles;
        for (const auto& button : switcher.buttons) {
            titles.push_back(button->model()->title + "=" + button->model()->forumType);
        }
        EXPECT_EQ(titles, (std::vector<std::string>{"全部=0", "我的社区=1", "上班儿=2", "同城活动=3", "随手拍=4",
                                                    "轻松一刻=5", "断章=6", "找对象=7", "微观生活=8", "追剧=9"}));
        // Closed, the panel shows none of them.
        EXPECT_DOUBLE_EQ(switcher.backView()->height(), 0);
        // Height 0 with clipping keeps the buttons out of sight while closed.
        EXPECT_TRUE(switcher.backView()->clipsToBounds());
    }
    ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
}

TEST_F(PopupsTest, WithoutEntriesTheSwitcherBuildsNoButton)
{
    QSCommunityExchange switcher(popupFrame);
    // The constructor already built its buttons, so they are removed and forgotten first; only
    // what setUpUIWithDataArray adds is then seen.
    for (const auto& button : switcher.buttons) {
        button->removeFromSuperview();
    }
    switcher.buttons.clear();
    switcher.oldButton.reset();
    switcher.setUpUIWithDataArray({});
    EXPECT_TRUE(switcher.buttons.empty());
    // An empty list adds nothing to the panel either.
    EXPECT_TRUE(switcher.backView()->subviews().empty());
}

}  // namespace
