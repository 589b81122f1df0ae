// What one client that holds every connection of the stand-in service, and
// keeps connects waiting to take each one freed, cannot do to it: keep
// another client out. Its idle connections kept alive are closed for the
// clients that wait, the longest idle first, so another client's read and
// login are answered within two seconds; when it keeps a request waiting
// for its turn on every connection, the connections whose requests waited
// longest give way instead, and once it has gone its requests still waiting
// leave their queue unrun.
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

// One client's connections: as many as the service takes and `waiting`
// more, each keeping two logins to the client's own account pipelined (one
// more sent as each is answered), so each always has a request waiting for
// its turn behind the others of its account; one the service closes is
// made again. Its connections closed as it stops, none of its requests
// answered.
class Queuer {
public:
    Queuer(int port, size_t connections, const std::string& phone) : port_(port), connections_(connections)
    {
        const std::string body = standinFormOf(signedStandinFields(
            {{"staffCode", phone}, {"password", platform::crypto::hex(platform::crypto::md5("secret1"), true)}}));
        request_ =
            "POST /a2a/home/login/index HTTP/1.1\r\nHost: a\r\nContent-Type: "
            "application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    ~Queuer() { stop(); }

    void start()
    {
        thread_ = std::thread([this] { run(); });
    }
    // Stops asking, and closes every connection at once.
    void stop()
    {
        stopping_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        held_.clear();
    }
    // The answers it read, those busy among them, the connections it made.
    size_t answers() const { return answers_; }
    size_t busy() const { return busy_; }
    size_t made() const { return made_; }

private:
    struct Held {
        std::unique_ptr<RawConnection> connection;
        std::string received;
    };

    // Every 10 ms: reads the answers that came, sends a login for each, and
    // makes a connection for each one closed.
    void run()
    {
        while (!stopping_) {
            while (held_.size() < connections_) {
                Held held{std::make_unique<RawConnection>(port_), {}};
                held.connection->send(request_ + request_);
                held_.push_back(std::move(held));
                ++made_;
            }
            for (auto it = held_.begin(); it != held_.end();) {
                Held& held = *it;
                int read = 0;
                while ((read = held.connection->readSome(64 * 1024, &held.received)) > 0) {}
                bool open = read == 0;
                for (size_t length = 0; (length = firstAnswerLength(held.received)) > 0;) {
                    busy_ += RawConnection::statusOf(held.received) == 503 ? 1 : 0;
                    ++answers_;
                    held.received.erase(0, length);
                    open = open && held.connection->send(request_);
                }
                it = open ? it + 1 : held_.erase(it);
            }
            // A client's pace, not a wait for an event.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const int port_;
    const size_t connections_;
    std::string request_;
    std::vector<Held> held_;
    std::atomic<size_t> answers_{0};
    std::atomic<size_t> busy_{0};
    std::atomic<size_t> made_{0};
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

// The bound of a login beside a crowd: `bound`, or four hashes on a
// machine so loaded that one takes more than a quarter of it (measured here).
Clock::duration loginBound(Clock::duration bound)
{
    const auto hashStart = Clock::now();
    const auto cost = standin::DemoWorld::kPasswordCost;
    platform::crypto::scrypt("secret1", "0123456789abcdef", cost.n, cost.r, cost.p, 32);
    return std::max<Clock::duration>(bound, 4 * (Clock::now() - hashStart));
}

// One client holds every connection and keeps thirty connects waiting, and
// keeps two logins to its own account pipelined on each (one more sent as
// each is answered): no connection is ever idle, each has a login waiting
// for its turn behind the others of its account. Another client's read and
// login, each on a connection of its own, are answered within five
// seconds: the connections whose logins waited longest gave way. Then the
// client closes every connection: another read and login are answered
// within two seconds, and of its logins still waiting when it went, a few
// at most (those whose turn was beginning) ran. (With no connection idle,
// none was closed for the other client: its read and login timed out; and
// the logins of a client gone went on running for no one.)
TEST_F(StandinConnectionLimitTest, AnotherClientIsAnsweredBesideOneKeepingARequestWaitingOnEveryConnection)
{
    constexpr auto kBesideCrowd = std::chrono::seconds(5);
    const std::string phone = "13900261000";
    {
        double seconds = 0;
        postBeside("home/register/newIndex", {{"no", phone}}, seconds);
        const Json registered =
            postBeside("home/register/newConfirm",
                       {{"no", phone}, {"pwd", "secret1"}, {"userName", "新人"}, {"code", "123456"}}, seconds);
        ASSERT_EQ(registered.value("success", 0), 1) << registered.dump();
    }
    // The crowd's logins whose turn began after it went.
    std::atomic<bool> gone{false};
    std::atomic<size_t> ranAfterGoing{0};
    service_->setPreparationHook([&](const standin::ServiceRequest& request) {
        if (gone && request.parameter("staffCode") == phone) {
            ++ranAfterGoing;
        }
    });
    ASSERT_EQ(service_->load().connectionLimit, kLimit);
    Queuer crowd(service_->port(), kLimit + 30, phone);
    crowd.start();
    ASSERT_TRUE(standinEventually([&] {
        return service_->load().connections >= kLimit && service_->load().waitingForTurn >= kLimit / 2;
    })) << service_->load().connections
        << " connections, " << service_->load().waitingForTurn << " waiting for their turn";
    ASSERT_TRUE(standinEventually([&] { return crowd.answers() >= kLimit; })) << crowd.answers() << " answers";

    const auto expectAnsweredWithin = [&](Clock::duration bound, const char* when) {
        const auto boundOfLogin = loginBound(bound);
        double readSeconds = 0;
        const Json read = postBeside("sysUser/allUserInfo", {{"pomar", "10086"}}, readSeconds);
        EXPECT_EQ(read.value("success", 0), 1) << when << ": " << read.dump();
        EXPECT_LT(readSeconds, std::chrono::duration<double>(bound).count())
            << when << ": the read waited " << readSeconds << " s";
        double loginSeconds = 0;
        const Json login = postBeside(
            "home/login/index",
            {{"staffCode", "13800138000"}, {"password", platform::crypto::hex(platform::crypto::md5("123456"), true)}},
            loginSeconds);
        EXPECT_EQ(login.value("success", 0), 1) << when << ": " << login.dump();
        EXPECT_LT(loginSeconds, std::chrono::duration<double>(boundOfLogin).count())
            << when << ": the login waited " << loginSeconds << " s";
        std::printf("%s: the read took %.0f ms, the login %.0f ms\n", when, readSeconds * 1000, loginSeconds * 1000);
    };
    expectAnsweredWithin(kBesideCrowd, "beside the crowd");
    const size_t waitingAsItWent = service_->load().waitingForTurn;
    crowd.stop();
    gone = true;
    expectAnsweredWithin(kHoggedBound, "once it went");
    EXPECT_TRUE(standinEventually([&] { return service_->load().waitingForTurn == 0; }));
    EXPECT_LE(ranAfterGoing.load(), size_t(standin::StandinService::kPreparations) + 3)
        << "of " << waitingAsItWent << " logins waiting as the client went";
    std::printf(
        "the crowd made %zu connections, read %zu answers (%zu busy); %zu of its logins ran after it went, "
        "%zu waited\n",
        crowd.made(), crowd.answers(), crowd.busy(), ranAfterGoing.load(), waitingAsItWent);
}

}  // namespace
