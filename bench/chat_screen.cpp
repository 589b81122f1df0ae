// The chat screen itself paging a chat of 10,000 stored texts back to the
// oldest, 20 at a time, as pulls on it do: the page read and formatted on the
// screen's message queue, its rows put in front of what is loaded, inserted
// into the table with the rows in view kept in place, only the new rows
// measured, and a layout pass. Each page is timed from the pull until both
// the queue and the main loop are idle (CPU time of the process, so the
// queue's work counts; wall time beside it). A page must cost its own size:
// the last 50 pages within 1.3 times the first 50 (medians over the passes).
// Each pass opens a new screen; with `warm:0` the text measuring cache is
// emptied first, as for a chat of texts not seen before (most of a page is
// then the measuring of its 20 new texts), with `warm:1` the texts were
// measured by the pass before, leaving the screen's own work per page. The
// fonts are warmed once before. Memory: what the loaded history takes (the
// first pass), and the growth from the second pass to the last (the first
// ones fill the allocator's pools).

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <vector>

#include "bench/Brief.h"
#include "chat/screen/ChatViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopTest.h"
#include "bench/ChatBench.h"

namespace {

using namespace platform;

constexpr int kChatMessages = bench_support::sized(10000, 400);
constexpr size_t kEnds = bench_support::sized<size_t>(50, 5);

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The chat, and fonts and the first cells warmed by one screen with its first page.
struct ScreenSetup : bench_support::ChatSetup {
    ScreenSetup() : ChatSetup("lunavy-bench-chat-screen", true)
    {
        fillOneChat(kChatMessages, true);
        auto chat = std::make_shared<ChatViewController>("partner", false);
        window->setRootViewController(chat);
        ui::Window::layoutAllWindows();
        chat->messageQueue()->waitUntilIdle();
        RunLoop::main().runUntilIdle();
        ui::Window::layoutAllWindows();
        window->setRootViewController(nullptr);
        chat.reset();
        RunLoop::main().runUntilIdle();
    }
};

// Lets the message queue finish and the main loop apply what it handed over, then lays out.
void settle(ChatViewController& chat)
{
    for (int i = 0; i < 2; ++i) {
        chat.messageQueue()->waitUntilIdle();
        RunLoop::main().runUntilIdle();
    }
    ui::Window::layoutAllWindows();
}

double meanOf(const std::vector<double>& values, size_t from, size_t count)
{
    return std::accumulate(values.begin() + static_cast<std::ptrdiff_t>(from),
                           values.begin() + static_cast<std::ptrdiff_t>(from + count), 0.0) /
           static_cast<double>(count);
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_ChatScreenPagingToTheOldest(benchmark::State& state)
{
    const bool warm = state.range(0) != 0;
    ScreenSetup setup;
    std::vector<double> firstCpu;
    std::vector<double> lastCpu;
    std::vector<double> ratioCpu;
    std::vector<double> ratioWall;
    std::vector<double> pageCpu;
    long loaded = 0;
    long afterSecondPass = 0;
    long afterLastPass = 0;
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RunLoop::main().runUntilIdle();
        if (!warm) {
            platform::clearTextMeasureCache();
        }
        const long before = bench_support::residentKilobytes();
        state.ResumeTiming();
        auto chat = std::make_shared<ChatViewController>("partner", false);
        setup.window->setRootViewController(chat);
        ui::Window::layoutAllWindows();
        settle(*chat);
        std::vector<double> cpu;
        std::vector<double> wall;
        cpu.reserve(kChatMessages / ChatViewController::kPageSize);
        wall.reserve(kChatMessages / ChatViewController::kPageSize);
        while (chat->messages().size() < static_cast<size_t>(kChatMessages)) {
            const size_t loadedBefore = chat->messages().size();
            const double cpuStart = processCpuSeconds();
            const double wallStart = wallSeconds();
            chat->onElasticRefresh(*chat->slimView());
            settle(*chat);
            cpu.push_back(processCpuSeconds() - cpuStart);
            wall.push_back(wallSeconds() - wallStart);
            if (chat->messages().size() == loadedBefore) {
                break;
            }
        }
        state.PauseTiming();
        if (chat->messages().size() != static_cast<size_t>(kChatMessages) || cpu.size() < 2 * kEnds) {
            state.SkipWithError("paging did not reach the oldest message");
            break;
        }
        firstCpu.push_back(meanOf(cpu, 0, kEnds));
        lastCpu.push_back(meanOf(cpu, cpu.size() - kEnds, kEnds));
        ratioCpu.push_back(lastCpu.back() / firstCpu.back());
        ratioWall.push_back(meanOf(wall, wall.size() - kEnds, kEnds) / meanOf(wall, 0, kEnds));
        pageCpu.push_back(meanOf(cpu, 0, cpu.size()));
        const long after = bench_support::residentKilobytes();
        if (++pass == 1) {
            loaded = after - before;
        }
        if (pass <= 2) {
            afterSecondPass = after;
        }
        afterLastPass = after;
        setup.window->setRootViewController(nullptr);
        chat.reset();
        RunLoop::main().runUntilIdle();
        state.ResumeTiming();
    }
    if (pass == 0) {
        return;
    }
    state.counters["first50_us"] = medianOf(firstCpu) * 1e6;
    state.counters["last50_us"] = medianOf(lastCpu) * 1e6;
    state.counters["last_to_first"] = medianOf(ratioCpu);
    state.counters["last_to_first_wall"] = medianOf(ratioWall);
    state.counters["per_page_us"] = medianOf(pageCpu) * 1e6;
    state.counters["rss_loaded_kB"] = static_cast<double>(loaded);
    state.counters["rss_growth_kB"] = static_cast<double>(afterLastPass - afterSecondPass);
}
// Each repetition pages five times; three repetitions keep `make bench` short.
BENCHMARK(BM_ChatScreenPagingToTheOldest)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::runs(5))
    ->Repetitions(bench_support::runs(3));

}  // namespace
