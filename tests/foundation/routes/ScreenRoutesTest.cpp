/*
 * Checks the screen routes: a test fills a route with a factory that makes a recording screen, a
 * caller opens the route with routes::open, and the returned handle is pushed or presented. The
 * test then reads back what the recording screen received. The fixture roots a MemberRow in an
 * NqNavigationController and swaps in a log sink that collects every line into logged. TearDown
 * restores the sink and empties every route and the registry, so a fill made in one test is not
 * seen by the next. The file-level opened list is shared by every RecordingProfile and cleared in
 * SetUp.
 */
#include "foundation/routes/ScreenRoutes.h"

#include <gtest/gtest.h>

#include "foundation/routes/ScreenRegistry.h"
#include "foundation/account/TvTools.h"
#include "foundation/screens/BaseViewController.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/Log.h"
#include "tests/platform/ui/UiTest.h"

namespace {

// What the recording screens saw, in order.
std::vector<std::string> opened;

// A member profile as a test fills its route: records what the opener set.
class RecordingProfile : public BaseViewController, public routes::OtherPeopleViewController {
public:
    std::string className() const override { return "RecordingProfile"; }
    // Stores the id and also appends "profile <id>" to the shared opened list, so a test can check
    // both what reached the screen and that it reached it once.
    void setPomarId(const std::string& pomarId) override
    {
        this->pomarId = pomarId;
        opened.push_back("profile " + pomarId);
    }
    std::string pomarId;
};

// Keeps the chatter and group flag its route factory was given, plus whatever the opener sets
// afterwards, so the chat test can compare each with what it sent.
class RecordingChat : public BaseViewController, public routes::ChatViewController {
public:
    RecordingChat(std::string chatter, bool isGroup) : chatter(std::move(chatter)), isGroup(isGroup) {}
    std::string className() const override { return "RecordingChat"; }
    void setPomar(const std::string& pomar) override { this->pomar = pomar; }
    void setDelelgate(std::weak_ptr<ChatViewControllerDelegate> delegate) override { this->delegate = delegate; }
    std::string chatter;
    bool isGroup;
    std::string pomar;
    // Kept as a weak_ptr, as setDelelgate receives it, so the test can watch it expire once the
    // opener drops its last strong reference.
    std::weak_ptr<ChatViewControllerDelegate> delegate;
};

// A screen of some subsystem that shows a member and opens the member's
// profile the way every such screen does.
class MemberRow : public BaseViewController {
public:
    std::string className() const override { return "MemberRow"; }
    // Opens the profile route, sets the member number through the handle and pushes it on this
    // screen's container. When the route is unfilled the handle is empty, and the set and push are
    // expected to do nothing but log.
    void showProfile(const std::string& pomar)
    {
        auto profile = routes::open<routes::OtherPeopleViewController>();
        profile->setPomarId(pomar);
        profile.push(navigationController(), true);
    }
};

// Answers nothing; the chat test only needs a delegate whose lifetime it controls.
class Opener : public ChatViewControllerDelegate {
public:
    void avatarWithChatter(const std::string&, std::function<void(const FriendDataPtr&)>,
                           std::function<void(const platform::HttpError&)>) override
    {
    }
};

class ScreenRoutesTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        opened.clear();
        // setLogSink returns the sink it replaces, which TearDown puts back; until then every log
        // line lands in logged.
        previousSink = platform::setLogSink([this](const std::string& line) { logged.push_back(line); });
        row = std::make_shared<MemberRow>();
        // The row is the container's root, so showProfile pushes onto a real stack that
        // shownClasses can read.
        container = NqNavigationController::create(row);
        show(container);
    }
    void TearDown() override
    {
        platform::setLogSink(previousSink);
        routes::resetAll();
        ScreenRegistry::reset();
        container.reset();
        UiTest::TearDown();
    }
    void fillProfile()
    {
        // The factory makes a fresh RecordingProfile on each call, so every open gets its own
        // screen.
        routes::fill<routes::OtherPeopleViewController>(
            [] { return routes::made<routes::OtherPeopleViewController>(std::make_shared<RecordingProfile>()); });
    }
    std::vector<std::string> shownClasses() const
    {
        std::vector<std::string> names;
        // The stack is read bottom first, so the root MemberRow is always the first name.
        for (const auto& screen : container->nq_viewControllers()) {
            names.push_back(screen->className());
        }
        return names;
    }

    platform::LogSink previousSink;
    std::vector<std::string> logged;
    std::shared_ptr<MemberRow> row;
    std::shared_ptr<NqNavigationController> container;
};

TEST_F(ScreenRoutesTest, AMemberProfileOpensThroughItsRouteWithTheMemberNumber)
{
    fillProfile();
    row->showProfile("100023");
    // Settling lets the animated push finish before the stack is read.
    driver.settle();

    EXPECT_EQ(opened, std::vector<std::string>{"profile 100023"});
    ASSERT_EQ(shownClasses(), (std::vector<std::string>{"MemberRow", "RecordingProfile"}));
    auto profile = std::dynamic_pointer_cast<RecordingProfile>(container->nq_viewControllers().back());
    EXPECT_EQ(profile->pomarId, "100023");
    // Pushed like any screen: wrapped, with the container's back button.
    EXPECT_NE(dynamic_cast<NqWarpNavigationController*>(profile->navigationController()), nullptr);
    EXPECT_NE(profile->navigationItem().leftBarButtonItem(), nullptr);
    // A filled route opens without logging anything.
    EXPECT_TRUE(logged.empty());
}

