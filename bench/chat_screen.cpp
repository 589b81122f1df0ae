// The chat screen itself paging a chat of 10,000 stored texts back to the
// oldest, 20 at a time, as pulls on it do: the page read and formatted on the
// screen's message queue, its rows put in front of what is loaded, inserted
// into the table with the rows in view kept in place, only the new rows
// measured, and a layout pass. Each page is timed from the pull until both
// the queue and the main loop are idle (CPU time of the process, so the
// queue's work counts; wall time beside it). A page must cost its own size:
// the last 50 pages within 1.3 times the first 50. Each pass opens a new
// screen with the text measuring cache emptied, as a chat of texts not seen
// before would (the fonts are warmed once before). Memory: what the loaded
// history takes, and the growth between the first and the last pass.

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>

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

namespace {

using namespace platform;

constexpr int kMessages = 10000;
constexpr size_t kEnds = 50;

long residentKilobytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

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

struct Setup {
    std::string folder;
    std::shared_ptr<ImService> service;
    std::shared_ptr<ImClient> client;
    std::shared_ptr<ui::Window> window;

    Setup()
    {
        RunLoop::main().bindToCurrentThread();
        folder = testing_support::makeTempFolder("lunavy-bench-chat-screen");
        Sandbox::setHome(folder);
        UserDefaults::standard().reload();
        service = ImService::create(folder + "/service");
        client = ImClient::create(service, folder + "/reader");
        client->loginImAccount("reader", "secret");
        RunLoop::main().runUntilIdle();
        ImClient::setShared(client);
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        // One conversation of kMessages texts, 30 seconds apart.
        for (int i = 0; i < kMessages; ++i) {
            auto message = makeImMessage("reader", {makeImTextBody("message number " + std::to_string(i) +
                                                                   " with a little text [:)] to make it realistic")});
            message->from = "partner";
            message->timestamp = 1700000000000 + i * 30000LL;
            message->deliveryState = ImDeliveryStateDelivered;
            // An old chat: read, and its receipts sent long ago.
            message->isRead = true;
            message->isReadAcked = true;
            client->insertLocalImMessage(message);
        }
        RunLoop::main().runUntilIdle();
        // Fonts and the first cells warmed by one screen with its first page.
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
    ~Setup()
    {
        window->setRootViewController(nullptr);
        window.reset();
        ImClient::setShared(nullptr);
        client.reset();
        RunLoop::main().runUntilIdle();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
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

void BM_ChatScreenPagingToTheOldest(benchmark::State& state)
{
    Setup setup;
    double firstCpu = 0;
    double lastCpu = 0;
    double firstWall = 0;
    double lastWall = 0;
    double allCpu = 0;
    size_t pages = 0;
    long loaded = 0;
    long afterFirstPass = 0;
    long afterLastPass = 0;
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RunLoop::main().runUntilIdle();
        platform::clearTextMeasureCache();
        const long before = residentKilobytes();
        state.ResumeTiming();
        auto chat = std::make_shared<ChatViewController>("partner", false);
        setup.window->setRootViewController(chat);
        ui::Window::layoutAllWindows();
        settle(*chat);
        std::vector<double> cpu;
        std::vector<double> wall;
        cpu.reserve(kMessages / ChatViewController::kPageSize);
        wall.reserve(kMessages / ChatViewController::kPageSize);
        while (chat->messages().size() < static_cast<size_t>(kMessages)) {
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
        if (chat->messages().size() != static_cast<size_t>(kMessages) || cpu.size() < 2 * kEnds) {
            state.SkipWithError("paging did not reach the oldest message");
            break;
        }
        firstCpu += meanOf(cpu, 0, kEnds);
        lastCpu += meanOf(cpu, cpu.size() - kEnds, kEnds);
        firstWall += meanOf(wall, 0, kEnds);
        lastWall += meanOf(wall, wall.size() - kEnds, kEnds);
        allCpu += std::accumulate(cpu.begin(), cpu.end(), 0.0);
        pages += cpu.size();
        const long after = residentKilobytes();
        if (++pass == 1) {
            loaded = after - before;
            afterFirstPass = after;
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
    const double passes = pass;
    state.counters["first50_us"] = firstCpu / passes * 1e6;
    state.counters["last50_us"] = lastCpu / passes * 1e6;
    state.counters["last_to_first"] = lastCpu / firstCpu;
    state.counters["first50_wall_us"] = firstWall / passes * 1e6;
    state.counters["last50_wall_us"] = lastWall / passes * 1e6;
    state.counters["last_to_first_wall"] = lastWall / firstWall;
    state.counters["per_page_us"] = allCpu / static_cast<double>(pages) * 1e6;
    state.counters["rss_loaded_kB"] = static_cast<double>(loaded);
    state.counters["rss_growth_kB"] = static_cast<double>(afterLastPass - afterFirstPass);
}
BENCHMARK(BM_ChatScreenPagingToTheOldest)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
