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
    // Waits in real time, running the main loop, until the HTTP client has no
    // transfer left once the answers of those that ended have run (an answer
    // may send the next request: an upload's, the form that names the picture).
    bool waitForTransfers(double timeout = kGenerousWait);

private:
    std::unique_ptr<LoopbackServer> server_;
};

}  // namespace testing_support
