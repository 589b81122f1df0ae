// What a reader that takes its answer slowly, but above the minimum rate,
// gets from the stand-in service: every byte of it, on a connection kept
// alive and on one closed after it, however much of it the kernel holds
// once the server has written it, and however its taking comes in steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/LoopTest.h"
#include "tests/tools/RawConnection.h"
#include "tools/standin/StandinService.h"

using standin::StandinService;

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kKilobyte = 1024;

// A served file larger than what the kernel queues of an answer (megabytes
// on the loopback interface), the service's time limits scaled down: a
// second for a head and the library's time without a byte, five for a rate
// window (long enough that a reader paused on a loaded machine keeps its
// rate over it), 256 KB a second the minimum rate.
class StandinSlowReadersTest : public ::testing::Test {
protected:
    static constexpr uint64_t kMinimumRate = 256 * kKilobyte;
    static constexpr uint64_t kFileBytes = 6 * 1024 * kKilobyte;

    void SetUp() override
    {
        folder_ = testing_support::makeTempFolder("standin-slow-readers");
        content_.resize(kFileBytes);
        for (size_t i = 0; i < content_.size(); ++i) {
            content_[i] = char('a' + (i * 7 + i / 4096) % 26);
        }
        std::ofstream(folder_ + "/large.bin", std::ios::binary) << content_;
        service_ = std::make_unique<StandinService>(LUNAVY_SOURCE_DIR "/resources/demo");
        ASSERT_TRUE(service_->serveFolder("/large", folder_));
        service_->setTimeLimits(
            {std::chrono::seconds(1), std::chrono::seconds(5), kMinimumRate, std::chrono::seconds(1)});
        ASSERT_TRUE(service_->start());
    }
    void TearDown() override
    {
        service_->stop();
        fs::remove_all(folder_);
    }

    // Reads on `connection` at `rate` bytes a second (as a slow network
    // would bring them, the pace kept over the whole read) until `count`
    // answers are whole or the service closes the connection; what came.
    // With a `step`, what the rate brings over each step is taken at its
    // start, at once.
    static std::string readAt(RawConnection& connection, uint64_t rate, int count,
                              std::chrono::milliseconds step = std::chrono::milliseconds(0))
    {
        std::string received;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(kStandinReplySeconds)) {
            auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            if (step.count() > 0) {
                elapsed = (elapsed / step + 1) * step;
            }
            const uint64_t due = rate * uint64_t(elapsed.count()) / 1000;
            while (received.size() < due) {
                const int n = connection.readSome(std::min<uint64_t>(due - received.size(), 16 * kKilobyte), &received);
                if (n < 0) {
                    return received;
                }
                if (n == 0) {
                    break;
                }
            }
            if (answersLength(received, count) > 0) {
                return received;
            }
            // A slow network's pace, not a wait for an event (a step
            // taken at once: what the socket has room for comes in a moment).
            std::this_thread::sleep_for(std::chrono::milliseconds(received.size() < due ? 1 : 20));
        }
        return received;
    }

    // The bytes of the first `count` answers in `received`, 0 until they are all whole.
    static size_t answersLength(const std::string& received, int count)
    {
        size_t at = 0;
        for (int i = 0; i < count; ++i) {
            const size_t end = received.find("\r\n\r\n", at);
            const size_t length = received.find("Content-Length: ", at);
            if (end == std::string::npos || length == std::string::npos || length > end) {
                return 0;
            }
            at = end + 4 + std::stoul(received.substr(length + 16));
            if (received.size() < at) {
                return 0;
            }
        }
        return at;
    }

    std::string folder_;
    std::string content_;
    std::unique_ptr<StandinService> service_;
};

