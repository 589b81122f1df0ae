// The per-user store: JsonTableStore put/get against bare prepared SQLite
// statements on the same kind of file and rows. Both puts start from the same
// record objects made before the loop and serialise each and stamp its write
// time as they store it; the bare get parses the row too (a get answers an
// object); the store's repeated gets come from its cache of parsed rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/Brief.h"
#include "foundation/stores/JsonTableStore.h"
#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"

namespace {

constexpr int kStoreRows = 1000;
// More rows than the store keeps parsed: reads that go to SQLite and parse.
constexpr int kColdRows = bench_support::sized(20000, 2000);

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

// The records and their ids a put benchmark stores, made once for both sides.
struct PutRows {
    std::vector<platform::Json> records;
    std::vector<std::string> ids;
    PutRows()
    {
        for (int i = 0; i < kStoreRows; ++i) {
            records.push_back(profile(i));
            ids.push_back("hx" + std::to_string(i));
        }
    }
};

void BM_StorePut(benchmark::State& state)
{
    benchHome();
    auto store = JsonTableStore::openForMember("900001");
    store->createTableWithName("followingTable");
    const PutRows rows;
    int i = 0;
    for (auto _ : state) {
        store->putObject(rows.records[i % kStoreRows], rows.ids[i % kStoreRows], "followingTable");
        ++i;
    }
}
BENCHMARK(BM_StorePut)->Unit(benchmark::kMicrosecond);

std::shared_ptr<JsonTableStore> filledStore(int rows)
{
    benchHome();
    auto store = JsonTableStore::openForMember("900002");
    store->createTableWithName("followingTable");
    if (store->getCountFromTable("followingTable") < rows) {
        std::vector<std::pair<std::string, platform::Json>> all;
        for (int i = 0; i < rows; ++i) {
            all.emplace_back("hx" + std::to_string(i), profile(i));
        }
        store->replaceAllInTable("followingTable", all);
    }
    return store;
}

std::vector<std::string> ids(int rows, int stride)
{
    std::vector<std::string> made;
    for (int i = 0; i < rows; ++i) {
        made.push_back("hx" + std::to_string((static_cast<int64_t>(i) * stride) % rows));
    }
    return made;
}

// A get that queries and parses: rows spread over more than the cache keeps.
void BM_StoreGet(benchmark::State& state)
{
    auto store = filledStore(kColdRows);
    const auto keys = ids(kColdRows, 7919);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->getObjectById(keys[i++ % keys.size()], "followingTable"));
    }
}
BENCHMARK(BM_StoreGet)->Unit(benchmark::kMicrosecond);

// Repeated gets of rows read before: served from the parsed rows, shared or copied.
void BM_StoreGetCachedShared(benchmark::State& state)
{
    auto store = filledStore(kColdRows);
    const auto keys = ids(kStoreRows, 1);
    for (const auto& key : keys) {
        store->getSharedObjectById(key, "followingTable");
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->getSharedObjectById(keys[i++ % keys.size()], "followingTable"));
    }
}
BENCHMARK(BM_StoreGetCachedShared)->Unit(benchmark::kMicrosecond);

void BM_StoreGetCachedCopy(benchmark::State& state)
{
    auto store = filledStore(kColdRows);
    const auto keys = ids(kStoreRows, 1);
    for (const auto& key : keys) {
        store->getObjectById(key, "followingTable");
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->getObjectById(keys[i++ % keys.size()], "followingTable"));
    }
}
BENCHMARK(BM_StoreGetCachedCopy)->Unit(benchmark::kMicrosecond);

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

// The same rows written with a prepared statement: each record serialised and
// its write time formatted, as the store does.
void BM_BarePreparedPut(benchmark::State& state)
{
    Bare bare;
    const PutRows rows;
    int i = 0;
    for (auto _ : state) {
        const std::string& id = rows.ids[i % kStoreRows];
        const std::string json = rows.records[i % kStoreRows].dump();
        char written[32];
        const time_t now = time(nullptr);
        struct tm parts {};
        localtime_r(&now, &parts);
        strftime(written, sizeof written, "%Y-%m-%d %H:%M:%S", &parts);
        sqlite3_reset(bare.put);
        sqlite3_bind_text(bare.put, 1, id.data(), int(id.size()), SQLITE_STATIC);
        sqlite3_bind_text(bare.put, 2, json.data(), int(json.size()), SQLITE_STATIC);
        sqlite3_bind_text(bare.put, 3, written, -1, SQLITE_STATIC);
        sqlite3_step(bare.put);
        ++i;
    }
}
BENCHMARK(BM_BarePreparedPut)->Unit(benchmark::kMicrosecond);

// The floor of a get: a prepared query of the same rows and a parse of the row's text.
void BM_BarePreparedGet(benchmark::State& state)
{
    Bare bare;
    sqlite3_exec(bare.db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kColdRows; ++i) {
        std::string id = "hx" + std::to_string(i);
        std::string json = profile(i).dump();
        sqlite3_reset(bare.put);
        sqlite3_bind_text(bare.put, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(bare.put, 2, json.data(), int(json.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(bare.put, 3, "2026-01-01 00:00:00", -1, SQLITE_STATIC);
        sqlite3_step(bare.put);
    }
    sqlite3_exec(bare.db, "COMMIT", nullptr, nullptr, nullptr);
    const auto keys = ids(kColdRows, 7919);
    size_t i = 0;
    for (auto _ : state) {
        const std::string& id = keys[i++ % keys.size()];
        sqlite3_reset(bare.get);
        sqlite3_bind_text(bare.get, 1, id.data(), int(id.size()), SQLITE_STATIC);
        if (sqlite3_step(bare.get) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(bare.get, 0));
            auto parsed = platform::Json::parse(text, text + sqlite3_column_bytes(bare.get, 0), nullptr, false);
            benchmark::DoNotOptimize(parsed);
        }
    }
}
BENCHMARK(BM_BarePreparedGet)->Unit(benchmark::kMicrosecond);

}  // namespace
