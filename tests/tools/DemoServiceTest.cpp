#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "foundation/account/TvTools.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/services/Crypto.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoHandlers.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

namespace fs = std::filesystem;

// The stand-in service with the demo replies of the runner: the real demo
// folder, the demo handlers, a state folder of its own.
class DemoServiceTest : public DemoStateFixture {
protected:
    // Gathers the member numbers of a list reply's records into a set, so followed lists compare
    // without regard to order.
    static std::set<std::string> pomars(const Json& list)
    {
        std::set<std::string> out;
        for (const auto& record : list) {
            out.insert(record["pomar"].get<std::string>());
        }
        return out;
    }
};

// Every demo member is found by number and by account name, and the account
// name is the one the application derives from the number.
TEST_F(DemoServiceTest, MembersAreLookedUpByNumberAndAccountName)
{
    // Requiring at least three members keeps an empty demo list from passing the loop silently.
    ASSERT_GE(standin::demoMembers().size(), 3u);
    for (const auto& member : standin::demoMembers()) {
        SCOPED_TRACE(member.pomar);
        const std::string hxKey = TvTools::GetHxKey(member.pomar);
        // With id and hxKey empty only the number can match; the look-up by name below does the
        // reverse, setting only hxKey.
        Json byNumber = post("pomar/user/query", {{"id", ""}, {"hxKey", ""}, {"pomar", member.pomar}});
        ASSERT_EQ(byNumber["success"], 1);
        EXPECT_EQ(byNumber["data"]["hxKey"], hxKey);
        EXPECT_EQ(byNumber["data"]["userName"], member.userName);
        EXPECT_EQ(byNumber["data"]["img"], "http://api.lunavy.app/pictures/avatar/" + member.pomar + ".png");
        Json byName = post("pomar/user/query", {{"id", ""}, {"hxKey", hxKey}, {"pomar", ""}});
        EXPECT_EQ(byName["data"]["pomar"], member.pomar);
    }
    // The demo login's record carries the same derived name.
    Json login = post("home/login/index", {{"staffCode", "13800138000"}, {"password", "E1DB6F0379E148A24BE84916D1457BD0"}});
    ASSERT_EQ(login["success"], 1);
    // The account name is checked against a derivation from the login's own number, not a fixed
    // string, so the check holds whichever member the login maps to.
    EXPECT_EQ(login["data"]["hxKey"], TvTools::GetHxKey(login["data"]["pomar"].get<std::string>()));
    EXPECT_EQ(login["data"]["message"], login["message"]);

    Json unknown = post("pomar/user/query", {{"id", ""}, {"hxKey", "nobody"}, {"pomar", ""}});
    EXPECT_EQ(unknown["success"], 0);

    // The buddy look-up answers the known names in order and skips the rest.
    const std::string a = TvTools::GetHxKey("100003"), b = TvTools::GetHxKey("100005");
    // An unknown name sits between two known ones; two results, in order a then b, show unknown
    // names are dropped without reordering the rest.
    Json buddies = post("friend/usersInfo", {{"hxkeys", a + ",nobody," + b}});
    ASSERT_EQ(buddies["data"].size(), 2u);
    EXPECT_EQ(buddies["data"][0]["hxKey"], a);
    EXPECT_EQ(buddies["data"][1]["hxKey"], b);
}

TEST_F(DemoServiceTest, FollowAndUnfollowChangeTheNextLookUps)
{
    const std::string token = demoToken();
    // Each lambda queries again, so every check sees the service's state after the add or del
    // before it.
    auto followed = [&] { return pomars(post("attention/list", {{"pomar", "10086"}}, token)["data"]); };
    auto fans = [&](const std::string& pomar) {
        return post("pomar/user/query", {{"id", ""}, {"hxKey", ""}, {"pomar", pomar}})["data"]["fansCount"].get<int>();
    };
    const std::set<std::string> initial = followed();
    // If 100004 were already followed, the add could not raise the counts by one.
    ASSERT_FALSE(initial.count("100004"));
    const int fansBefore = fans("100004");

    EXPECT_EQ(post("attention/add", {{"friend", "100004"}}, token)["success"], 1);
    EXPECT_TRUE(followed().count("100004"));
    EXPECT_EQ(fans("100004"), fansBefore + 1);
    // attentionCount comes back as a string: with 3 numbers followed before the add, it must read
    // "4".
    EXPECT_EQ(post("pomar/user/query", {{"id", ""}, {"hxKey", ""}, {"pomar", "10086"}})["data"]["attentionCount"],
              std::to_string(initial.size() + 1));

    EXPECT_EQ(post("attention/del", {{"friend", "100004"}}, token)["success"], 1);
    // Equality with the initial set shows the add left nothing else behind.
    EXPECT_EQ(followed(), initial);
    EXPECT_EQ(fans("100004"), fansBefore);

    // Nobody by that number, and oneself, cannot be followed.
    EXPECT_EQ(post("attention/add", {{"friend", "999999"}}, token)["success"], 0);
    // 10086 is the number whose followed list is read above, so this is the attempt to follow
    // oneself.
    EXPECT_EQ(post("attention/add", {{"friend", "10086"}}, token)["success"], 0);
    EXPECT_EQ(followed(), initial);
}

