/*
 * Tests KTActionSheet (a list sheet with an optional title bar, rows in a table and a cancel
 * button) and FMActionSheet (a bottom sheet of lines, buttons, a cancel button and a dimming mask
 * that reports to a delegate). The tests cover layout by row count, screen height and keyboard,
 * and what each tap reports. items(n) supplies rows titled "星座" plus an index from 0.
 * RecordingSheetDelegate records each clicked index and colours index 2 red. The keyboard tests
 * turn on the shared KeyboardAvoider and use the checks from AlertChecks.
 */
#include <gtest/gtest.h>

#include "foundation/alerts/FMActionSheet.h"
#include "foundation/alerts/KTActionSheet.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/TextField.h"
#include "tests/platform/ui/UiTest.h"
#include "tests/support/AlertChecks.h"

namespace {

class SheetsTest : public ui_test::UiTest {
protected:
    void open()
    {
        screen = std::make_shared<ui::ViewController>();
        show(screen);
    }
    static std::vector<KTSheetEntry> items(int n)
    {
        std::vector<KTSheetEntry> out;
        for (int i = 0; i < n; ++i) {
            out.emplace_back("星座" + std::to_string(i));
        }
        return out;
    }
    std::shared_ptr<ui::ViewController> screen;
};

TEST_F(SheetsTest, ListSheetShowsAtMostSixRowsAboveItsCancelArea)
{
    open();
    // The sheet is 55 points tall plus 50 per row, for up to six rows: 0 rows gives 55, 3 gives
    // 205 and 6 gives 355. With 10 rows it stays at 355 and the table scrolls.
    struct Case {
        int items;
        double height;
        bool scrolls;
    };
    for (const Case& c : {Case{0, 55, false}, Case{3, 205, false}, Case{6, 355, false}, Case{10, 355, true}}) {
        auto sheet = KTActionSheet::create("选择星座", items(c.items));
        driver.settle();
        EXPECT_EQ(sheet->sheetHeight(), c.height) << c.items;
        const double H = ui::Screen::bounds().height();
        // The sheet stands on the screen's foot at the default width of 375, with the 50-point
        // title bar just above it.
        EXPECT_EQ(sheet->sheetView()->frame(), ui::Rect(0, H - c.height, 375, c.height)) << c.items;
        EXPECT_EQ(sheet->myTitleBtn()->frame(), ui::Rect(0, H - c.height - 50, 375, 50));
        EXPECT_EQ(sheet->sheetView()->tableView()->isScrollEnabled(), c.scrolls) << c.items;
        // The cancel button removes both the sheet and its inner view.
        driver.tap(*sheet->sheetView()->cancleButton());
        driver.settle();
        EXPECT_EQ(sheet->superview(), nullptr);
        EXPECT_EQ(sheet->sheetView()->superview(), nullptr);
    }
}

TEST_F(SheetsTest, ChoiceReportsIndexAndNameThenCloses)
{
    open();
    std::vector<std::string> calls;
    // record(kind) builds a callback that appends the kind, the index and the title, so a call
    // reads, for example, "select2星座2".
    auto record = [&](const char* kind) {
        return [&calls, kind](int index, const std::string& title) {
            calls.push_back(std::string(kind) + std::to_string(index) + title);
        };
    };
    auto sheet = KTActionSheet::create("", items(4));
    EXPECT_EQ(sheet->myTitleBtn(), nullptr) << "no title, no title bar";
    sheet->didFinishSelectIndex(record("select"), record("close"));
    driver.settle();
    driver.tap("星座2");
    driver.settle();
    // A row tap reports the row's index and title, then closes, reporting index 0 and an empty
    // title.
    EXPECT_EQ(calls, (std::vector<std::string>{"select2星座2", "close0"}));
    EXPECT_FALSE(driver.hasText("星座0"));

    // The dimming button and the cancel button only close.
    for (int which : {0, 1}) {
        calls.clear();
        auto again = KTActionSheet::create("title", items(2));
        again->didFinishSelectIndex(record("select"), record("close"));
        driver.settle();
        driver.tap("title");  // the title bar does nothing
        EXPECT_TRUE(calls.empty());
        if (which == 0) {
            driver.tapAt({10, 10});
        } else {
            driver.tap("取消");
        }
        // A second dismiss while the sheet slides away must not report a second close.
        again->dismissSheetView();  // a second close while sliding away
        driver.settle();
        EXPECT_EQ(calls, std::vector<std::string>{"close0"}) << which;
    }
}

TEST_F(SheetsTest, ListSheetFontsFollowTheScreenHeight)
{
    // Font size by screen height: 17 at 568, 20 at 667 and 21 at 736, for the row, the cancel
    // button and the title bar alike.
    for (auto [height, size] : {std::pair{568.0, 17.0}, {667.0, 20.0}, {736.0, 21.0}}) {
        ui::Screen::setBounds(ui::Rect(0, 0, 375, height));
        window = std::make_shared<ui::Window>();
        open();
        auto sheet = KTActionSheet::create("选择", items(1));
        driver.settle();
        auto cell = std::dynamic_pointer_cast<KTSheetCell>(
            sheet->sheetView()->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->myLabel()->font().size, size);
        EXPECT_EQ(sheet->sheetView()->cancleButton()->titleLabel()->font().size, size);
        EXPECT_EQ(sheet->myTitleBtn()->titleLabel()->font().size, size);
        sheet->dismissSheetView();
        driver.settle();
    }
}

// Returns red for index 2 and nothing for the others, so those keep the sheet's own colours. With
// two titles, index 2 is the cancel button.
class RecordingSheetDelegate : public FMActionSheetDelegate {
public:
    void actionSheetClickedButtonAtIndex(FMActionSheet&, int index) override { clicked.push_back(index); }
    std::optional<platform::Color> buttonTextColorAtIndex(FMActionSheet&, int index) override
    {
        if (index == 2) {
            return platform::Color::red();
        }
        return std::nullopt;
    }
    std::vector<int> clicked;
};

TEST_F(SheetsTest, BottomSheetRowsLinesAndHeights)
{
    open();
    // The layout stacks from the top of the bottom view, with a 1-point line above each row. With
    // a title, the title takes the first 50 points. Each button sits 1 below its line, and the
    // next line follows the button. So with height 49 the lines are at 0, 50, 100 and 150 and the
    // view is 200 tall. With 60 they are at 0, 50, 111 (50 + 1 + 60) and 172, and the view is 233
    // tall.
    struct Case {
        std::string title;
        double buttonHeight;
        double bottomHeight;
        std::vector<double> lineYs;
        std::vector<double> buttonYs;
    };
    for (const Case& c :
         {Case{"选择图像", 49, 200, {0, 50, 100, 150}, {51, 101, 151}}, Case{"", 49, 150, {0, 50, 100}, {1, 51, 101}},
          Case{"选择图像", 60, 233, {0, 50, 111, 172}, {51, 112, 173}}}) {
        auto delegate = std::make_shared<RecordingSheetDelegate>();
        auto sheet = FMActionSheet::create(c.title, {"从相册选取", "拍照"}, "取消", delegate);
        // buttonHeight must be set before show(), which lays the rows out.
        sheet->buttonHeight = c.buttonHeight;
        sheet->show();
        driver.settle();
        EXPECT_EQ(sheet->bottomView()->height(), c.bottomHeight) << c.title << c.buttonHeight;
        EXPECT_EQ(sheet->bottomView()->y(), 667 - c.bottomHeight);
        std::vector<double> lines, buttons;
        for (auto& l : sheet->lines()) {
            lines.push_back(l->y());
        }
        for (auto& b : sheet->buttons()) {
            buttons.push_back(b->y());
            EXPECT_EQ(b->height(), c.buttonHeight);
        }
        EXPECT_EQ(lines, c.lineYs);
        EXPECT_EQ(buttons, c.buttonYs);
        EXPECT_EQ(sheet->titleLabel() != nullptr, !c.title.empty());
        // Defaults where the delegate is silent; its answer where it speaks (the cancel button too).
        EXPECT_EQ(sheet->buttons()[0]->currentTitleColor(), platform::Color::black());
        EXPECT_EQ(sheet->cancelButton()->currentTitleColor(), platform::Color::red());
        EXPECT_EQ(sheet->buttons()[0]->backgroundColor(), platform::Color::white());
        EXPECT_EQ(sheet->buttons()[0]->titleLabel()->font().size, 17);
        // Tapping cancel closes the sheet and hides its window as well as reporting its index.
        driver.tap("取消");
        driver.settle();
        EXPECT_EQ(delegate->clicked, std::vector<int>{2}) << "the cancel button's index is the number of titles";
        EXPECT_FALSE(sheet->isShow());
        EXPECT_FALSE(sheet->actionWindow()->isVisible());
    }
}

TEST_F(SheetsTest, BottomSheetMaskClosesSilentlyAndShowIsOnce)
{
    open();
    auto delegate = std::make_shared<RecordingSheetDelegate>();
    auto sheet = FMActionSheet::create("选择图像", {"从相册选取", "拍照"}, "取消", delegate);
    sheet->show();
    // Showing twice leaves one sheet, shown once.
    sheet->show();
    driver.settle();
    EXPECT_TRUE(sheet->isShow());
    EXPECT_EQ(sheet->maskView()->alpha(), 0.5);
    // A tap on the mask closes the sheet without telling the delegate, and removes the sheet.
    driver.tapAt({100, 100});
    driver.settle();
    EXPECT_TRUE(delegate->clicked.empty());
    EXPECT_FALSE(sheet->isShow());
    EXPECT_EQ(sheet->superview(), nullptr);

    auto other = FMActionSheet::create("", {"从相册选取", "拍照"}, "取消", delegate);
    other->show();
    driver.settle();
    // A plain button reports its own index, here 1 for the second title.
    driver.tap("拍照");
    driver.settle();
    EXPECT_EQ(delegate->clicked, std::vector<int>{1});
}

// On every phone, with a field at the screen's foot edited (the keyboard, in
// Chinese, and its bar up), the list sheet (with as many rows as fit above
// them, scrolling the rest) and the bottom sheet stand whole above the
// keyboard and its bar, and a choice or the cancel button takes its tap with
// the keyboard still up.
TEST_F(SheetsTest, BothSheetsStandAboveTheKeyboardAndTakeTapsWithItUp)
{
    auto& avoider = ui::KeyboardAvoider::shared();
    avoider.setEnabled(true);
    avoider.setAutoToolbarEnabled(true);
    ui::Keyboard::shared().setInputLanguage("zh-Hans");
    for (const platform::Size size : {platform::Size{320, 568}, platform::Size{375, 667}, platform::Size{414, 736}}) {
        // Each answer is tried on each of three phones; the field sits 60 points above the foot,
        // where the keyboard covers it.
        for (const char* answer : {"星座1", "取消"}) {
            SCOPED_TRACE(testing::PrintToString(size.height) + " answered " + answer);
            ui::Screen::setBounds(ui::Rect(0, 0, size.width, size.height));
            // The old window's root is cleared before the window is replaced, so its screen does
            // not linger.
            window->setRootViewController(nullptr);
            window = std::make_shared<ui::Window>();
            open();
            auto field = std::make_shared<ui::TextField>(ui::Rect(20, size.height - 60, size.width - 40, 40));
            screen->view()->addSubview(field);
            driver.tap(*field);
            driver.settle();

            std::vector<std::string> calls;
            auto list = KTActionSheet::create("选择星座", items(12));
            list->didFinishSelectIndex([&](int index, const std::string&) { calls.push_back(std::to_string(index)); },
                                       [&](int, const std::string&) { calls.push_back("close"); });
            driver.settle();
            testing_support::expectWholeAboveTheKeyboard(*list->myTitleBtn(), "the title bar");
            testing_support::expectSheetAnsweredWithTheKeyboardUp(driver, "星座0", "取消", answer);
            // Choosing "星座1" reports index 1, then the close; the cancel button reports only the
            // close.
            const std::vector<std::string> told = std::string(answer) == "取消"
                                                      ? std::vector<std::string>{"close"}
                                                      : std::vector<std::string>{"1", "close"};
            EXPECT_EQ(calls, told);

            auto delegate = std::make_shared<RecordingSheetDelegate>();
            auto bottom = FMActionSheet::create("选择图像", {"星座0", "星座1"}, "取消", delegate);
            bottom->show();
            testing_support::expectSheetAnsweredWithTheKeyboardUp(driver, "星座0", "取消", answer);
            // The delegate gets 1 for "星座1", or 2 for the cancel button, whose index is the number
            // of titles.
            EXPECT_EQ(delegate->clicked, std::vector<int>{std::string(answer) == "取消" ? 2 : 1});
            // Answering either sheet leaves editing on, so the keyboard stays up.
            EXPECT_TRUE(field->isFirstResponder());
        }
    }
}

// A list sheet shown with the keyboard down stands on the screen's foot with
// six rows; the keyboard coming lifts it above the keyboard and its bar with
// the rows that fit there, scrolling; the keyboard going brings it back.
TEST_F(SheetsTest, ListSheetFollowsTheKeyboard)
{
    ui::KeyboardAvoider::shared().setEnabled(true);
    ui::KeyboardAvoider::shared().setAutoToolbarEnabled(true);
    ui::Screen::setBounds(ui::Rect(0, 0, 320, 568));
    window = std::make_shared<ui::Window>();
    open();
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 20, 280, 40));
    screen->view()->addSubview(field);
    auto list = KTActionSheet::create("选择星座", items(12));
    driver.settle();
    const ui::Rect atFoot = list->sheetView()->frame();
    // Shown with the keyboard down, the sheet stands on the foot at its six-row height of 355.
    EXPECT_EQ(atFoot, ui::Rect(0, 568 - 355, 320, 355));
    field->becomeFirstResponder();
    driver.settle();
    testing_support::expectWholeAboveTheKeyboard(*list->sheetView(), "the list");
    testing_support::expectWholeAboveTheKeyboard(*list->myTitleBtn(), "the title bar");
    // Lifted above the keyboard, the sheet holds fewer than six rows, and the rest scroll.
    EXPECT_LT(list->sheetHeight(), 355);
    EXPECT_TRUE(list->sheetView()->tableView()->isScrollEnabled());
    field->resignFirstResponder();
    driver.settle();
    // Once the keyboard is down, the sheet returns to exactly its earlier frame.
    EXPECT_EQ(list->sheetView()->frame(), atFoot);
    driver.tap("取消");
    driver.settle();
    EXPECT_EQ(list->superview(), nullptr);
}

}  // namespace