TEST_F(ScreenRoutesTest, ARouteNobodyFilledLogsOneLineAndOpensNothing)
{
    // With no fill, the push is expected to change nothing and log one line naming the route's
    // type.
    row->showProfile("100023");
    driver.settle();
    EXPECT_EQ(shownClasses(), std::vector<std::string>{"MemberRow"});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("OtherPeopleViewController"), std::string::npos) << logged[0];

    // An unfilled route gives a handle that tests false and has no screen; calls through it and
    // present are expected to be no-ops, and the log grows to two lines.
    auto news = routes::open<routes::QantoNewsDetailViewController>();
    EXPECT_FALSE(news);
    EXPECT_EQ(news.screen(), nullptr);
    news->setType(1);  // does nothing
    news.present(*row, true);
    EXPECT_EQ(row->presentedViewController(), nullptr);
    EXPECT_EQ(logged.size(), 2u);

    // Emptied again after a test filled it.
    fillProfile();
    EXPECT_TRUE(routes::isFilled<routes::OtherPeopleViewController>());
    // resetAll empties filled routes again, which TearDown also relies on between tests.
    routes::resetAll();
    EXPECT_FALSE(routes::isFilled<routes::OtherPeopleViewController>());
}

TEST_F(ScreenRoutesTest, AChatIsCreatedWithTheChatterAndHoldsItsDelegateWithoutOwningIt)
{
    // The chat factory takes the chatter and group flag; open passes its own arguments on to it,
    // as the recorded values show.
    routes::fill<routes::ChatViewController>([](const std::string& chatter, bool isGroup) {
        return routes::made<routes::ChatViewController>(std::make_shared<RecordingChat>(chatter, isGroup));
    });
    auto opener = std::make_shared<Opener>();
    // The chatter is whatever GetHxKey returns for the member number; the test only compares it
    // with a second call of the same function.
    auto chat = routes::open<routes::ChatViewController>(TvTools::GetHxKey("100002"), false);
    ASSERT_TRUE(chat);
    // screen() gives the view controller itself, for calls outside the route's interface such as
    // setTitle.
    chat.screen()->setTitle("小月");
    chat->setPomar("100002");
    chat->setDelelgate(opener);
    chat.push(row->navigationController(), true);
    driver.settle();

    auto shown = std::dynamic_pointer_cast<RecordingChat>(container->nq_viewControllers().back());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->chatter, TvTools::GetHxKey("100002"));
    EXPECT_FALSE(shown->isGroup);
    EXPECT_EQ(shown->pomar, "100002");
    EXPECT_EQ(shown->title(), "小月");
    // The screen sees the opener while it lives but does not keep it alive: resetting the test's
    // only strong pointer expires the weak one.
    EXPECT_EQ(shown->delegate.lock(), opener);
    opener.reset();
    EXPECT_TRUE(shown->delegate.expired());
}

TEST_F(ScreenRoutesTest, TheLoginGatePresentsTheFlowItsRouteMakes)
{
    std::vector<unsigned> selections;
    // The login gate's factory takes a selection and returns both the controller to show and the
    // gate; each selection it receives is recorded.
    routes::fill<routes::LoginGate>([&selections](unsigned selection) {
        selections.push_back(selection);
        return routes::made<routes::LoginGate>(std::make_shared<ui::ViewController>(),
                                               std::make_shared<routes::LoginGate>());
    });
    // needPushedViewController is expected to open the gate route with selection 1 and present
    // what it makes on the container.
    TvTools::needPushedViewController(*container, 1);
    driver.settle();
    EXPECT_EQ(selections, std::vector<unsigned>{1});
    EXPECT_NE(container->presentedViewController(), nullptr);

    // Nothing filled: nothing presented, one line logged.
    container->dismissViewController(false);
    // Dismissing and settling first clears the earlier presentation, so the check below sees only
    // what the second call presents.
    driver.settle();
    routes::resetAll();
    // Clearing the log makes the one expected line belong to the second call.
    logged.clear();
    TvTools::needPushedViewController(*container, 1);
    driver.settle();
    EXPECT_EQ(container->presentedViewController(), nullptr);
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(ScreenRoutesTest, TheRegistryOpensRoutedScreensByClassNameWithTheirOpeningValue)
{
    // registerRoutedScreens is expected to add the routed screens to the registry under their
    // class names, as the contains check shows.
    registerRoutedScreens();
    // A plain entry turns the opening value straight into the title.
    ScreenRegistry::add("Plain", [](const std::string& text) {
        auto screen = std::make_shared<BaseViewController>();
        screen->setTitle(text);
        return screen;
    });
    EXPECT_TRUE(ScreenRegistry::contains("OtherPeopleViewController"));
    EXPECT_TRUE(ScreenRegistry::contains("Plain"));
    EXPECT_FALSE(ScreenRegistry::contains("NoSuchViewController"));
    auto names = ScreenRegistry::classNames();
    // classNames is expected to come back sorted.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    // A route nobody fills yet makes nothing.
    EXPECT_EQ(ScreenRegistry::make("OtherPeopleViewController", "100023"), nullptr);
    fillProfile();
    // Once the route is filled, make passes the opening value to the profile as its member number.
    auto profile = std::dynamic_pointer_cast<RecordingProfile>(ScreenRegistry::make("OtherPeopleViewController", "100023"));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->pomarId, "100023");
    EXPECT_EQ(ScreenRegistry::make("Plain", "标题")->title(), "标题");
    // An unknown name gives nullptr rather than failing.
    EXPECT_EQ(ScreenRegistry::make("NoSuchViewController", ""), nullptr);
}

}  // namespace
