// Every form of the logged-in application answers its alerts and sheets with
// the keyboard up, on the smallest phone and on the larger ones. Each form is
// opened through the runner by its registered name (as `open-screen` does)
// or from the screen that opens it, logged in as the demo account; a field
// of it is edited, the button that gives the alert tapped with the keyboard
// up, and the alert answered through hit testing while the keyboard stays
// up. The account forms a member meets logged out are swept in the shell's
// own tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Runner.h"
#include "foundation/routes/ScreenRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "tests/app/LoggedInRunner.h"
#include "tests/support/AlertChecks.h"
#include "tests/support/LoopTest.h"

namespace {

// One alert of a form: the runner's steps that bring it (the keyboard up),
// and what it says.
struct FormAlert {
    const char* steps;
    const char* message;
};

struct Form {
    const char* name;
    // Opens the form from the tabs.
    const char* opening;
    // In order, on the one opening.
    std::vector<FormAlert> alerts;
};

const std::vector<Form>& forms()
{
    static const std::vector<Form> all = {
        {"nickname",
         "open-screen NicknameViewController\n",
         {{"clear \"好昵称可以让你朋友更容易记住你\"\ntap \"保存\"\n", "请输入昵称"}}},
        {"name", "open-screen SearchNameViewController\n", {{"type \" \"\ntap \"保存\"\n", "请输入名字"}}},
        {"feedback",
         "open-screen AnyProblemViewController 4\n",
         {{"tap \"QQ/邮箱/手机号\"\ntap \"提交\"\n", "请输入您宝贵的意见或反馈!"}}},
        {"password change",
         "open-screen PersonalSettingsViewController\ntap \"修改密码\"\n",
         {{"tap \"请输入原密码\"\ntap \"保存\"\n", "请输入旧密码"},
          {"type \"abc999\"\ntap \">\"\ntype \"abc1234\"\ntap \">\"\ntype \"abc1234\"\ntap \"保存\"\n", "原密码错误"}}},
        {"signature",
         "open-screen MineViewController\ntap \"个性签名\"\n",
         {{"type \"广告\"\ntap \"保存\"\n", "签名含有敏感词"},
          {"clear \"广告\"\ntype \" \"\ntap \"保存\"\n", "请输入个性签名"}}},
        {"new group",
         "open-screen CreateGroupViewController\n",
         {{"type \"请输入群组名称\" \" \"\ntap \"添加成员\"\n", "请输入群组名称"}}},
        // The request's own alert brings the keyboard for its words.
        {"friend request",
         "open-screen AddFriendViewController\n",
         {{"type \"输入要查找好友的Pomar号\" \"100003\"\ntap \"搜索\"\nrow 0\ntype \"一起骑车吧\"\n", "说点什么吧"}}},
    };
    return all;
}

// A sheet a screen shows while its text input has the keyboard: the runner's
// steps that open the screen and edit the input, then those that bring the
// sheet; a choice it offers and what is tapped; and the alert that answer
// gives (none when empty), answered with the keyboard up too.
struct FormSheet {
    const char* name;
    const char* editing;
    const char* bringing;
    const char* choice;
    const char* answer;
    const char* then = "";
    const char* thenButton = "确定";
};

const std::vector<FormSheet>& sheets()
{
    static const std::vector<FormSheet> all = {
        // A member's album: a post's comment box, and the report sheet,
        // cancelled or answered.
        {"album report cancelled",
         "open-screen MinePhotoAlbumVC 100005\nwait 2\nswipe up\nwait 1\ntype \"我也说一句\" \"好看\"\n",
         "tap \"@navbar_more\"\n", "色情低俗", "取消"},
        {"album report",
         "open-screen MinePhotoAlbumVC 100005\nwait 2\nswipe up\nwait 1\ntype \"我也说一句\" \"好看\"\n",
         "tap \"@navbar_more\"\n", "色情低俗", "广告骚扰", "你的举报已提交审核,我们会尽快处理,感谢你的支持", "好的"},
    };
    return all;
}

class RunnerFormAlertsTest : public testing_support::LoopTest,
                             public testing_support::LoggedInRunner,
                             public testing::WithParamInterface<platform::Size> {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        ui::resetUiState();
        options_.snapshots = home() + "/shots";
        options_.screenWidth = GetParam().width;
        options_.screenHeight = GetParam().height;
        ASSERT_TRUE(startLoggedIn(home(), true, testing_support::kGenerousWait));
    }
    void TearDown() override
    {
        stopRunner();
        ui::resetUiState();
        LoopTest::TearDown();
    }

    // The tabs, once the home tab shows (null when it does not).
    ui::TabBarController* homeTabs()
    {
        if (!run("expect \"首页\"\n")) {
            return nullptr;
        }
        auto* window = ui::Application::shared().keyWindow();
        return window ? dynamic_cast<ui::TabBarController*>(window->rootViewController()) : nullptr;
    }

    ui::Driver driver;
};

TEST_P(RunnerFormAlertsTest, EveryAlertOfAFormIsAnsweredWithTheKeyboardUp)
{
    ui::TabBarController* tabs = homeTabs();
    ASSERT_NE(tabs, nullptr) << out_.str();
    for (const Form& form : forms()) {
        SCOPED_TRACE(form.name);
        ASSERT_TRUE(run(form.opening)) << out_.str();
        for (const FormAlert& alert : form.alerts) {
            SCOPED_TRACE(alert.message);
            ASSERT_TRUE(run(alert.steps)) << out_.str();
            testing_support::expectAnsweredWithTheKeyboardUp(driver, alert.message);
        }
        backToTheTabs(*tabs);
        EXPECT_FALSE(ui::Keyboard::shared().isVisible()) << "the keyboard goes with its form";
    }
}

TEST_P(RunnerFormAlertsTest, EverySheetOfAFormIsAnsweredWithTheKeyboardUp)
{
    ui::TabBarController* tabs = homeTabs();
    ASSERT_NE(tabs, nullptr) << out_.str();
    for (const FormSheet& sheet : sheets()) {
        SCOPED_TRACE(sheet.name);
        ASSERT_TRUE(run(sheet.editing)) << out_.str();
        ASSERT_TRUE(ui::Keyboard::shared().isVisible()) << "the input has the keyboard";
        ASSERT_TRUE(run(sheet.bringing)) << out_.str();
        testing_support::expectSheetAnsweredWithTheKeyboardUp(driver, sheet.choice, "取消", sheet.answer);
        if (*sheet.then) {
            ASSERT_TRUE(run(std::string("expect \"") + sheet.then + "\"\n")) << out_.str();
            testing_support::expectAnsweredWithTheKeyboardUp(driver, sheet.then, sheet.thenButton);
        }
        backToTheTabs(*tabs);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RunnerFormAlertsTest,
                         testing::Values(platform::Size{320, 568}, platform::Size{375, 667}, platform::Size{414, 736}),
                         [](const testing::TestParamInfo<platform::Size>& info) {
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

}  // namespace
