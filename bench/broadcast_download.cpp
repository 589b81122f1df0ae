// A broadcast's file downloaded on loopback by the resumable downloader (a
// worker thread streaming into the file, reports on the main run loop)
// against one bare libcurl easy handle writing the same file with fwrite,
// each keeping the file's size first in a small file replaced whole with the
// same syncs, and each reusing its connection;
// the peak memory growth of each download size; and opening and measuring
// an audio file with the platform's audio player against bare libsndfile.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sndfile.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/Brief.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AudioPlayer.h"
#include "platform/net/ResumableDownloader.h"
#include "tests/support/LoopbackServer.h"

namespace fs = std::filesystem;

namespace {

std::string fileBytes(size_t size)
{
    std::string bytes(size, '\0');
    unsigned value = 17;
    for (auto& c : bytes) {
        value = value * 1103515245u + 12345u;
        c = static_cast<char>(value >> 16);
    }
    return bytes;
}

const std::string& home()
{
    static const std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "lunavy-bench-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        platform::Sandbox::setHome(made ? made : pattern);
        return platform::Sandbox::home();
    }();
    return folder;
}

// Serves /files/N.bin (N MiB) from memory, without copying the body per request.
testing_support::LoopbackServer& server()
{
    static testing_support::LoopbackServer* loopback = [] {
        auto* s = new testing_support::LoopbackServer;
        for (int mib : {2, 20}) {
            auto bytes = std::make_shared<const std::string>(fileBytes(size_t(mib) << 20));
            s->handle("GET", "/files/" + std::to_string(mib) + ".bin", [bytes](const testing_support::RecordedRequest&) {
                return testing_support::CannedReply::ignoringRange(bytes);
            });
        }
        return s;
    }();
    return *loopback;
}

long maxRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ResumableDownloader(benchmark::State& state)
{
    home();
    auto& loop = platform::RunLoop::main();
    loop.bindToCurrentThread();
    const std::string url = server().url("/files/" + std::to_string(state.range(0)) + ".bin");
    const long before = maxRssKiB();
    for (auto _ : state) {
        fs::remove_all(platform::ResumableDownloader::defaultFolder());
        fs::remove(platform::ResumableDownloader::sizesFile());
        auto record = std::make_shared<platform::DownloadRecord>(url);
        bool done = false;
        bool ok = false;
        platform::ResumableDownloader::shared().start(
            record, [](int64_t, int64_t) {},
            [&](platform::DownloadState downloaded, const std::string&, const platform::HttpError*) {
                if (downloaded != platform::DownloadState::Running) {
                    done = true;
                    ok = downloaded == platform::DownloadState::Completed;
                }
            });
        loop.runUntil([&] { return done; }, 60);
        if (!ok) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    state.counters["peak_rss_growth_KiB"] = double(maxRssKiB() - before);
    state.SetBytesProcessed(int64_t(state.iterations()) * (state.range(0) << 20));
}
// At least a second a repetition: a 20 MiB download takes tens of milliseconds,
// and one iteration alone is mostly the disk's write-back of the last one.
BENCHMARK(BM_ResumableDownloader)
    ->Arg(2)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(bench_support::seconds(1));

size_t writeToFile(char* data, size_t size, size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

// What the downloader keeps before a file starts over, the way it keeps it: the
// file's expected size in a small file replaced whole (written, synced,
// renamed over the old one, the folder synced).
bool keepSize(const std::string& folder, long size)
{
    const std::string path = folder + "/bare-sizes.json";
    const std::string temp = path + ".tmp";
    const std::string text = "{\"" + folder + "/bare.bin\":" + std::to_string(size) + "}";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok && ::rename(temp.c_str(), path.c_str()) == 0;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ok;
}

void BM_BareCurlToFile(benchmark::State& state)
{
    home();
    const std::string url = server().url("/files/" + std::to_string(state.range(0)) + ".bin");
    const std::string path = home() + "/bare.bin";
    CURL* easy = curl_easy_init();
    const long before = maxRssKiB();
    for (auto _ : state) {
        // As the downloader's folder is emptied before each of its rounds: a
        // file truncated and written again is flushed on close by some file
        // systems, a new one is not.
        fs::remove(path);
        if (!keepSize(home(), long(state.range(0)) << 20)) {
            state.SkipWithError("the size could not be kept");
            break;
        }
        FILE* file = std::fopen(path.c_str(), "wb");
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeToFile);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
        const CURLcode result = curl_easy_perform(easy);
        std::fclose(file);
        if (result != CURLE_OK) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    curl_easy_cleanup(easy);
    state.counters["peak_rss_growth_KiB"] = double(maxRssKiB() - before);
    state.SetBytesProcessed(int64_t(state.iterations()) * (state.range(0) << 20));
}
BENCHMARK(BM_BareCurlToFile)
    ->Arg(2)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(bench_support::seconds(1));

// A 60-second mono WAV at 22.05 kHz.
const std::string& toneFile()
{
    static const std::string path = [] {
        const std::string file = home() + "/tone.wav";
        SF_INFO info{};
        info.samplerate = 22050;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
        std::vector<short> samples(22050 * 60, 1000);
        sf_write_short(out, samples.data(), sf_count_t(samples.size()));
        sf_close(out);
        return file;
    }();
    return path;
}

void BM_AudioPlayerOpen(benchmark::State& state)
{
    const std::string& path = toneFile();
    platform::RunLoop::main().bindToCurrentThread();
    for (auto _ : state) {
        auto player = platform::AudioPlayer::create(path);
        benchmark::DoNotOptimize(player->duration());
    }
    platform::AudioPlayer::log().clear();
}
BENCHMARK(BM_AudioPlayerOpen)->Unit(benchmark::kMicrosecond);

void BM_BareSndfileOpen(benchmark::State& state)
{
    const std::string& path = toneFile();
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        double duration = info.samplerate > 0 ? double(info.frames) / info.samplerate : 0.0;
        benchmark::DoNotOptimize(duration);
        sf_close(file);
    }
}
BENCHMARK(BM_BareSndfileOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
