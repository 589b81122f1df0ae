#include "tests/support/LoopbackServer.h"

#include "platform/core/RunLoop.h"

#include <httplib.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/net/HttpClient.h"

namespace testing_support {

namespace {

// The server library stores the connection's addresses and ports among the headers under these
// names; leaving them out keeps the recorded headers to those the client sent.
bool isBookkeepingHeader(const std::string& name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Copies method, path and remote port; the query is the target after its first '?', parsed with
// formFields, and stays empty without one. Body, parts and form parameters are filled later by
// serveWithBody.
RecordedRequest recordBasics(const httplib::Request& req)
{
    RecordedRequest record;
    record.method = req.method;
    record.path = req.path;
    record.remotePort = req.remote_port;
    auto question = req.target.find('?');
    if (question != std::string::npos) {
        record.query = req.target.substr(question + 1);
        record.queryParameters = platform::formFields(record.query);
    }
    for (const auto& [name, value] : req.headers) {
        if (!isBookkeepingHeader(name)) {
            record.headers.emplace_back(name, value);
        }
    }
    return record;
}

}  // namespace

// ---- RecordedRequest ----

std::string RecordedRequest::header(const std::string& name) const
{
    // Names match without regard to case, as HTTP header names do; the first match wins, and an
    // absent header gives an empty string just as an empty one does.
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) {
            return value;
        }
    }
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const
{
    for (const auto& field : headers) {
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// Query parameters are searched before form parameters and each match overwrites the last, so the
// last occurrence wins and a form field beats a query field of the same name; an absent name gives
// an empty string.
std::string RecordedRequest::parameter(const std::string& name) const
{
    std::string found;
    for (const auto* list : {&queryParameters, &formParameters}) {
        for (const auto& [key, value] : *list) {
            if (key == name) {
                found = value;
            }
        }
    }
    return found;
}

// ---- CannedReply ----

CannedReply CannedReply::json(const std::string& body, int status)
{
    CannedReply reply;
    reply.body = body;
    reply.status = status;
    return reply;
}

CannedReply CannedReply::text(const std::string& body, const std::string& contentType)
{
    CannedReply reply;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

// A JSON reply of the given status, json() with its arguments in the other order.
CannedReply CannedReply::failure(int status, const std::string& body)
{
    return json(body, status);
}

// The body breaks off inside an object, so any JSON parser must reject it.
CannedReply CannedReply::malformedJson()
{
    return json("{\"success\":1,\"data\":[{\"id\":");
}

// serve answers this with headers announcing 64 bytes and then no body at all.
CannedReply CannedReply::dropped()
{
    CannedReply reply;
    reply.dropConnection = true;
    return reply;
}

// serve never answers a silent reply: it blocks its worker until stop().
CannedReply CannedReply::stalled()
{
    CannedReply reply;
    reply.silent = true;
    return reply;
}

CannedReply CannedReply::dripping(double interval)
{
    CannedReply reply;
    reply.drip = interval;
    return reply;
}

CannedReply CannedReply::redirect(const std::string& location, int status)
{
    CannedReply reply = text("moved", "text/plain");
    reply.status = status;
    reply.headers.emplace_back("Location", location);
    return reply;
}

// These modifiers return the reply itself so they chain, as in
// CannedReply::json(body).after(0.5).heldBack().
CannedReply& CannedReply::after(double seconds)
{
    delay = seconds;
    return *this;
}

CannedReply& CannedReply::heldBack()
{
    held = true;
    return *this;
}

CannedReply& CannedReply::cut(int64_t bytes)
{
    cutAfter = bytes;
    return *this;
}

CannedReply& CannedReply::announcing(int64_t bytes)
{
    announcedLength = bytes;
    return *this;
}

CannedReply& CannedReply::slow(size_t chunk, double interval)
{
    slowChunk = chunk;
    slowInterval = interval;
    return *this;
}

CannedReply CannedReply::byteRange(const std::string& bytes, const RecordedRequest& request,
                                   const std::string& contentType)
{
    CannedReply reply = ignoringRange(bytes, contentType);
    const std::string range = request.header("Range");
    long long first = -1, last = -1;
    const int fields = std::sscanf(range.c_str(), "bytes=%lld-%lld", &first, &last);
    if (fields < 1 || first < 0) {
        return reply;
    }
    const long long size = static_cast<long long>(bytes.size());
    if (first >= size) {
        reply.status = 416;
        reply.body.clear();
        reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return reply;
    }
    // A missing end, an end past the body or an end before the start all run to the last byte.
    if (fields < 2 || last >= size || last < first) {
        last = size - 1;
    }
    reply.status = 206;
    reply.body = bytes.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
    reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                                    std::to_string(size));
    return reply;
}

// ownRanges makes serve clear the request's ranges, so the library sends this body whole even when
// the client asked for a range.
CannedReply CannedReply::ignoringRange(const std::string& bytes, const std::string& contentType)
{
    CannedReply reply = text(bytes, contentType);
    reply.ownRanges = true;
    reply.headers.emplace_back("Accept-Ranges", "bytes");
    return reply;
}

// The bytes are held by the shared pointer instead of the body string; serve streams them from it
// through a content provider.
CannedReply CannedReply::ignoringRange(std::shared_ptr<const std::string> bytes, const std::string& contentType)
{
    CannedReply reply = ignoringRange(std::string(), contentType);
    reply.sharedBody = std::move(bytes);
    return reply;
}

// ---- LoopbackServer ----

struct LoopbackServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    // The key is the method, a space and the exact path without its query, so a request for /a?x=1
    // finds the handler for /a.
    std::map<std::string, Handler> handlers;  // "METHOD path"
    Handler fallback;
    std::vector<RecordedRequest> requests;
    std::vector<std::string> redirected;
    // Set once by stop(); every wait in serve and in its content providers checks it so worker
    // threads can leave.
    bool stopping = false;
    int64_t holdRound = 0;       // raised by holdAgain()
    int64_t releasedRound = -1;  // held-back replies of this round and before go

    // The lock is released before the handler runs, so a handler may itself call into the server;
    // notify_all wakes waitUntil for the newly recorded request.
    void serve(RecordedRequest record, const httplib::Request& req, httplib::Response& res)
    {
        Handler handler;
        {
            std::lock_guard lock(mutex);
            requests.push_back(record);
            auto it = handlers.find(record.method + " " + record.path);
            handler = it != handlers.end() ? it->second : fallback;
        }
        changed.notify_all();
        CannedReply reply = handler ? handler(record) : CannedReply::text("not found", "text/plain");
        if (!handler) {
            reply.status = 404;
        }
        // Captures the round current as the reply gets here; it waits until releaseHeld() sets
        // releasedRound to at least that round, or stop() is called, or 30 seconds pass.
        if (reply.held) {
            // A test that never releases fails on its own timeouts, not here.
            std::unique_lock lock(mutex);
            const int64_t round = holdRound;
            changed.wait_for(lock, std::chrono::seconds(30),
                             [this, round] { return stopping || releasedRound >= round; });
        }
        // Waits for stop() and returns with the response left as it is.
        if (reply.silent) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return stopping; });
            return;
        }
        // stop() cuts the delay short.
        if (reply.delay > 0) {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::duration<double>(reply.delay), [this] { return stopping; });
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            res.set_header(name, value);
        }
        if (reply.ownRanges || reply.cutAfter >= 0 || reply.slowChunk > 0 || reply.announcedLength >= 0 ||
            reply.sharedBody) {
            // The reply is sent as it is: the server library would otherwise slice it by the request's Range.
            const_cast<httplib::Request&>(req).ranges.clear();
        }
        // Only one body style applies, tried in this order: shared body, announced length, cut,
        // slow, drip, trickle, chunked, dropped, then plain; a reply that sets several gets the
        // first that matches.
        if (reply.sharedBody) {
            res.set_content_provider(reply.sharedBody->size(), reply.contentType,
                                     [body = reply.sharedBody](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return offset < body->size() &&
                                                sink.write(body->data() + offset,
                                                           std::min(length, body->size() - offset));
                                     });
            return;
        }
        // The length sent is announcedLength, but only the real body is written; a provider that
        // returns false past its end closes the connection, so announcing 100 for a 40-byte body
        // sends 40 and then drops.
        if (reply.announcedLength >= 0) {
            auto body = std::make_shared<std::string>(reply.body);
            res.set_content_provider(static_cast<size_t>(reply.announcedLength), reply.contentType,
                                     [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                         if (offset >= body->size()) {
                                             return false;
                                         }
                                         return sink.write(body->data() + offset,
                                                           std::min(length, body->size() - offset));
                                     });
            return;
        }
        // The whole size is announced but writing stops at the cut: a 1000-byte body cut at 300
        // sends 300 bytes, then the provider fails and the connection drops.
        if (reply.cutAfter >= 0) {
            auto body = std::make_shared<std::string>(reply.body);
            const size_t cut = static_cast<size_t>(reply.cutAfter);
            res.set_content_provider(body->size(), reply.contentType,
                                     [body, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                                         if (offset >= cut) {
                                             return false;
                                         }
                                         return sink.write(body->data() + offset, std::min(length, cut - offset));
                                     });
            return;
        }
        // Each call waits the interval, failing at once if stop() comes, then writes at most chunk
        // bytes; the library calls again from the new offset until the body is sent.
        if (reply.slowChunk > 0) {
            auto body = std::make_shared<std::string>(reply.body);
            const size_t chunk = reply.slowChunk;
            const double interval = reply.slowInterval;
            res.set_content_provider(body->size(), reply.contentType,
                                     [this, body, chunk, interval](size_t offset, size_t length,
                                                                   httplib::DataSink& sink) {
                                         std::unique_lock lock(mutex);
                                         if (changed.wait_for(lock, std::chrono::duration<double>(interval),
                                                              [this] { return stopping; })) {
                                             return false;
                                         }
                                         lock.unlock();
                                         return sink.write(body->data() + offset, std::min({chunk, length}));
                                     });
            return;
        }
        // Chunked and without end: one space each interval until stop() fails the provider.
        if (reply.drip > 0) {
            const double interval = reply.drip;
            res.set_chunked_content_provider(reply.contentType, [this, interval](size_t, httplib::DataSink& sink) {
                std::unique_lock lock(mutex);
                if (changed.wait_for(lock, std::chrono::duration<double>(interval), [this] { return stopping; })) {
                    return false;
                }
                lock.unlock();
                return sink.write(" ", 1);
            });
            return;
        }
        // One byte each interval, whatever length the library asks for.
        if (reply.trickle > 0) {
            auto body = std::make_shared<std::string>(reply.body);
            const double interval = reply.trickle;
            res.set_content_provider(body->size(), reply.contentType,
                                     [this, body, interval](size_t offset, size_t, httplib::DataSink& sink) {
                                         std::unique_lock lock(mutex);
                                         if (changed.wait_for(lock, std::chrono::duration<double>(interval),
                                                              [this] { return stopping; })) {
                                             return false;
                                         }
                                         lock.unlock();
                                         return sink.write(body->data() + offset, 1);
                                     });
            return;
        }
        // Sent in chunks of up to 64 KiB; done() ends the stream once the offset reaches the
        // body's end.
        if (reply.chunked) {
            auto body = std::make_shared<std::string>(reply.body);
            res.set_chunked_content_provider(reply.contentType, [body](size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                return sink.write(body->data() + offset, std::min<size_t>(64 * 1024, body->size() - offset));
            });
            return;
        }
        if (reply.dropConnection) {
            // The headers promise a body that never comes: the connection closes early.
            res.set_content_provider(64, reply.contentType,
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        res.set_content(reply.body, reply.contentType);
    }

    // Reads the body before serve records the request. For multipart data each part header opens a
    // new entry, later data appends to the last one, and parts without a file name become form
    // parameters. Otherwise the raw body is kept, and a Content-Type beginning with
    // application/x-www-form-urlencoded is parsed into form parameters.
    void serveWithBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader)
    {
        RecordedRequest record = recordBasics(req);
        if (req.is_multipart_form_data()) {
            reader(
                [&](const httplib::MultipartFormData& part) {
                    record.parts.push_back({part.name, part.filename, part.content_type, {}});
                    return true;
                },
                [&](const char* data, size_t length) {
                    if (!record.parts.empty()) {
                        record.parts.back().data.append(data, length);
                    }
                    return true;
                });
            for (const auto& part : record.parts) {
                if (part.fileName.empty()) {
                    record.formParameters.emplace_back(part.name, part.data);
                }
            }
        } else {
            reader([&](const char* data, size_t length) {
                record.body.append(data, length);
                return true;
            });
            if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
                record.formParameters = platform::formFields(record.body);
            }
        }
        serve(std::move(record), req, res);
    }
};

