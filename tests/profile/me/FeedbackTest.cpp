#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/Toolbar.h"
#include "profile/AnyProblemViewController.h"
#include "profile/CommentsAndFeedbackViewController.h"
#include "tests/profile/me/MeTabTest.h"
#include "tests/support/AlertChecks.h"

namespace profile_testing {
namespace {

using platform::Json;
using Screens = std::vector<std::string>;

// The feedback form reached from the Me tab as a member does: "意见反馈",
// then a category.
class FeedbackTest : public MeTabTest {
protected:
    void SetUp() override
    {
        MeTabTest::SetUp();
        replyJson("feedback/add", R"({"success": 1, "message": "反馈成功"})");
        showMeTab();
        openFeedback();
    }

    // "意见反馈", the Me tab's last row, scrolled up into view first as a member would.
    void openFeedback()
    {
        driver.swipe(*me().tableView, ui::SwipeUp);
        driver.settle();
        driver.tap("意见反馈");
        finish();
    }

    AnyProblemViewController& openForm(const std::string& category)
    {
        driver.tap(category);
        finish();
        auto* form = dynamic_cast<AnyProblemViewController*>(driver.topScreen());
        if (!form) {
            throw std::runtime_error("no feedback form\n" + driver.dump());
        }
        return *form;
    }

    void submit()
    {
        driver.tap("提交");
        finish();
    }

    std::vector<testing_support::RecordedRequest> sent() { return requestsTo("feedback/add"); }

    bool hudShown(AnyProblemViewController& form)
    {
        auto hud = HUD(form);
        return hud && !hud->isHidden();
    }
};

TEST_F(FeedbackTest, CategoriesShowInOrderUnderTheirTitleAndHeader)
{
    EXPECT_EQ(driver.topScreen()->title(), "意见与反馈");
    EXPECT_TRUE(driver.hasText(CommentsAndFeedbackViewController::kHeaderText));
    // The tab bar is hidden while the picker is pushed.
    EXPECT_FALSE(driver.tryTap("首页"));
    const char* titles[] = {"程序有问题", "产品有问题", "界面不够美", "内容吸引力不够", "点赞/吐槽/idea"};
    const char* subtitles[] = {"@程序哥哥", "@产品妹妹", "@设计妹妹", "@主编妹妹", "@Boss大大"};
    auto* picker = dynamic_cast<CommentsAndFeedbackViewController*>(driver.topScreen());
    ASSERT_TRUE(picker);
    for (int row = 0; row < 5; ++row) {
        auto cell = picker->comments->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), titles[row]);
        EXPECT_EQ(cell->detailTextLabel()->text(), subtitles[row]);
    }
}

TEST_F(FeedbackTest, EachCategorySendsItsTypeAndGoesBackToTheMeTab)
{
    struct Case {
        const char* title;
        const char* type;
    };
    const Case cases[] = {{"程序有问题", "1"}, {"产品有问题", "2"}, {"界面不够美", "3"},
                          {"内容吸引力不够", "4"}, {"点赞/吐槽/idea", "5"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.title);
        if (i > 0) {
            openFeedback();
        }
        auto& form = openForm(c.title);
        EXPECT_EQ(form.title(), c.title);
        driver.type(*form.comments, "第一行");
        driver.type(*form.iphonenumber, "13900001111");
        // Without moving the clock: the reply arrives, nothing is due yet.
        driver.tap("提交");
        ASSERT_TRUE(waitForTransfers());
        settle();
        auto requests = sent();
        ASSERT_EQ(requests.size(), i + 1);
        const auto& request = requests.back();
        EXPECT_EQ(request.parameter("type"), c.type);
        EXPECT_EQ(request.parameter("content"), "第一行");
        EXPECT_EQ(request.parameter("tel"), "13900001111");
        // The stored record's user name.
        EXPECT_EQ(request.parameter("userName"), "小明");
        EXPECT_TRUE(driver.hasText("提交成功"));
        // The indicator has ended: the hint shows alone.
        EXPECT_FALSE(driver.hasText("正在提交"));
        // One second later both screens are gone.
        driver.advance(0.9);
        EXPECT_EQ(selectedTabScreens().size(), 3u);
        driver.advance(0.2);
        driver.settle();
        EXPECT_EQ(selectedTabScreens(), Screens{"WJMineViewController"});
        driver.advance(2);
    }
}

