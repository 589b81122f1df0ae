#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/LoopbackServer.h"

namespace testing_support {

// What ResettingServer does with a request it has read in full.
struct RawAnswer {
    enum class Kind {
        Answer,          // the reply; the connection stays open for the next request
        AnswerAndClose,  // the reply (keeping the connection, it says), then the connection closes while idle
        Reset,           // no reply: the connection is reset, as an overloaded server or a flaky mobile network does
    };
    Kind kind = Kind::Reset;
    CannedReply reply;  // its status, content type, body and extra header fields; nothing else of it is used

    static RawAnswer answer(CannedReply reply = CannedReply::json(R"({"success":1})"));
    static RawAnswer answerAndClose(CannedReply reply = CannedReply::json(R"({"success":1})"));
    static RawAnswer reset();
};

// An HTTP/1.1 server on 127.0.0.1 and an ephemeral port, on raw sockets, for
// what the loopback server cannot do: it reads each request in full (its body
// by Content-Length), records it, and then answers it, resets the connection
// or closes it after answering, as its handler says. Until a handler is set
// every request is reset. One thread per connection; thread-safe.
class ResettingServer {
public:
    // Gets the request and its number on its connection (1 for the first); may block.
    using Handler = std::function<RawAnswer(const RecordedRequest& request, int onConnection)>;

    ResettingServer();
    ~ResettingServer();
    ResettingServer(const ResettingServer&) = delete;
    ResettingServer& operator=(const ResettingServer&) = delete;

    void handle(Handler handler);

    int port() const;
    // "127.0.0.1:PORT"
    std::string hostPort() const;
    // "http://127.0.0.1:PORT" + path
    std::string url(const std::string& path) const;

    // Every request read in full, answered or not; remotePort tells the connections apart.
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    void clearRequests();
    // Waits in real time (running the main loop when called on it) until `count` requests have arrived.
    bool waitForRequests(size_t count, double timeout = kGenerousWait) const;

    // The HTTP client's pools, by what runs on them.
    enum class Pool {
        MainLoop,  // JSON requests and form POSTs
        Worker,    // uploads and downloads
    };
    // Starts from empty pools (the client's idle connections are closed) and
    // leaves `count` idle connections to this server in one pool, each having
    // answered one request; with `closeAfterwards` the server closes each
    // right after its answer. `origin` is the URL's start when the requests
    // go by a redirected host ("http://api.lunavy.app"). Runs the main loop
    // until the answers arrived; the warm-up requests ("/warm-up") go to no
    // handler and are not recorded. The connections' client ports.
    std::set<int> warmUp(int count, Pool pool = Pool::MainLoop, bool closeAfterwards = false,
                         const std::string& origin = {});

    // Makes the HTTP client connect here for "host:port", keeping URL and Host header.
    void redirectServiceHost(const std::string& hostPort);

    // Stops accepting and cuts every connection. Called by the destructor.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
