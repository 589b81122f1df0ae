// A burst of 500 incoming texts into an open chat screen: the main thread's
// time per message (the client's store insert, the screen's callback and the
// rows it applies on the main queue; the formatting on the screen's message
// queue runs beside it and is not counted) against the bare store insert of
// the same messages. Target: within 3 times the bare insert. Every run checks
// that the rows follow the arrival order.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "chat/screen/ChatViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopTest.h"
#include "bench/ChatBench.h"

namespace {

using namespace platform;

constexpr int kBurst = 500;

struct BurstSetup : bench_support::ChatSetup {
    BurstSetup() : ChatSetup("lunavy-bench-burst", true) {}

    // The burst as the partner's client would deliver it, a second apart.
    std::vector<ImMessagePtr> burst(int round) const
    {
        std::vector<ImMessagePtr> messages;
        for (int i = 0; i < kBurst; ++i) {
            auto message = makeImMessage("reader", {makeImTextBody("第" + std::to_string(i) + "条：周末一起去看海吧[:)]")});
            message->messageId = "burst-" + std::to_string(round) + "-" + std::to_string(i);
            message->from = "partner";
            message->conversationChatter = "partner";
            message->timestamp = 1700000000000 + (round * kBurst + i) * 1000LL;
            messages.push_back(message);
        }
        return messages;
    }
    void clear() { client->removeImConversation("partner", true); }
};

void BM_BareStoreInsert(benchmark::State& state)
{
    BurstSetup setup;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.clear();
        auto messages = setup.burst(round++);
        state.ResumeTiming();
        for (const auto& message : messages) {
            setup.client->insertLocalImMessage(message);
        }
    }
    state.counters["per_message_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBurst,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareStoreInsert)->Unit(benchmark::kMillisecond);

void BM_ChatScreenBurst(benchmark::State& state)
{
    BurstSetup setup;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.clear();
        auto chat = std::make_shared<ChatViewController>("partner", false);
        setup.window->setRootViewController(chat);
        ui::Window::layoutAllWindows();
        chat->messageQueue()->waitUntilIdle();
        RunLoop::main().runUntilIdle();
        auto messages = setup.burst(round++);
        state.ResumeTiming();
        for (const auto& message : messages) {
            setup.client->insertLocalImMessage(message);
            chat->onImMessageReceived(message);
            RunLoop::main().runUntilIdle();
        }
        state.PauseTiming();
        chat->messageQueue()->waitUntilIdle();
        state.ResumeTiming();
        RunLoop::main().runUntilIdle();
        state.PauseTiming();
        std::vector<std::string> shown;
        for (const auto& row : chat->dataSource()) {
            if (!row.isTime()) {
                shown.push_back(row.model->messageId());
            }
        }
        bool ordered = shown.size() == messages.size();
        for (size_t i = 0; ordered && i < shown.size(); ++i) {
            ordered = shown[i] == messages[i]->messageId;
        }
        if (!ordered) {
            state.SkipWithError("rows out of arrival order");
            break;
        }
        setup.window->setRootViewController(nullptr);
        chat.reset();
        RunLoop::main().runUntilIdle();
        state.ResumeTiming();
    }
    state.counters["per_message_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBurst,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChatScreenBurst)->Unit(benchmark::kMillisecond);

}  // namespace
