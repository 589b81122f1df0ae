// What bodies held open cost the stand-in service: connections that declare
// the longest bodies a request may have and keep sending what never becomes
// a part hold nothing anyone else needs; uploads held open wait in files of
// their own, not in memory, and their files go when they drop and when the
// service starts again; one member's, or those of no member, take no more
// than their share of the spool, and bodies whose heads fail the cheap
// checks keep nothing past their buffer. Each beside a plain read and a
// correct login, or another member's upload, while the hostile client is
// still connected.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tests/tools/RawConnection.h"
#include "tests/tools/load/ProcessMemory.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMegabytes = 1024 * 1024;

// The service as the runner starts it, on a state folder of its own (its
// spool "spool" in it), its time limits long enough that only what the
// clients hold is tried here: a body must still bring 16 KB a second.
class StandinHeldBodiesTest : public DemoStateFixture {
protected:
    void SetUp() override
    {
        DemoStateFixture::SetUp();
        service_->setTimeLimits(
            {std::chrono::seconds(kStandinReplySeconds), std::chrono::seconds(kStandinReplySeconds)});
    }

    std::string spoolFolder() const { return state_ + "/spool"; }
    // The files in the spool folder and their bytes.
    size_t spooledFiles(uint64_t* bytes = nullptr) const
    {
        size_t files = 0;
        std::error_code error;
        for (fs::directory_iterator it(spoolFolder(), error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error)) {
                ++files;
                if (bytes) {
                    *bytes += it->file_size(error);
                }
            }
        }
        return files;
    }

    bool plainReadAnswered() { return post("forum/counts", {}).value("success", 0) == 1; }
    bool loginAnswered() { return !login("13800138000", "123456").empty(); }

    // A member's upload of a picture, a POST of hers, and a login beside them.
    void membersAnswered(const std::string& what)
    {
        SCOPED_TRACE(what);
        const std::string token = login("13800138000", "123456");
        ASSERT_FALSE(token.empty()) << "the login was refused";
        const std::string picture =
            platform::Image::solid(platform::Color::rgb(40, 90, 160), {64, 48}, 1)->jpegData(0.9);
        const Json uploaded = postFiles("img/uploads", {}, {{"imgs", picture}}, token);
        EXPECT_EQ(uploaded.value("success", 0), 1) << uploaded.dump();
        const Json feedback =
            post("feedback/add", {{"type", "1"}, {"userName", ""}, {"tel", ""}, {"content", "好用"}}, token);
        EXPECT_EQ(feedback.value("success", 0), 1) << feedback.dump();
        EXPECT_TRUE(plainReadAnswered());
    }
};

// Three connections with no token send the heads of service POSTs declaring
// 98 MB, 98 MB and 60 MB, then keep the minimum rate with a multipart
// preamble that never becomes a part: every login, upload and POST of a
// member beside them is answered as usual while they are all open, and
// nothing of their bodies is kept, in memory or in the spool.
TEST_F(StandinHeldBodiesTest, ThreeConnectionsDeclaringTheLongestBodiesHoldNothingAnyoneNeeds)
{
    const uint64_t declared[] = {StandinService::kBodyLimit, StandinService::kBodyLimit, 60 * kMegabytes};
    // Over one window of the minimum rate, and then some.
    const std::string preamble(2 * StandinService::kMinimumRate * kStandinReplySeconds, 'p');
    std::vector<std::unique_ptr<RawConnection>> held;
    for (const uint64_t length : declared) {
        held.push_back(std::make_unique<RawConnection>(service_->port()));
        ASSERT_TRUE(held.back()->connected());
        ASSERT_TRUE(held.back()->send(
            "POST /a2a/forum/counts HTTP/1.1\r\nHost: a\r\nContent-Type: multipart/form-data; boundary=never\r\n"
            "Content-Length: " +
            std::to_string(length) + "\r\n\r\n" + preamble));
    }
    ASSERT_TRUE(standinEventually([&] { return service_->load().connections >= held.size(); }));
    membersAnswered("beside the three");
    EXPECT_EQ(spooledFiles(), 0u);
    EXPECT_EQ(service_->load().spooledBytes, 0u);
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_FALSE(held[i]->closedNow()) << "connection " << i << " was closed before the others were answered";
    }
}