// Each method's route matches every path; only GET and OPTIONS are served without reading a body.
// Binding before the thread starts makes port() known at once, and spinning until is_running()
// means a request sent right after construction finds the server listening.
LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>())
{
    Impl& impl = *impl_;
    // Held, stalled, delayed and slow replies each occupy a worker while they wait, so the pool
    // leaves room for other requests meanwhile.
    impl.server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    impl.server.set_tcp_nodelay(true);
    impl.server.set_keep_alive_max_count(100000);
    auto plain = [&impl](const httplib::Request& req, httplib::Response& res) {
        impl.serve(recordBasics(req), req, res);
    };
    auto withBody = [&impl](const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader) { impl.serveWithBody(req, res, reader); };
    impl.server.Get(".*", plain);
    impl.server.Options(".*", plain);
    impl.server.Post(".*", withBody);
    impl.server.Put(".*", withBody);
    impl.server.Patch(".*", withBody);
    impl.server.Delete(".*", withBody);
    impl.port = impl.server.bind_to_any_port("127.0.0.1");
    impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });
    while (!impl.server.is_running()) {
        std::this_thread::yield();
    }
}

// Stops first so no worker still runs, then removes every redirect that redirectServiceHost made,
// outside the lock.
LoopbackServer::~LoopbackServer()
{
    stop();
    std::vector<std::string> redirected;
    {
        std::lock_guard lock(impl_->mutex);
        redirected.swap(impl_->redirected);
    }
    for (const auto& hostPort : redirected) {
        platform::HttpClient::removeRedirect(hostPort);
    }
}

