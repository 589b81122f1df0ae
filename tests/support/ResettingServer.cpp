#include "tests/support/ResettingServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"

namespace testing_support {
namespace {

// Reads until `text` holds `size` bytes; false when the peer went away first.
bool readAtLeast(int fd, std::string& text, size_t size)
{
    // Any bytes read past `size` stay in `text`, so a pipelined next request is kept for the next
    // round.
    char buffer[16 * 1024];
    while (text.size() < size) {
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            return false;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

// Reads up to the end of a request head; false when the peer went away first.
bool readHead(int fd, std::string& text, size_t& headEnd)
{
    char buffer[16 * 1024];
    // The search covers everything gathered so far, including bytes left over from the previous
    // request.
    while ((headEnd = text.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            return false;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    // headEnd now points just past the blank line, which is where the body starts.
    headEnd += 4;
    return true;
}

// The request line and header fields of a head ("POST /a?b=1 HTTP/1.1\r\nHost: x\r\n...").
RecordedRequest parseHead(const std::string& head)
{
    RecordedRequest record;
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t firstSpace = requestLine.find(' ');
    const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    record.method = requestLine.substr(0, firstSpace);
    // Missing spaces leave npos, so a malformed line simply yields odd method or path strings
    // rather than failing.
    const std::string target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const size_t question = target.find('?');
    record.path = target.substr(0, question);
    if (question != std::string::npos) {
        record.query = target.substr(question + 1);
        // The query text is decoded here the same way a url-encoded body is decoded.
        record.queryParameters = platform::formFields(record.query);
    }
    size_t start = lineEnd + 2;
    while (start < head.size()) {
        lineEnd = head.find("\r\n", start);
        // An empty line, or a head with no further CRLF, ends the header fields.
        if (lineEnd == std::string::npos || lineEnd == start) {
            break;
        }
        const std::string line = head.substr(start, lineEnd - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            // Only spaces after the colon are trimmed, so "Host:  x" gives "x" and "Host:" gives
            // "".
            const size_t valueStart = line.find_first_not_of(' ', colon + 1);
            record.headers.emplace_back(line.substr(0, colon),
                                        valueStart == std::string::npos ? "" : line.substr(valueStart));
        }
        start = lineEnd + 2;
    }
    return record;
}

std::string statusLine(int status)
{
    switch (status) {
    case 200: return "200 OK";
    case 206: return "206 Partial Content";
    case 404: return "404 Not Found";
    case 416: return "416 Range Not Satisfiable";
    case 500: return "500 Internal Server Error";
    // Codes without an entry get a generic phrase, e.g. 302 becomes "302 Status".
    default: return std::to_string(status) + " Status";
    }
}

void sendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE;
        // on any error the rest of the reply is silently dropped.
        const ssize_t wrote = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            return;
        }
        sent += static_cast<size_t>(wrote);
    }
}

}  // namespace

RawAnswer RawAnswer::answer(CannedReply reply)
{
    return {Kind::Answer, std::move(reply)};
}

RawAnswer RawAnswer::answerAndClose(CannedReply reply)
{
    return {Kind::AnswerAndClose, std::move(reply)};
}

RawAnswer RawAnswer::reset()
{
    // The reply is never sent for a reset, so an empty one is enough.
    return {Kind::Reset, CannedReply{}};
}

struct ResettingServer::Impl {
    int listener = -1;
    int port = 0;
    std::thread acceptor;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    Handler handler;
    std::vector<RecordedRequest> requests;
    std::vector<std::string> redirected;
    std::set<int> open;                // connections being served
    std::vector<std::thread> servers;  // one per connection
    bool stopping = false;
    // The warm-up under way.
    size_t warmCount = 0;
    bool warmClose = false;
    // The client ports of the warm-up requests that have arrived so far, in arrival order.
    std::vector<int> warmPorts;

    // A warm-up request waits for the others, so each has a connection of its own.
    RawAnswer warmUp(int remotePort)
    {
        std::unique_lock lock(mutex);
        warmPorts.push_back(remotePort);
        changed.notify_all();
        // Holding every warm-up request until all `warmCount` have arrived keeps each connection
        // busy, so the client cannot reuse one and has to open another. If it reuses anyway, the
        // wait ends after 5 seconds and fewer ports are seen.
        changed.wait_for(lock, std::chrono::seconds(5), [this] { return stopping || warmPorts.size() >= warmCount; });
        return warmClose ? RawAnswer::answerAndClose() : RawAnswer::answer();
    }

