#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/services/Location.h"
#include "platform/services/OutsideServices.h"
#include "platform/services/PushChannelClient.h"
#include "tests/support/LoopTest.h"

using namespace platform;

namespace {

class OutsideServicesTest : public testing_support::LoopTest {};

TEST_F(OutsideServicesTest, PushBindingAnswersOnTheMainLoopWithTheDrivenIds)
{
    auto& push = PushChannelClient::shared();
    // Logged as the key, mode and debug flag in order, which the log check below matches.
    push.registerPushChannel(Json::object(), "key", 1, true);
    push.registerDeviceToken("tok");
    std::vector<std::string> seen;
    // The pair becomes the result's channel_id and user_id.
    push.setBindingAnswer(std::make_pair("c1", "u1"));
    push.bindPushChannel([&](JsonPtr result, int error) {
        ASSERT_TRUE(result);
        seen.push_back((*result)["channel_id"].get<std::string>() + "/" + (*result)["user_id"].get<std::string>());
    });
    EXPECT_TRUE(seen.empty());  // asynchronous
    settle();
    // With no answer set, the callback gets a null result.
    push.setBindingAnswer(std::nullopt);
    push.bindPushChannel([&](JsonPtr result, int error) { seen.push_back(result ? "result" : "none"); });
    settle();
    EXPECT_EQ(seen, (std::vector<std::string>{"c1/u1", "none"}));
    EXPECT_EQ(push.deviceToken(), "tok");
    EXPECT_TRUE(push.log.contains("registerPushChannel key mode=1 debug"));
    // The client is shared across tests, so an answer is set again before leaving.
    push.setBindingAnswer(std::make_pair("3847567238475623", "7836452"));
}

struct WeChatRecorder : WeChatResponder {
    std::vector<WeChatResponse> responses;
    void onWeChatResponse(const WeChatResponse& r) override { responses.push_back(r); }
};

TEST_F(OutsideServicesTest, WeChatAuthorisationTravelsBackThroughAnIncomingUrl)
{
    auto& weChat = WeChatClient::shared();
    // The state "123" given here comes back in each response.
    ASSERT_TRUE(weChat.sendWeChatAuthRequest("snsapi_userinfo", "123"));
    WeChatRecorder recorder;
    EXPECT_TRUE(weChat.handleOpenURL(weChat.authorisationReturnURL("0a1B2c"), &recorder));
    EXPECT_TRUE(weChat.handleOpenURL(weChat.authorisationReturnURL(""), &recorder));  // cancelled
    // A wallet scheme is not WeChat's, so handleOpenURL declines it and records nothing.
    EXPECT_FALSE(weChat.handleOpenURL("safepay://result?x=1", &recorder));
    ASSERT_EQ(recorder.responses.size(), 2u);
    EXPECT_EQ(recorder.responses[0].kind, WeChatResponse::Kind::Authorisation);
    EXPECT_EQ(recorder.responses[0].code, "0a1B2c");
    EXPECT_EQ(recorder.responses[0].state, "123");
    EXPECT_EQ(recorder.responses[1].code, "");
    // An empty code is reported with errorCode -2.
    EXPECT_EQ(recorder.responses[1].errorCode, -2);

    // The share client claims its own return URLs, not WeChat's authorisation.
    auto& share = ShareService::shared();
    share.setWeChat("wx64ded525d22fb10b", "secret", "http://host/a2a/h/i/tovana/gotoload");
    share.setQQ("1105123456", "key", "url");
    // The share service claims the scheme made from its WeChat app id and tencent followed by the
    // QQ id, but not the authorisation return URL.
    EXPECT_FALSE(share.handleShareOpenURL(weChat.authorisationReturnURL("c")));
    EXPECT_TRUE(share.handleShareOpenURL("wx64ded525d22fb10b://platformId=wechat"));
    EXPECT_TRUE(share.handleShareOpenURL("tencent1105123456://response"));
    EXPECT_FALSE(share.handleShareOpenURL("safepay://x"));
}

// A confirmed authorisation returns with the code WeChat's servers issue for
// it, once; without a request out, without the app, or without servers that
// give a code, it returns as cancelled.
TEST_F(OutsideServicesTest, AConfirmedAuthorisationReturnsOnceWithTheCodeItsServersIssued)
{
    auto& weChat = WeChatClient::shared();
    int issued = 0;
    // Each call issues the next code: code1, then code2.
    weChat.setAuthorisationServer([&issued] { return "code" + std::to_string(++issued); });
    auto codeOf = [](const std::string& url) {
        // Every return URL echoes the request's state.
        EXPECT_EQ(parseUrl(url).queryValue("state"), "123") << url;
        return parseUrl(url).queryValue("code");
    };

    ASSERT_TRUE(weChat.sendWeChatAuthRequest("snsapi_userinfo", "123"));
    EXPECT_EQ(codeOf(weChat.confirmAuthorisation()), "code1");
    // A second confirm without a new request gets no code and does not ask the server.
    EXPECT_EQ(codeOf(weChat.confirmAuthorisation()), "");  // confirmed before
    ASSERT_TRUE(weChat.sendWeChatAuthRequest("snsapi_userinfo", "123"));
    EXPECT_EQ(codeOf(weChat.confirmAuthorisation()), "code2");

    weChat.setInstalled(false);
    // Not installed: the request fails and confirming returns no code.
    EXPECT_FALSE(weChat.sendWeChatAuthRequest("snsapi_userinfo", "123"));
    EXPECT_EQ(codeOf(weChat.confirmAuthorisation()), "");
    weChat.setInstalled(true);

    // An empty code from the server, or no server at all, returns as cancelled.
    weChat.setAuthorisationServer([] { return std::string(); });
    ASSERT_TRUE(weChat.sendWeChatAuthRequest("snsapi_userinfo", "123"));
    EXPECT_EQ(codeOf(weChat.confirmAuthorisation()), "");
    weChat.setAuthorisationServer(nullptr);
    ASSERT_TRUE(weChat.sendWeChatAuthRequest("snsapi_userinfo", "123"));
    EXPECT_EQ(codeOf(weChat.confirmAuthorisation()), "");
    // Only the two confirmed requests made while the counting server was set drew codes.
    EXPECT_EQ(issued, 2);
}

TEST_F(OutsideServicesTest, ShareTargetsWithoutTheirAppsAreHidden)
{
    auto& share = ShareService::shared();
    // Only the two WeChat targets are installed; the others are hidden and the given order stays.
    share.setInstalled(SharePlatform::WeChatSession, true);
    share.setInstalled(SharePlatform::WeChatTimeline, true);
    share.hideNotInstalledPlatforms({SharePlatform::Weibo, SharePlatform::QQ, SharePlatform::Qzone,
                                     SharePlatform::WeChatSession, SharePlatform::WeChatTimeline});
    EXPECT_EQ(share.visiblePlatforms(),
              (std::vector<SharePlatform>{SharePlatform::WeChatSession, SharePlatform::WeChatTimeline}));
}

TEST_F(OutsideServicesTest, WalletReturnsAndUrlParsing)
{
    Json seen;
    // Handled at once, with no settle: the percent-encoded UTF-8 memo comes back decoded.
    WalletPayClient::shared().handleWalletReturn("lunavy://safepay/?resultStatus=9000&memo=%E6%88%90%E5%8A%9F",
                                                 WalletPayClient::ReturnKind::PaymentResult,
                                                 [&](const Json& r) { seen = r; });
    EXPECT_EQ(seen["resultStatus"], "9000");
    EXPECT_EQ(seen["memo"], "成功");
    Json paid;
    WalletPayClient::shared().payWithWallet("partner=\"1\"&sign=\"x\"", "lunavy", [&](const Json& r) { paid = r; });
    // payWithWallet answers by way of the main loop, so settle comes first.
    settle();
    EXPECT_EQ(paid["resultStatus"], "9000");

    auto parts = parseUrl("HTTP://Example.org/a2a/x?y=1&z");
    // Scheme and host come back lower-cased while the path keeps its case; a bare z parameter does
    // not stop y from being read.
    EXPECT_EQ(parts.scheme, "http");
    EXPECT_EQ(parts.host, "example.org");
    EXPECT_EQ(parts.path, "/a2a/x");
    EXPECT_EQ(parts.queryValue("y"), "1");
    EXPECT_EQ(parseUrl("lunavy://platformapi/auth?x=1").host, "platformapi");

    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        const char* path;
        const char* name;
        // A std::string, so a value with an embedded NUL keeps both of its bytes.
        std::string value;
    };
    // Plus decodes to a space and %26, %3D to & and =; a missing // still yields a host; %00 gives
    // a NUL; %zz stays as written; the port is dropped from the host; an empty URL gives empty
    // parts.
    const Case cases[] = {
        {"safepay://result?memo=a+b%26c%3D&x=1", "safepay", "result", "", "memo", "a b&c="},
        {"wxAPP://oauth?code=%E4%BD%A0&state=s", "wxapp", "oauth", "", "code", "你"},
        {"lunavy:platformapi/auth?x=%00y", "lunavy", "platformapi", "/auth", "x", std::string("\0y", 2)},
        {"http://h.test:8080/p/q?a=%zz", "http", "h.test", "/p/q", "a", "%zz"},
        {"", "", "", "", "a", ""},
    };
    for (const auto& c : cases) {
        auto parts = parseUrl(c.url);
        EXPECT_EQ(parts.scheme, c.scheme) << c.url;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
        EXPECT_EQ(parts.queryValue(c.name), c.value) << c.url;
    }
}

