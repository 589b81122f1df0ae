/*
 * Checks the layout and behaviour of several small shared controls on a screen that the fixture
 * shows before each test. The controls are an empty-state view with a login button, a chat table
 * that reports touches, a base table cell, three text views with placeholders, a progress bar and
 * a text field. Each test builds its controls and adds most of them to the fixture's screen. It
 * then compares frames, colours, texts or counts with values worked out from the frames it gave.
 */
#include <gtest/gtest.h>

#include "foundation/controls/BaseTableViewCell.h"
#include "foundation/controls/ChatListTableView.h"
#include "foundation/input/EMTextView.h"
#include "foundation/input/JTTextField.h"
#include "foundation/controls/LoginEmptyView.h"
#include "foundation/input/MyTextView.h"
#include "foundation/input/XHMessageTextView.h"
#include "foundation/controls/ZDProgressView.h"
#include "platform/ui/Label.h"
#include "tests/platform/ui/UiTest.h"

namespace {

class SmallControlsTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<ui::ViewController>();
        show(screen);
    }
    std::shared_ptr<ui::ViewController> screen;
};

TEST_F(SmallControlsTest, LoginEmptyViewButtonSitsAboveTheBottomAndLeadsNowhere)
{
    auto empty = std::make_shared<LoginEmptyView>(ui::Rect(0, 0, 320, 400), platform::Image::named("notFound"));
    screen->view()->addSubview(empty);
    // Button x 105 is (320 − 110) / 2, so the button is centred across the 320-point width.
    EXPECT_EQ(empty->loginBtn()->frame(), ui::Rect(105, 296, 110, 38));
    EXPECT_EQ(empty->imageView()->frame(), ui::Rect(0, 0, 320, 400));
    driver.tap("登录/注册");
    driver.settle();
    // One screen on the stack means the tap pushed nothing.
    EXPECT_EQ(driver.screenStack().size(), 1u);
}

TEST_F(SmallControlsTest, ChatListTableReportsEachTouchOnce)
{
    auto table = std::make_shared<ChatListTableView>(ui::Rect(0, 0, 375, 600));
    int reports = 0;
    table->setTouchesBLock([&](const std::string& text) {
        EXPECT_EQ(text, "Touches began");
        ++reports;
    });
    screen->view()->addSubview(table);
    driver.tapAt({100, 100});
    EXPECT_EQ(reports, 1);
    // The same event asked twice counts once; moving or ended touches count nothing.
    ui::Event event;
    event.timestamp = 42;
    event.touches.push_back(ui::Touch{ui::TouchPhase::Began, {10, 10}, {10, 10}});
    table->hitTest({10, 10}, &event);
    table->hitTest({10, 10}, &event);
    EXPECT_EQ(reports, 2);
    for (auto phase : {ui::TouchPhase::Moved, ui::TouchPhase::Ended}) {
        ui::Event later;
        // Each later event gets its own timestamp, so these events are ignored for their phase,
        // not as repeats of the event above.
        later.timestamp = 43 + int(phase);
        later.touches.push_back(ui::Touch{phase, {10, 10}, {10, 10}});
        table->hitTest({10, 10}, &later);
    }
    EXPECT_EQ(reports, 2);
}

TEST_F(SmallControlsTest, BaseCellLaysOutItsRoundPictureLabelAndLine)
{
    auto cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, "cell");
    cell->setFrame(ui::Rect(0, 0, 320, 60));
    cell->textLabel()->setText("张三");
    cell->imageView()->setImage(platform::Image::named("chatListCellHead"));
    // The frames checked below come from this layout pass.
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->imageView()->frame(), ui::Rect(10, 6, 44, 44));
    // A radius of 22, half the 44-point side, makes the picture round; the label starts at 64,
    // which is 10 + 44 + 10.
    EXPECT_EQ(cell->imageView()->cornerRadius(), 22);
    EXPECT_EQ(cell->textLabel()->x(), 64);
    EXPECT_EQ(cell->bottomLineView()->frame(), ui::Rect(10, 59, cell->contentView()->width(), 0.5));
}

