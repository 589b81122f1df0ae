// What one crowd of requests cannot do to another's turn in the stand-in
// service: one member's uploads of the largest pictures, each decoded and
// encoded again in its turn for seconds, hold no other member's small
// upload, nor do ten members' one each, all but one waiting for room,
// however many small uploads passed them before; a
// crowd of registrations, each hashing a password, holds no login, nor a
// crowd of one account's logins another account's.
// Through the demo's paths, as any client meets them. Each bound is the one
// a member waits at most; the crowd's requests still waiting are answered
// as the service stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/services/Crypto.h"
#include "tests/support/HostilePictures.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoCodes.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

using Clock = std::chrono::steady_clock;

// What another member waits at most beside a crowd (the bound).
constexpr auto kBeside = std::chrono::seconds(2);

// The demo service on a folder of its own, with the time limits set long
// (only the turns are tried here).
class MemberSharesLoadTest : public DemoStateFixture {
protected:
    void SetUp() override
    {
        DemoStateFixture::SetUp();
        // A turn's deadline too: every upload of a crowd goes, however long
        // the ones before it take on a loaded machine.
        StandinService::TimeLimits limits{std::chrono::seconds(kStandinReplySeconds),
                                          std::chrono::seconds(kStandinReplySeconds)};
        limits.turnDeadline = std::chrono::seconds(kStandinReplySeconds);
        service_->setTimeLimits(limits);
    }

    // Whether `count` requests wait for their turn, awaited.
    bool waitingForTurn(size_t count)
    {
        return standinEventually([&] { return service_->load().waitingForTurn >= count; });
    }

    // The seconds `send` took, its reply in `reply`.
    static double secondsOf(const std::function<Json()>& send, Json& reply)
    {
        const auto start = Clock::now();
        reply = send();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // The tokens of `count` members, none of them 100003 (whose upload is
    // sent beside the crowds): the demo's, then new accounts'.
    std::vector<std::string> membersTokens(size_t count)
    {
        std::vector<std::string> tokens = {demoToken(), tokenOf("100002"), tokenOf("100004"), tokenOf("100005"),
                                           tokenOf("100006")};
        tokens.resize(std::min(tokens.size(), count));
        while (tokens.size() < count) {
            const Json registered =
                registerAccount("1390024" + std::to_string(1000 + tokens.size()), "secret1", "新人");
            EXPECT_EQ(registered.value("success", 0), 1) << registered.dump();
            tokens.push_back(registered.value("message", ""));
        }
        return tokens;
    }

    // One upload each of `picture`, sent at once, by the members of `tokens`.
    std::vector<std::future<Json>> uploadEach(const std::vector<std::string>& tokens, const std::string& picture)
    {
        std::vector<std::future<Json>> uploads;
        for (const std::string& token : tokens) {
            uploads.push_back(std::async(std::launch::async, [this, token, &picture] {
                return postFiles("img/uploads", {}, {{"imgs", picture}}, token);
            }));
        }
        return uploads;
    }

    // Member 100003's upload of an 8 x 8 picture, sent while `uploads` wait:
    // answered within kBeside and kept. Then the service stops, and each of
    // `uploads` is kept or refused as it stops.
    void expectSmallUploadAnsweredBeside(std::vector<std::future<Json>>& uploads, const char* whose,
                                         const char* waiting)
    {
        const std::string small = platform::Image::solid(platform::Color::rgb(40, 90, 160), {8, 8}, 1)->pngData();
        const std::string token = tokenOf("100003");
        Json reply;
        const double seconds = secondsOf([&] { return postFiles("img/uploads", {}, {{"imgs", small}}, token); }, reply);
        EXPECT_EQ(reply.value("success", 0), 1) << reply.dump();
        EXPECT_LT(seconds, std::chrono::duration<double>(kBeside).count())
            << "the " << whose << " upload waited " << seconds << " s";
        RecordProperty("smallUploadMilliseconds", std::to_string(int(seconds * 1000)));
        std::printf("the %s upload took %.0f ms with %zu of %s waiting\n", whose, seconds * 1000,
                    service_->load().waitingForTurn, waiting);
        const auto kept = world_->uploadOf("100003", reply.value("message", ""));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->width, 8);

        service_->stop();
        for (auto& upload : uploads) {
            const Json answer = upload.get();
            EXPECT_TRUE(answer.value("success", 0) == 1 || answer.value("message", "") == StandinService::kServiceBusy)
                << answer.dump();
        }
    }
};

