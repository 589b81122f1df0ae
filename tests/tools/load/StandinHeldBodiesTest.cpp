// What bodies held open cost the stand-in service: connections that declare
// the longest bodies a request may have and keep sending what never becomes
// a part hold nothing anyone else needs; uploads held open wait in files of
// their own, not in memory, and their files go when they drop and when the
// service starts again. Each beside a plain read and a correct login, while
// the hostile client is still connected.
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

// Twenty connections each send a member's upload of twelve file parts of
// almost 8 MB and hold the last part open: each waits in a file of its own
// in the spool folder, so the service grows by little; a plain read and a
// login are answered meanwhile. The files go when the connections drop, and
// a file a killed run would have left goes when the service starts again.
TEST_F(StandinHeldBodiesTest, TwentyUploadsHeldOpenWaitInFilesOfTheirOwnAndGoWhenTheyDrop)
{
    const std::string token = login("13800138000", "123456");
    ASSERT_FALSE(token.empty());
    const uint64_t partBytes = StandinService::kUploadLimit - 1024;
    const std::string part =
        "--held\r\nContent-Disposition: form-data; name=\"imgs\"; filename=\"a.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n" +
        std::string(partBytes, 'p') + "\r\n";
    const uint64_t declared = StandinService::kUploadParts * part.size() + 1000;
    const std::string head =
        "POST /a2a/img/uploads HTTP/1.1\r\nHost: a\r\ntoken: " + token +
        "\r\nContent-Type: multipart/form-data; boundary=held\r\nContent-Length: " + std::to_string(declared) +
        "\r\n\r\n";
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
            bool open = uploads[i]->send(head);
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

}  // namespace
