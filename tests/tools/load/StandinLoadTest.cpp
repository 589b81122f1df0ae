// What one client with many connections and many requests at once cannot
// do to the stand-in service: hold every connection it takes, or take every
// worker with pictures that decode to far more than they weigh (bodies it
// never ends: StandinHeldBodiesTest.cpp). Each test reads the service beside
// the hostile client, while that client is still connected.
#include <gtest/gtest.h>
#include <zlib.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "tests/tools/RawConnection.h"
#include "tests/tools/StandinPost.h"
#include "tests/tools/load/ProcessMemory.h"
#include "tools/standin/StandinService.h"

// The service's memory is measured here (ProcessMemory.h): the address
// sanitizer keeps freed memory in a quarantine (256 MB by default) that
// would count as the service's, so the quarantine of this executable is
// kept small.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}

using platform::Json;
using standin::StandinService;

namespace {

constexpr uint64_t kMegabyte = 1024 * 1024;

// A plain read as any member makes it: answered, and within a generous bound.
bool readAnswered(int port)
{
    std::vector<std::pair<std::string, std::string>> fields = {{"page", "1"}, {"ts", "1700000001"}};
    fields.emplace_back("sign", StandinService::expectedSign(fields));
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(30);
    client.set_read_timeout(30);
    const auto res = client.Post("/a2a/read", "page=1&ts=1700000001&sign=" + fields.back().second,
                                 "application/x-www-form-urlencoded");
    return res && res->status == 200 && Json::parse(res->body, nullptr, false).value("success", 0) == 1;
}

void answerRead(StandinService& service)
{
    service.setHandler("read", [](const standin::ServiceRequest& request, Json& reply) {
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", {{"page", request.parameter("page")}}}};
    });
}

// A bare service with a read, a path that takes uploads and the demo's files.
class StandinLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service_ = std::make_unique<StandinService>(LUNAVY_SOURCE_DIR "/resources/demo");
        answerRead(*service_);
        service_->setUploadHandler("upload", [](const standin::ServiceRequest& request, Json& reply) {
            reply = {{"success", 1}, {"code", 1}, {"message", std::to_string(request.files.size())}, {"data", nullptr}};
        });
        ASSERT_TRUE(service_->start());
    }
    void TearDown() override { service_->stop(); }

    int port() const { return service_->port(); }

    std::unique_ptr<StandinService> service_;
};

// One client keeps 600 connections: 300 that send nothing, 260 that send a
// head a byte at a time, 40 that ask for 40 broadcasts each and read none.
// Every read beside them is answered while they are all still open (the
// time limits set long, so that only their number is tried here).
TEST_F(StandinLoadTest, SixHundredHeldConnectionsLeaveEveryOtherRequestAnswered)
{
    service_->setTimeLimits({std::chrono::seconds(kStandinReplySeconds), std::chrono::seconds(kStandinReplySeconds)});
    std::string broadcasts;
    for (int i = 0; i < 40; ++i) {
        broadcasts += "GET /files/broadcast/3.wav HTTP/1.1\r\nHost: a\r\n\r\n";
    }
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 600; ++i) {
        const bool reader = i % 15 == 0;
        held.push_back(std::make_unique<RawConnection>(port(), reader ? 4096 : 0));
        ASSERT_TRUE(held.back()->connected()) << "connection " << i;
        if (reader) {
            ASSERT_TRUE(held.back()->send(broadcasts));
        } else if (i % 2 == 1) {
            ASSERT_TRUE(held.back()->send("P"));
        }
    }
    ASSERT_TRUE(standinEventually([&] { return service_->load().connections >= held.size(); }))
        << "the service took " << service_->load().connections << " of them";
    for (auto& connection : held) {
        connection->send("O");  // one more byte of a head that never ends (the readers' ask for more)
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(readAnswered(port())) << "read " << i;
    }
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_FALSE(held[i]->closedNow()) << "connection " << i << " was closed before the reads were answered";
    }
}

uint32_t bigEndianCrc(const std::string& bytes)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

