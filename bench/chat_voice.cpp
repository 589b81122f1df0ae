// Voice files: converting 60 seconds of speech-like samples from WAV to AMR
// and back, against the bare codec loops doing the same file to file (the
// whole input file read, every frame coded, the output file written with its
// header) (targets: at most 1.05x and 1.1x). Building 10,000 chat models from stored
// messages, against the bare store reads of them (target: at most 2x).

#include <benchmark/benchmark.h>

extern "C" {
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
}

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "bench/Brief.h"
#include "chat/device/EMVoiceConverter.h"
#include "chat/model/MessageModelManager.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "tests/support/LoopTest.h"

namespace {

constexpr int kSeconds = bench_support::sized(60, 5);
// At 8000 samples a second, the rate written into the WAV header below, 60 seconds gives 480,000
// samples, which is 3,000 coder frames of 160 samples.
constexpr int kSamples = 8000 * kSeconds;

// Voiced stretches (a pitch with harmonics under a syllable envelope) and short pauses with a little noise.
const std::vector<short>& speechLike()
{
    // Built once, on the first call, from a generator with the fixed seed 7, so every benchmark
    // and every run codes the same samples.
    static const std::vector<short> samples = [] {
        std::vector<short> s(kSamples);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0, 200);
        const double pi = 3.14159265358979;
        for (int i = 0; i < kSamples; ++i) {
            double t = i / 8000.0;
            // syllable climbs from 0 to 1 every 0.3 s, so sin(pi * syllable) swells and fades once
            // per syllable. In the last 0.3 s of each 2 s the envelope drops to 0.05 for a pause;
            // for example, t = 1.8 gives fmod = 1.8, which is at least 1.7.
            double syllable = std::fmod(t, 0.3) / 0.3;
            double envelope = std::fmod(t, 2.0) < 1.7 ? std::sin(pi * syllable) : 0.05;
            // The pitch swings between 110 and 170 Hz over a 2-second cycle.
            double pitch = 140 + 30 * std::sin(2 * pi * 0.5 * t);
            double voiced = 0;
            // Six harmonics with amplitudes 1/h add up to at most about 2.45, so the voiced peak
            // is near 14,700 before the noise is added.
            for (int h = 1; h <= 6; ++h) {
                voiced += std::sin(2 * pi * pitch * h * t) / h;
            }
            // The clamp keeps every value inside the range of short before the cast, so even a
            // large noise draw cannot fall outside what the type holds.
            s[i] = static_cast<short>(std::clamp(6000 * envelope * voiced + noise(random), -32000.0, 32000.0));
        }
        return s;
    }();
    return samples;
}

// Three paths in one temporary folder: the source WAV, the AMR made from it, and the target of the
// AMR-to-WAV conversion. The folder goes away when the static instance is destroyed at exit.
struct Files {
    std::string folder = testing_support::makeTempFolder("lunavy-bench-voice");
    std::string wav = folder + "/speech.wav";
    std::string amr = folder + "/speech.amr";
    std::string back = folder + "/back.wav";

    // The WAV is written by hand and converted once here, so BM_AmrToWav60s has an AMR file to
    // read even when it runs alone.
    Files()
    {
        // The recorder's layout: a 44-byte header, then the samples.
        std::FILE* f = std::fopen(wav.c_str(), "wb");
        auto put32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
        auto put16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
        std::fwrite("RIFF", 1, 4, f);
        // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
        // data, so 960,036 for 480,000 samples.
        put32(36 + kSamples * 2);
        std::fwrite("WAVEfmt ", 1, 8, f);
        // The fmt chunk is 16 bytes and holds: format 1 (PCM), 1 channel, 8000 Hz, 16000 bytes per
        // second (8000 × 2), 2-byte blocks, and 16 bits per sample.
        put32(16);
        put16(1);
        put16(1);
        put32(8000);
        put32(16000);
        put16(2);
        put16(16);
        std::fwrite("data", 1, 4, f);
        put32(kSamples * 2);
        // The 16-bit samples follow straight after the 44-byte header.
        std::fwrite(speechLike().data(), 2, kSamples, f);
        std::fclose(f);
        EMVoiceConverter::wavToAmr(wav, amr);
    }
    ~Files()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// A function-local static, so the files are written only when a voice benchmark first runs, and
// only once for all four of them.
Files& files()
{
    static Files f;
    return f;
}

void BM_WavToAmr60s(benchmark::State& state)
{
    auto& f = files();
    for (auto _ : state) {
        benchmark::DoNotOptimize(EMVoiceConverter::wavToAmr(f.wav, f.amr));
    }
}
BENCHMARK(BM_WavToAmr60s)->Unit(benchmark::kMillisecond);

// Reads the whole file in 64 KiB chunks. A file that cannot be opened gives an empty vector rather
// than an error.
std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        unsigned char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        std::fclose(in);
    }
    return bytes;
}

