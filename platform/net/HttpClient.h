#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/JsonFwd.h"

namespace platform {

// Ordered name/value pairs: parameters and header fields keep the order given.
using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpError {
    enum class Kind {
        Network,              // could not connect, connection dropped, DNS
        TimedOut,
        Cancelled,
        BadStatus,            // a status outside 2xx
        UnacceptableContent,  // a content type the client does not accept
        BadJson,              // the body is not JSON
        File,                 // a download destination that cannot be written
        TooLarge,             // a JSON reply beyond the client's maxReplyBytes
        Refused,              // not sent: a malformed URL, or a header field with CR, LF or NUL
    };
    Kind kind = Kind::Network;
    int status = 0;           // the HTTP status when one arrived
    std::string description;  // readable, in the interface's language (HttpErrorText.h), shown in hints
};

// What every request fails with while the device has no network
// (ReachabilityMonitor::offline()): kind Network, at once, nothing sent.
HttpError offlineError();

// A file part of a multipart upload.
struct HttpFilePart {
    std::string fieldName;
    std::string fileName;
    std::string contentType;  // e.g. "image/jpeg"
    std::string data;         // the bytes
};

// One request in flight. Cancelling delivers only the failure callback
// (kind Cancelled); a task that has finished ignores cancel.
class HttpTask {
public:
    virtual ~HttpTask() = default;
    virtual void cancel() = 0;
    virtual bool isCancelling() const = 0;
    virtual bool isFinished() const = 0;
};

using HttpTaskPtr = std::shared_ptr<HttpTask>;

// JSON replies (and the replies of multipart uploads) larger than this fail with TooLarge.
inline constexpr size_t kMaxJsonReplyBytes = 16u * 1024 * 1024;

// The HTTP client. A client object holds the settings of the requests made
// through it (its profile, extra header fields, deadline and reply cap), so
// one is made for each request or kind of request; connections are shared
// by all of them. JSON requests and byte fetches without progress
// run on the main run loop (one libcurl multi handle driven by its socket and
// timer callbacks, connections reused) and their success or failure arrives
// in the loop turn that read the reply. Uploads, downloads to disk and byte
// fetches with progress run on a worker thread (their progress arrives
// there); their success and failure are posted to the main run loop.
class HttpClient {
public:
    enum class Profile {
        Default,  // accepts "application/json", "text/json", "text/javascript"
        Tuned,    // adds "text/html", "text/plain", "text/xml", "image/*"; 10-second time-out
    };

    using JsonSuccess = std::function<void(const Json& reply)>;
    using DataSuccess = std::function<void(const std::string& bytes)>;
    using FileSuccess = std::function<void(const std::string& path)>;
    using Failure = std::function<void(const HttpError& error)>;
    using Progress = std::function<void(int64_t done, int64_t total)>;

    explicit HttpClient(Profile profile = Profile::Default);

    // Extra header fields for this client's requests only.
    HttpFields headerFields;
    // The whole request's deadline in seconds (connecting, redirects and the
    // reply included) before it fails with TimedOut; a connection that moves
    // almost nothing for that long fails the same way. Default profile 60, Tuned 10.
    // The deadline follows the run loop's clock: on the system clock it is
    // libcurl's own, in wall time; on a manual clock (tests) it is a timer of
    // that clock, so a request times out when the clock is moved past its
    // deadline and never before, however long it takes in wall time.
    double timeoutInterval;
    // The largest JSON reply (or multipart upload's reply) taken, in bytes;
    // a larger one fails with TooLarge. At most kMaxJsonReplyBytes.
    size_t maxReplyBytes = kMaxJsonReplyBytes;

    // GET with the parameters in the query string; a decoded JSON reply.
    HttpTaskPtr fetchJson(const std::string& url, const HttpFields& parameters, JsonSuccess success, Failure failure);
    // POST with a form-encoded UTF-8 body; a decoded JSON reply.
    HttpTaskPtr postForm(const std::string& url, const HttpFields& parameters, JsonSuccess success, Failure failure);
    // Multipart POST of form fields, then file parts; the raw reply bytes (any
    // content type, but a status outside 2xx still fails).
    HttpTaskPtr postMultipart(const std::string& url, const HttpFields& parameters, std::vector<HttpFilePart> parts,
                              Progress uploadProgress, DataSuccess success, Failure failure);
    // GET with the parameters in the query string; the raw reply bytes when
    // their content type is one the profile accepts (Tuned: pages, text,
    // pictures). Download progress arrives on the worker thread.
    HttpTaskPtr fetchData(const std::string& url, const HttpFields& parameters, Progress downloadProgress,
                          DataSuccess success, Failure failure);
    // Downloads to `destination` (written to a temporary file as the bytes
    // arrive, then moved into place).
    //
    // Every request follows redirects only within its own scheme, host and
    // port: a redirect elsewhere fails with BadStatus and nothing is sent
    // there. A 307/308 repeats the method and body; 301/302/303 turn a POST
    // into a GET without body.
    HttpTaskPtr downloadToFile(const std::string& url, const std::string& destination, Progress progress,
                               FileSuccess success, Failure failure);

    // Connection redirection: requests for host:port connect to target instead,
    // keeping the URL and the Host header ("www.example.com:80" -> "127.0.0.1:5000").
    // The environment variable LUNAVY_CONNECT_TO ("host:port:addr:port", comma-separated) adds entries at start.
    static void redirect(const std::string& hostPort, const std::string& targetHostPort);
    static void removeRedirect(const std::string& hostPort);
    static void clearRedirects();

    // Transfers started and not yet finished: at zero no answer is still to
    // come but those already posted to the main run loop.
    static size_t transfersInFlight();
    // Transfers started since the process started, never going down: a wait
    // that saw none in flight twice sees whether one began and ended between.
    static size_t transfersBegun();
    // Closes the idle pooled connections, the downloads' kept ones too (a test
    // server going away, the process ending). Transfers on the main loop that
    // still run are dropped unanswered; the worker's are waited for. Returns
    // false when the worker's kept running for `timeout` seconds.
    static bool closeIdleConnections(double timeout = 5.0);
    // The program's end (main thread): every transfer still out, and every
    // answer on its way to the main loop, ends unanswered: its closures go
    // here without a call, the worker's transfers and the downloads' threads
    // are waited for (up to `timeout` seconds each) and the kept connections
    // close. Requests made afterwards go out as usual.
    static void endTransfers(double timeout = 5.0);

    Profile profile() const { return profile_; }

private:
    Profile profile_;
};

// Form encoding as the client sends it: UTF-8, percent-encoded, '&'-joined.
std::string formEncode(const HttpFields& fields);
// One name or value of a form as a server reads it: "+" is a space and the
// %XX escapes are decoded (an escape that is none stays as it is).
std::string formDecode(std::string_view text);
// The fields of a form ("a=1&b=%E4%B8%AD", a body or a query) in their
// order, each name and value decoded (formDecode); empty pairs are passed over.
HttpFields formFields(std::string_view form);
// The same appended to `fields`; false when the form holds more than `limit`
// fields (those before are kept).
bool formFields(std::string_view form, HttpFields& fields, size_t limit);

// `url` with `encodedQuery` appended to its query ('?' or '&' as needed).
std::string appendQuery(const std::string& url, const std::string& encodedQuery);

// Whether two absolute URLs share scheme, host and port (default ports filled in).
// False when either cannot be parsed.
bool sameOrigin(const std::string& a, const std::string& b);

// Whether a header name or value may be sent: no CR, LF or NUL.
bool safeHeaderText(const std::string& text);

}  // namespace platform
