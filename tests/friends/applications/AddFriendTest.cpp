/*
 * Tests the add-friend screen with a scripted IM bridge installed in place of the real one. Each
 * test sets the buddies and the friend-request outcome, and the bridge records every request sent.
 * SetUp pushes a fresh screen onto a root controller's navigation stack. search types a number,
 * runs searchAction and delivers the canned HTTP replies set up by ApplicationsTest; chooseChenMo
 * then taps the single 100003 result. The tests cover which inputs cause a look-up, the alerts for
 * oneself, pending applicants, buddies and members already asked, the request message and how it
 * is recorded, and the layout of the result row.
 */
#include "foundation/account/TvImBridge.h"
#include "foundation/account/TvTools.h"
#include "friends/applications/AddFriendCell.h"
#include "friends/applications/AddFriendViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/AlertView.h"
#include "tests/friends/applications/ApplicationsTest.h"

namespace friends_testing {
namespace {

using Lines = std::vector<std::string>;

// The member's buddies as the test sets them; friend requests recorded and
// answered with the error the test chooses.
class ScriptedImBridge : public TvImBridge {
public:
    std::string account;
    std::vector<platform::ImBuddy> buddies;
    // Returned by every sendImBuddyRequest call; an empty optional means the IM client accepted
    // the request.
    platform::ImErrorOpt sendError;
    // Each request as a (name, message) pair, in the order sent.
    std::vector<std::pair<std::string, std::string>> sent;
    std::vector<platform::ImBuddy> imBuddies() override { return buddies; }
    std::vector<std::string> imBlockedNames() override { return {}; }
    std::string currentImAccountName() override { return account; }
    platform::ImErrorOpt sendImBuddyRequest(const std::string& name, const std::string& message) override
    {
        sent.emplace_back(name, message);
        return sendError;
    }
    // Both ignore the request and never call the completion.
    void blockImBuddy(const std::string&, Completion) override {}
    void unblockImBuddy(const std::string&, Completion) override {}
};

class AddFriendTest : public ApplicationsTest {
protected:
    void SetUp() override
    {
        ApplicationsTest::SetUp();
        bridge = std::make_shared<ScriptedImBridge>();
        // The bridge reports the member that ApplicationsTest logged in as the current IM account.
        bridge->account = me;
        // Installed before the screen is created, so the screen only ever sees this bridge.
        TvImBridge::install(bridge);
        screen = std::make_shared<AddFriendViewController>();
        auto root = std::make_shared<BaseViewController>();
        showInTab(root);
        // Pushed without animation; the settle puts the screen on top before the test acts, which
        // top<AddFriendViewController>() checks later.
        root->navigationController()->pushViewController(screen, false);
        driver.settle();
    }
    void search(const std::string& number)
    {
        // Clearing first stops a previous number from prefixing the new one. An empty number
        // leaves the field empty, which checks that an empty input issues no look-up.
        driver.clearText(*screen->textField());
        if (!number.empty()) {
            driver.type(*screen->textField(), number);
        }
        screen->searchAction();
        // Delivers the canned replies, so dataSource already reflects the look-up when search
        // returns.
        finishRequests();
    }
    // Searches 100003 and taps its row.
    void chooseChenMo()
    {
        search("100003");
        // In a void helper an ASSERT failure returns from the helper only, and the calling test
        // goes on.
        ASSERT_EQ(screen->dataSource.size(), 1u) << driver.dump();
        driver.selectRow(0, 0, screen->tableView().get());
        driver.settle();
    }
    std::shared_ptr<ScriptedImBridge> bridge;
    std::shared_ptr<AddFriendViewController> screen;
};

TEST_F(AddFriendTest, SearchFindsTheMemberByNumberAndRefusesOneselfAndPendingApplicants)
{
    EXPECT_EQ(screen->title(), "添加好友");
    EXPECT_TRUE(driver.hasText(AddFriendViewController::kPlaceholder));
    search("");
    EXPECT_TRUE(requestsTo("pomar/user/query").empty()) << "an empty input does nothing";

    // Tapping the search button while the field is still empty sends nothing either.
    driver.tap("搜索");
    finishRequests();
    EXPECT_TRUE(requestsTo("pomar/user/query").empty());

    search("100003");
    ASSERT_EQ(screen->dataSource.size(), 1u);
    EXPECT_TRUE(driver.hasText("陈默"));
    EXPECT_TRUE(driver.hasText("添加"));
    auto lookups = requestsTo("pomar/user/query");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].parameter("pomar"), "100003");
    // The look-up goes by number alone and leaves hxKey empty.
    EXPECT_EQ(lookups[0].parameter("hxKey"), "");
    // From here on, recorded requests are only those that later searches make.
    server().clearRequests();