// Returns false when the file cannot be opened, when either write comes up short, or when closing
// fails. The file is still closed after a short write.
bool writeFile(const std::string& path, const void* header, size_t headerSize, const void* data, size_t size)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        return false;
    }
    bool written = std::fwrite(header, 1, headerSize, out) == headerSize && std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
}

// The WAV file read, its samples encoded at 12.2 kbit/s, the AMR file written.
void BM_BareEncoderLoop60s(benchmark::State& state)
{
    auto& f = files();
    const std::string target = f.folder + "/bare.amr";
    // Holds 32 bytes for each 160-sample frame at 12.2 kbit/s, with 64 bytes to spare: 3,000
    // frames need 96,000 bytes.
    std::vector<unsigned char> out(kSamples / 160 * 32 + 64);
    for (auto _ : state) {
        // The read sits inside the timed loop because the converter also goes from file to file.
        const std::vector<unsigned char> wav = fileBytes(f.wav);
        // A file of 44 bytes or fewer gives zero samples, and an odd trailing byte is dropped by
        // the division.
        const size_t samples = wav.size() > 44 ? (wav.size() - 44) / 2 : 0;
        std::vector<short> pcm(samples);
        std::memcpy(pcm.data(), wav.data() + 44, samples * 2);
        // A fresh encoder each iteration, so no coder state carries over from one pass to the
        // next.
        void* encoder = Encoder_Interface_init(0);
        size_t at = 0;
        // Only whole 160-sample frames are coded; a shorter tail is left out. Each call returns
        // the number of bytes it wrote, which advances the write position at.
        for (size_t i = 0; i + 160 <= samples; i += 160) {
            at += Encoder_Interface_Encode(encoder, MR122, pcm.data() + i, out.data() + at, 0);
        }
        Encoder_Interface_exit(encoder);
        // "#!AMR\n" is the 6-byte magic line that opens an AMR-NB file.
        if (!writeFile(target, "#!AMR\n", 6, out.data(), at)) {
            state.SkipWithError("cannot write the AMR file");
            break;
        }
    }
}
BENCHMARK(BM_BareEncoderLoop60s)->Unit(benchmark::kMillisecond);

void BM_AmrToWav60s(benchmark::State& state)
{
    auto& f = files();
    for (auto _ : state) {
        benchmark::DoNotOptimize(EMVoiceConverter::amrToWav(f.amr, f.back));
    }
}
BENCHMARK(BM_AmrToWav60s)->Unit(benchmark::kMillisecond);

// The AMR file read, every frame decoded, the WAV file written with its header.
void BM_BareDecoderLoop60s(benchmark::State& state)
{
    auto& f = files();
    const std::string target = f.folder + "/bare.wav";
    // Room for as many samples as the source had. The loop below stops once it is full.
    std::vector<short> out(kSamples);
    for (auto _ : state) {
        const std::vector<unsigned char> amr = fileBytes(f.amr);
        void* decoder = Decoder_Interface_init();
        size_t frame = 0;
        // Starts after the 6-byte magic and steps 32 bytes per frame, the size of a 12.2 kbit/s
        // frame including its header byte. It stops at the end of the file or when out is full, so
        // 3,000 frames read bytes 6 through 96,005.
        for (size_t at = 6; at + 32 <= amr.size() && (frame + 1) * 160 <= out.size(); at += 32, ++frame) {
            Decoder_Interface_Decode(decoder, amr.data() + at, out.data() + frame * 160, 0);
        }
        Decoder_Interface_exit(decoder);
        // The size of the decoded PCM in bytes: 3,000 frames × 160 samples × 2 bytes = 960,000.
        const uint32_t bytes = static_cast<uint32_t>(frame * 160 * 2);
        unsigned char header[44];
        // Writes each value least significant byte first, as WAV requires, whatever the host's
        // byte order. The fields repeat the header that Files writes.
        auto put = [&header](size_t at, uint32_t value, int size) {
            for (int k = 0; k < size; ++k) {
                header[at + k] = static_cast<unsigned char>(value >> (8 * k));
            }
        };
        std::memcpy(header, "RIFF", 4);
        put(4, 36 + bytes, 4);
        std::memcpy(header + 8, "WAVEfmt ", 8);
        put(16, 16, 4);
        put(20, 1, 2);
        put(22, 1, 2);
        put(24, 8000, 4);
        put(28, 16000, 4);
        put(32, 2, 2);
        put(34, 16, 2);
        std::memcpy(header + 36, "data", 4);
        put(40, bytes, 4);
        if (!writeFile(target, header, sizeof header, out.data(), bytes)) {
            state.SkipWithError("cannot write the WAV file");
            break;
        }
    }
}
BENCHMARK(BM_BareDecoderLoop60s)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Models from stored messages