// One member sends eight uploads at once, each of a 4898 x 4898 PNG (24
// megapixels, a few hundred kilobytes of a grey gradient), which the demo's
// upload path decodes and encodes again from its pixels: about 290 MB and
// seconds each, so one of them runs at a time and the others wait. Another
// member's upload of an 8 x 8 picture, sent once they wait, is answered
// within two seconds, kept. (In one queue for everyone it waited behind
// every one of them.)
TEST_F(MemberSharesLoadTest, AnotherMembersSmallUploadIsAnsweredBesideOneMembersCrowdOfLargePictures)
{
    const std::string large = testing_support::pngWithChunks(4898, {});
    ASSERT_LT(large.size(), 2u * 1024 * 1024);
    const std::string crowd = demoToken();
    std::vector<std::future<Json>> uploads;
    constexpr int kCrowd = 8;
    for (int i = 0; i < kCrowd; ++i) {
        uploads.push_back(std::async(std::launch::async, [&] {
            return postFiles("img/uploads", {}, {{"imgs", large}}, crowd);
        }));
    }
    ASSERT_TRUE(waitingForTurn(kCrowd - 1)) << service_->load().waitingForTurn << " wait for their turn";
    expectSmallUploadAnsweredBeside(uploads, "other member's", "the crowd");
}

// Ten members send an upload each, at once, of a 4898 x 4898 PNG of zero
// pixels (23 KB; about 290 MB decoded and encoded again): one runs at a
// time, the others wait for room in the turns' memory. An eleventh member's
// upload of an 8 x 8 picture, sent once they wait, fits beside the one
// running and is answered within two seconds, kept. (When no share started
// past one that waited for room, it waited behind all ten: 17.8 s.)
TEST_F(MemberSharesLoadTest, AnEleventhMembersSmallUploadIsAnsweredBesideTenMembersLargePictures)
{
    const std::string large = testing_support::blankPng(4898);
    ASSERT_LT(large.size(), 64u * 1024);
    const std::vector<std::string> tokens = membersTokens(10);
    ASSERT_FALSE(HasFailure());
    std::vector<std::future<Json>> uploads = uploadEach(tokens, large);
    ASSERT_TRUE(waitingForTurn(tokens.size() - 1)) << service_->load().waitingForTurn << " wait for their turn";
    expectSmallUploadAnsweredBeside(uploads, "eleventh member's", "the ten");
}

// Ten members' uploads at once of a 4898 x 4898 PNG of zero pixels, as
// above: one runs at a time, nine wait for room. Eight other members'
// uploads of an 8 x 8 picture, one after another, each pass them; then a
// ninth member's small upload is answered within two seconds, kept: the
// small pictures take a room of their own, which the large ones do not
// wait for, and passing them there uses up none of their passes. (When
// each small upload counted as passing every large one waiting, the ninth
// waited behind all ten: 18.6 s.)
TEST_F(MemberSharesLoadTest, ANinthSmallUploadAfterEightPassedTenMembersLargePicturesIsAnsweredWithinTwoSeconds)
{
    const std::string large = testing_support::blankPng(4898);
    ASSERT_LT(large.size(), 64u * 1024);
    const std::string small = platform::Image::solid(platform::Color::rgb(160, 90, 40), {8, 8}, 1)->pngData();
    constexpr size_t kLarge = 10;
    constexpr size_t kPassing = 8;
    const std::vector<std::string> tokens = membersTokens(kLarge + kPassing);
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> largeOnes(tokens.begin(), tokens.begin() + kLarge);
    std::vector<std::future<Json>> uploads = uploadEach(largeOnes, large);
    ASSERT_TRUE(waitingForTurn(kLarge - 1)) << service_->load().waitingForTurn << " wait for their turn";
    for (size_t i = kLarge; i < tokens.size(); ++i) {
        const Json passing = postFiles("img/uploads", {}, {{"imgs", small}}, tokens[i]);
        ASSERT_EQ(passing.value("success", 0), 1) << passing.dump();
    }
    expectSmallUploadAnsweredBeside(uploads, "ninth small", "the ten");
}

// The bound of a request that waits for a password's hash or two beside a
// crowd: two seconds, or four hashes on a machine so loaded that one takes
// more than half a second (measured here, beside the crowd).
Clock::duration hashingBound()
{
    const auto hashStart = Clock::now();
    const auto cost = standin::DemoWorld::kPasswordCost;
    platform::crypto::scrypt("secret1", "0123456789abcdef", cost.n, cost.r, cost.p, 32);
    return std::max<Clock::duration>(kBeside, 4 * (Clock::now() - hashStart));
}

