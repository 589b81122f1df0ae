// The album post publisher's two heavy roads.
//
// Upload: nine photos through the upload operation (each JPEG-encoded at full
// quality to find its size, re-encoded at the quality ladder's step, then one
// multipart POST to the loopback server and the reply decoded), against bare
// libjpeg-turbo making the same two encodes of the same pixels plus one bare
// libcurl MIME POST of the nine parts. Real time: the transfers run on worker
// threads, which the measuring thread's CPU time would leave out (pin the run
// to one core so that wall time counts every thread's work).
//
// Library pick: nine photo files decoded for their full-screen images while
// the main loop runs a 1 ms timer; the counter `longest_gap_ms` is the longest
// time between two of its ticks (1 ms of it the timer's own period), first
// through the publisher (decoded on the global queue), then decoded on the
// main loop itself for comparison.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/Brief.h"
#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/MultiPhotoPicker.h"
#include "profile/album/PostsViewController.h"
#include "tests/support/LoopTest.h"
#include "tests/support/LoopbackServer.h"

namespace {

using platform::Image;
using platform::ImagePtr;
using platform::RunLoop;

constexpr int kPhotos = bench_support::sized(9, 2);
const char* const kReply = R"({"success":1,"message":"http://api.lunavy.app/uploads/1.jpg,http://api.lunavy.app/uploads/2.jpg"})";

// A photo-like picture: smooth light with grain, different for each index.
ImagePtr photo(int index, int width, int height)
{
    platform::PixelBuffer pixels(size_t(width) * size_t(height));
    uint32_t seed = 2166136261u + uint32_t(index) * 16777619u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 27) - 16;
            auto channel = [&](int base) { return uint32_t(std::clamp(base + grain, 0, 255)); };
            const uint32_t r = channel(60 + (x * 150 / width) + index * 10);
            const uint32_t g = channel(90 + (y * 120 / height));
            const uint32_t b = channel(200 - (x + y) * 140 / (width + height) - index * 8);
            pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return Image::fromPixels(width, height, std::move(pixels), 1);
}

// The nine pictures a publisher uploads: full-screen images of a 750 x 1334 screen.
const std::vector<ImagePtr>& pictures()
{
    static const std::vector<ImagePtr> made = [] {
        std::vector<ImagePtr> out;
        for (int i = 0; i < kPhotos; ++i) {
            out.push_back(photo(i, 750, 1334));
        }
        return out;
    }();
    return made;
}

struct Setup {
    std::string folder;
    testing_support::LoopbackServer server;

    Setup()
    {
        RunLoop::main().bindToCurrentThread();
        folder = testing_support::makeTempFolder("lunavy-bench-publisher");
        platform::Sandbox::setHome(folder);
        platform::UserDefaults::standard().reload();
        server.redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
        server.reply("POST", "/a2a/img/uploads", testing_support::CannedReply::json(kReply));
    }
    ~Setup()
    {
        RunLoop::main().runUntil([] { return platform::HttpClient::transfersInFlight() == 0; }, 10);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_PublisherUpload(benchmark::State& state)
{
    Setup setup;
    const auto& images = pictures();
    std::vector<std::shared_ptr<Image>> list(images.begin(), images.end());
    size_t bytes = 0;
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        TvHttpTool::startMultiPartUploadTaskWithURL(
            "img/uploads", list, "imgs", platform::Json(), 0.3f,
            [&](const platform::HttpTaskPtr&, const std::string& reply) {
                auto decoded = platform::Json::parse(reply, nullptr, false);
                ok = decoded.is_object() && decoded.value("success", 0) == 1;
                done = true;
            },
            [&](const platform::HttpTaskPtr&, const platform::HttpError&) { done = true; }, [](int64_t, int64_t, float) {});
        RunLoop::main().runUntil([&] { return done; }, 30);
        if (!ok) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    auto uploads = setup.server.requestsTo("/a2a/img/uploads");
    if (!uploads.empty()) {
        for (const auto& part : uploads.back().parts) {
            bytes += part.data.size();
        }
    }
    state.counters["sent_kB"] = double(bytes) / 1024;
}

// Bare libjpeg-turbo: the same pixels (B, G, R, X bytes) at one quality.
std::string bareJpeg(const Image& image, int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &output, &size);
    info.image_width = JDIMENSION(image.pixelWidth());
    info.image_height = JDIMENSION(image.pixelHeight());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const auto* rows = reinterpret_cast<const unsigned char*>(image.pixels().data());
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + size_t(info.next_scanline) * size_t(image.pixelWidth()) * 4);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(output), size);
    std::free(output);
    return bytes;
}

