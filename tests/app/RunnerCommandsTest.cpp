#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>

#include "app/Runner.h"
#include "foundation/alerts/HintTurns.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/im/ImClient.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopTest.h"

namespace {

// A screen of hand-built controls in a navigation container, driven by
// script lines through the runner (manual clock, no service).
class RunnerCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& loop = platform::RunLoop::main();
        loop.bindToCurrentThread();
        loop.reset();
        loop.useManualClock();
        options_.manualClock = true;
        options_.findTimeout = 0.5;
        remakeRunner();
    }
    // A runner on a window of its own. The runner before it ends its
    // application first, closing the screens, as one program's end does.
    void remakeRunner()
    {
        runner_.reset();
        ui::resetUiState();
        window_ = std::make_shared<ui::Window>();
        screen_ = std::make_shared<ui::ViewController>();
        navigation_ = std::make_shared<ui::NavigationController>(screen_);
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        runner_ = std::make_unique<runner::Runner>(options_, out_, err_);
    }
    void TearDown() override
    {
        runner_.reset();
        window_.reset();
        platform::RunLoop::main().reset();
        ui::resetUiState();
    }

    bool run(const std::string& script)
    {
        std::istringstream in(script);
        return runner_->runScript(in);
    }

    std::shared_ptr<ui::TextField> addField(ui::ViewController& screen, const std::string& placeholder, double y)
    {
        auto field = std::make_shared<ui::TextField>(platform::Rect(20, y, 200, 40));
        field->setPlaceholder(placeholder);
        screen.view()->addSubview(field);
        return field;
    }

    runner::RunnerOptions options_;
    std::ostringstream out_;
    std::ostringstream err_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::ViewController> screen_;
    std::shared_ptr<ui::NavigationController> navigation_;
    std::unique_ptr<runner::Runner> runner_;
};

// A person types into a screen that is still sliding in: the runner lets the
// push finish first, so the script needs no wait.
TEST_F(RunnerCommandsTest, StepsWaitForARunningPushToFinish)
{
    auto next = std::make_shared<ui::ViewController>();
    next->view();
    auto field = addField(*next, "昵称", 100);
    navigation_->pushViewController(next, true);
    ASSERT_TRUE(run("type \"昵称\" \"小月\"\ntype \"昵称\" \"亮\"\n")) << err_.str();
    EXPECT_EQ(field->text(), "小月亮");  // typing appends

    ASSERT_TRUE(run("clear \"小月亮\"\n")) << err_.str();
    EXPECT_EQ(field->text(), "");
    ASSERT_TRUE(run("type \"昵称\" \"再来\"\nback\n")) << err_.str();
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

TEST_F(RunnerCommandsTest, ReturnPressesTheReturnKeyOfTheNamedField)
{
    struct Delegate : ui::TextFieldDelegate {
        int returns = 0;
        bool textFieldShouldReturn(ui::TextField&) override
        {
            ++returns;
            return true;
        }
    };
    auto delegate = std::make_shared<Delegate>();
    auto field = addField(*screen_, "搜索", 100);
    field->setDelegate(delegate);
    addField(*screen_, "其他", 200);
    ASSERT_TRUE(run("type \"搜索\" \"西湖\"\nreturn \"西湖\"\n")) << err_.str();
    EXPECT_EQ(delegate->returns, 1);
    EXPECT_FALSE(run("return \"没有这个输入框\"\n"));
    EXPECT_NE(err_.str().find("line 1: return: no field shows \"没有这个输入框\""), std::string::npos) << err_.str();
}

// A control with the text under something else is not tapped, and nothing
// else with the same text is tapped in its place.
TEST_F(RunnerCommandsTest, ACoveredControlFailsTheTapWithTheReason)
{
    auto title = std::make_shared<ui::Label>(platform::Rect(20, 80, 100, 30));
    title->setText("发送");
    screen_->view()->addSubview(title);
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, platform::Rect(20, 300, 100, 44));
    button->setTitle("发送");
    int taps = 0;
    button->addAction(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; });
    screen_->view()->addSubview(button);
    auto cover = std::make_shared<ui::View>(platform::Rect(0, 280, 375, 100));
    screen_->view()->addSubview(cover);

    EXPECT_FALSE(run("tap \"发送\"\n"));
    EXPECT_EQ(taps, 0);
    EXPECT_NE(err_.str().find("covered by"), std::string::npos) << err_.str();

    cover->removeFromSuperview();
    EXPECT_TRUE(run("tap \"发送\"\n")) << err_.str();
    EXPECT_EQ(taps, 1);
}