struct LocationRecorder : LocationManagerDelegate {
    std::vector<std::string> events;
    void didUpdateLocations(LocationManager& m, const std::vector<Location>& l) override
    {
        events.push_back("update " + std::to_string(static_cast<int>(l.front().coordinate.latitude)));
        // Stops updates after the first fix, which the test then sees through isUpdating.
        m.stopUpdatingLocation();
    }
    void didFailWithError(LocationManager&, const LocationError& e) override { events.push_back("fail"); }
};

TEST_F(OutsideServicesTest, LocationUpdatesAndReverseGeocodingFollowTheEnvironment)
{
    auto& env = LocationEnvironment::shared();
    env.reset();
    auto recorder = std::make_shared<LocationRecorder>();
    auto manager = std::make_shared<LocationManager>();
    manager->delegate = recorder;
    manager->startUpdatingLocation();
    settle();
    EXPECT_FALSE(manager->isUpdating());  // stopped by the delegate after the first fix
    // With no position, the next start reports a failure.
    env.setPosition(std::nullopt);
    manager->startUpdatingLocation();
    settle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"update 39", "fail"}));

    std::string city = "unset";
    Geocoder geocoder;
    geocoder.reverseGeocodeLocation(Location{{31.2, 121.5}}, [&](const std::vector<Placemark>& p, const LocationError* e) {
        // An empty placemark list leaves city empty.
        city = p.empty() ? "" : p.front().locality;
    });
    settle();
    EXPECT_EQ(city, "北京市");
    // Once a geocode error is set, the callback receives it.
    env.setGeocodeError(LocationError{8, "no result"});
    geocoder.reverseGeocodeLocation(Location{}, [&](const std::vector<Placemark>& p, const LocationError* e) {
        city = e ? "error" : "ok";
    });
    settle();
    EXPECT_EQ(city, "error");

    env.setServicesEnabled(false);
    // The class-level check reads the shared environment.
    EXPECT_FALSE(LocationManager::locationServicesEnabled());
    env.reset();
    // A manager that is gone reports nothing.
    manager->startUpdatingLocation();
    // The manager is destroyed before the loop runs, so no update reaches the recorder and the
    // count stays at two.
    manager.reset();
    settle();
    EXPECT_EQ(recorder->events.size(), 2u);
}

}  // namespace
