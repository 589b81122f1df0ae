/*
 * Provides the broadcast tests' shared helpers: a WAV tone written to disk, a file's bytes, demo
 * broadcast URLs, a JSON list reply, and the BroadcastTest fixture. SetUp resets the audio player
 * and session and turns the network on once the home screen fixture is up. TearDown turns the
 * network off before that fixture ends. serveBroadcast writes a tone and registers a handler that
 * answers byte-range requests with its bytes.
 */
#include "tests/home/BroadcastTestSupport.h"

#include <sndfile.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioSession.h"

namespace home_testing {

std::string writeTone(const std::string& path, double seconds)
{
    SF_INFO info{};
    // At 1000 samples a second, mono, 16-bit PCM, a 2.5 s tone becomes 2500 samples.
    info.samplerate = 1000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // A failed open gives the caller an empty string instead of bytes.
        return {};
    }
    // Every sample is the constant 300, and the count truncates seconds * 1000.
    std::vector<short> samples(static_cast<size_t>(seconds * 1000), 300);
    sf_write_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    // Returns the whole file, header included, so the served bytes equal the file on disk.
    return readBytes(path);
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string broadcastURL(int n)
{
    return "http://api.lunavy.app/files/broadcast/" + std::to_string(n) + ".wav";
}

std::string broadcastsReply(int count)
{
    platform::Json data = platform::Json::array();
    // n runs from 1 to count, so a count of 0 gives an empty data array.
    for (int n = 1; n <= count; ++n) {
        data.push_back({{"title", "电台" + std::to_string(n)},
                        {"img", "http://api.lunavy.app/pictures/home/b" + std::to_string(n) + ".png"},
                        {"url", broadcastURL(n)}});
    }
    return platform::Json{{"code", 1}, {"success", true}, {"message", ""}, {"data", data}}.dump();
}

void BroadcastTest::SetUp()
{
    HomeScreenTest::SetUp();
    platform::AudioPlayer::reset();
    platform::AudioSession::shared().reset();
    setNetwork(1);
}

void BroadcastTest::TearDown()
{
    // The network goes off before the base fixture's teardown, mirroring SetUp's order.
    setNetwork(0);
    HomeScreenTest::TearDown();
}

void BroadcastTest::setNetwork(int status)
{
    TvHttpTool::sharedTvNetworking().setNetworkStatus(status);
}

std::string BroadcastTest::serveBroadcast(int n, double seconds)
{
    const std::string bytes = writeTone(LoopTest::home() + "/tone" + std::to_string(n) + ".wav", seconds);
    // bytes is captured by value, so the handler keeps its own copy after this returns.
    server().handle("GET", audioPath(n), [bytes](const testing_support::RecordedRequest& request) {
        return testing_support::CannedReply::byteRange(bytes, request, "audio/wav");
    });
    return bytes;
}

}  // namespace home_testing
