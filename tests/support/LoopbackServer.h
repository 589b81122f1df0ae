#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Waits.h"

namespace testing_support {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart request, as it arrived.
struct RecordedPart {
    std::string name;
    std::string fileName;     // empty for a plain form field
    std::string contentType;  // empty for a plain form field
    std::string data;
};

// One request as the server saw it. Parameters keep the order they were sent in.
struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;         // the raw query text, without "?"
    Fields headers;
    Fields queryParameters;    // decoded
    Fields formParameters;     // decoded url-encoded body, or the plain fields of a multipart body
    std::vector<RecordedPart> parts;  // multipart bodies only, every part in order
    std::string body;          // the raw body (empty for multipart)
    int remotePort = 0;        // the client's port: equal ports mean a reused connection

    // The first header of that name (case-insensitive), or "".
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    // The last value of a query or form parameter, or "".
    std::string parameter(const std::string& name) const;
};

// What the server answers.
struct CannedReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body = "{}";
    double delay = 0;           // real seconds before answering (keep short)
    bool dropConnection = false;  // send the headers, then close without the body
    double trickle = 0;         // real seconds between single bytes of the body (0: all at once)
    bool chunked = false;       // the body in chunks of 64 KiB, without a Content-Length
    Fields headers;             // extra reply header fields ("Location", ...)
    int64_t cutAfter = -1;      // the headers promise the whole body; the connection closes after this many bytes
    size_t slowChunk = 0;       // the body in pieces of this many bytes ...
    double slowInterval = 0;    // ... with this many real seconds before each
    bool ownRanges = false;     // the reply answers a Range header itself (the server slices nothing)
    bool held = false;          // answered only once the server's releaseHeld() is called
    int64_t announcedLength = -1;  // the headers promise this many bytes; the connection closes after the body
    bool silent = false;           // nothing is ever sent: the request waits until the server stops
    double drip = 0;               // the headers, then a byte every `drip` real seconds until the server stops
    std::shared_ptr<const std::string> sharedBody;  // when set, the body (served as it is, never copied)

    static CannedReply json(const std::string& body, int status = 200);
    static CannedReply text(const std::string& body, const std::string& contentType = "text/plain");
    static CannedReply failure(int status, const std::string& body = "{}");
    static CannedReply malformedJson();
    static CannedReply dropped();
    // A reply that never comes (a service that took the request and went
    // silent): recorded, then nothing is sent until the server stops.
    static CannedReply stalled();
    // A reply that never ends: the headers (of a chunked body, so no length
    // says it is too large), then one byte every `interval` real seconds
    // until the server stops.
    static CannedReply dripping(double interval);
    // A redirect (302 unless given) to `location`.
    static CannedReply redirect(const std::string& location, int status = 302);
    CannedReply& after(double seconds);
    // Answered when the test calls LoopbackServer::releaseHeld(): the request
    // stays out for as long as the test looks, however slow the machine.
    CannedReply& heldBack();
    // Only the first `bytes` of the body arrive before the connection closes.
    CannedReply& cut(int64_t bytes);
    // The headers promise `bytes` (a lying Content-Length); the body follows, then the connection closes.
    CannedReply& announcing(int64_t bytes);
    // The body arrives in pieces of `chunk` bytes, `interval` real seconds apart.
    CannedReply& slow(size_t chunk, double interval);
    // A file's bytes answering the request's "Range: bytes=FIRST-[LAST]": 206
    // with Content-Range, 416 beyond the end, 200 and the whole file without a Range.
    static CannedReply byteRange(const std::string& bytes, const RecordedRequest& request,
                                 const std::string& contentType = "application/octet-stream");
    // The whole file with 200, whatever Range was asked for.
    static CannedReply ignoringRange(const std::string& bytes,
                                     const std::string& contentType = "application/octet-stream");
    // The same from bytes the caller keeps: no request copies them (large files).
    static CannedReply ignoringRange(std::shared_ptr<const std::string> bytes,
                                     const std::string& contentType = "application/octet-stream");
};

// An HTTP server on 127.0.0.1 and an ephemeral port, running on its own
// threads, that records every request and answers canned replies by method
// and path (unknown paths get 404). Thread-safe.
class LoopbackServer {
public:
    using Handler = std::function<CannedReply(const RecordedRequest&)>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const;
    // "127.0.0.1:PORT"
    std::string hostPort() const;
    // "http://127.0.0.1:PORT" + path
    std::string url(const std::string& path) const;

    // Canned replies per method ("GET", "POST", ...) and path ("/a2a/forum/typeList").
    void reply(const std::string& method, const std::string& path, CannedReply reply);
    void handle(const std::string& method, const std::string& path, Handler handler);
    // Answers every other request (instead of 404).
    void replyToAll(CannedReply reply);
    // Forgets the recorded requests.
    void clearRequests();

    std::vector<RecordedRequest> requests() const;
    // The recorded requests for one path.
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    // Waits in real time until `count` requests have arrived (and been answered or are being delayed).
    bool waitForRequests(size_t count, double timeout = kGenerousWait) const;
    // Waits in real time until a request for `path` has arrived.
    bool waitForRequestTo(const std::string& path, double timeout = kGenerousWait) const;

    // Makes the HTTP client connect here for "host:port", keeping URL and Host header.
    void redirectServiceHost(const std::string& hostPort);

    // Lets the held-back replies go (those waiting and those still to come).
    void releaseHeld();
    // Held-back replies that arrive from now on wait for the next releaseHeld()
    // (a test that runs several cases holds each case's reply).
    void holdAgain();

    // Stops answering; delayed and held replies are cut short. Called by the destructor.
    void stop();

private:
    // Waits in real time until `arrived` holds of the requests recorded
    // (the main loop runs meanwhile when called on its thread); says what
    // was awaited when it runs out.
    bool waitUntil(const std::function<bool(const std::vector<RecordedRequest>&)>& arrived, double timeout,
                   const std::string& what) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