TEST_F(SmallControlsTest, PlaceholderTextViews)
{
    auto em = std::make_shared<EMTextView>(ui::Rect(10, 100, 300, 80));
    screen->view()->addSubview(em);
    em->setPlaceholder("abc");
    // The placeholder sits in the underlying TextView's text while text() reports an empty string,
    // so the placeholder is never read back as input.
    EXPECT_EQ(em->TextView::text(), "abc");
    EXPECT_EQ(em->text(), "");
    EXPECT_EQ(em->textColor(), platform::Color::lightGray());
    driver.tap(*em);
    EXPECT_EQ(em->TextView::text(), "") << "editing empties the view";
    driver.type(*em, "hi");
    EXPECT_EQ(em->textColor(), platform::Color::black());
    // Clearing the text and then giving up focus brings the placeholder back.
    driver.clearText(*em);
    em->resignFirstResponder();
    EXPECT_TRUE(em->isShowingPlaceholder());
    em->setText("");
    EXPECT_TRUE(em->isShowingPlaceholder()) << "an empty text keeps the view as it is";
    em->setText("real");
    EXPECT_EQ(em->text(), "real");

    auto mine = std::make_shared<MyTextView>(ui::Rect(10, 200, 300, 80));
    mine->setPlacehoder("我也说一句");
    screen->view()->addSubview(mine);
    // Settling lets the placeholder label appear before the screen is searched for its text.
    driver.settle();
    EXPECT_TRUE(driver.hasText("我也说一句"));
    driver.type(*mine, "好");
    EXPECT_TRUE(mine->placehoderLabel()->isHidden());
    driver.clearText(*mine);
    EXPECT_FALSE(mine->placehoderLabel()->isHidden());
    mine->setText("code");
    EXPECT_TRUE(mine->placehoderLabel()->isHidden());
    mine->setText("");
    EXPECT_FALSE(mine->placehoderLabel()->isHidden());
    EXPECT_EQ(mine->placehoderLabel()->frame().origin, ui::Point(5, 7));

    XHMessageTextView message;
    struct Case {
        std::string given;
        std::string shown;
    };
    // Texts that fit are kept whole; the two long cases keep their first 25 characters plus "...",
    // that is 20 + 5 characters and 4 + 21 characters, so the cut counts characters, not bytes.
    for (const Case& c : {Case{"回复张三:", "回复张三:"},
                          Case{"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四",
                               "一二三四五六七八九十一二三四五六七八九十一二三四五..."},
                          Case{"回复  " + std::string(40, 'a'), "回复  " + std::string(21, 'a') + "..."}}) {
        message.setPlaceHolder(c.given);
        EXPECT_EQ(message.placeHolder(), c.shown);
    }
}

TEST_F(SmallControlsTest, ProgressBarFillsAndRounds)
{
    auto bar = std::make_shared<ZDProgressView>(ui::Rect(20, 100, 178, 32));
    bar->setText("正在下载...");
    bar->setPrsColor(platform::Color::rgb(248, 215, 28));
    bar->setNoColor(platform::Color::white());
    bar->setProgress(0.5);
    // 89 is 0.5 × 178, and the radius of 16 is half the 32-point height.
    EXPECT_EQ(bar->oneView()->width(), 89);
    EXPECT_EQ(bar->cornerRadius(), 16);
    EXPECT_EQ(bar->oneLabel()->width(), 178) << "the inner caption spans the whole bar";
    EXPECT_EQ(bar->layer().borderColor, platform::Color::rgb(248, 215, 28));
    // After a new frame the radius follows the new height: 40 / 2 = 20.
    bar->setFrame(ui::Rect(20, 100, 200, 40));
    EXPECT_EQ(bar->oneView()->width(), 200) << "a new frame shows the bar full until the next progress";
    EXPECT_EQ(bar->cornerRadius(), 20);

    // The sixth argument, 5, shows up again as the corner radius checked below.
    auto field = std::make_shared<JTTextField>(ui::Rect(15, 300, 300, 44), std::weak_ptr<ui::TextFieldDelegate>(),
                                               "手机号", 12, true, 5, platform::Color::gray());
    screen->view()->addSubview(field);
    field->layoutIfNeeded();
    EXPECT_EQ(field->leftV()->frame(), ui::Rect(0, 0, 22, 1));
    // The separator sits on the last point row (44 − 1 = 43) and is inset 15 on each side, so its
    // width is 300 − 2 × 15 = 270.
    EXPECT_EQ(field->separatorView()->frame(), ui::Rect(15, 43, 270, 1));
    EXPECT_EQ(field->cornerRadius(), 5);
}

}  // namespace