size_t appendReply(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

void BM_BareEncodeAndMimePost(benchmark::State& state)
{
    Setup setup;
    const auto& images = pictures();
    const std::string url = setup.server.url("/a2a/img/uploads");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (auto _ : state) {
        std::vector<std::string> parts;
        for (const auto& image : images) {
            const size_t full = bareJpeg(*image, 100).size();
            const int quality = full < 204800 ? 100 : full < 512000 ? 30 : full < 1048576 ? 20 : 10;
            parts.push_back(bareJpeg(*image, quality));
        }
        CURL* curl = curl_easy_init();
        curl_mime* mime = curl_mime_init(curl);
        for (const auto& [name, value] : {std::pair<const char*, const char*>{"ts", "1700000001"},
                                          {"sign", "0123456789ABCDEF0123456789ABCDEF"}}) {
            curl_mimepart* field = curl_mime_addpart(mime);
            curl_mime_name(field, name);
            curl_mime_data(field, value, CURL_ZERO_TERMINATED);
        }
        for (const auto& bytes : parts) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, "imgs");
            curl_mime_filename(part, "20261213010000.jpg");
            curl_mime_type(part, "image/*");
            curl_mime_data(part, bytes.data(), bytes.size());
        }
        std::string reply;
        curl_slist* headers = curl_slist_append(nullptr, "Expect:");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendReply);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        const CURLcode code = curl_easy_perform(curl);
        curl_slist_free_all(headers);
        curl_mime_free(mime);
        curl_easy_cleanup(curl);
        auto decoded = platform::Json::parse(reply, nullptr, false);
        if (code != CURLE_OK || !decoded.is_object() || decoded.value("success", 0) != 1) {
            state.SkipWithError("bare post failed");
            break;
        }
    }
}

// Nine photo files of 1536 x 2048 pixels in the library, written once.
const std::vector<std::string>& libraryFiles()
{
    static std::vector<std::string> paths;
    static const std::string folder = testing_support::makeTempFolder("lunavy-bench-library");
    if (paths.empty()) {
        for (int i = 0; i < kPhotos; ++i) {
            const std::string path = folder + "/library-" + std::to_string(i) + ".jpg";
            std::ofstream(path, std::ios::binary) << photo(i, 1536, 2048)->jpegData(0.9);
            paths.push_back(path);
        }
    }
    return paths;
}

// Runs the main loop with a 1 ms timer until `done`; the longest gap between ticks, in ms.
double longestGap(const std::function<bool()>& done)
{
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double longest = 0;
    auto tick = platform::Timer::scheduled(0.001, true, [&](platform::Timer&) {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    RunLoop::main().runUntil(done, 60);
    const auto now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    tick->invalidate();
    return longest;
}

void BM_LibraryPickOffTheMainLoop(benchmark::State& state)
{
    RunLoop::main().bindToCurrentThread();
    const auto& files = libraryFiles();
    double worst = 0;
    for (auto _ : state) {
        auto publisher = std::make_shared<PostsViewController>();
        publisher->loadViewIfNeeded();
        std::vector<ui::PhotoAssetPtr> assets;
        for (const auto& path : files) {
            auto asset = std::make_shared<ui::PhotoAsset>();
            asset->path = path;
            assets.push_back(asset);
        }
        auto picker = std::make_shared<ui::MultiPhotoPicker>();
        double gap = 0;
        RunLoop::main().postDelayed(0.002, [&] { publisher->assetPickerController(*picker, assets); });
        gap = longestGap([&] { return publisher->photosInFlight() == 0 && publisher->array_img.size() == kPhotos; });
        worst = std::max(worst, gap);
        state.SetIterationTime(gap / 1000);
    }
    state.counters["longest_gap_ms"] = worst;
}

void BM_LibraryPickOnTheMainLoop(benchmark::State& state)
{
    RunLoop::main().bindToCurrentThread();
    const auto& files = libraryFiles();
    double worst = 0;
    for (auto _ : state) {
        std::vector<ImagePtr> images;
        RunLoop::main().postDelayed(0.002, [&] {
            for (const auto& path : files) {
                ui::PhotoAsset asset;
                asset.path = path;
                images.push_back(asset.fullScreenImage());
            }
        });
        const double gap = longestGap([&] { return images.size() == kPhotos; });
        worst = std::max(worst, gap);
        state.SetIterationTime(gap / 1000);
    }
    state.counters["longest_gap_ms"] = worst;
}

// The machine's own jitter: the same 1 ms timer while a worker thread decodes
// the same files and the main loop does nothing else.
void BM_IdleMainLoopBesideDecoding(benchmark::State& state)
{
    RunLoop::main().bindToCurrentThread();
    const auto& files = libraryFiles();
    double worst = 0;
    for (auto _ : state) {
        std::atomic<bool> decoded{false};
        std::thread worker([&] {
            for (const auto& path : files) {
                ui::PhotoAsset asset;
                asset.path = path;
                benchmark::DoNotOptimize(asset.fullScreenImage());
            }
            decoded = true;
        });
        const double gap = longestGap([&] { return decoded.load(); });
        worker.join();
        worst = std::max(worst, gap);
        state.SetIterationTime(gap / 1000);
    }
    state.counters["longest_gap_ms"] = worst;
}

}  // namespace

BENCHMARK(BM_PublisherUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(bench_support::seconds(2));
BENCHMARK(BM_BareEncodeAndMimePost)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(bench_support::seconds(2));
BENCHMARK(BM_LibraryPickOffTheMainLoop)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench_support::runs(8));
BENCHMARK(BM_LibraryPickOnTheMainLoop)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench_support::runs(8));
BENCHMARK(BM_IdleMainLoopBesideDecoding)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench_support::runs(8));