// Typing into a field that another window covers (the launch picture, an
// alert) fails with the reason, as a tap does, also while the field edits.
TEST_F(RunnerCommandsTest, TypingIntoACoveredFieldFailsWithTheReason)
{
    auto field = addField(*screen_, "昵称", 200);
    ASSERT_TRUE(run("type \"昵称\" \"小\"\n")) << err_.str();
    ASSERT_TRUE(field->isFirstResponder());
    auto cover = std::make_shared<ui::Window>();
    cover->setWindowLevel(2000);
    cover->setVisible(true);

    EXPECT_FALSE(run("type \"小\" \"月\"\n"));
    EXPECT_NE(err_.str().find("line 1: type: cannot type into"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("covered by another window"), std::string::npos) << err_.str();
    EXPECT_EQ(field->text(), "小");

    cover->setVisible(false);
    EXPECT_TRUE(run("type \"小\" \"月\"\n")) << err_.str();
    EXPECT_EQ(field->text(), "小月");
}

// A script is checked whole before it runs: a mistake on line 2 fails it
// with one line before line 1 acts.
TEST_F(RunnerCommandsTest, AMistakeOnALaterLineFailsTheScriptBeforeItsFirstStep)
{
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, platform::Rect(20, 300, 100, 44));
    button->setTitle("发送");
    int taps = 0;
    button->addAction(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; });
    screen_->view()->addSubview(button);

    EXPECT_FALSE(run("tap \"发送\"\ntap-at abc\n"));
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(err_.str(), "line 2: tap-at: takes X Y in points\n");
    err_.str("");
    EXPECT_FALSE(run("tap \"发送\"\nexpect \"\"\n"));
    EXPECT_EQ(err_.str(), "line 2: expect: takes a text that is not empty\n");
    EXPECT_EQ(taps, 0);
}

TEST_F(RunnerCommandsTest, TapByPictureNameAndDumpNamesPicturesPerState)
{
    auto star = platform::Image::placeholder("star", {30, 30});
    auto starOn = platform::Image::placeholder("star_on", {30, 30});
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, platform::Rect(20, 300, 44, 44));
    button->setImage(star);
    button->setImage(starOn, ui::ControlStateSelected);
    int taps = 0;
    button->addAction(ui::ControlEventTouchUpInside, [&](ui::Control& c) {
        ++taps;
        c.setSelected(!c.isSelected());
    });
    screen_->view()->addSubview(button);
    auto avatar = std::make_shared<ui::ImageView>(platform::Rect(20, 100, 60, 60));
    avatar->setImage(star);
    avatar->setImageURL("http://api.lunavy.app/pictures/avatar/10086.png");
    screen_->view()->addSubview(avatar);

    // The button comes before the plain picture showing the same name.
    ASSERT_TRUE(run("tap \"@star\"\ntap \"@star_on\"\ndump\n")) << err_.str();
    EXPECT_EQ(taps, 2);
    EXPECT_NE(out_.str().find("img=missing:star selected.img=missing:star_on"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("url=http://api.lunavy.app/pictures/avatar/10086.png"), std::string::npos);
    ASSERT_TRUE(run("tap \"@http://api.lunavy.app/pictures/avatar/10086.png\"\n")) << err_.str();

    EXPECT_FALSE(run("tap \"@moon\"\n"));
    EXPECT_NE(err_.str().find("nothing visible shows the picture \"moon\""), std::string::npos) << err_.str();
}

