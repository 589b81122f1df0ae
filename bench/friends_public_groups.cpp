// The public groups list: paging through 20 pages of 50 public groups (the
// last row of each page asking for the next, rows appended and the table
// reloaded) and then a refresh, against the bare instant-messaging page
// fetches of the same pages. After the refresh only the new first page may
// stay alive: the replaced rows are released (off the main thread).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "friends/publicgroups/PublicGroupListViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr int kPages = 20;
constexpr int kPageSize = 50;

// One service with 1,000 public groups and the member's client logged in.
struct World {
    std::string folder;
    std::shared_ptr<platform::ImService> service;

    World()
    {
        folder = (std::filesystem::temp_directory_path() / ("lunavy-bench-public-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        auto& loop = platform::RunLoop::main();
        loop.bindToCurrentThread();
        loop.useManualClock();
        platform::Sandbox::setHome(folder);
        service = platform::ImService::create(folder + "/service");
        platform::ImService::setShared(service);
        platform::ImClient::setShared(nullptr);
        platform::ImGroupSetting setting;
        for (int i = 0; i < kPages * kPageSize; ++i) {
            setting.groupStyle = i % 2 ? platform::ImGroupStylePublicJoinNeedApproval : platform::ImGroupStylePublicOpenJoin;
            service->createGroupAs("owner" + std::to_string(i % 7), "公开群" + std::to_string(i), {}, setting, "简介");
        }
        bool done = false;
        platform::ImClient::shared().loginImAccount("reader", "reader",
                               [&](const platform::ImLoginInfo&, const platform::ImErrorOpt&) { done = true; });
        loop.runUntil([&] { return done; });
    }
    ~World() { std::filesystem::remove_all(folder); }
};

World& world()
{
    static World instance;
    return instance;
}

void settle()
{
    platform::RunLoop::main().runUntilIdle();
}

void BM_PublicGroupListPaging(benchmark::State& state)
{
    world();
    int64_t aliveAfterRefresh = 0;
    for (auto _ : state) {
        // The screen and its first page are made outside the timing: the pages after it and the refresh count.
        state.PauseTiming();
        auto list = std::make_shared<PublicGroupListViewController>();
        list->view()->setFrame(ui::Rect(0, 0, 375, 603));
        settle();
        state.ResumeTiming();
        auto& table = *list->tableView();
        ui::TableViewCell cell;
        for (int page = 1; page < kPages; ++page) {
            // The last row comes into view.
            list->willDisplayCell(table, cell, ui::IndexPath::forRow(int(list->dataSource.size()) - 1, 0));
            settle();
        }
        if (list->dataSource.size() != size_t(kPages * kPageSize) || !list->cursor.empty()) {
            state.SkipWithError("not every page came");
            break;
        }
        std::vector<std::weak_ptr<platform::ImGroup>> earlier(list->dataSource.begin(), list->dataSource.end());
        list->reloadDataSource();
        settle();
        platform::DispatchQueue::global().waitUntilIdle();
        aliveAfterRefresh = 0;
        for (const auto& group : earlier) {
            aliveAfterRefresh += group.expired() ? 0 : 1;
        }
        benchmark::DoNotOptimize(list->dataSource.data());
        state.PauseTiming();
        list.reset();
        platform::DispatchQueue::global().waitUntilIdle();
        state.ResumeTiming();
    }
    state.counters["pages"] = kPages;
    state.counters["groups_alive_after_refresh"] = double(aliveAfterRefresh);
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_PublicGroupListPaging)->Unit(benchmark::kMillisecond);

// The bare client: the same pages fetched and kept (the first outside the timing), then the first page again.
void BM_BareImPageFetch(benchmark::State& state)
{
    world();
    auto& client = platform::ImClient::shared();
    for (auto _ : state) {
        std::vector<platform::ImGroupPtr> rows;
        std::string cursor;
        state.PauseTiming();
        client.fetchPublicImGroups(cursor, kPageSize,
                                   [&](const platform::ImPublicGroupPage& answer, const platform::ImErrorOpt&) {
                                       rows = answer.groups;
                                       cursor = answer.cursor;
                                   });
        settle();
        state.ResumeTiming();
        for (int page = 1; page < kPages; ++page) {
            client.fetchPublicImGroups(cursor, kPageSize,
                                       [&](const platform::ImPublicGroupPage& answer, const platform::ImErrorOpt&) {
                                           rows.insert(rows.end(), answer.groups.begin(), answer.groups.end());
                                           cursor = answer.cursor;
                                       });
            settle();
        }
        std::vector<platform::ImGroupPtr> first;
        client.fetchPublicImGroups({}, kPageSize, [&](const platform::ImPublicGroupPage& answer, const platform::ImErrorOpt&) {
            first = answer.groups;
        });
        settle();
        rows.clear();
        benchmark::DoNotOptimize(first.data());
    }
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_BareImPageFetch)->Unit(benchmark::kMillisecond);

}  // namespace