TEST_F(FeedbackTest, EmptyContentAlertsAndSendsNothing)
{
    auto& form = openForm("界面不够美");
    for (const char* contact : {"", "qq123456"}) {
        SCOPED_TRACE(contact);
        if (*contact) {
            driver.type(*form.iphonenumber, contact);
        }
        submit();
        EXPECT_EQ(alerts(), std::vector<std::string>{"提示|请输入您宝贵的意见或反馈!|确定"});
        driver.tapAlertButton("确定");
        driver.settle();
        EXPECT_TRUE(alerts().empty());
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(hudShown(form));
}

TEST_F(FeedbackTest, ATextOfBlanksIsNoFeedback)
{
    auto& form = openForm("产品有问题");
    // Spaces of every width, a tab, invisible characters: the alert, nothing sent.
    for (const char* blank : {"   ", "\u3000\u3000", " \t ", "\u200b\u2060", "\u00a0 \u202f"}) {
        SCOPED_TRACE(blank);
        driver.clearText(*form.comments);
        driver.type(*form.comments, blank);
        submit();
        EXPECT_EQ(alerts(), std::vector<std::string>{"提示|请输入您宝贵的意见或反馈!|确定"});
        driver.tapAlertButton("确定");
        driver.settle();
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(hudShown(form));
    // Text between blanks is feedback, sent as typed.
    driver.clearText(*form.comments);
    driver.type(*form.comments, "  闪退了 ");
    submit();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].parameter("content"), "  闪退了 ");
    EXPECT_EQ(sent()[0].parameter("tel"), "");
}

// The form at one screen size.
class FeedbackAtSizeTest : public FeedbackTest, public testing::WithParamInterface<platform::Size> {
protected:
    void SetUp() override
    {
        screenSize = GetParam();
        FeedbackTest::SetUp();
    }
};

// While the member types a long text the keyboard and its bar stay up: "提交"
// is whole above them and takes the tap, with either keyboard, at every
// height; the form's table lies within its page.
TEST_P(FeedbackAtSizeTest, WithALongTextBeingTypedSubmitStaysWholeAboveTheKeyboardsBar)
{
    auto& avoider = ui::KeyboardAvoider::shared();
    avoider.setEnabled(true);
    avoider.setAutoToolbarEnabled(true);
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "这个页面打开很慢，";
    }
    size_t sentSoFar = 0;
    for (const char* language : {"en-US", "zh-Hans"}) {
        SCOPED_TRACE(language);
        ui::Keyboard::shared().setInputLanguage(language);
        auto& form = openForm("程序有问题");
        EXPECT_LE(form.commentsView->bottom(), form.view()->bounds().height()) << "the table within its page";
        driver.type(*form.comments, text);
        ASSERT_TRUE(form.comments->isEditing());
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        ASSERT_TRUE(avoider.toolbar());
        const ui::Rect button = form.submitButton->convertRectToView(form.submitButton->bounds(), nullptr);
        ASSERT_TRUE(avoider.toolbar()->window());
        const ui::Rect bar = avoider.toolbar()->window()->frame();
        EXPECT_LE(button.maxY(), ui::Keyboard::shared().frame().minY() - ui::KeyboardAvoider::kToolbarHeight);
        EXPECT_LE(button.maxY(), bar.minY());
        EXPECT_GE(button.minY(), 64) << "below the navigation bar";
        EXPECT_GE(button.minY(), form.commentsView->convertRectToView(form.commentsView->rectForSection(1), nullptr).maxY());
        // The tap reaches it with the keyboard still up.
        driver.tap("提交");
        ASSERT_TRUE(waitForTransfers());
        settle();
        ASSERT_EQ(sent().size(), ++sentSoFar);
        EXPECT_EQ(sent().back().parameter("content"), text);
        // The keyboard stays up with the tap: the hint shows whole above it and its bar.
        EXPECT_TRUE(ui::Keyboard::shared().isVisible());
        const auto hint = std::dynamic_pointer_cast<ui::LoadingOverlay>(driver.find("提交成功"));
        ASSERT_TRUE(hint) << driver.dump();
        EXPECT_LE(hint->convertRectToView(hint->boxFrame(), nullptr).maxY(), bar.minY());
        driver.advance(1.1);
        driver.settle();
        openFeedback();
    }
    ui::Keyboard::shared().reset();
    avoider.reset();
}