// Pictures come from the service host's stand-in, whole or by byte range.
TEST_F(DemoServiceTest, PicturesAreServedWholeAndByRange)
{
    const std::string file = std::string(LUNAVY_SOURCE_DIR) + "/resources/demo/pictures/avatar/10086.png";
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // More than 100 bytes guarantees the range 10-29 lies inside the file.
    ASSERT_GT(bytes.str().size(), 100u);

    httplib::Client client("127.0.0.1", service_->port());
    auto whole = client.Get("/pictures/avatar/10086.png");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, bytes.str());

    // The range is inclusive: bytes 10 through 29 are 20 bytes, hence substr(10, 20) and status
    // 206.
    auto range = client.Get("/pictures/avatar/10086.png", {{"Range", "bytes=10-29"}});
    ASSERT_TRUE(range);
    EXPECT_EQ(range->status, 206);
    EXPECT_EQ(range->body, bytes.str().substr(10, 20));

    auto missing = client.Get("/pictures/avatar/nobody.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // A path climbing out of the pictures folder must not be served; any status but 200 passes.
    auto outside = client.Get("/pictures/../home/login/index.json");
    ASSERT_TRUE(outside);
    EXPECT_NE(outside->status, 200);
}

// An uploaded avatar is kept and served from the service host.
TEST_F(DemoServiceTest, AnUploadedAvatarIsServedFromTheServiceHost)
{
    const std::string picture = platform::Image::solid(platform::Color::rgb(90, 60, 30), {40, 40}, 1)->jpegData(0.9);
    Json reply = postFiles("home/info/change/head", {}, {{"head", picture}}, demoToken());
    ASSERT_EQ(reply["success"], 1) << reply.dump();
    const std::string url = reply["message"];
    const std::string prefix = "http://api.lunavy.app/";
    // rfind at position 0 is a starts-with test on the returned address.
    ASSERT_EQ(url.rfind(prefix + "uploads/", 0), 0u) << url;
    httplib::Client client("127.0.0.1", service_->port());
    // Stripping the host prefix leaves the path to request from the local port.
    auto served = client.Get(("/" + url.substr(prefix.size())).c_str());
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, picture);

    // No picture in the request: refused.
    EXPECT_EQ(postFiles("home/info/change/head", {}, {}, demoToken())["success"], 0);
}

// Registered accounts and changed passwords outlive the run; a damaged store
// is set aside and the service starts with the demo account alone.
TEST_F(DemoServiceTest, AccountsAndPasswordsAreKeptForTheNextRun)
{
    // Login sends the password as a hex MD5 digest, while registration and the change request send
    // it plain.
    const std::string md5old = platform::crypto::hex(platform::crypto::md5("abc123"), true);
    const std::string md5new = platform::crypto::hex(platform::crypto::md5("xyz789"), true);
    // The code request comes before the confirmation; the confirmation then carries "123456" as
    // its code.
    post("home/register/newIndex", {{"no", "13900139000"}});
    Json registered = post("home/register/newConfirm",
                           {{"no", "13900139000"}, {"pwd", "abc123"}, {"userName", "小月亮"}, {"code", "123456"}});
    ASSERT_EQ(registered["success"], 1);
    const std::string pomar = registered["data"]["pomar"];
    EXPECT_EQ(registered["data"]["hxKey"], TvTools::GetHxKey(pomar));

    // The restart keeps the state folder, so the login after it shows the account was stored.
    restart();
    Json login = post("home/login/index", {{"staffCode", "13900139000"}, {"password", md5old}});
    ASSERT_EQ(login["success"], 1) << login.dump();
    EXPECT_EQ(login["data"]["pomar"], pomar);
    // The login reply's message is passed as the token for the change.
    EXPECT_EQ(post("home/info/change/pwd", {{"old", md5old}, {"new", "xyz789"}}, login["message"])["success"], 1);
    // A second registration gets a new number, not one handed out before.
    post("home/register/newIndex", {{"no", "13900139001"}});
    Json another = post("home/register/newConfirm",
                        {{"no", "13900139001"}, {"pwd", "secret"}, {"userName", "b"}, {"code", "123456"}});
    EXPECT_NE(another["data"]["pomar"], pomar);

    restart();
    // After the second restart the old digest gets the wrong-password message, showing the changed
    // password was kept.
    EXPECT_EQ(post("home/login/index", {{"staffCode", "13900139000"}, {"password", md5old}})["message"], "密码错误");
    EXPECT_EQ(post("home/login/index", {{"staffCode", "13900139000"}, {"password", md5new}})["success"], 1);

    stopService();
    // Overwriting the store with text that is no database damages it while the service is stopped.
    std::ofstream(state_ + "/world.db", std::ios::trunc) << "{not a database";
    startService(state_);
    EXPECT_EQ(post("home/login/index", {{"staffCode", "13900139000"}, {"password", md5new}})["success"], 0);
    EXPECT_EQ(post("home/login/index", {{"staffCode", "13800138000"},
                                        {"password", "E1DB6F0379E148A24BE84916D1457BD0"}})["success"],
              1);
    // The damaged store is set aside under a numbered name, not deleted, and the service starts
    // with only the demo account.
    EXPECT_TRUE(fs::exists(state_ + "/world.db.corrupt-1"));
}

}  // namespace