    // Searching one's own number raises an alert and leaves the previous single result in place.
    search(ApplicationsTest::kMe);
    EXPECT_TRUE(driver.isAlertShown());
    EXPECT_TRUE(driver.hasText("不能添加自己"));
    EXPECT_EQ(screen->dataSource.size(), 1u) << "the list keeps what it showed";
    driver.tapAlertButton("确定");

    // A pending application from 100004 in the shared inbox makes the search for 100004 alert
    // instead of querying.
    ApplyViewController::shareController()->addNewApply(application(0, TvTools::GetHxKey("100004"), "加我"));
    search("100004");
    EXPECT_TRUE(driver.hasText("100004 已向你发出请求"));
    driver.tapAlertButton("确定");
    EXPECT_TRUE(requestsTo("pomar/user/query").empty()) << "no look-up for oneself or a pending applicant";

    // 999999 reaches the server handler's fallback reply with success 0, which empties the list
    // without an alert.
    search("999999");
    EXPECT_TRUE(screen->dataSource.empty()) << "a search that finds nobody leaves the list empty";
    EXPECT_FALSE(driver.isAlertShown());
}

TEST_F(AddFriendTest, BuddiesAndPendingRequestsAreNotAskedAgain)
{
    const std::string chenMo = TvTools::GetHxKey("100003");
    struct Case {
        platform::ImBuddy buddy;
        std::string alert;
    };
    // The first case is a buddy followed both ways. The second is not followed but carries the
    // true flag, which gives the already-requested alert. Neither case sends a request.
    for (const auto& c : std::vector<Case>{{platform::ImBuddy(chenMo, platform::ImFollowStateFollowedBoth), "陈默 已是好友"},
                                           {platform::ImBuddy(chenMo, platform::ImFollowStateNotFollowed, true),
                                            "已向 陈默 发过请求"}}) {
        bridge->buddies = {c.buddy};
        // Each round searches again, so the row reflects the buddy set for that round.
        chooseChenMo();
        EXPECT_TRUE(driver.hasText(c.alert)) << driver.dump();
        driver.tapAlertButton("确定");
        EXPECT_TRUE(bridge->sent.empty());
    }
}

