// The chat client's local store: storing a conversation of 10,000 messages
// and paging back through it 20 at a time, as the chat screen does when the
// user pulls for earlier messages. Memory must stay flat while paging: the
// pages are dropped by the reader and the client keeps no copy of its own.

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "bench/Brief.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "tests/support/LoopTest.h"
#include "bench/ChatBench.h"

namespace {

using namespace platform;

constexpr int kImMessages = bench_support::sized(10000, 1000);
constexpr int kImPage = 20;

struct StoreSetup {
    std::string folder;
    std::shared_ptr<ImService> service;
    std::shared_ptr<ImClient> client;

    explicit StoreSetup(const std::string& name)
    {
        RunLoop::main().bindToCurrentThread();
        folder = testing_support::makeTempFolder("lunavy-bench-im");
        Sandbox::setHome(folder);
        service = ImService::create(folder + "/service");
        client = ImClient::create(service, folder + "/" + name);
        client->loginImAccount("reader", "secret");
        RunLoop::main().runUntilIdle();
    }
    ~StoreSetup()
    {
        client.reset();
        RunLoop::main().runUntilIdle();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void fill()
    {
        for (int i = 0; i < kImMessages; ++i) {
            auto message = makeImMessage("reader", {makeImTextBody("message number " + std::to_string(i) +
                                                                   " with a little text to make it realistic")});
            message->from = "partner";
            message->timestamp = 1700000000000 + i * 1000;
            message->deliveryState = ImDeliveryStateDelivered;
            client->insertLocalImMessage(message);
        }
        RunLoop::main().runUntilIdle();
    }
};

void BM_StoreTenThousandMessages(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        StoreSetup setup("store");
        state.ResumeTiming();
        setup.fill();
        state.PauseTiming();
        benchmark::DoNotOptimize(setup.client->allImConversations());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kImMessages);
}
BENCHMARK(BM_StoreTenThousandMessages)->Unit(benchmark::kMillisecond)->Iterations(bench_support::runs(3));

void BM_PageThroughTenThousandMessages(benchmark::State& state)
{
    StoreSetup setup("page");
    setup.fill();
    auto conversation = setup.client->openImConversation("partner", ImConversationTypeChat);
    long before = 0;
    long after = 0;
    int pass = 0;
    for (auto _ : state) {
        int64_t cursor = INT64_MAX;
        int loaded = 0;
        while (true) {
            auto page = conversation->loadEarlierImMessages(cursor, kImPage);
            if (page.empty()) {
                break;
            }
            loaded += static_cast<int>(page.size());
            cursor = page.front()->timestamp;
        }
        if (loaded != kImMessages) {
            state.SkipWithError("paging lost messages");
            break;
        }
        // Memory after the first full pass is the base; later passes must not grow it.
        if (++pass == 1) {
            before = bench_support::residentKilobytes();
        }
        after = bench_support::residentKilobytes();
    }
    state.SetItemsProcessed(state.iterations() * kImMessages);
    state.counters["pages_per_pass"] = kImMessages / kImPage;
    state.counters["rss_growth_kB"] = static_cast<double>(after - before);
}
BENCHMARK(BM_PageThroughTenThousandMessages)->Unit(benchmark::kMillisecond);

}  // namespace
