/*
 * Tests GJAlertController and EMAlertView presented over a screen that UiTest's driver shows. Each
 * alert is presented, the driver settles, a button is tapped by its title, and what the callbacks
 * report is recorded and compared. SetUp creates and shows a fresh ViewController before every
 * test, so each alert has a screen to present over.
 */
#include "foundation/alerts/EMAlertView.h"
#include "foundation/alerts/GJAlertController.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/UiTest.h"

namespace {

class AlertWrappersTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<ui::ViewController>();
        show(screen);
    }
    std::shared_ptr<ui::ViewController> screen;
};

TEST_F(AlertWrappersTest, StandInButtonsRunTheirOwnActionInOrderForBothStyles)
{
    // Style 0 is a sheet, which drops its message, and style 1 is an alert, which keeps it. Both
    // must run only the tapped action.
    for (int style : {0, 1}) {
        std::vector<std::string> ran;
        auto alert = GJAlertController::alertControllerWithTitle("选择", "message", style);
        for (const char* title : {"A", "B", "C"}) {
            // "C" gets action style 1 and the others 0; whatever the style, each action's handler
            // receives that action, so ran records its title.
            alert->addAction(GJAlertAction::actionWithTitle(title, title[0] == 'C' ? 1 : 0,
                                                            [&](GJAlertAction& a) { ran.push_back(a.title); }));
        }
        bool completed = false;
        gjPresentAlert(*screen, *alert, true, [&] { completed = true; });
        driver.settle();
        EXPECT_TRUE(driver.isAlertShown());
        // Only B's handler may run, not A's or C's, and each runs only once.
        driver.tapAlertButton("B");
        driver.settle();
        EXPECT_EQ(ran, std::vector<std::string>{"B"}) << style;
        EXPECT_FALSE(completed) << "the completion of a stand-in presentation is not run";
        EXPECT_EQ(alert->message(), style == 1 ? "message" : "") << "a sheet has no message";
        EXPECT_EQ(alert->title(), "选择");
    }
}

TEST_F(AlertWrappersTest, TextFieldsOnlyOnAlertsAndAtMostTwo)
{
    int configured = 0;
    auto sheet = GJAlertController::alertControllerWithTitle("t", "m", 0);
    // On a sheet (style 0), the configuration handler is never called and no field is added.
    sheet->addTextFieldWithConfigurationHandler([&](ui::TextField&) { ++configured; });
    EXPECT_EQ(configured, 0);
    EXPECT_TRUE(sheet->textFields().empty());

    auto alert = GJAlertController::alertControllerWithTitle("登录", "", 1);
    alert->addTextFieldWithConfigurationHandler([&](ui::TextField& f) {
        ++configured;
        f.setPlaceholder("账号");
    });
    EXPECT_EQ(alert->textFields().size(), 1u);
    alert->addTextFieldWithConfigurationHandler([&](ui::TextField& f) {
        ++configured;
        f.setPlaceholder("密码");
        f.setSecureTextEntry(true);
    });
    // An alert holds at most two fields, and the handler of a field beyond them is not called.
    alert->addTextFieldWithConfigurationHandler([&](ui::TextField&) { ++configured; });
    EXPECT_EQ(configured, 2) << "a third field is ignored";
    auto fields = alert->textFields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->placeholder(), "账号");
    EXPECT_EQ(fields[1]->placeholder(), "密码");
    EXPECT_FALSE(gjAlertControllerRegistrationNeeded());
}

TEST_F(AlertWrappersTest, OlderAlertReportsCancelAsZero)
{
    // cancel is the optional cancel title, others the other titles, tap the title pressed and
    // expected the index reported. The cancel button reports 0, and the others count from 1 when
    // there is a cancel. With no cancel, the first other reports 0. So with cancel plus "一" and
    // "二", tapping "二" reports 2.
    struct Case {
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        std::string tap;
        int expected;
    };
    for (const Case& c : {Case{"取消", {"确定"}, "取消", 0}, Case{"取消", {"确定"}, "确定", 1},
                          Case{std::nullopt, {"好", "不好"}, "好", 0}, Case{"取消", {"一", "二"}, "二", 2}}) {
        std::vector<int> reported;
        auto alert = EMAlertView::showAlertWithTitle("提示", "删除吗？",
                                                     [&](int index, EMAlertView&) { reported.push_back(index); },
                                                     c.cancel, c.others);
        ASSERT_TRUE(alert);
        driver.settle();
        driver.tapAlertButton(c.tap);
        driver.settle();
        EXPECT_EQ(reported, std::vector<int>{c.expected}) << c.tap;
    }
    // With no handler, no cancel and no other titles, nothing is created or shown.
    EXPECT_EQ(EMAlertView::showAlertWithTitle("t", "m", nullptr, std::nullopt, {}), nullptr);
    driver.settle();
    EXPECT_FALSE(driver.isAlertShown());
}

}  // namespace
