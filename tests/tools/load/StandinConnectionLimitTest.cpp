// What one client that holds every connection of the stand-in service, and
// keeps connects waiting to take each one freed, cannot do to it: keep
// another client out. Its idle connections kept alive are closed for the
// clients that wait, the longest idle first, so another client's read and
// login are answered within two seconds.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "platform/services/Crypto.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tests/tools/RawConnection.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

using Clock = std::chrono::steady_clock;

// What another client waits at most (the bound).
constexpr auto kHoggedBound = std::chrono::seconds(2);

// The bytes of the first answer in `received`, 0 until it is whole.
size_t firstAnswerLength(const std::string& received)
{
    const size_t end = received.find("\r\n\r\n");
    const size_t length = received.find("Content-Length: ");
    if (end == std::string::npos || length == std::string::npos || length > end) {
        return 0;
    }
    const size_t whole = end + 4 + std::stoul(received.substr(length + 16));
    return received.size() >= whole ? whole : 0;
}

// One client's connections: as many as the service takes kept alive, each
// asking for a member's record every second and reading its answer, and
// `waiting` more made, each with its request sent, waiting to be taken; one
// that is taken is held from then on, another made in its stead, and one
// the service closes is made again (as a client that wants every connection
// does).
class Hog {
public:
    Hog(int port, size_t waiting) : port_(port), waiting_(waiting)
    {
        const std::string body = standinFormOf(signedStandinFields({{"pomar", "10086"}}));
        request_ =
            "POST /a2a/sysUser/allUserInfo HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    ~Hog() { stop(); }

    // Runs it on a thread of its own.
    void start()
    {
        thread_ = std::thread([this] { run(); });
    }
    void stop()
    {
        stopping_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // The connections that were taken, all told; the answers it read.
    size_t taken() const { return taken_; }
    size_t answers() const { return answers_; }

private:
    struct Held {
        std::unique_ptr<RawConnection> connection;
        std::string received;
        bool answered = false;  // it had an answer (it was taken)
        bool asking = true;
        Clock::time_point asked = Clock::now();
    };

    void connect()
    {
        Held held;
        held.connection = std::make_unique<RawConnection>(port_);
        held.connection->send(request_);
        connections_.push_back(std::move(held));
    }

    // Every 10 ms: reads the answers that came, asks again a second after
    // the last, makes a connection for each one closed or taken.
    void run()
    {
        while (!stopping_) {
            while (connections_.size() < held_ + waiting_) {
                connect();
            }
            for (auto it = connections_.begin(); it != connections_.end();) {
                Held& held = *it;
                const int read = held.asking ? held.connection->readSome(64 * 1024, &held.received) : 0;
                if (read < 0 || (!held.asking && Clock::now() - held.asked >= std::chrono::seconds(1) &&
                                 !held.connection->send(request_))) {
                    held_ -= held.answered ? 1 : 0;
                    it = connections_.erase(it);
                    continue;
                }
                if (held.asking && firstAnswerLength(held.received) > 0) {
                    held.received.clear();
                    held.asking = false;
                    ++answers_;
                    if (!held.answered) {
                        held.answered = true;
                        ++held_;
                        ++taken_;
                    }
                } else if (!held.asking && Clock::now() - held.asked >= std::chrono::seconds(1)) {
                    held.asking = true;  // sent above
                    held.asked = Clock::now();
                }
                ++it;
            }
            // A client's pace, not a wait for an event.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const int port_;
    const size_t waiting_;
    std::string request_;
    std::vector<Held> connections_;
    size_t held_ = 0;  // those taken, still open
    std::atomic<size_t> taken_{0};
    std::atomic<size_t> answers_{0};
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

// The demo service taking at most kLimit connections (few sockets for the
// test), its time limits long (only the number of connections is tried).
class StandinConnectionLimitTest : public DemoStateFixture {
protected:
    static constexpr unsigned kLimit = 48;

    void SetUp() override
    {
        DemoStateFixture::SetUp();
        stopService();
        service_ = std::make_unique<StandinService>(std::string(LUNAVY_SOURCE_DIR) + "/resources/demo");
        world_ = installDemoHandlers(*service_, state_);
        service_->setTimeLimits(
            {std::chrono::seconds(kStandinReplySeconds), std::chrono::seconds(kStandinReplySeconds)});
        service_->setConnectionLimit(kLimit);
        ASSERT_TRUE(service_->start());
    }

    // A signed POST of another client, waiting 20 s at most; its reply, and
    // the seconds it took.
    Json postBeside(const std::string& path, std::vector<std::pair<std::string, std::string>> fields, double& seconds)
    {
        httplib::Client client("127.0.0.1", service_->port());
        client.set_connection_timeout(20);
        client.set_read_timeout(20);
        client.set_write_timeout(20);
        const auto start = Clock::now();
        const auto res = client.Post(("/a2a/" + path).c_str(), standinFormOf(signedStandinFields(std::move(fields))),
                                     "application/x-www-form-urlencoded");
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return standinReply(res, "POST /a2a/" + path);
    }
};

// One client holds every connection kept alive, each asking every second
// (idle between its answers), and keeps thirty connects waiting to take
// each one freed. Another client's read and login, each on a connection of
// its own, are answered within two seconds (on a machine so loaded that a
// password's hash takes more than half a second, within four of them). (Its
// idle connections never closed for it, another client waited until the
// hog let one go: every read timed out.)
TEST_F(StandinConnectionLimitTest, AnotherClientIsAnsweredWithinTwoSecondsBesideOneHoldingEveryConnection)
{
    ASSERT_EQ(service_->load().connectionLimit, kLimit);
    Hog hog(service_->port(), 30);
    hog.start();
    // Every connection taken, and asked on again.
    ASSERT_TRUE(standinEventually([&] { return service_->load().connections >= kLimit; }))
        << "the service took " << service_->load().connections;
    ASSERT_TRUE(standinEventually([&] { return hog.taken() >= kLimit && hog.answers() >= 3 * kLimit; }))
        << hog.taken() << " connections taken, " << hog.answers() << " answers";

    const auto hashStart = Clock::now();
    const auto cost = standin::DemoWorld::kPasswordCost;
    platform::crypto::scrypt("secret1", "0123456789abcdef", cost.n, cost.r, cost.p, 32);
    const auto loginBound = std::max<Clock::duration>(kHoggedBound, 4 * (Clock::now() - hashStart));

    double readSeconds = 0;
    const Json read = postBeside("sysUser/allUserInfo", {{"pomar", "10086"}}, readSeconds);
    EXPECT_EQ(read.value("success", 0), 1) << read.dump();
    EXPECT_LT(readSeconds, std::chrono::duration<double>(kHoggedBound).count())
        << "the read waited " << readSeconds << " s";
    double loginSeconds = 0;
    const Json login = postBeside(
        "home/login/index",
        {{"staffCode", "13800138000"}, {"password", platform::crypto::hex(platform::crypto::md5("123456"), true)}},
        loginSeconds);
    EXPECT_EQ(login.value("success", 0), 1) << login.dump();
    EXPECT_LT(loginSeconds, std::chrono::duration<double>(loginBound).count())
        << "the login waited " << loginSeconds << " s";
    std::printf("beside %u held connections and 30 waiting: the read took %.0f ms, the login %.0f ms\n", kLimit,
                readSeconds * 1000, loginSeconds * 1000);
    hog.stop();
}

}  // namespace
