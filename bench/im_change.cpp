// The chat service's changes cost by what they write, not by what the
// service holds: one friend request on a service of 10,000 accounts (with
// their requests and groups) against the same request on one of 10, and
// accounts registered in one keepTogether, 4,000 against 2,000.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/ChatBench.h"
#include "platform/core/RunLoop.h"
#include "platform/im/ImService.h"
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

}  // namespace