// Frees every held reply of the current round or earlier; held replies arriving afterwards in the
// same round pass without waiting until holdAgain() is called.
void LoopbackServer::releaseHeld()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->releasedRound = impl_->holdRound;
    }
    impl_->changed.notify_all();
}

// From here on, held replies wait for the next releaseHeld(). No notify is needed, since raising
// the round satisfies no waiting predicate.
void LoopbackServer::holdAgain()
{
    std::lock_guard lock(impl_->mutex);
    ++impl_->holdRound;
}

// Wakes every wait in serve and in the content providers, which then fail or return, so
// server.stop() and the join can finish; a second call, as from the destructor, finds the thread
// already joined.
void LoopbackServer::stop()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    // The client's pooled connections would hold server threads until their keep-alive ends.
    platform::HttpClient::closeIdleConnections(2.0);
    impl_->server.stop();
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
}

int LoopbackServer::port() const
{
    return impl_->port;
}

std::string LoopbackServer::hostPort() const
{
    return "127.0.0.1:" + std::to_string(impl_->port);
}

std::string LoopbackServer::url(const std::string& path) const
{
    return "http://" + hostPort() + path;
}

// The reply is copied into the handler, so every matching request gets the same one; a later call
// for the same method and path replaces it.
void LoopbackServer::reply(const std::string& method, const std::string& path, CannedReply reply)
{
    handle(method, path, [reply](const RecordedRequest&) { return reply; });
}

