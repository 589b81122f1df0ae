/*
 * Exercises certification in the demo service: uploading card photos, reading a member's record,
 * and applying with photo addresses. The fixture keeps a state folder where uploaded pictures are
 * stored and served back. Helpers wrap the upload, a raw GET, the record read from
 * authentication/self, and registering plus logging in a second member. Both the demo account and
 * a newly registered member start with identity passed ("1") and job not applied ("0"). An
 * application may use only photos the same member uploaded.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/services/Crypto.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoCertification.h"

using platform::Json;

namespace {

// Certification in the demo service, with a state folder that keeps the card pictures.
class DemoCertificationTest : public DemoStateFixture {
protected:
    // A card photo uploaded by the member of `token`.
    Json upload(const std::string& part, const std::string& bytes, const std::string& token)
    {
        // The form part name matters, since the last test shows a part named "imgs" is refused.
        return postFiles("img/upload", {}, {{part, bytes}}, token);
    }
    std::string get(const std::string& path)
    {
        httplib::Client client("127.0.0.1", service_->port());
        auto res = client.Get(path.c_str());
        // A failed request or any status other than 200 gives an empty string. Callers compare
        // bytes or test for emptiness.
        return res && res->status == 200 ? res->body : std::string();
    }
    Json state(const std::string& token) { return post("authentication/self", {}, token)["data"]; }
    // A member registered during the run, logged in: its token.
    std::string registeredToken(std::string* pomar = nullptr)
    {
        // The login sends the hex MD5 of the password, and the token comes back in the reply's
        // message, so a failed login yields an empty token. pomar is copied from the registration
        // data only when asked for.
        Json registered = registerAccount("13900139000", "abc123", "小月亮");
        if (pomar) {
            *pomar = registered["data"].value("pomar", "");
        }
        const std::string md5 = platform::crypto::hex(platform::crypto::md5("abc123"), true);
        Json login = post("home/login/index", {{"staffCode", "13900139000"}, {"password", md5}});
        return login.value("message", "");
    }
    static std::string pathOf(const std::string& url)
    {
        const auto host = url.find('/', std::string("http://").size());
        return host == std::string::npos ? url : url.substr(host);
    }
};

TEST_F(DemoCertificationTest, EveryMemberStartsWithTheIdentityPassedAndTheJobNotApplied)
{
    const std::string kOwn = demoToken();
    std::string pomar;
    const std::string other = registeredToken(&pomar);
    ASSERT_FALSE(other.empty());
    for (const auto& token : {kOwn, other}) {
        SCOPED_TRACE(token);
        Json data = state(token);
        // Both states are strings, so "1" and "0" are compared rather than the numbers 1 and 0.
        EXPECT_EQ(data["realName"], "1");
        EXPECT_EQ(data["realNameUrl"], standin::demoIdcardURL());
        EXPECT_EQ(data["job"], "0");
        EXPECT_EQ(data["jobUrl"], "");
    }
    // The registered member keeps the pomar given at registration, while the demo account's is
    // "10086".
    EXPECT_EQ(state(other)["pomar"], pomar);
    EXPECT_EQ(state(kOwn)["pomar"], "10086");
    // The identity card on record is served.
    EXPECT_FALSE(get(pathOf(standin::demoIdcardURL())).empty());
}

TEST_F(DemoCertificationTest, AnUploadedCardIsServedAndAnApplicationPutsItOnRecordForItsMemberOnly)
{
    const std::string kOwn = demoToken();
    const std::string other = registeredToken();
    // A 40×30 solid JPEG is uploaded, and reading it back must return exactly the same bytes.
    const std::string photo = platform::Image::solid(platform::Color::rgb(90, 160, 60), {40, 30}, 1)->jpegData(0.9);
    Json uploaded = upload("img", photo, kOwn);
    ASSERT_EQ(uploaded["success"], 1);
    const std::string url = uploaded["message"];
    EXPECT_EQ(get(pathOf(url)), photo);

    // A passed identity stays passed; the work card waits for review.
    Json applied = post("home/info/change/authentication", {{"realNameUrl", url}, {"jobUrl", url}}, kOwn);
    EXPECT_EQ(applied["success"], 1);
    Json data = state(kOwn);
    EXPECT_EQ(data["realName"], "1");
    EXPECT_EQ(data["realNameUrl"], standin::demoIdcardURL());
    EXPECT_EQ(data["job"], "0");
    EXPECT_EQ(data["jobUrl"], url);
    EXPECT_EQ(state(other)["jobUrl"], "");

    // Another member cannot put that photo on her record; with her own
    // photo and an empty address the other card stays as it was.
    EXPECT_EQ(post("home/info/change/authentication", {{"realNameUrl", ""}, {"jobUrl", url}}, other)["success"], 0);
    EXPECT_EQ(state(other)["jobUrl"], "");
    const std::string hers = upload("img", photo, other)["message"];
    // Uploading identical bytes still produces a distinct address for each member.
    EXPECT_NE(hers, url);
    EXPECT_EQ(post("home/info/change/authentication", {{"realNameUrl", ""}, {"jobUrl", hers}}, other)["success"], 1);
    EXPECT_EQ(state(other)["jobUrl"], hers);
    EXPECT_EQ(state(other)["realNameUrl"], standin::demoIdcardURL());
}

TEST_F(DemoCertificationTest, RefusesWhatItCannotTake)
{
    const std::string kOwn = demoToken();
    // A wrong part name, bytes that are not a picture, and an application with both addresses
    // empty are each refused. The empty application leaves jobUrl empty.
    EXPECT_EQ(upload("imgs", "x", kOwn)["success"], 0);
    EXPECT_EQ(upload("img", "not a picture", kOwn)["success"], 0);
    Json empty = post("home/info/change/authentication", {{"realNameUrl", ""}, {"jobUrl", ""}}, kOwn);
    EXPECT_EQ(empty["success"], 0);
    EXPECT_EQ(state(kOwn)["jobUrl"], "");
}

}  // namespace