// Twenty connections each send an upload of twelve file parts of almost
// 8 MB, five for each of four members (each member's within her share of the
// spool), and hold the last part open: each waits in a file of its own in
// the spool folder, so the service grows by little; a plain read and a
// login are answered meanwhile. The files go when the connections drop, and
// a file a killed run would have left goes when the service starts again.
TEST_F(StandinHeldBodiesTest, TwentyUploadsHeldOpenWaitInFilesOfTheirOwnAndGoWhenTheyDrop)
{
    const std::string tokens[] = {login("13800138000", "123456"), tokenOf("100002"), tokenOf("100003"),
                                  tokenOf("100004")};
    ASSERT_FALSE(tokens[0].empty());
    const uint64_t partBytes = StandinService::kUploadLimit - 1024;
    const std::string part =
        "--held\r\nContent-Disposition: form-data; name=\"imgs\"; filename=\"a.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n" +
        std::string(partBytes, 'p') + "\r\n";
    const uint64_t declared = StandinService::kUploadParts * part.size() + 1000;
    const auto headOf = [&](const std::string& token) {
        return "POST /a2a/img/uploads HTTP/1.1\r\nHost: a\r\ntoken: " + token +
               "\r\nContent-Type: multipart/form-data; boundary=held\r\nContent-Length: " + std::to_string(declared) +
               "\r\n\r\n";
    };
    // Every part whole but the last, held open half sent.
    const std::string lastHalf = part.substr(0, part.size() - partBytes / 2 - 2);
    const uint64_t kept = (StandinService::kUploadParts - 1) * partBytes + partBytes / 2;
    const uint64_t before = residentBytes();
    resetPeak();
    std::vector<std::unique_ptr<RawConnection>> uploads;
    for (int i = 0; i < 20; ++i) {
        uploads.push_back(std::make_unique<RawConnection>(service_->port()));
        ASSERT_TRUE(uploads.back()->connected());
    }
    std::vector<char> sent(uploads.size(), 0);
    std::vector<std::thread> senders;
    for (size_t i = 0; i < uploads.size(); ++i) {
        senders.emplace_back([&, i] {
            bool open = uploads[i]->send(headOf(tokens[i % 4]));
            for (size_t n = 0; open && n + 1 < StandinService::kUploadParts; ++n) {
                open = uploads[i]->send(part);
            }
            sent[i] = open && uploads[i]->send(lastHalf) ? 1 : 0;
        });
    }
    for (auto& sender : senders) {
        sender.join();
    }
    for (size_t i = 0; i < uploads.size(); ++i) {
        ASSERT_TRUE(sent[i]) << "upload " << i << " was closed while it was sent";
    }
    const uint64_t spooled = uploads.size() * (kept - StandinService::kBodyBuffer);
    ASSERT_TRUE(standinEventually([&] { return service_->load().spooledBytes >= spooled; }))
        << "the service spooled " << service_->load().spooledBytes / kMegabytes << " MB";
    uint64_t fileBytes = 0;
    EXPECT_EQ(spooledFiles(&fileBytes), uploads.size());
    EXPECT_GE(fileBytes, spooled);
    const uint64_t grown = std::max(residentBytes(), peakBytes()) - before;
    EXPECT_LT(grown, 48 * kMegabytes) << "the service grew by " << grown / kMegabytes << " MB";
    EXPECT_TRUE(plainReadAnswered());
    EXPECT_TRUE(loginAnswered());
    for (size_t i = 0; i < uploads.size(); ++i) {
        EXPECT_FALSE(uploads[i]->closedNow()) << "upload " << i << " was closed before the read was answered";
    }

    uploads.clear();
    EXPECT_TRUE(standinEventually([&] { return spooledFiles() == 0 && service_->load().spooledBytes == 0; }))
        << spooledFiles() << " files left after the uploads dropped";
    // A killed run leaves its requests' files; the next start removes them.
    stopService();
    std::ofstream(spoolFolder() + "/body-Left01") << std::string(1000, 'l');
    ASSERT_EQ(spooledFiles(), 1u);
    startService(state_);
    EXPECT_EQ(spooledFiles(), 0u);
    EXPECT_TRUE(fs::is_directory(spoolFolder()));
    EXPECT_TRUE(plainReadAnswered());
    EXPECT_TRUE(loginAnswered());
}

