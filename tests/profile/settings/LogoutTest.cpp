/*
 * Tests logging out from the settings list. The fixture's logOut taps the button, checks the
 * confirmation alert and confirms it, so the IM service gets the logoff. After a successful
 * logoff, the tests check the order of the state changes, the push-binding request, the login
 * screen that follows one second later, and where cancelling that screen leaves the tabs. After a
 * failed logoff, they check that nothing changed. bindingSent reads back the form parameters of a
 * recorded binding request.
 */
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "shell/account/LoggedUserViewController.h"
#include "tests/profile/settings/SettingsTest.h"

namespace settings_testing {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

class LogoutTest : public SettingsTest {
protected:
    // Taps the logout button and confirms; the logoff's answer arrives.
    void logOut()
    {
        // The tap brings up the confirmation alert. The first finish lets it appear before
        // alertLines reads it as title, message and button titles joined by "|".
        driver.tap("退出登录");
        finish();
        ASSERT_EQ(alertLines(), (std::vector<std::string>{"提示|确定要退出此账号吗？|取消|确定"}));
        driver.tapAlertButton("确定");
        // The second finish lets the logoff's answer and the work that follows it run before the
        // test inspects anything.
        finish();
    }
    // Returns the form parameters of the index-th request to "baiduPushInfo/add", in the order
    // they were sent. It drops "ts" and "sign" so comparisons don't depend on their values. An
    // index past the recorded requests adds a non-fatal failure and returns an empty list, so the
    // caller's comparison fails as well instead of reading out of range.
    Params bindingSent(size_t index)
    {
        Params sent;
        auto requests = requestsTo("baiduPushInfo/add");
        if (index >= requests.size()) {
            ADD_FAILURE() << "no binding request " << index;
            return sent;
        }
        for (const auto& [name, value] : requests[index].formParameters) {
            // Order is kept because Params is compared as a sequence: {"userId", "channelId",
            // "deviceType"} must match in that order.
            if (name != "ts" && name != "sign") {
                sent.emplace_back(name, value);
            }
        }
        return sent;
    }
};

TEST_F(LogoutTest, SuccessClearsTheLoginStateInOrderThenOffersTheRememberedLogin)
{
    auto& defaults = platform::UserDefaults::standard();
    // The keys are written exactly as they stand, "bpush_channne_id" included. The expected
    // binding below shows that these values are sent as userId and channelId.
    defaults.setString("bpush_user_id", "user-7");
    defaults.setString("bpush_channne_id", "channel-9");
    openSettings();
    // Clearing first leaves only the requests made by the logout, so the binding count below is
    // exactly 1.
    server().clearRequests();
    logOut();

    // Flag, inbox, notification, hint, stored record, binding.
    EXPECT_EQ(events, (std::vector<std::string>{"inbox login=0|token=token-10086|hint=0",
                                                "loginStateChange NO login=0|token=token-10086|hint=0"}));
    // Each event holds the loginState snapshot of its moment. Both read login=0 with the token
    // still present and no hint, so the flag was cleared before the inbox clear and the
    // notification, and the token and the hint came after them.
    EXPECT_EQ(loginState(), "login=0|token=|hint=1");
    platform::Json expected = storedRecord();
    // The stored record survives the logout except for "message", the token, which is emptied.
    expected["message"] = "";
    EXPECT_EQ(TvuserInfoTool::GetUserInfo(), expected);
    EXPECT_FALSE(platform::ImClient::shared().isLoggedIn());
    EXPECT_FALSE(imService().isOnline(account));

    ASSERT_EQ(requestsTo("baiduPushInfo/add").size(), 1u);
    EXPECT_EQ(bindingSent(0), (Params{{"userId", "user-7"}, {"channelId", "channel-9"}, {"deviceType", "1"}}));
    // The binding goes out after the token is cleared, so its "token" header is empty.
    EXPECT_EQ(requestsTo("baiduPushInfo/add")[0].header("token"), "");

    // The indicator stays until the remembered-account login comes, 1 second later.
    EXPECT_TRUE(indicator());
    // Right after the logoff, the overlay is showing and nothing has been presented yet.
    EXPECT_TRUE(presentedFlow().empty());
    // Moves past the one-second delay so that the login flow is presented.
    driver.advance(1);
    finish();
    EXPECT_FALSE(indicator());
    ASSERT_EQ(presentedFlow(), (std::vector<std::string>{"LoggedUserViewController"}));
    auto login = std::dynamic_pointer_cast<LoggedUserViewController>(presentedContainer()->nq_viewControllers()[0]);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->lastViewAgeVc, 0u);

    // Cancelling it (the screen offers no control for that; its cancel
    // operation is called) shows the home tab, and the Me tab is back at its root.
    login->getCancelView();
    finish();
    EXPECT_TRUE(presentedFlow().empty());
    EXPECT_EQ(tabs().selectedIndex(), 0);
    // The tab at index 2 is the one whose stack is checked to be back at its WJMineViewController
    // root.
    auto* me = dynamic_cast<NqNavigationController*>(tabs().viewControllers()[2].get());
    ASSERT_TRUE(me);
    ASSERT_EQ(me->nq_viewControllers().size(), 1u);
    EXPECT_EQ(me->nq_viewControllers()[0]->className(), "WJMineViewController");
}

// When the push ids are missing from the defaults, their parameters are left out of the binding
// rather than sent empty.
TEST_F(LogoutTest, WithoutStoredPushIdsTheBindingCarriesOnlyTheDeviceType)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey("bpush_user_id");
    defaults.removeObjectForKey("bpush_channne_id");
    openSettings();
    server().clearRequests();
    logOut();
    ASSERT_EQ(requestsTo("baiduPushInfo/add").size(), 1u);
    EXPECT_EQ(bindingSent(0), (Params{{"deviceType", "1"}}));
}

// With the WeChat-login flag set and no "weixin" entry saved, this screen presents
// LoginViewController and clears the flag. PersonalSettingsTest shows the older screen doing
// neither.
TEST_F(LogoutTest, AfterAWeChatLoginTheLoginScreenComesAndTheFlagIsCleared)
{
    TvuserInfoTool::recordWeChatLogin(true);
    openSettings();
    logOut();
    driver.advance(1);
    finish();
    EXPECT_EQ(presentedFlow(), (std::vector<std::string>{"LoginViewController"}));
    EXPECT_FALSE(TvuserInfoTool::isWeChatLogin());
}

// failNextLogoff makes only the next logoff fail. advance(2) goes past the one-second delay to
// show that no login screen comes later.
TEST_F(LogoutTest, FailedLogoffShowsItsHintAndChangesNothing)
{
    openSettings();
    server().clearRequests();
    imService().failNextLogoff(account);
    logOut();
    EXPECT_EQ(hints(), (std::vector<std::string>{"退出失败"}));
    EXPECT_FALSE(indicator());
    driver.advance(2);
    finish();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(TvuserInfoTool::isLogin());
    EXPECT_EQ(TvuserInfoTool::GetUserInfo(), storedRecord());
    EXPECT_TRUE(requestsTo("baiduPushInfo/add").empty());
    EXPECT_TRUE(presentedFlow().empty());
    EXPECT_TRUE(platform::ImClient::shared().isLoggedIn());
    EXPECT_EQ(driver.topScreen()->title(), "设置");

    // Cancelling the confirmation does nothing either.
    driver.tap("退出登录");
    finish();
    driver.tapAlertButton("取消");
    finish();
    EXPECT_FALSE(indicator());
    EXPECT_TRUE(platform::ImClient::shared().isLoggedIn());
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace settings_testing
