#pragma once

#include <string>

#include "tests/home/HomeScreenTest.h"

namespace home_testing {

// A WAV tone of `seconds` at 1 kHz, written into `path`; answers its bytes.
std::string writeTone(const std::string& path, double seconds);
std::string readBytes(const std::string& path);

// The audio URL of demo broadcast `n` on the service host.
std::string broadcastURL(int n);
// A "broadcast/files" reply with broadcasts 1 .. count.
std::string broadcastsReply(int count);

// The home screen with its header, the broadcasts' audio served with byte
// ranges from the loopback server, the audio stand-ins reset.
class BroadcastTest : public HomeScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves broadcast n's audio (a tone of `seconds`) and answers its bytes.
    std::string serveBroadcast(int n, double seconds);
    std::string audioPath(int n) const { return "/files/broadcast/" + std::to_string(n) + ".wav"; }
    void setNetwork(int status);
};

}  // namespace home_testing
