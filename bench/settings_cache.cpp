// The settings' picture cache. Measuring a disk cache of 10,000 flat files
// with RemoteImageCache::checkTmpSize against a bare std::filesystem walk
// summing the same sizes; and the time a clearing of that cache takes on the
// main loop (the call returns once the work is queued) against removing the
// same files directly. Each clearing iteration refills the folder untimed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/Brief.h"
#include "platform/graphics/RemoteImageCache.h"
#include "platform/graphics/RemoteImageLoader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = bench_support::sized(10000, 500);

std::string benchFolder(const char* name)
{
    return (fs::temp_directory_path() / ("lunavy-bench-" + std::to_string(::getpid()) + "-" + name)).string();
}

// Files of 1 to 40 KB, as the loader keeps them: flat, named by their address.
void fill(const std::string& folder)
{
    fs::create_directories(folder);
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = folder + "/picture" + std::to_string(i);
        std::ofstream(path, std::ios::binary).close();
        fs::resize_file(path, 1024 * (1 + i % 40));
    }
}

class Folder {
public:
    explicit Folder(const char* name) : path(benchFolder(name)) { fill(path); }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    const std::string path;
};

void BM_CheckTmpSize(benchmark::State& state)
{
    Folder folder("measure");
    platform::RemoteImageLoader loader(folder.path);
    platform::RemoteImageCache cache(loader);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.checkTmpSize());
    }
}
BENCHMARK(BM_CheckTmpSize)->Unit(benchmark::kMillisecond);

// The bare library: the same walk, summing the sizes.
void BM_BareSizeWalk(benchmark::State& state)
{
    Folder folder("bare-measure");
    for (auto _ : state) {
        uintmax_t total = 0;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path)) {
            if (!entry.is_directory()) {
                total += entry.file_size();
            }
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_BareSizeWalk)->Unit(benchmark::kMillisecond);

// Only the call on the main loop is timed; the queue's removal is waited for untimed.
void BM_ClearDiskCacheOnTheMainLoop(benchmark::State& state)
{
    Folder folder("clear");
    platform::RemoteImageLoader loader(folder.path);
    platform::RemoteImageCache cache(loader);
    for (auto _ : state) {
        cache.clearDiskCache();
        state.PauseTiming();
        cache.ioQueue().waitUntilIdle();
        fill(folder.path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClearDiskCacheOnTheMainLoop)->Unit(benchmark::kMicrosecond)->Iterations(bench_support::runs(10));

// The bare library: removing the same files where the call is made.
void BM_BareRemoval(benchmark::State& state)
{
    Folder folder("bare-clear");
    for (auto _ : state) {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(folder.path)) {
            entries.push_back(entry.path());
        }
        for (const auto& entry : entries) {
            fs::remove_all(entry);
        }
        state.PauseTiming();
        fill(folder.path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareRemoval)->Unit(benchmark::kMicrosecond)->Iterations(bench_support::runs(10));

}  // namespace