TEST_F(RunnerCommandsTest, HoldPressesLongByTextAndAtAPoint)
{
    auto label = std::make_shared<ui::Label>(platform::Rect(20, 200, 200, 40));
    label->setText("长按复制");
    label->setUserInteractionEnabled(true);
    int began = 0;
    label->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>([&](ui::GestureRecognizer& g) {
        if (g.state() == ui::GestureState::Began) {
            ++began;
        }
    }));
    screen_->view()->addSubview(label);

    ASSERT_TRUE(run("hold \"长按复制\" 1\nhold-at 100 220 0.8\n")) << err_.str();
    EXPECT_EQ(began, 2);
    // Too short a press is no long press.
    ASSERT_TRUE(run("hold-at 100 220 0.1\n")) << err_.str();
    EXPECT_EQ(began, 2);

    const char* bad[] = {"hold \"长按复制\"\n", "hold-at 1 2\n", "hold \"长按复制\" -1\n", "hold-at x 2 1\n"};
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(run(line));
    }
}

TEST_F(RunnerCommandsTest, NetworkSwitchesTheReachabilityStandIn)
{
    using Status = platform::ReachabilityMonitor::Status;
    auto& monitor = platform::ReachabilityMonitor::shared();
    const struct {
        const char* line;
        Status status;
    } cases[] = {{"network none\n", Status::NotReachable},
                 {"network cellular\n", Status::Cellular},
                 {"network wifi\n", Status::WiFi}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(run(c.line)) << err_.str();
        EXPECT_EQ(monitor.status(), c.status);
    }
    EXPECT_FALSE(run("network 5g\n"));
    EXPECT_NE(err_.str().find("takes wifi, cellular or none"), std::string::npos);
}

TEST_F(RunnerCommandsTest, PushNotificationTakesPlainOrQuotedJson)
{
    struct Recorder : ui::ApplicationDelegate {
        std::vector<platform::Json> received;
        void didReceiveRemoteNotification(ui::Application&, const platform::Json& userInfo) override
        {
            received.push_back(userInfo);
        }
    };
    auto recorder = std::make_shared<Recorder>();
    ui::Application::shared().setDelegate(recorder);
    ASSERT_TRUE(run("push-notification {\"aps\": {\"alert\": \"有人关注了你\"}, \"type\": 3}\n"
                    "push-notification \"{\\\"type\\\": 4}\"\n"))
        << err_.str();
    ASSERT_EQ(recorder->received.size(), 2u);
    EXPECT_EQ(recorder->received[0]["aps"]["alert"], "有人关注了你");
    EXPECT_EQ(recorder->received[0]["type"], 3);
    EXPECT_EQ(recorder->received[1]["type"], 4);
    const std::string deep =
        "push-notification {\"aps\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"type\": 5}\n";
    for (const std::string& line :
         {std::string("push-notification [1, 2]\n"), std::string("push-notification {broken\n"),
          std::string("push-notification\n"), deep}) {
        SCOPED_TRACE(line.substr(0, 40));
        EXPECT_FALSE(run(line));
    }
    EXPECT_EQ(recorder->received.size(), 2u) << "nothing refused reached the application";
    ui::Application::shared().setDelegate(nullptr);
}

// Messages of a failed step go to the error stream, its view tree only with
// --verbose; at the prompt (no line numbers) a step names no line.
TEST_F(RunnerCommandsTest, FailuresGoToTheErrorStreamWithoutTheTreeUnlessVerbose)
{
    EXPECT_FALSE(run("expect \"不在屏幕上\"\n"));
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "line 1: expect: \"不在屏幕上\" is not on the screen\n");

    err_.str("");
    runner::ScriptCommand prompt{"expect", {"不在屏幕上"}, "\"不在屏幕上\"", 0};
    EXPECT_FALSE(runner_->execute(prompt));
    EXPECT_EQ(err_.str(), "expect: \"不在屏幕上\" is not on the screen\n");

    err_.str("");
    options_.verbose = true;
    remakeRunner();
    EXPECT_FALSE(run("expect \"不在屏幕上\"\n"));
    EXPECT_NE(err_.str().find("-- window level"), std::string::npos) << err_.str();
}