std::string bigEndian(uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string pngChunk(const std::string& type, const std::string& data)
{
    return bigEndian(uint32_t(data.size())) + type + data + bigEndian(bigEndianCrc(type + data));
}

// A picture bomb: a black-and-white PNG of `side` x `side` pixels that
// weighs a few kilobytes and decodes to `side` x `side` x 4 bytes.
std::string pictureBomb(uint32_t side)
{
    const size_t row = 1 + (side + 7) / 8;  // a filter byte, then a bit a pixel
    const std::string pixels(row * side, '\0');
    uLongf packed = compressBound(uLong(pixels.size()));
    std::string compressed(packed, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &packed, reinterpret_cast<const Bytef*>(pixels.data()),
              uLong(pixels.size()), 9);
    compressed.resize(packed);
    const std::string header = bigEndian(side) + bigEndian(side) + std::string("\x01\x00\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed) +
           pngChunk("IEND", "");
}

// A signed upload of three picture bombs to "upload", as raw bytes.
std::string bombUpload(const std::string& bomb)
{
    std::vector<std::pair<std::string, std::string>> fields = {{"ts", "1700000001"}};
    fields.emplace_back("sign", StandinService::expectedSign(fields));
    std::string body;
    for (const auto& [name, value] : fields) {
        body += "--bomb\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    }
    for (int i = 0; i < 3; ++i) {
        body +=
            "--bomb\r\nContent-Disposition: form-data; name=\"imgs\"; filename=\"b.png\"\r\n"
            "Content-Type: image/png\r\n\r\n" +
            bomb + "\r\n";
    }
    body += "--bomb--\r\n";
    return "POST /a2a/upload HTTP/1.1\r\nHost: a\r\nContent-Type: multipart/form-data; boundary=bomb\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Forty uploads at once, each of three 4000 x 4000 pictures of a few
// kilobytes: the pictures are decoded only in their request's turn, at most
// a few at once, and the uploads that wait for theirs hold no worker, so a
// read beside them is answered while the turns they may take are all taken
// (uploads with no member share one part of the turns: every turn but
// one); the service's memory grows by what a few decodings hold. Stopping
// the service answers the uploads still waiting.
TEST_F(StandinLoadTest, FortyPictureBombsWaitForTheirTurnsHoldingNoWorker)
{
    service_->setTimeLimits({std::chrono::seconds(kStandinReplySeconds), std::chrono::seconds(kStandinReplySeconds)});
    const std::string bomb = pictureBomb(4000);
    ASSERT_LT(bomb.size(), 16u * 1024);

    const std::string upload = bombUpload(bomb);
    std::mutex mutex;
    std::condition_variable changed;
    int turns = 0;
    int checks = 0;
    bool release = false;
    service_->setPreparationHook([&](const standin::ServiceRequest&) {
        std::unique_lock lock(mutex);
        ++turns;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(kStandinReplySeconds), [&] { return release; });
    });
    service_->setPictureCheckHook([&] {
        std::lock_guard lock(mutex);
        ++checks;
        changed.notify_all();
    });
    const uint64_t before = residentBytes();
    resetPeak();
    std::vector<std::unique_ptr<RawConnection>> uploads;
    for (int i = 0; i < 40; ++i) {
        uploads.push_back(std::make_unique<RawConnection>(port()));
        ASSERT_TRUE(uploads.back()->connected() && uploads.back()->send(upload));
    }
    const int taken = StandinService::kPreparations - 1;
    const size_t waiting = 40 - taken;
    ASSERT_TRUE(standinEventually([&] { return service_->load().waitingForTurn == waiting; }))
        << service_->load().waitingForTurn << " wait for their turn";
    EXPECT_TRUE(readAnswered(port())) << "a read beside the uploads";
    {
        std::unique_lock lock(mutex);
        EXPECT_EQ(turns, taken) << "the turns were all taken while the read was answered";
        EXPECT_EQ(checks, 0) << "a picture was decoded outside its turn";
        release = true;
        changed.notify_all();
        // The turns decode their requests' pictures together; one goes on with the next.
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(kStandinReplySeconds),
                                     [&] { return checks > taken; }));
    }
    const uint64_t grown = std::max(residentBytes(), peakBytes()) - before;
    EXPECT_LT(grown, 600 * kMegabyte) << "the service grew by " << grown / kMegabyte << " MB";
    // Stopping answers the uploads that still wait for their turn.
    service_->stop();
    size_t refused = 0;
    for (auto& connection : uploads) {
        const Json reply = Json::parse(
            RawConnection::bodyOf(connection->read(std::chrono::seconds(kStandinReplySeconds))), nullptr, false);
        refused += reply.is_object() && reply.value("message", "") == StandinService::kServiceBusy ? 1 : 0;
    }
    EXPECT_GT(refused, waiting / 2);
}

}  // namespace
