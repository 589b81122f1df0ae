#pragma once

#include <memory>

#include "tests/support/LoopTest.h"
#include "tests/support/LoopbackServer.h"

namespace testing_support {

// A LoopTest with a running loopback HTTP server. At the end of each test the
// server stops, transfers still running are let finish, and their callbacks
// are dropped (they may refer to the test's locals).
class ServerTest : public LoopTest {
protected:
    void SetUp() override;
    void TearDown() override;

    LoopbackServer& server() { return *server_; }
    // Waits in real time, running the main loop, until the HTTP client has no transfer left.
    bool waitForTransfers(double timeout = 10.0);

private:
    std::unique_ptr<LoopbackServer> server_;
};

}  // namespace testing_support