// A view laid out at every look of the runner's settle (the look lays the
// windows out before it reads what is under way), which plays a worker's end
// right then: the looks are told from the layout passes they schedule, which
// run between them.
class AtEachLook : public ui::View {
public:
    std::vector<std::function<void()>> steps;  // one for each look, in turn
    void layoutSubviews() override
    {
        const size_t posted = platform::RunLoop::main().postedCount();
        setNeedsLayout();
        const bool look = platform::RunLoop::main().postedCount() > posted;
        if (look && !steps.empty()) {
            auto step = std::move(steps.front());
            steps.erase(steps.begin());
            step();
        }
    }
};

// A worker posts its answer and then ends; that answer hands more work to a
// worker, which answers and ends before the settle looks again. Both looks
// find no work under way, but the second answer has not run, and it hands
// out a third piece of work, which takes two more looks: the settle waits
// for all three answers, because work began between the first two looks.
TEST_F(RunnerCommandsTest, WorkThatAnAnswerStartsIsWaitedForEvenWhenItEndsBetweenTwoLooks)
{
    auto hook = std::make_shared<AtEachLook>();
    screen_->view()->addSubview(hook);
    platform::RunLoop::main().runUntilIdle();

    auto& loop = platform::RunLoop::main();
    std::vector<std::string> answered;
    platform::ImClient::WorkToken first = platform::ImClient::beginWork();
    platform::ImClient::WorkToken second;
    platform::ImClient::WorkToken third;
    hook->steps.push_back([&] {
        loop.post([&] {
            answered.push_back("first");
            second = platform::ImClient::beginWork();
        });
        first.reset();
    });
    hook->steps.push_back([&] {
        loop.post([&] {
            answered.push_back("second");
            third = platform::ImClient::beginWork();
        });
        second.reset();
    });
    hook->steps.push_back([] {});
    hook->steps.push_back([&] {
        loop.post([&] { answered.push_back("third"); });
        third.reset();
    });
    hook->setNeedsLayout();
    EXPECT_TRUE(runner_->settle());
    EXPECT_EQ(answered, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(platform::ImClient::workInFlight(), 0u);
    third.reset();
}

// On the manual clock a step's settle waits for the work under way for as long
// as it takes a loaded machine (a generous bound), not for the find timeout:
// here the work ends at the first look after the find timeout has passed.
TEST_F(RunnerCommandsTest, OnTheManualClockASettleWaitsForWorkBeyondTheFindTimeout)
{
    auto hook = std::make_shared<AtEachLook>();
    screen_->view()->addSubview(hook);
    platform::RunLoop::main().runUntilIdle();

    platform::ImClient::WorkToken work = platform::ImClient::beginWork();
    const auto began = std::chrono::steady_clock::now();
    const std::chrono::duration<double> findTimeout(options_.findTimeout);
    std::function<void()> look = [&] {
        if (std::chrono::steady_clock::now() - began > findTimeout) {
            work.reset();
        } else {
            hook->steps.push_back(look);
        }
    };
    hook->steps.push_back(look);
    hook->setNeedsLayout();
    EXPECT_TRUE(runner_->settle("the slow work"));
    EXPECT_FALSE(work) << "the settle ended with the work";
    EXPECT_EQ(platform::ImClient::workInFlight(), 0u);
    hook->steps.clear();
}

// Work that never ends (a token kept by mistake) holds each step's settle for
// its bound (short here, so that it runs out): the settle says so with
// --verbose and in the failure dump of the step that fails next, naming what
// it still waited for.
TEST_F(RunnerCommandsTest, ASettleThatRunsOutIsReported)
{
    const std::string folder = testing_support::makeTempFolder("runner-settle");
    options_.settleTimeout = 0.5;
    options_.verbose = true;
    options_.failureDump = folder + "/dump.txt";
    remakeRunner();
    auto leaked = platform::ImClient::beginWork();
    EXPECT_FALSE(runner_->settle("a test"));
    EXPECT_NE(err_.str().find("lunavy: the wait for the application to settle after a test ran out after 0.5 s: "
                              "still under way: 1 chat work item(s)\n"),
              std::string::npos)
        << err_.str();

    err_.str("");
    EXPECT_FALSE(run("dump\nexpect \"不在屏幕上\"\n"));
    EXPECT_NE(err_.str().find("settle after line 1: dump ran out"), std::string::npos) << err_.str();
    std::ifstream dump(options_.failureDump);
    std::string firstLine;
    std::getline(dump, firstLine);
    EXPECT_EQ(firstLine,
              "-- the wait for the application to settle after a test ran out after 0.5 s: still under way: 1 chat "
              "work item(s)");
    std::stringstream rest;
    rest << dump.rdbuf();
    EXPECT_NE(rest.str().find("-- the wait for the application to settle after line 1: dump ran out"),
              std::string::npos);
    EXPECT_NE(rest.str().find("-- window level"), std::string::npos);

    // Without --verbose the failed step's message names them, once.
    options_.verbose = false;
    options_.failureDump.clear();
    remakeRunner();
    err_.str("");
    EXPECT_FALSE(run("dump\nexpect \"不在屏幕上\"\n"));
    EXPECT_FALSE(run("expect \"不在屏幕上\"\n"));
    const std::string notShown = "expect: \"不在屏幕上\" is not on the screen\n";
    auto ranOut = [](const std::string& after) {
        return "  (the wait for the application to settle after " + after +
               " ran out after 0.5 s: still under way: 1 chat work item(s))\n";
    };
    EXPECT_EQ(err_.str(),
              "line 2: " + notShown + ranOut("line 1: dump") + "line 1: " + notShown + ranOut("line 2: expect"));

    leaked.reset();
    err_.str("");
    EXPECT_TRUE(runner_->settle());
    EXPECT_EQ(err_.str(), "");
    std::filesystem::remove_all(folder);
}

// Work handed to the global queue (a picked photo decoded before the step
// that publishes it) is waited for: a settle while it runs runs out naming
// it, and once it ends a settle finds its answer run.
TEST_F(RunnerCommandsTest, ASettleWaitsForWorkOnTheGlobalQueue)
{
    options_.settleTimeout = 0.5;
    options_.verbose = true;
    remakeRunner();
    std::promise<void> release;
    auto released = release.get_future().share();
    auto answered = std::make_shared<bool>(false);
    platform::DispatchQueue::global().async([released, answered] {
        released.wait();
        platform::DispatchQueue::main().async([answered] { *answered = true; });
    });
    EXPECT_FALSE(runner_->settle("a pick"));
    EXPECT_NE(err_.str().find("still under way: 1 background work item(s)\n"), std::string::npos) << err_.str();
    EXPECT_FALSE(*answered);

    release.set_value();
    err_.str("");
    EXPECT_TRUE(runner_->settle());
    EXPECT_TRUE(*answered) << "the work's answer ran before the settle ended";
    EXPECT_EQ(err_.str(), "");
}

// Hints take turns: one given while another shows waits, and on the manual
// clock it shows only once time moves. `expect` finds it waiting, with no
// `wait` (the clock moves only through the first hint's fade-in); a text
// never given is still missing.
TEST_F(RunnerCommandsTest, ExpectFindsAHintThatWaitsItsTurn)
{
    showHint("获取验证码成功");
    showHint("修改成功");
    EXPECT_TRUE(run("expect \"获取验证码成功\"\nexpect \"修改成功\"\nexpect \"修改\"\n")) << err_.str();
    EXPECT_EQ(waitingHints(), std::vector<std::string>{"修改成功"});
    EXPECT_EQ(ui::Driver().hints(), std::vector<std::string>{"获取验证码成功"});
    EXPECT_FALSE(run("expect \"修改失败\"\n"));
}

}  // namespace