// The file read at 6.25 times the minimum rate on a connection kept alive
// (100 KB a second beside 16), with the next request sent behind it, and at
// 1.25 times it on one that asks to be closed (20 KB a second beside 16):
// each arrives whole, though the server has written the last of it long
// before the reader takes it, and the next request is answered after it.
TEST_F(StandinSlowReadersTest, AReaderAboveTheMinimumRateGetsTheWholeAnswer)
{
    const std::string request = "GET /large/large.bin HTTP/1.1\r\nHost: a\r\n";
    const struct {
        const char* name;
        uint64_t rate;
        std::string requests;
        int answers;
    } cases[] = {
        {"kept alive", kMinimumRate * 100 / 16,
         request + "\r\n" + "GET /files/broadcast/1.wav HTTP/1.1\r\nHost: a\r\n\r\n", 2},
        {"closed after it", kMinimumRate * 20 / 16, request + "Connection: close\r\n\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A small receive buffer: the reader's pace holds the answer back in
        // the server's queue, not in the reader's kernel.
        RawConnection reader(service_->port(), 16 * kKilobyte);
        ASSERT_TRUE(reader.connected());
        ASSERT_TRUE(reader.send(c.requests));
        const std::string received = readAt(reader, c.rate, c.answers);
        const std::string first = received.substr(0, answersLength(received, 1));
        ASSERT_EQ(RawConnection::statusOf(received), 200) << received.substr(0, 200);
        const std::string body = RawConnection::bodyOf(first);
        EXPECT_EQ(body.size(), content_.size()) << "the reader got " << received.size() << " bytes";
        EXPECT_TRUE(body == content_) << "the answer's bytes differ from the file's";
        if (c.answers == 2) {
            EXPECT_EQ(RawConnection::statusOf(received.substr(first.size())), 200) << "the next request's answer";
        } else {
            EXPECT_TRUE(reader.closedWithin(std::chrono::seconds(kStandinReplySeconds)));
        }
    }
}

// The file read at 17 and at 20 KB a second beside 16 (1.0625 and 1.25
// times the minimum rate) in steps, as the kernel batches what a slow link
// acknowledges (a 2 MB picture read at 20 KB a second was taken about
// 100 KB every 5 s): each step takes at once what the rate brings over
// three quarters of a window, so a window sees one step or two, and one
// alone is less than its share. On a connection kept alive and on one
// closed after it, each arrives whole: the rate is judged over the answer,
// what one window took beyond its share carried into the next (judged over
// each window alone, the second window, which sees one step, cut the
// reader). A reader that takes in the same steps at half the minimum rate
// is still cut, long before it has half. Scaled down: 512 KB a second the
// minimum rate, a second its window (the file takes 10 to 12 s to read).
TEST_F(StandinSlowReadersTest, AReaderWhoseTakingComesInStepsIsJudgedOverTheWholeAnswer)
{
    constexpr uint64_t kRate = 2 * kMinimumRate;
    constexpr auto kWindow = std::chrono::seconds(1);
    // (The next head's deadline long: the last step's bytes wait in the
    // reader's buffer for their turn, the server's queue empty meanwhile.)
    service_->setTimeLimits({std::chrono::seconds(kStandinReplySeconds), kWindow, kRate, std::chrono::seconds(1)});
    const std::string request = "GET /large/large.bin HTTP/1.1\r\nHost: a\r\n";
    const struct {
        const char* name;
        uint64_t rate;
        bool close;
        bool whole;
    } cases[] = {
        {"17 KB a second, kept alive", kRate * 17 / 16, false, true},
        {"17 KB a second, closed after it", kRate * 17 / 16, true, true},
        {"20 KB a second, kept alive", kRate * 20 / 16, false, true},
        {"20 KB a second, closed after it", kRate * 20 / 16, true, true},
        {"8 KB a second, kept alive", kRate * 8 / 16, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection reader(service_->port(), 16 * kKilobyte);
        ASSERT_TRUE(reader.connected());
        ASSERT_TRUE(reader.send(request + (c.close ? "Connection: close\r\n\r\n" : "\r\n")));
        const std::string received =
            readAt(reader, c.rate, 1, std::chrono::duration_cast<std::chrono::milliseconds>(kWindow) * 3 / 4);
        ASSERT_EQ(RawConnection::statusOf(received), 200) << received.substr(0, 200);
        const std::string body = RawConnection::bodyOf(received);
        if (c.whole) {
            EXPECT_EQ(body.size(), content_.size()) << "the reader got " << received.size() << " bytes";
            EXPECT_TRUE(body == content_) << "the answer's bytes differ from the file's";
            if (c.close) {
                EXPECT_TRUE(reader.closedWithin(std::chrono::seconds(kStandinReplySeconds)));
            } else {
                EXPECT_FALSE(reader.closedNow()) << "the connection kept alive was closed";
            }
        } else {
            EXPECT_LT(body.size(), content_.size() / 2) << "the reader below the rate got its answer";
            EXPECT_TRUE(reader.closedNow()) << "the reader below the rate was not cut";
        }
    }
}

}  // namespace
