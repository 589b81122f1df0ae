// The chat service's changes cost by what they write, not by what the
// service holds: one friend request on a service of 10,000 accounts (with
// their requests and groups) against the same request on one of 10,
// accounts registered in one keepTogether, 4,000 against 2,000, and a
// message for a member who is away on a kept service, with 5,000 messages
// waiting for her against 10.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/ChatBench.h"
#include "platform/core/RunLoop.h"
#include "platform/im/ImService.h"
#include "platform/im/ImTypes.h"
#include "tests/support/LoopTest.h"

namespace {

using namespace platform;

// A service of `accounts` accounts, every tenth with a friend request to the
// next and a group with two others, beside the reader's client logged in.
struct Service {
    bench_support::ChatSetup chat{"lunavy-bench-im-change", false};

    explicit Service(int accounts)
    {
        chat.service->keepTogether([&] {
            for (int i = 0; i < accounts; ++i) {
                chat.service->registerAccount("member" + std::to_string(i), "secret");
            }
            for (int i = 0; i + 2 < accounts; i += 10) {
                const std::string name = "member" + std::to_string(i);
                chat.service->sendBuddyRequestAs(name, "member" + std::to_string(i + 1), "hi");
                chat.service->createGroupAs(name, "group of " + name,
                                            {"member" + std::to_string(i + 1), "member" + std::to_string(i + 2)},
                                            ImGroupSetting{});
            }
        });
        RunLoop::main().runUntilIdle();
    }
};

// One change: a friend request to the reader, who is online (the request
// reaches the client through the main loop, run outside the timing now and
// then so that what waits there does not pile up).
void BM_FriendRequest(benchmark::State& state)
{
    Service service(static_cast<int>(state.range(0)));
    ImService& chat = *service.chat.service;
    int sent = 0;
    for (auto _ : state) {
        chat.sendBuddyRequestAs("member0", "reader", "hello");
        if (++sent % 256 == 0) {
            state.PauseTiming();
            RunLoop::main().runUntilIdle();
            state.ResumeTiming();
        }
    }
    RunLoop::main().runUntilIdle();
}
BENCHMARK(BM_FriendRequest)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Registering `range(0)` accounts in one keepTogether on a new service.
void BM_RegisterTogether(benchmark::State& state)
{
    const int accounts = static_cast<int>(state.range(0));
    const std::string folder = testing_support::makeTempFolder("lunavy-bench-im-register");
    for (auto _ : state) {
        state.PauseTiming();
        auto service = ImService::create(folder + "/service");
        state.ResumeTiming();
        service->keepTogether([&] {
            for (int i = 0; i < accounts; ++i) {
                service->registerAccount("member" + std::to_string(i), "secret");
            }
        });
        state.PauseTiming();
        service.reset();
        state.ResumeTiming();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_RegisterTogether)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// A service kept in a folder (ImService::open) with `waiting` messages
// waiting for "away", who is not logged in. The messages are queued once,
// into a template store; reset() opens the service again on a copy of it,
// so the queue is back to `waiting` without queueing them again, and makes
// one write for "sender", who is away too, so the store is warm.
struct AwayQueue {
    std::string folder = testing_support::makeTempFolder("lunavy-bench-im-queue");
    std::shared_ptr<ImService> service;

    explicit AwayQueue(int waiting)
    {
        auto made = ImService::open(folder + "/template");
        made->keepTogether([&] {
            made->registerAccount("away", "secret");
            made->registerAccount("sender", "secret");
            for (int i = 0; i < waiting; ++i) {
                made->injectMessage(message(i));
            }
        });
        made.reset();  // its last connection closed: the store is whole in service.db
        reset();
    }
    ~AwayQueue()
    {
        service.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    AwayQueue(const AwayQueue&) = delete;
    AwayQueue& operator=(const AwayQueue&) = delete;

    void reset()
    {
        service.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder + "/live", ec);
        std::filesystem::create_directories(folder + "/live", ec);
        std::filesystem::copy_file(folder + "/template/service.db", folder + "/live/service.db", ec);
        service = ImService::open(folder + "/live");
        // The store's first write of a run makes its statement and its
        // journal file: made here, not by the first message timed.
        ImMessage first = message(-1);
        first.to = "sender";
        service->injectMessage(first);
    }

    static ImMessage message(int number)
    {
        ImMessage message;
        message.messageId = "queued-" + std::to_string(number);
        message.from = "sender";
        message.to = "away";
        message.timestamp = 1700000000000 + number * 1000LL;
        message.bodies = {
            makeImTextBody("message number " + std::to_string(number) + " with a little text to make it realistic")};
        return message;
    }
};

// One message for "away", queued and kept: with `range(0)` waiting before
// it, one more must cost what it adds (its row and its journal entry), not
// what waits. The queue is put back to its length now and then, outside the
// timing (every tenth of its length, at least every 20 messages), so the
// short queue stays short and the long one grows by a tenth at most.
void BM_QueuedMessage(benchmark::State& state)
{
    const int waiting = static_cast<int>(state.range(0));
    AwayQueue queue(waiting);
    const int resetEvery = std::max(20, waiting / 10);
    int queued = 0;
    for (auto _ : state) {
        queue.service->injectMessage(AwayQueue::message(waiting + queued));
        if (++queued % resetEvery == 0) {
            state.PauseTiming();
            queue.reset();
            state.ResumeTiming();
        }
    }
    if (queue.service->offlineMessageCount("away") != static_cast<std::size_t>(waiting + queued % resetEvery)) {
        state.SkipWithError("a message was not queued");
    }
}
BENCHMARK(BM_QueuedMessage)->Arg(10)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
