// The news cache: rewriting a list table of 500 rows and reading them back
// into offline records, against bare prepared SQLite on the same kind of file
// with the same rows rendered to the same texts. The rewrite runs off the main thread; the main
// thread's share of it (taking the copy of the rows) is measured on its own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "news/columns/NewsCache.h"
#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"

namespace {

constexpr int kHeadlines = 500;

std::string newsHome()
{
    static const std::string home = [] {
        auto path = std::filesystem::temp_directory_path() / "lunavy-bench-news-cache";
        std::filesystem::remove_all(path);
        platform::Sandbox::setHome(path.string());
        std::filesystem::create_directories(platform::Sandbox::documents());
        return path.string();
    }();
    return home;
}

// Rows as the headlines list holds them after a few pages.
std::vector<NewsRow> headlineRows()
{
    std::vector<NewsRow> made;
    for (int i = 0; i < kHeadlines; ++i) {
        auto item = std::make_shared<newsDataModel>();
        const std::string n = std::to_string(i);
        item->ID = n;
        item->title = "社区读书会本周六开放报名 " + n;
        item->introduction = "这次读的是一本关于相遇的小说，欢迎带上你最喜欢的一句话。";
        item->img = "http://lunavy.example/pictures/news/item-" + n + ".png";
        item->indexImg = item->img;
        item->url = "http://lunavy.example/files/news/item-" + n + ".html?id=" + n;
        item->star = std::to_string(i % 40);
        item->replyTimes = std::to_string(i % 9);
        item->type = 20 + i % 6;
        item->click = i * 7;
        if (i % 4 == 0) {
            auto author = std::make_shared<Pomaruser>();
            author->userName = "作者" + n;
            author->pomar = std::to_string(100000 + i);
            author->gender = 1 + i % 2;
            item->poMarUser = author;
        }
        made.emplace_back(std::move(item));
    }
    return made;
}

void openCache()
{
    newsHome();
    if (!NewsCache::store()) {
        NewsCache::open();
    }
}

// The floor of a rewrite: the same rows rendered to the same texts and put
// with prepared statements in one transaction, their write time formatted once.
void BM_BareRewrite(benchmark::State& state)
{
    newsHome();
    const auto list = headlineRows();
    sqlite3* db = nullptr;
    sqlite3_open((platform::Sandbox::documents() + "/bare-news.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS t ( id TEXT NOT NULL, json TEXT NOT NULL, createdTime TEXT NOT NULL, "
                 "PRIMARY KEY(id))",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* clear = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM t", -1, &clear, nullptr);
    sqlite3_prepare_v2(db, "REPLACE INTO t (id, json, createdTime) values (?, ?, ?)", -1, &put, nullptr);
    for (auto _ : state) {
        char written[32];
        const time_t now = time(nullptr);
        struct tm parts {};
        localtime_r(&now, &parts);
        strftime(written, sizeof written, "%Y-%m-%d %H:%M:%S", &parts);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_reset(clear);
        sqlite3_step(clear);
        for (int i = 0; i < kHeadlines; ++i) {
            const std::string id = std::to_string(i);
            const std::string text = newsCacheText(list[size_t(i)]);
            sqlite3_reset(put);
            sqlite3_bind_text(put, 1, id.data(), int(id.size()), SQLITE_STATIC);
            sqlite3_bind_text(put, 2, text.data(), int(text.size()), SQLITE_STATIC);
            sqlite3_bind_text(put, 3, written, -1, SQLITE_STATIC);
            sqlite3_step(put);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(clear);
    sqlite3_finalize(put);
    sqlite3_close(db);
}
BENCHMARK(BM_BareRewrite)->Unit(benchmark::kMicrosecond);

// A whole rewrite: the copy, the records rendered to JSON and stored, until it has finished.
void BM_NewsCacheRewrite(benchmark::State& state)
{
    openCache();
    const auto list = headlineRows();
    for (auto _ : state) {
        NewsCache::rewrite(NewsCache::kListTable, NewsCache::copyRows(list), NewsCache::kListFirstId);
        NewsCache::waitForRewrites();
    }
}
BENCHMARK(BM_NewsCacheRewrite)->Unit(benchmark::kMicrosecond);

// What the main thread spends on a rewrite: the copy of the rows and the hand-over.
void BM_NewsCacheRewriteMainThreadShare(benchmark::State& state)
{
    openCache();
    const auto list = headlineRows();
    for (auto _ : state) {
        NewsCache::rewrite(NewsCache::kListTable, NewsCache::copyRows(list), NewsCache::kListFirstId);
        state.PauseTiming();
        NewsCache::waitForRewrites();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewsCacheRewriteMainThreadShare)->Unit(benchmark::kMicrosecond);

// The floor of a read: one select of the rows and a parse of each text.
void BM_BareReadParse(benchmark::State& state)
{
    openCache();
    NewsCache::rewrite(NewsCache::kListTable, NewsCache::copyRows(headlineRows()), NewsCache::kListFirstId);
    NewsCache::waitForRewrites();
    sqlite3* db = nullptr;
    sqlite3_open((platform::Sandbox::documents() + "/" + NewsCache::kFileName).c_str(), &db);
    sqlite3_stmt* all = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, json FROM \"newslist_Tabel\"", -1, &all, nullptr);
    for (auto _ : state) {
        std::vector<platform::Json> parsed;
        parsed.reserve(kHeadlines);
        sqlite3_reset(all);
        while (sqlite3_step(all) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 1));
            parsed.push_back(platform::Json::parse(text, text + sqlite3_column_bytes(all, 1), nullptr, false));
        }
        benchmark::DoNotOptimize(parsed);
    }
    sqlite3_finalize(all);
    sqlite3_close(db);
}
BENCHMARK(BM_BareReadParse)->Unit(benchmark::kMicrosecond);

// Reading the rows back into offline records, as a failed page load does.
void BM_NewsCacheRead(benchmark::State& state)
{
    openCache();
    NewsCache::rewrite(NewsCache::kListTable, NewsCache::copyRows(headlineRows()), NewsCache::kListFirstId);
    NewsCache::waitForRewrites();
    for (auto _ : state) {
        auto records = NewsCache::read(NewsCache::kListTable, NewsCache::kListFirstId);
        if (records.size() != size_t(kHeadlines)) {
            state.SkipWithError("not every row came back");
        }
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_NewsCacheRead)->Unit(benchmark::kMicrosecond);

}  // namespace