// From the first line typed on, with either keyboard: the navigation bar
// stays where it is, the form ends at the keyboard's bar, and the line being
// typed stays in view below the form's top. Once the text is long, "提交" is
// whole above the bar as well. With the keyboard gone the form is whole again.
TEST_P(FeedbackAtSizeTest, TheLineTypedInStaysInViewAndTheFormEndsAtTheBar)
{
    auto& avoider = ui::KeyboardAvoider::shared();
    avoider.setEnabled(true);
    avoider.setAutoToolbarEnabled(true);
    auto onScreen = [](const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); };
    for (const char* language : {"en-US", "zh-Hans"}) {
        SCOPED_TRACE(language);
        ui::Keyboard::shared().setInputLanguage(language);
        auto& form = openForm("程序有问题");
        const ui::View& navigationBar = *form.navigationController()->navigationBar();
        const ui::Rect barAtRest = onScreen(navigationBar);
        const double formHeight = form.commentsView->frame().height();
        const double line = form.comments->font().lineHeight();
        const ui::EdgeInsets inset = form.comments->textContainerInset();
        std::string text;
        for (int lines = 0; lines < 12; ++lines) {
            SCOPED_TRACE(lines);
            if (lines == 0) {
                driver.tap(*form.comments);
            } else {
                text += "这个页面打开很慢，闪退了好几次，";
                driver.type(*form.comments, "这个页面打开很慢，闪退了好几次，");
            }
            driver.settle();
            ASSERT_TRUE(form.comments->isEditing());
            ASSERT_TRUE(avoider.toolbar() && avoider.toolbar()->window());
            const ui::Rect bar = avoider.toolbar()->window()->frame();
            EXPECT_EQ(onScreen(navigationBar), barAtRest) << "the navigation bar stays where it is";
            const ui::Rect table = onScreen(*form.commentsView);
            EXPECT_NEAR(table.maxY(), bar.minY(), 0.5) << "the form ends at the bar";
            // The line typed in: the text's last line, as far as it lies in the box.
            const ui::Rect box = onScreen(*form.comments);
            const double textEnd = box.minY() + form.comments->sizeThatFits({box.width(), 0}).height - inset.bottom;
            const double lineTop = std::min(textEnd, box.maxY() - inset.bottom) - line;
            EXPECT_GE(lineTop, table.minY() - 0.5) << "the line typed in below the form's top";
            EXPECT_LE(lineTop + line, bar.minY());
        }
        ASSERT_EQ(form.comments->text(), text);
        const ui::Rect bar = avoider.toolbar()->window()->frame();
        const ui::Rect button = onScreen(*form.submitButton);
        EXPECT_LE(button.maxY(), bar.minY()) << "with a long text, 提交 whole above the bar";
        EXPECT_GE(button.minY(), onScreen(*form.commentsView).minY());
        form.view()->endEditing(true);
        driver.settle();
        EXPECT_FALSE(ui::Keyboard::shared().isVisible());
        EXPECT_DOUBLE_EQ(form.commentsView->frame().height(), formHeight) << "the form whole again";
        // Back to the categories, for the other keyboard.
        form.navigationController()->popViewController(false);
        driver.settle();
    }
    ui::Keyboard::shared().reset();
    avoider.reset();
}

// Both alerts of the form, the empty feedback's and the service's refusal,
// stand whole above the keyboard and its bar, and 确定 answers them with the
// keyboard still up in the field being edited.
TEST_P(FeedbackAtSizeTest, EachAlertIsAnsweredWithTheKeyboardUp)
{
    auto& avoider = ui::KeyboardAvoider::shared();
    avoider.setEnabled(true);
    avoider.setAutoToolbarEnabled(true);
    auto& form = openForm("内容吸引力不够");
    driver.tap(*form.iphonenumber);
    driver.tap("提交");
    testing_support::expectAnsweredWithTheKeyboardUp(driver, "请输入您宝贵的意见或反馈!");
    EXPECT_TRUE(form.iphonenumber->isFirstResponder());

    replyJson("feedback/add", R"({"success": 0, "message": "今天已经反馈过了"})");
    driver.type(*form.comments, "希望多一些活动");
    driver.tap("提交");
    ASSERT_TRUE(waitForTransfers());
    testing_support::expectAnsweredWithTheKeyboardUp(driver, "今天已经反馈过了");
    EXPECT_TRUE(form.comments->isFirstResponder());
    EXPECT_EQ(sent().size(), 1u);
    form.view()->endEditing(true);
    driver.settle();
    ui::Keyboard::shared().reset();
    avoider.reset();
}