// Eight hundred right logins at once to one account, each hashing its
// password in a turn: another account's login, sent once most of them wait
// for theirs, is answered within two seconds (or four hashes; see
// hashingBound), with its token: it waits for one of the crowd's hashes
// under way at most, then hashes its own. (When every login was in one
// share it waited behind the crowd: 12.7 s.)
TEST_F(MemberSharesLoadTest, AnotherAccountsLoginBesideEightHundredLoginsToOneAccountIsAnsweredWithinTwoSeconds)
{
    const std::string other = "13900251000";
    const Json registered = registerAccount(other, "secret1", "新人");
    ASSERT_EQ(registered.value("success", 0), 1) << registered.dump();
    auto loginTo = [&](const std::string& phone, const std::string& password) {
        return post("home/login/index",
                    {{"staffCode", phone}, {"password", platform::crypto::hex(platform::crypto::md5(password), true)}});
    };
    constexpr int kLogins = 800;
    std::vector<std::future<Json>> logins;
    for (int i = 0; i < kLogins; ++i) {
        logins.push_back(std::async(std::launch::async, [&] { return loginTo("13800138000", "123456"); }));
    }
    ASSERT_TRUE(waitingForTurn(kLogins / 2)) << service_->load().waitingForTurn << " wait for their turn";
    const auto bound = hashingBound();

    Json reply;
    const double seconds = secondsOf([&] { return loginTo(other, "secret1"); }, reply);
    EXPECT_EQ(reply.value("success", 0), 1) << reply.dump();
    EXPECT_FALSE(reply.value("message", "").empty()) << "the login's token";
    EXPECT_LT(seconds, std::chrono::duration<double>(bound).count()) << "the login waited " << seconds << " s";
    RecordProperty("loginMilliseconds", std::to_string(int(seconds * 1000)));
    std::printf("the other account's login took %.0f ms with %zu of the crowd waiting (its bound %.0f ms)\n",
                seconds * 1000, service_->load().waitingForTurn,
                std::chrono::duration<double, std::milli>(bound).count());

    // The crowd's logins: answered with a token, or refused as the service stops.
    service_->stop();
    for (auto& login : logins) {
        const Json answer = login.get();
        EXPECT_TRUE(answer.value("success", 0) == 1 || answer.value("message", "") == StandinService::kServiceBusy)
            << answer.dump();
    }
}

// Two hundred and fifty registrations at once, each with its code (so each
// hashes its password in a turn): a login sent once most of them wait for
// theirs is answered within two seconds, with its token; on a machine so
// loaded that a password's hash takes more than half a second (measured
// here, beside the registrations), within four of them: it hashes its own
// beside two of theirs and waits for a few of their handlers. (In one queue
// for every password it waited behind all of them, some eighty hashes.)
TEST_F(MemberSharesLoadTest, ALoginBesideTwoHundredAndFiftyRegistrationsIsAnsweredWithinTwoSeconds)
{
    constexpr int kRegistrations = 250;
    auto phone = [](int i) { return "1390023" + std::to_string(1000 + i); };
    for (int i = 0; i < kRegistrations; ++i) {
        post("home/register/newIndex", {{"no", phone(i)}});
    }
    std::vector<std::future<Json>> registrations;
    for (int i = 0; i < kRegistrations; ++i) {
        registrations.push_back(std::async(std::launch::async, [&, i] {
            return post(
                "home/register/newConfirm",
                {{"no", phone(i)}, {"pwd", "secret1"}, {"userName", "新人"}, {"code", standin::DemoCodes::kDemoCode}});
        }));
    }
    ASSERT_TRUE(waitingForTurn(kRegistrations / 2)) << service_->load().waitingForTurn << " wait for their turn";
    const auto bound = hashingBound();

    Json reply;
    const double seconds = secondsOf(
        [&] {
            return post("home/login/index",
                        {{"staffCode", "13800138000"},
                         {"password", platform::crypto::hex(platform::crypto::md5("123456"), true)}});
        },
        reply);
    EXPECT_EQ(reply.value("success", 0), 1) << reply.dump();
    EXPECT_FALSE(reply.value("message", "").empty()) << "the login's token";
    EXPECT_LT(seconds, std::chrono::duration<double>(bound).count()) << "the login waited " << seconds << " s";
    RecordProperty("loginMilliseconds", std::to_string(int(seconds * 1000)));
    std::printf("the login took %.0f ms with %zu registrations waiting (its bound %.0f ms)\n", seconds * 1000,
                service_->load().waitingForTurn, std::chrono::duration<double, std::milli>(bound).count());

    // The registrations: kept, or refused as the service stops.
    service_->stop();
    for (auto& registration : registrations) {
        const Json answer = registration.get();
        EXPECT_TRUE(answer.value("success", 0) == 1 || answer.value("message", "") == StandinService::kServiceBusy)
            << answer.dump();
    }
}

}  // namespace