    void accept()
    {
        while (true) {
            sockaddr_in peer{};
            socklen_t length = sizeof(peer);
            const int fd = ::accept(listener, reinterpret_cast<sockaddr*>(&peer), &length);
            // A failed accept is retried unless stop() shut the listener down to end this loop.
            if (fd < 0) {
                std::lock_guard lock(mutex);
                if (stopping) {
                    return;
                }
                continue;
            }
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            std::lock_guard lock(mutex);
            // Checked under the lock, so stop() either sees this fd in `open` and shuts it down,
            // or the fd is closed here.
            if (stopping) {
                ::close(fd);
                return;
            }
            open.insert(fd);
            servers.emplace_back([this, fd, remotePort = ntohs(peer.sin_port)] { serve(fd, remotePort); });
        }
    }

    void serve(int fd, int remotePort)
    {
        std::string pending;
        bool reset = false;
        // `number` counts requests on this connection from 1, so a handler can treat the first
        // request and later reused ones differently.
        for (int number = 1;; ++number) {
            size_t headEnd = 0;
            if (!readHead(fd, pending, headEnd)) {
                break;
            }
            RecordedRequest record = parseHead(pending.substr(0, headEnd));
            record.remotePort = remotePort;
            // A missing Content-Length reads as "", which strtoull turns into 0, meaning no body.
            const size_t bodyLength = std::strtoull(record.header("Content-Length").c_str(), nullptr, 10);
            if (!readAtLeast(fd, pending, headEnd + bodyLength)) {
                break;
            }
            record.body = pending.substr(headEnd, bodyLength);
            // Only this request's bytes are dropped; anything after them belongs to the next
            // request.
            pending.erase(0, headEnd + bodyLength);
            if (record.header("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
                record.formParameters = platform::formFields(record.body);
            }
            RawAnswer answer;
            if (record.path == "/warm-up") {
                answer = warmUp(remotePort);
            } else {
                // The handler is copied under the lock and called outside it, so a slow handler
                // does not block recording on other connections, and handle() can swap it at any
                // time.
                Handler current;
                {
                    std::lock_guard lock(mutex);
                    requests.push_back(record);
                    current = handler;
                }
                changed.notify_all();
                // With no handler set, every request is answered with a reset.
                answer = current ? current(record, number) : RawAnswer::reset();
            }
            if (answer.kind == RawAnswer::Kind::Reset) {
                reset = true;
                break;
            }
            const CannedReply& reply = answer.reply;
            // Content-Length is taken from reply.body alone; the other CannedReply options play no
            // part in what is sent.
            std::string bytes = "HTTP/1.1 " + statusLine(reply.status) + "\r\nContent-Type: " + reply.contentType +
                                "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n";
            for (const auto& [name, value] : reply.headers) {
                bytes += name + ": " + value + "\r\n";
            }
            bytes += "\r\n" + reply.body;
            sendAll(fd, bytes);
            // Breaking out of the loop closes the socket normally, so the client sees a FIN after
            // a complete reply.
            if (answer.kind == RawAnswer::Kind::AnswerAndClose) {
                break;
            }
        }
        // Removing the fd and closing it under the same lock means stop() never shuts down a
        // descriptor number that has already been reused.
        std::lock_guard lock(mutex);
        open.erase(fd);
        if (reset) {
            // Closing with a zero linger sends RST instead of FIN.
            const linger abort{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
        }
        ::close(fd);
    }
};

ResettingServer::ResettingServer() : impl_(std::make_unique<Impl>())
{
    Impl& impl = *impl_;
    impl.listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // A zeroed port asks the kernel for an ephemeral one, and getsockname reads back the port it
    // chose.
    if (impl.listener < 0 || ::bind(impl.listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(impl.listener, 64) != 0 ||
        ::getsockname(impl.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("ResettingServer: cannot listen on 127.0.0.1");
    }
    impl.port = ntohs(address.sin_port);
    // Impl lives on the heap through impl_, so the reference the thread captures stays valid until
    // the destructor, whose stop() joins this thread.
    impl.acceptor = std::thread([&impl] { impl.accept(); });
}

ResettingServer::~ResettingServer()
{
    stop();
    std::vector<std::string> redirected;
    {
        std::lock_guard lock(impl_->mutex);
        // The list is moved out under the lock, and the redirects are removed outside it.
        redirected.swap(impl_->redirected);
    }
    for (const auto& hostPort : redirected) {
        platform::HttpClient::removeRedirect(hostPort);
    }
}

void ResettingServer::stop()
{
    std::vector<std::thread> servers;
    {
        std::lock_guard lock(impl_->mutex);
        // A second call returns here, which keeps the destructor's call harmless after an explicit
        // stop().
        if (impl_->stopping) {
            return;
        }
        impl_->stopping = true;
        ::shutdown(impl_->listener, SHUT_RDWR);
        for (int fd : impl_->open) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    // Wakes warm-up requests and waitForRequests callers, which both also end their wait on
    // `stopping`.
    impl_->changed.notify_all();
    if (impl_->acceptor.joinable()) {
        // The acceptor is joined first so no new serving thread can be added while `servers` is
        // taken below.
        impl_->acceptor.join();
    }
    {
        std::lock_guard lock(impl_->mutex);
        servers.swap(impl_->servers);
    }
    for (auto& server : servers) {
        server.join();
    }
    ::close(impl_->listener);
    // The client's pooled connections to this server are dead from here on.
    platform::HttpClient::closeIdleConnections(2.0);
}

void ResettingServer::handle(Handler handler)
{
    std::lock_guard lock(impl_->mutex);
    // The new handler applies from the next request, since serve() copies it per request.
    impl_->handler = std::move(handler);
}

int ResettingServer::port() const
{
    return impl_->port;
}

std::string ResettingServer::hostPort() const
{
    return "127.0.0.1:" + std::to_string(impl_->port);
}

std::string ResettingServer::url(const std::string& path) const
{
    return "http://" + hostPort() + path;
}

std::vector<RecordedRequest> ResettingServer::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::vector<RecordedRequest> ResettingServer::requestsTo(const std::string& path) const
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

void ResettingServer::clearRequests()
{
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

bool ResettingServer::waitForRequests(size_t count, double timeout) const
{
    auto& loop = platform::RunLoop::main();
    if (loop.isMainThread()) {
        // On the main thread the main loop keeps running while it waits, so client callbacks that
        // send the requests can still fire.
        return loop.runUntil(
            [&] {
                std::lock_guard lock(impl_->mutex);
                return impl_->requests.size() >= count;
            },
            timeout);
    }
    std::unique_lock lock(impl_->mutex);
    // Also returns when the server stops, but the result is true only when `count` requests were
    // really recorded.
    return impl_->changed.wait_for(lock, std::chrono::duration<double>(timeout),
                                   [&] { return impl_->requests.size() >= count || impl_->stopping; }) &&
           impl_->requests.size() >= count;
}

std::set<int> ResettingServer::warmUp(int count, Pool pool, bool closeAfterwards, const std::string& origin)
{
    // Dropping pooled connections first makes the client open new ones, so every returned port
    // belongs to a fresh connection.
    platform::HttpClient::closeIdleConnections();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->warmCount = static_cast<size_t>(count);
        impl_->warmClose = closeAfterwards;
        impl_->warmPorts.clear();
    }
    // `origin` lets the requests go to another address, such as a redirected service host, instead
    // of this server's own.
    const std::string address = (origin.empty() ? "http://" + hostPort() : origin) + "/warm-up";
    // The counter is shared, so every copied callback increments the same value.
    auto answered = std::make_shared<int>(0);
    for (int i = 0; i < count; ++i) {
        platform::HttpClient client;
        auto done = [answered](const auto&) { ++*answered; };
        if (pool == Pool::Worker) {
            // With progress, a byte fetch runs on the worker.
            client.fetchData(address, {}, [](int64_t, int64_t) {}, done, done);
        } else {
            client.fetchJson(address, {}, done, done);
        }
    }
    auto& loop = platform::RunLoop::main();
    loop.runUntil([&] { return *answered == count; });
    std::lock_guard lock(impl_->mutex);
    // For example, a count of 3 answered over three connections gives three ports. If the client
    // reuses one connection, the set is smaller.
    return {impl_->warmPorts.begin(), impl_->warmPorts.end()};
}

void ResettingServer::redirectServiceHost(const std::string& hostPort)
{
    // The host is remembered so the destructor can remove this redirect again.
    platform::HttpClient::redirect(hostPort, this->hostPort());
    std::lock_guard lock(impl_->mutex);
    impl_->redirected.push_back(hostPort);
}

}  // namespace testing_support
