// The chat screen's history and the messages screen's lists.
//
// Paging: a chat of 10,000 stored messages paged back to the oldest, 20 at a
// time, as pulls on the chat screen do (ChatHistory: the page read, formatted
// into rows with time rows, put in front of what is loaded) against the bare
// page reads of the instant-messaging store. Both sides read the same pages
// into the same message records and keep every record they read until the
// pass ends, as a loaded history does; ours also makes the rows. Time per page
// should stay within 1.5 times the bare read; memory after the first full pass
// must not grow. The chat screen's own paging, table included, is
// bench/chat_screen.cpp.
//
// Lists: the messages screen rebuilding its two lists for 1,000 conversations
// against the bare reads it makes (the conversations, plus one prepared
// followed-user look-up each); within 1.5 times.

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "bench/Brief.h"
#include "chat/MessageViewController.h"
#include "chat/screen/ChatHistory.h"
#include "foundation/stores/JsonTableStore.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "foundation/requests/TvHttpTool.h"
#include "platform/net/HttpClient.h"
#include "tests/support/LoopTest.h"
#include "bench/ChatBench.h"
#include "tests/support/LoopbackServer.h"

namespace {

using namespace platform;

constexpr int kMessages = bench_support::sized(10000, 1000);
constexpr int kPage = 20;
constexpr int kConversations = bench_support::sized(1000, 100);

struct HistorySetup : bench_support::ChatSetup {
    HistorySetup() : ChatSetup("lunavy-bench-chat", false) {}
    void fillOneChat() { ChatSetup::fillOneChat(kMessages, false); }
};

void BM_BarePageReads(benchmark::State& state)
{
    HistorySetup setup;
    setup.fillOneChat();
    auto conversation = setup.client->openImConversation("partner", ImConversationTypeChat);
    for (auto _ : state) {
        std::vector<std::vector<ImMessagePtr>> loaded;
        int64_t cursor = INT64_MAX;
        while (true) {
            auto page = conversation->loadEarlierImMessages(cursor, kPage);
            if (page.empty()) {
                break;
            }
            cursor = page.front()->timestamp;
            loaded.push_back(std::move(page));
        }
        benchmark::DoNotOptimize(loaded.data());
    }
    state.counters["per_page_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * (kMessages / kPage),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BarePageReads)->Unit(benchmark::kMillisecond);

void BM_ChatHistoryPaging(benchmark::State& state)
{
    HistorySetup setup;
    setup.fillOneChat();
    auto conversation = setup.client->openImConversation("partner", ImConversationTypeChat);
    long before = 0;
    long after = 0;
    int pass = 0;
    for (auto _ : state) {
        ChatHistory history(conversation);
        history.loadMoreMessagesFrom(INT64_MAX, kPage, false);
        while (true) {
            history.setChatTagDate(std::nullopt);
            if (!history.loadMoreMessagesFrom(history.oldestMessage()->timestamp, kPage, true)) {
                break;
            }
        }
        if (history.messageCount() != kMessages) {
            state.SkipWithError("paging lost messages");
            break;
        }
        if (++pass == 1) {
            before = bench_support::residentKilobytes();
        }
        after = bench_support::residentKilobytes();
    }
    state.counters["per_page_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * (kMessages / kPage),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rss_growth_kB"] = static_cast<double>(after - before);
}
BENCHMARK(BM_ChatHistoryPaging)->Unit(benchmark::kMillisecond);

// 1,000 one-to-one conversations, every third partner followed.
struct ListSetup : HistorySetup {
    testing_support::LoopbackServer server;
    ListSetup()
    {
        TvuserInfoTool::SaveUserInfo(Json{{"pomar", "100001"}, {"userName", "读者"}, {"message", "TOKEN"}});
        TvTools::resetFollowStore();
        // Opening the followed-user store asks the service too: the loopback server answers it.
        server.redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
        server.replyToAll(testing_support::CannedReply::json(R"({"success":0,"data":null})"));
        TvTools::getAllFollowingPeopleFromServer();
        RunLoop::main().runUntil([] { return HttpClient::transfersInFlight() == 0; }, 10);
        std::vector<FriendDataPtr> followed;
        for (int i = 0; i < kConversations; ++i) {
            const std::string partner = "partner-" + std::to_string(i);
            auto message = makeImMessage("reader", {makeImTextBody("你好 " + std::to_string(i))});
            message->from = partner;
            message->timestamp = 1700000000000 + (i * 7919 % kConversations) * 1000LL;
            client->insertLocalImMessage(message);
            if (i % 3 == 0) {
                auto record = std::make_shared<FriendData>();
                record->hxKey = partner;
                record->userName = partner;
                followed.push_back(record);
            }
        }
        TvTools::insertJsonIntoFollowingTabelWithDataSource(followed);
        RunLoop::main().runUntilIdle();
    }
    ~ListSetup() { TvTools::resetFollowStore(); }
};

// What rebuilding reads: the conversations, each one's latest message, and one
// prepared look-up of the followed-user table per conversation.
void BM_BareListReads(benchmark::State& state)
{
    ListSetup setup;
    auto store = TvTools::followStore();
    for (auto _ : state) {
        int followed = 0;
        for (auto& conversation : setup.client->allImConversations()) {
            benchmark::DoNotOptimize(conversation->imLatestMessage());
            followed += store->getObjectById(conversation->chatter(), "followingTable") ? 1 : 0;
        }
        benchmark::DoNotOptimize(followed);
    }
}
BENCHMARK(BM_BareListReads)->Unit(benchmark::kMillisecond);

void BM_MessagesScreenLists(benchmark::State& state)
{
    ListSetup setup;
    auto screen = MessageViewController::shareIntance();
    for (auto _ : state) {
        screen->loadDataSource();
        benchmark::DoNotOptimize(screen->followingDataSource.size());
    }
    if (screen->followingDataSource.size() != (kConversations + 2) / 3) {
        state.SkipWithError("the followed list is wrong");
    }
    MessageViewController::resetSharedForTesting();
}
BENCHMARK(BM_MessagesScreenLists)->Unit(benchmark::kMillisecond);

}  // namespace