TEST_F(AddFriendTest, TheRequestCarriesTheTypedOrTheDefaultMessageAndPopsWhenRecorded)
{
    const std::string chenMo = TvTools::GetHxKey("100003");
    // Choosing the row opens a message prompt; cancelling it sends nothing.
    chooseChenMo();
    ASSERT_TRUE(driver.hasText("说点什么"));
    driver.tapAlertButton("取消");
    EXPECT_TRUE(bridge->sent.empty());

    // The IM client refuses: a hint, nothing told to the service.
    bridge->sendError = platform::ImError{platform::ImErrorNotConnected, "timeout"};
    driver.selectRow(0, 0, screen->tableView().get());
    driver.settle();
    driver.tapAlertButton("确定");
    finishRequests();
    ASSERT_EQ(bridge->sent.size(), 1u);
    // With no text typed, the message is the friend.somebodyInvite format with a name filled in.
    EXPECT_EQ(bridge->sent[0], std::make_pair(chenMo, std::string("我是林小月")));
    EXPECT_EQ(hints(), Lines{"发送失败"});
    // A refusal by the IM bridge stops before the service is told about the request.
    EXPECT_TRUE(requestsTo("friend/applyRecord").empty());
    clearHints();

    // The service refuses, then the network fails: the screen stays.
    bridge->sendError.reset();
    // A refusal by the service shows the service's own message as the hint; a dropped connection
    // shows the generic network hint.
    for (const auto& [canned, hint] : std::vector<std::pair<testing_support::CannedReply, std::string>>{
             {testing_support::CannedReply::json(R"({"success":0,"message":"今天加太多了"})"), "今天加太多了"},
             {testing_support::CannedReply::dropped(), "网络错误"}}) {
        reply("friend/applyRecord", canned);
        driver.selectRow(0, 0, screen->tableView().get());
        driver.settle();
        auto alert = driver.findOf<ui::AlertView>();
        ASSERT_NE(alert, nullptr);
        driver.type(*alert->textFieldAtIndex(0), "你好");
        driver.tapAlertButton("确定");
        finishRequests();
        // Typed text is sent behind a fixed label prefix rather than alone.
        EXPECT_EQ(bridge->sent.back(), std::make_pair(chenMo, std::string("附加消息：你好")));
        EXPECT_EQ(hints(), Lines{hint});
        EXPECT_EQ(top<AddFriendViewController>(), screen);
        clearHints();
    }
    auto recorded = requestsTo("friend/applyRecord");
    // Both failing attempts reached the service; the attempt the bridge refused did not.
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].parameter("hxKey"), chenMo);
    EXPECT_EQ(recorded[0].parameter("status"), "0");

    // With a success reply the request is recorded and the screen pops itself.
    replyJson("friend/applyRecord", R"({"success":1})");
    driver.selectRow(0, 0, screen->tableView().get());
    driver.settle();
    driver.tapAlertButton("确定");
    finishRequests();
    EXPECT_EQ(hints(), Lines{"发送成功"});
    EXPECT_EQ(top<AddFriendViewController>(), nullptr) << "popped once recorded";
}

// The result row's name keeps its place between the 44-point picture and
// the "添加" badge, however large the member's photo, at each phone width and
// on every layout pass.
TEST_F(AddFriendTest, TheResultNameStaysBetweenPictureAndBadgeAtEveryWidth)
{
    // A 640-point square photo, far larger than the 44-point picture, so an image that sets the
    // label's size would show up.
    const auto photo = platform::Image::solid(platform::Color::rgb(90, 90, 90), {640, 640});
    for (double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        useScreenWidth(width);
        screen = std::make_shared<AddFriendViewController>();
        auto root = std::make_shared<BaseViewController>();
        showInTab(root);
        root->navigationController()->pushViewController(screen, false);
        driver.settle();
        search("100003");
        auto cell = std::dynamic_pointer_cast<AddFriendCell>(
            screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        ASSERT_NE(cell, nullptr);
        ASSERT_DOUBLE_EQ(cell->width(), width);
        // 64 is the label's x, and 70 the space kept for the badge. A content view 320 wide leaves
        // 186 minus kMargin.
        const double room = cell->contentView()->width() - 64 - ui::TableViewCell::kMargin - 70;
        // Guards against a width at which a zero or negative room would make the width check
        // meaningless.
        ASSERT_GT(room, 100);
        for (const auto& frame : textLabelFrames(*cell, photo)) {
            EXPECT_EQ(frame.x(), 64);
            EXPECT_DOUBLE_EQ(frame.width(), room);
            EXPECT_LE(frame.maxX(), cell->addLabel->x());
        }
    }
}

TEST_F(AddFriendTest, ResultRowsShowTheBadgeAtTheRightEnd)
{
    search("100003");
    auto cell = std::dynamic_pointer_cast<AddFriendCell>(
        screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->height(), AddFriendViewController::kRowHeight);
    // The badge is 50 wide at the screen width minus 60, so it sits 10 points from the right edge;
    // at 375 its x is 315.
    EXPECT_EQ(cell->addLabel->frame(), ui::Rect(ui::Screen::bounds().width() - 60, 10, 50, 30));
    EXPECT_EQ(cell->addLabel->text(), "添加");
    EXPECT_EQ(cell->textLabel()->text(), "陈默");
    EXPECT_EQ(screen->headerView()->frame().size.height, 60);
    // The return key is accepted (true), not swallowed.
    EXPECT_TRUE(screen->textFieldShouldReturn(*screen->textField()));
}

}  // namespace
}  // namespace friends_testing