constexpr int kStoredMessages = bench_support::sized(10000, 1000);
constexpr int kStoredPage = 20;

// A temporary home with a service and a client logged in as "reader", filled with messages from
// "partner". It is built once through store() and torn down at exit.
struct Store {
    std::string folder = testing_support::makeTempFolder("lunavy-bench-models");
    std::shared_ptr<platform::ImService> service;
    std::shared_ptr<platform::ImClient> client;

    Store()
    {
        using namespace platform;
        RunLoop::main().bindToCurrentThread();
        Sandbox::setHome(folder);
        service = ImService::create(folder + "/service");
        client = ImClient::create(service, folder + "/reader");
        client->loginImAccount("reader", "secret");
        // Lets the login's queued work finish on the main loop before the client is made shared
        // and messages are inserted.
        RunLoop::main().runUntilIdle();
        ImClient::setShared(client);
        for (int i = 0; i < kStoredMessages; ++i) {
            std::shared_ptr<ImMessageBody> body;
            // By i % 4: remainders 0 and 1 give text, 2 gives voice and 3 gives location, so half
            // the messages are text and a quarter are each of the other kinds.
            switch (i % 4) {
            case 0:
            case 1:
                body = makeImTextBody("今天天气不错 [:D] 一起去爬山吧 number " + std::to_string(i));
                break;
            case 2: {
                ImVoiceContent voice;
                voice.displayName = "audio";
                voice.remotePath = "http://files.example/voice/" + std::to_string(i);
                voice.duration = i % 60;
                body = makeImVoiceBody(voice);
                break;
            }
            default:
                body = makeImLocationBody(31.2, 121.4, "上海市人民广场");
            }
            auto message = makeImMessage("reader", {body});
            message->from = "partner";
            // Timestamps rise by 1000 per message in insertion order, so the last message inserted
            // is the newest, and readAll pages back by these values.
            message->timestamp = 1700000000000 + i * 1000;
            message->deliveryState = ImDeliveryStateDelivered;
            // Only voice messages carry an ext, with isPlayed set to false.
            if (i % 4 == 2) {
                message->ext = std::make_shared<const Json>(Json{{"isPlayed", false}});
            }
            client->insertLocalImMessage(message);
        }
        RunLoop::main().runUntilIdle();
    }
    ~Store()
    {
        // The shared client is cleared before the last reference is dropped, and the loop runs
        // once more so its pending work ends before the folder is removed.
        platform::ImClient::setShared(nullptr);
        client.reset();
        platform::RunLoop::main().runUntilIdle();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Pages back through the conversation as the chat screen does; `each` sees every message.
    template <class F>
    void readAll(F&& each)
    {
        auto conversation = client->openImConversation("partner", platform::ImConversationTypeChat);
        // INT64_MAX as the first bound makes the first request return the newest page.
        int64_t before = INT64_MAX;
        while (true) {
            auto page = conversation->loadEarlierImMessages(before, kStoredPage);
            if (page.empty()) {
                break;
            }
            for (auto& message : page) {
                each(message);
            }
            // The first message of each page is taken as its oldest, and the next request asks for
            // messages before its timestamp. An empty page ends the walk.
            before = page.front()->timestamp;
        }
    }
};

Store& store()
{
    static Store s;
    return s;
}

void BM_BareStoreReads10000(benchmark::State& state)
{
    auto& s = store();
    for (auto _ : state) {
        size_t count = 0;
        // Counting bodies touches every message without building anything, which gives the
        // baseline for BM_ModelsFromStore10000.
        s.readAll([&](const platform::ImMessagePtr& message) { count += message->bodies.size(); });
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_BareStoreReads10000)->Unit(benchmark::kMillisecond);

void BM_ModelsFromStore10000(benchmark::State& state)
{
    auto& s = store();
    for (auto _ : state) {
        size_t count = 0;
        s.readAll([&](const platform::ImMessagePtr& message) {
            auto model = MessageModelManager::modelWithMessage(message);
            // Summing the content sizes uses each model, so building them cannot be skipped.
            count += model->content.size();
        });
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ModelsFromStore10000)->Unit(benchmark::kMillisecond);

}  // namespace