// One member holds uploads open, each with a file part of 2.9 MB, more of
// them than the whole spool holds (a small spool here: 48 MB, a share of
// 6 MB): two of them wait in the spool, the rest are refused as they pass
// her share, and so is her next upload; another member's upload past its
// buffer is answered beside them, and a login too.
TEST_F(StandinHeldBodiesTest, OneMembersHeldBodiesLeaveAnotherMembersUploadAnswered)
{
    constexpr uint64_t kBudget = 48 * kMegabytes;
    constexpr uint64_t kShare = 6 * kMegabytes;
    service_->setSpoolBudget(kBudget);
    service_->setSpoolShare(kShare);
    const std::string token = login("13800138000", "123456");
    ASSERT_FALSE(token.empty());
    const uint64_t partBytes = 2900 * 1024;
    const std::string part =
        "--held\r\nContent-Disposition: form-data; name=\"imgs\"; filename=\"a.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n" +
        std::string(partBytes, 'p') + "\r\n--held--\r\n";
    const std::string head = "POST /a2a/img/uploads HTTP/1.1\r\nHost: a\r\ntoken: " + token +
                             "\r\nContent-Type: multipart/form-data; boundary=held\r\nContent-Length: " +
                             std::to_string(part.size() + 1000) + "\r\n\r\n";
    // Each held open in its epilogue, every byte of its part sent.
    std::vector<std::unique_ptr<RawConnection>> held;
    const auto holdOne = [&] {
        held.push_back(std::make_unique<RawConnection>(service_->port()));
        return held.back()->connected() && held.back()->send(head + part);
    };
    // Two that fit in her share, each once it is spooled.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(holdOne());
        ASSERT_TRUE(standinEventually([&] {
            return service_->load().spooledBytes >= (i + 1) * (partBytes - StandinService::kBodyBuffer);
        })) << "the service spooled "
            << service_->load().spooledBytes << " bytes";
    }
    // And more, that would take the whole spool.
    while (held.size() * partBytes <= kBudget + partBytes) {
        ASSERT_TRUE(holdOne());
    }
    ASSERT_TRUE(standinEventually([&] { return service_->load().connections >= held.size(); }));
    EXPECT_TRUE(plainReadAnswered());
    // Fields past the buffer: her upload's would pass her share.
    const std::string picture = platform::Image::solid(platform::Color::rgb(40, 90, 160), {64, 48}, 1)->jpegData(0.9);
    const Fields note = {{"note", std::string(600 * 1024, 'n')}};
    EXPECT_EQ(postFiles("img/uploads", note, {{"imgs", picture}}, token).value("message", ""),
              StandinService::kServiceBusy);
    const Json other = postFiles("img/uploads", note, {{"imgs", picture}}, tokenOf("100002"));
    EXPECT_EQ(other.value("success", 0), 1) << other.dump();
    EXPECT_TRUE(loginAnswered());
    EXPECT_LE(service_->load().spooledBytes, kShare);
    EXPECT_FALSE(held[0]->closedNow());
    EXPECT_FALSE(held[1]->closedNow());
}

// Bodies whose heads did not pass the checks that let a body past its
// buffer keep nothing past it, held open: a member's form with a token
// that names no one, a form to a path that only a demo reply answers; and
// the forms of no member held open beside them take at most their share.
// A member's upload past its buffer is answered beside them all.
TEST_F(StandinHeldBodiesTest, BodiesPastTheirBufferWaitOnlyForHeadsThatPassTheChecks)
{
    constexpr uint64_t kShare = 4 * kMegabytes;
    service_->setSpoolBudget(32 * kMegabytes);
    service_->setSpoolShare(kShare);
    const uint64_t formBytes = StandinService::kFormLimit - 1024;
    const auto formHead = [&](const std::string& path, const std::string& token) {
        return "POST /a2a/" + path + " HTTP/1.1\r\nHost: a\r\n" + (token.empty() ? "" : "token: " + token + "\r\n") +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(formBytes + 1) +
               "\r\n\r\n" + "content=" + std::string(formBytes - 8, 'c');
    };
    std::vector<std::unique_ptr<RawConnection>> held;
    const auto hold = [&](const std::string& request) {
        held.push_back(std::make_unique<RawConnection>(service_->port()));
        ASSERT_TRUE(held.back()->connected() && held.back()->send(request));
    };
    for (int i = 0; i < 4; ++i) {
        hold(formHead("feedback/add", "no-one-was-given-this"));
        hold(formHead("topic/questions", ""));
    }
    ASSERT_TRUE(standinEventually([&] { return service_->load().connections >= held.size(); }));
    membersAnswered("beside the bodies that may not pass their buffer");
    EXPECT_EQ(service_->load().spooledBytes, 0u);
    EXPECT_EQ(spooledFiles(), 0u);
    // Forms of no member (a login's path) held open: three that fit in
    // their share, each once it is spooled, then more than the whole spool.
    for (int i = 0; i < 32; ++i) {
        hold(formHead("home/login/index", ""));
        if (i < 3) {
            ASSERT_TRUE(standinEventually([&] {
                return service_->load().spooledBytes >= (i + 1) * (formBytes - StandinService::kBodyBuffer);
            })) << "the service spooled "
                << service_->load().spooledBytes << " bytes";
        }
    }
    ASSERT_TRUE(standinEventually([&] { return service_->load().connections >= held.size(); }));
    const std::string picture = platform::Image::solid(platform::Color::rgb(40, 90, 160), {64, 48}, 1)->jpegData(0.9);
    const Json upload =
        postFiles("img/uploads", {{"note", std::string(300 * 1024, 'n')}}, {{"imgs", picture}}, tokenOf("100002"));
    EXPECT_EQ(upload.value("success", 0), 1) << upload.dump();
    EXPECT_LE(service_->load().spooledBytes, kShare);
}

}  // namespace