void LoopbackServer::handle(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[method + " " + path] = std::move(handler);
}

// Answers every request that no handler matches; without a fallback those get a 404 "not found".
void LoopbackServer::replyToAll(CannedReply reply)
{
    std::lock_guard lock(impl_->mutex);
    impl_->fallback = [reply](const RecordedRequest&) { return reply; };
}

void LoopbackServer::clearRequests()
{
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

// A copy taken under the lock, holding each request recorded since the last clearRequests().
std::vector<RecordedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::vector<RecordedRequest> LoopbackServer::requestsTo(const std::string& path) const
{
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> found;
    for (const auto& request : impl_->requests) {
        if (request.path == path) {
            found.push_back(request);
        }
    }
    return found;
}

bool LoopbackServer::waitForRequests(size_t count, double timeout) const
{
    return waitUntil([count](const auto& requests) { return requests.size() >= count; }, timeout,
                     std::to_string(count) + " request(s)");
}

bool LoopbackServer::waitForRequestTo(const std::string& path, double timeout) const
{
    return waitUntil(
        [&path](const auto& requests) {
            return std::any_of(requests.begin(), requests.end(), [&](const auto& r) { return r.path == path; });
        },
        timeout, "a request for " + path);
}

// Returns whether `arrived` held within the timeout, checking it against every request recorded so
// far; on failure it prints what was awaited to stderr.
bool LoopbackServer::waitUntil(const std::function<bool(const std::vector<RecordedRequest>&)>& arrived, double timeout,
                               const std::string& what) const
{
    auto& loop = platform::RunLoop::main();
    bool done = false;
    if (loop.isMainThread()) {
        // Requests go out from the main run loop: it runs while this waits.
        done = loop.runUntil(
            [&] {
                std::lock_guard lock(impl_->mutex);
                return arrived(impl_->requests);
            },
            timeout);
    } else {
        // Off the main thread this waits on the condition variable that serve notifies after
        // recording each request.
        std::unique_lock lock(impl_->mutex);
        done = impl_->changed.wait_for(lock, std::chrono::duration<double>(timeout),
                                       [&] { return arrived(impl_->requests); });
    }
    if (!done) {
        std::fprintf(stderr, "waited %g s of real time in vain for %s to reach the loopback server\n", timeout,
                     what.c_str());
    }
    return done;
}

// Points the HTTP client's requests for hostPort at this server and remembers that host so the
// destructor removes the redirect.
void LoopbackServer::redirectServiceHost(const std::string& hostPort)
{
    platform::HttpClient::redirect(hostPort, this->hostPort());
    std::lock_guard lock(impl_->mutex);
    impl_->redirected.push_back(hostPort);
}

}  // namespace testing_support
