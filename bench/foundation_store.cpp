// The per-user store: JsonTableStore put/get against bare prepared SQLite
// statements on the same kind of file and rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "foundation/JsonTableStore.h"
#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"

namespace {

constexpr int kRows = 1000;

std::string benchHome()
{
    static const std::string home = [] {
        auto path = std::filesystem::temp_directory_path() / "lunavy-bench-store";
        std::filesystem::remove_all(path);
        platform::Sandbox::setHome(path.string());
        return path.string();
    }();
    return home;
}

platform::Json profile(int i)
{
    return platform::Json{{"gender", "1"},        {"userName", "用户" + std::to_string(i)},
                          {"hxKey", "hx" + std::to_string(i)}, {"userImg", "http://img.example/a.jpg"},
                          {"ranking", i},         {"pomar", std::to_string(100000 + i)},
                          {"signature", "你好世界"}, {"fansCount", 12},
                          {"emotionStage", "1"}};
}

void BM_StorePut(benchmark::State& state)
{
    benchHome();
    auto store = JsonTableStore::openForMember("900001");
    store->createTableWithName("followingTable");
    int i = 0;
    for (auto _ : state) {
        store->putObject(profile(i % kRows), "hx" + std::to_string(i % kRows), "followingTable");
        ++i;
    }
}
BENCHMARK(BM_StorePut)->Unit(benchmark::kMicrosecond);

void BM_StoreGet(benchmark::State& state)
{
    benchHome();
    auto store = JsonTableStore::openForMember("900001");
    store->createTableWithName("followingTable");
    for (int i = 0; i < kRows; ++i) {
        store->putObject(profile(i), "hx" + std::to_string(i), "followingTable");
    }
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->getObjectById("hx" + std::to_string(i % kRows), "followingTable"));
        ++i;
    }
}
BENCHMARK(BM_StoreGet)->Unit(benchmark::kMicrosecond);

struct Bare {
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* get = nullptr;
    Bare()
    {
        std::string path = benchHome() + "/Documents/bare.db";
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS t ( id TEXT NOT NULL, json TEXT NOT NULL, createdTime TEXT NOT NULL, "
                     "PRIMARY KEY(id))",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "REPLACE INTO t (id, json, createdTime) values (?, ?, ?)", -1, &put, nullptr);
        sqlite3_prepare_v2(db, "SELECT json FROM t WHERE id = ? LIMIT 1", -1, &get, nullptr);
    }
    ~Bare()
    {
        sqlite3_finalize(put);
        sqlite3_finalize(get);
        sqlite3_close(db);
    }
};

// The same row written with a prepared statement and an already serialised text.
void BM_BarePreparedPut(benchmark::State& state)
{
    Bare bare;
    std::string json = profile(1).dump();
    int i = 0;
    for (auto _ : state) {
        std::string id = "hx" + std::to_string(i % kRows);
        sqlite3_reset(bare.put);
        sqlite3_bind_text(bare.put, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(bare.put, 2, json.data(), int(json.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(bare.put, 3, "2026-01-01 00:00:00", -1, SQLITE_STATIC);
        sqlite3_step(bare.put);
        ++i;
    }
}
BENCHMARK(BM_BarePreparedPut)->Unit(benchmark::kMicrosecond);

void BM_BarePreparedGet(benchmark::State& state)
{
    Bare bare;
    std::string json = profile(1).dump();
    for (int i = 0; i < kRows; ++i) {
        std::string id = "hx" + std::to_string(i);
        sqlite3_reset(bare.put);
        sqlite3_bind_text(bare.put, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(bare.put, 2, json.data(), int(json.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(bare.put, 3, "2026-01-01 00:00:00", -1, SQLITE_STATIC);
        sqlite3_step(bare.put);
    }
    int i = 0;
    for (auto _ : state) {
        std::string id = "hx" + std::to_string(i % kRows);
        sqlite3_reset(bare.get);
        sqlite3_bind_text(bare.get, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(bare.get) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(bare.get, 0));
        }
        ++i;
    }
}
BENCHMARK(BM_BarePreparedGet)->Unit(benchmark::kMicrosecond);

}  // namespace