// The typed text wraps where its box ends: the text view and the
// placeholder's box fill the row less the same margins, at every width.
TEST_P(FeedbackAtSizeTest, TheTypedTextWrapsAtTheBoxsWidth)
{
    auto& form = openForm("程序有问题");
    std::string text;
    for (int i = 0; i < 12; ++i) {
        text += "这个页面打开很慢，";
    }
    driver.type(*form.comments, text);
    settle();
    auto onScreen = [](const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); };
    const ui::Rect row = onScreen(*form.comments->superview());
    const ui::Rect box = onScreen(*form.commentsview);
    const ui::Rect typed = onScreen(*form.comments);
    EXPECT_NEAR(row.width(), GetParam().width, 0.5) << "the row spans the screen";
    EXPECT_NEAR(box.minX(), row.minX() + 10, 0.5);
    EXPECT_NEAR(box.maxX(), row.maxX() - 10, 0.5);
    EXPECT_NEAR(typed.minX(), box.minX(), 0.5);
    EXPECT_NEAR(typed.maxX(), box.maxX(), 0.5) << "the text stops where its box does";
    form.comments->resignFirstResponder();
}

INSTANTIATE_TEST_SUITE_P(Sizes, FeedbackAtSizeTest,
                         testing::Values(platform::Size{320, 568}, platform::Size{375, 667}, platform::Size{414, 736}),
                         [](const testing::TestParamInfo<platform::Size>& info) {
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

TEST_F(FeedbackTest, PlaceholderHidesWhileThereIsTextAndReturnOnlyClosesTheKeyboard)
{
    auto& form = openForm("程序有问题");
    ASSERT_FALSE(form.commentsview->isHidden());
    EXPECT_EQ(form.commentsview->text(), AnyProblemViewController::kPlaceholder);
    driver.type(*form.comments, "a");
    EXPECT_TRUE(form.commentsview->isHidden());
    driver.type(*form.comments, "b");
    driver.pressReturn(*form.comments);
    EXPECT_EQ(form.comments->text(), "ab");
    EXPECT_FALSE(form.comments->isEditing());
    // Deleting down to nothing shows the placeholder again.
    driver.clearText(*form.comments);
    EXPECT_EQ(form.comments->text(), "");
    EXPECT_FALSE(form.commentsview->isHidden());
    // No limit on the length.
    const std::string longText(600, 'x');
    driver.type(*form.comments, longText);
    EXPECT_EQ(form.comments->text(), longText);
    // The contact field's return key closes its keyboard.
    driver.type(*form.iphonenumber, "a@b.c");
    driver.pressReturn(*form.iphonenumber);
    EXPECT_FALSE(form.iphonenumber->isEditing());
}

TEST_F(FeedbackTest, RefusedAndFailedSubmissionsKeepTheFormAndCanBeRepeated)
{
    auto& form = openForm("内容吸引力不够");
    driver.type(*form.comments, "希望多一些活动");
    driver.type(*form.iphonenumber, "13900001111");

    replyJson("feedback/add", R"({"success": 0, "message": "今天已经反馈过了"})");
    submit();
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示|今天已经反馈过了|确定"});
    EXPECT_FALSE(hudShown(form));
    driver.tapAlertButton("确定");
    driver.settle();

    server().reply("POST", "/a2a/feedback/add", testing_support::CannedReply::dropped());
    submit();
    EXPECT_TRUE(driver.hasText("网络错误，请检查网络"));
    EXPECT_FALSE(hudShown(form));
    EXPECT_EQ(form.comments->text(), "希望多一些活动");
    EXPECT_EQ(form.iphonenumber->text(), "13900001111");
    driver.advance(3);

    // "success" 2 counts as taken.
    replyJson("feedback/add", R"({"success": 2})");
    submit();
    EXPECT_EQ(sent().size(), 3u);
    EXPECT_TRUE(driver.hasText("提交成功"));
    driver.advance(1.1);
    driver.settle();
    EXPECT_EQ(selectedTabScreens(), Screens{"WJMineViewController"});
}

}  // namespace
}  // namespace profile_testing
