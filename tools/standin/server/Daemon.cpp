// The server's daemon: libmicrohttpd polled on the server's own thread,
// its callbacks, each connection's deadlines, and a request set aside while
// a worker (or its turn) answers it, then taken up again.
//
// The library's own time-out (MHD_OPTION_CONNECTION_TIMEOUT, or per
// connection MHD_CONNECTION_OPTION_TIMEOUT) is a time without a byte that
// every byte starts again, so a client that sends or reads a byte now and
// then keeps its connection as long as it likes; the library has no
// deadline for a head and no rate for a body or an answer. The sweep here
// adds them, and closes a connection past them through the library (its
// socket shut, the library reads its end and closes it); the library's
// time-out stays behind them, and is off from an answer until the next
// request's head (the head's deadline rules meanwhile): the library writes
// again only once the socket's queue has room for much more, which a reader
// that takes its answer slowly but above the minimum rate may leave it
// waiting for longer than that time.
//
// A body, or an answer, is judged since it began against the minimum rate
// (keepsRate): a window's bytes behind its line are its grace, and what it
// got ahead counts for up to a window's bytes, so steps in what a reader
// takes carry from one window into the next. While the library holds its
// limit of connections and clients wait in the listening socket's queue,
// the idle connections kept alive are closed for them, the longest idle
// first (admit), as the library takes none of them before one closes.
//
// An answer is judged by what its reader takes (the bytes its end
// acknowledged), not by what the library has handed to the socket: the
// kernel holds up to megabytes of it after the library's last write. The
// connection stays in its answer until that queue is empty too, and only
// then is its next request's head due; a connection whose reader falls
// below the minimum rate is reset (its queue thrown away, so that it holds
// nothing), any other closed as usual, never while an answer it was not
// cut for is still queued. Its own thread (MHD_USE_INTERNAL_POLLING_THREAD)
// does not serve either: a worker that has answered a request runs the
// library itself, so the answer goes at once, where waking that thread to
// send it made a round trip three times as long.
//
// A request aside waits for each of its jobs (its answer on a worker, its
// turn, its handler) within the turn deadline: the sweep withdraws a job
// past it from its queue and answers the request busy (503, Retry-After).
// Its socket is watched on the thread's epoll meanwhile for its client's
// going (its side shut, a reset): the job waiting is withdrawn and the
// connection closed unanswered, and a job that runs ends the request as it
// would post the next. At the limit of connections with none idle, the
// connections whose requests wait give way to those waiting to connect,
// the largest crowd's longest waiting first (giveWayToWaiting).
#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "tools/standin/server/ServiceImpl.h"

namespace standin {

namespace {

// How often a connection whose answer the library has written whole is
// looked at until the socket's queue is empty.
constexpr std::chrono::milliseconds kDrainCheck{100};

// The thread's epoll tells a watched connection (aside) by its number with
// this bit, the library's epoll, the wake-up and the listening socket by
// their descriptors.
constexpr uint64_t kWatched = uint64_t(1) << 63;

// What the kernel tells of a TCP socket: zeros where it tells nothing (an
// older kernel fills less of it, a listening socket other fields).
tcp_info tcpFacts(int socket)
{
    tcp_info info{};
    socklen_t size = sizeof(info);
    if (socket < 0 || getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) {
        return tcp_info{};
    }
    return info;
}

// The bytes the socket's end has acknowledged over the connection's life
// (what its reader took of the answers), 0 when unknown.
uint64_t bytesTaken(int socket)
{
    return tcpFacts(socket).tcpi_bytes_acked;
}

// The bytes the socket has received over the connection's life, 0 when unknown.
uint64_t bytesReceived(int socket)
{
    return tcpFacts(socket).tcpi_bytes_received;
}

// The connections a listening socket holds made, waiting to be taken.
size_t connectsWaiting(int socket)
{
    return tcpFacts(socket).tcpi_unacked;  // a listening socket's queue of connections made
}

// The bytes written to the socket that its end has not taken yet.
uint64_t bytesQueued(int socket)
{
    int queued = 0;
    return ioctl(socket, SIOCOUTQ, &queued) == 0 ? uint64_t(std::max(queued, 0)) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The server's thread

StandinService::Impl::Connection* StandinService::Impl::connectionOf(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Connection*>(info->socket_context) : nullptr;
}

void StandinService::Impl::wakeUp() const
{
    const uint64_t one = 1;
    if (const int fd = wake; fd >= 0) {
        [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof(one));
    }
}

void StandinService::Impl::run()
{
    std::unique_lock lock(serving);
    int wait = serve();
    // Until every request set aside is answered, and once stopping, the
    // answers under way are out (for a moment at most).
    auto stopBy = server::Clock::time_point::max();
    while (!(stopping && suspended == 0 && (answering == 0 || server::Clock::now() >= stopBy))) {
        if (stopping && stopBy == server::Clock::time_point::max()) {
            stopBy = server::Clock::now() + kStopGrace;
        }
        if (stopping) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(stopBy - server::Clock::now()).count();
            wait = int(std::clamp<int64_t>(wait < 0 ? left : std::min<int64_t>(wait, left), 0, INT_MAX));
        }
        threadWakes =
            wait < 0 ? server::Clock::time_point::max() : server::Clock::now() + std::chrono::milliseconds(wait);
        lock.unlock();
        epoll_event events[64];
        const int ready = epoll_wait(poll, events, 64, wait);
        if (ready < 0 && errno != EINTR) {
            platform::debugLog(platform::LogLevel::Warning, "standin: the server cannot wait: %s", strerror(errno));
        }
        uint64_t wakes = 0;
        [[maybe_unused]] const ssize_t read = ::read(wake, &wakes, sizeof(wakes));
        lock.lock();
        // The clients gone from connections aside (one that is no longer
        // aside was no longer watched: its number is gone).
        for (int i = 0; i < ready; ++i) {
            if ((events[i].data.u64 & kWatched) != 0) {
                const auto found = watched.find(events[i].data.u64 & ~kWatched);
                if (found != watched.end()) {
                    noticeGone(*found->second);
                }
            }
        }
        wait = serve();
    }
}

// Runs the library over what is ready (under `serving`); the milliseconds
// until it must run again, -1 for none.
int StandinService::Impl::serve()
{
    MHD_run(daemon);
    // A connection closed at the limit: the library polls its listening
    // socket again only from its next run, and nothing else may wake the
    // thread for the clients waiting to connect.
    if (std::exchange(freedAtLimit, false)) {
        MHD_run(daemon);
    }
    int wait = sweep();
    admit();
    MHD_UNSIGNED_LONG_LONG timeout = 0;
    if (MHD_get_timeout(daemon, &timeout) == MHD_YES) {
        const int library = int(std::min<MHD_UNSIGNED_LONG_LONG>(timeout, INT_MAX));
        wait = wait < 0 ? library : std::min(wait, library);
    }
    return wait;
}

void StandinService::Impl::leave(Connection& connection)
{
    answering -= connection.phase == server::Phase::Answer ? 1 : 0;
    if (connection.phase == server::Phase::Aside) {
        unwatch(connection);
    }
    connection.phase = server::Phase::Cut;
    if (connection.isIdle) {
        idle.erase(connection.idleAt);
        connection.isIdle = false;
    }
}

server::Clock::time_point StandinService::Impl::dueOf(const Connection& connection) const
{
    switch (connection.phase) {
        case server::Phase::Head:
            return connection.since + std::chrono::milliseconds(headDeadlineMs.load());
        case server::Phase::Body:
        case server::Phase::Answer: {
            // When it falls a window's bytes behind the line of the minimum
            // rate if it takes nothing more.
            const uint64_t rate = minimumRate;
            if (rate == 0) {
                break;
            }
            const uint64_t ahead = connection.judgedBytes - connection.windowBytes;
            return connection.since + std::chrono::milliseconds(rateWindowMs.load()) +
                   std::chrono::milliseconds(std::min<uint64_t>(ahead * 1000 / rate, INT64_MAX / 2));
        }
        case server::Phase::Aside:
            // The earliest its request's wait may be due (the sweep looks
            // at each wait's own start).
            return connection.since + std::chrono::milliseconds(turnDeadlineMs.load());
        case server::Phase::Cut:
            break;
    }
    return server::Clock::time_point::max();
}

void StandinService::Impl::enter(Connection& connection, server::Phase phase)
{
    leave(connection);
    answering += phase == server::Phase::Answer ? 1 : 0;
    connection.phase = phase;
    connection.since = server::Clock::now();
    connection.written = false;
    connection.windowBytes = phase == server::Phase::Answer ? bytesTaken(connection.socket)
                             : connection.exchange          ? connection.exchange->bodyBytes
                                                            : 0;
    connection.judgedBytes = connection.windowBytes;
    if (phase == server::Phase::Answer) {
        // Its request is read whole: a byte received after this is its next one's.
        connection.idleBytes = bytesReceived(connection.socket);
    }
    if (phase == server::Phase::Aside) {
        watch(connection);
    }
    nextSweep = std::min(nextSweep, dueOf(connection));
}

void StandinService::Impl::timeLibrary(Connection& connection, bool on)
{
    if (connection.libraryTimed != on) {
        connection.libraryTimed = on;
        MHD_set_connection_option(connection.connection, MHD_CONNECTION_OPTION_TIMEOUT, on ? libraryTimeoutS : 0u);
    }
}

bool StandinService::Impl::keepsRate(Connection& connection, uint64_t bytes, server::Clock::time_point now)
{
    // Judged since the body or the answer began, not over each window alone:
    // what its reader takes comes in steps as the kernel batches its
    // acknowledgements (a hundred kilobytes every five seconds at 20 KB a
    // second), and a window that saw one step would see less than its share
    // though the reader keeps the rate. It may be a window's bytes behind
    // the line of the minimum rate from its start (the grace of its first
    // window), and counts at most a window's bytes ahead of it: what a burst
    // took beyond that does not buy a silence of many windows after it.
    const uint64_t rate = minimumRate;
    const uint64_t share = rate * uint64_t(std::max<int64_t>(rateWindowMs.load(), 0)) / 1000;
    const int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - connection.since).count();
    const uint64_t owed = rate * uint64_t(std::max<int64_t>(elapsed, 0)) / 1000;
    const uint64_t done = bytes > connection.windowBytes ? bytes - connection.windowBytes : 0;
    if (done > owed + share) {
        connection.since = now;
        connection.windowBytes = bytes - share;
    }
    connection.judgedBytes = std::max(bytes, connection.windowBytes);
    return done + share >= owed;
}

void StandinService::Impl::cut(Connection& connection)
{
    // Reset, not lingered over with what its end did not take; any other
    // closed. The library reads its end and closes it (only it closes
    // sockets, under `serving`: the socket is still this one's).
    if (bytesQueued(connection.socket) > 0) {
        const linger reset{1, 0};
        setsockopt(connection.socket, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    }
    shutdown(connection.socket, SHUT_RDWR);
    leave(connection);
    if (!connection.closing) {
        connection.closing = true;
        ++closing;
    }
}

void StandinService::Impl::admit()
{
    // The library takes no connection while it holds its limit, and those
    // that wait are taken in the order they came: the idle connections kept
    // alive, longest waiting first, are closed for as many of them as the
    // connections closing leave waiting, as a client that holds every
    // connection and keeps connects waiting would otherwise take each one
    // freed. A client kept alive opens another when it asks again; a fresh
    // connection that has sent nothing yet is not idle (its first request
    // may be on its way; its head's deadline closes it). When no idle
    // connection is left, those whose requests have waited longest for
    // their turn give way: a client that keeps a request waiting on every
    // connection holds none of them for long.
    if (connections.size() < connectionLimit) {
        return;
    }
    size_t waiting = connectsWaiting(listenSocket);
    while (waiting > closing && !idle.empty()) {
        Connection* oldest = idle.front();
        if (bytesReceived(oldest->socket) != oldest->idleBytes) {
            // Its next head is coming: no longer idle.
            idle.pop_front();
            oldest->isIdle = false;
            continue;
        }
        cut(*oldest);
        --waiting;
    }
    if (waiting > closing) {
        giveWayToWaiting(waiting - closing);
    }
}

// Closes each connection past its deadline, once one is due (or the limits
// changed); the milliseconds until the next is, -1 for none.
int StandinService::Impl::sweep()
{
    auto now = server::Clock::now();
    if (now >= nextSweep || limitsChanged.exchange(false)) {
        nextSweep = server::Clock::time_point::max();
        // A wait that begins after this sweep is due no earlier than a
        // deadline from now: the next sweep sees it.
        if (suspended > 0) {
            nextSweep = now + std::chrono::milliseconds(std::max<int64_t>(turnDeadlineMs.load(), 1));
        }
        for (Connection* connection : connections) {
            if (connection->phase == server::Phase::Aside) {
                const auto due = turnDueOf(*connection);
                if (due > now) {
                    nextSweep = std::min(nextSweep, due);
                } else if (connection->exchange) {
                    giveWay(*connection->exchange, false);
                }
                continue;
            }
            if (connection->phase == server::Phase::Answer && connection->written) {
                if (bytesQueued(connection->socket) == 0) {
                    // Its answer has left: the next request's head is due
                    // from now (the library's time-out on again once it
                    // comes; the connection may be closing meanwhile, when
                    // the library must be left alone). It is idle until
                    // a byte of that head comes (none came since its answer began).
                    enter(*connection, server::Phase::Head);
                    connection->idleAt = idle.insert(idle.end(), connection);
                    connection->isIdle = true;
                } else {
                    nextSweep = std::min(nextSweep, now + kDrainCheck);
                }
            }
            auto due = dueOf(*connection);
            if (due <= now &&
                (connection->phase == server::Phase::Body || connection->phase == server::Phase::Answer)) {
                // A body, or an answer, that keeps the minimum rate goes on:
                // its deadline is when it would fall behind if nothing more came.
                const uint64_t bytes = connection->phase == server::Phase::Answer ? bytesTaken(connection->socket)
                                       : connection->exchange                     ? connection->exchange->bodyBytes
                                                                                  : connection->windowBytes;
                if (keepsRate(*connection, bytes, now)) {
                    due = dueOf(*connection);
                }
            }
            if (due > now) {
                nextSweep = std::min(nextSweep, due);
                continue;
            }
            cut(*connection);
        }
        now = server::Clock::now();
    }
    if (nextSweep == server::Clock::time_point::max()) {
        return -1;
    }
    return int(std::clamp<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(nextSweep - now).count(), 0, INT_MAX));
}

void StandinService::Impl::setAside(Exchange& exchange, std::function<void()> work)
{
    exchange.suspended = true;
    enter(*exchange.connection, server::Phase::Aside);
    ++suspended;
    MHD_suspend_connection(exchange.connection->connection);
    // The work hands the request back last: one that throws has not, and
    // answers the service's failure.
    server::Workers::Job job;
    job.run = [this, &exchange, work = std::move(work)] {
        if (takeUp(exchange)) {
            work();
        }
    };
    job.failed = [this, &exchange](const char* why) { fail(exchange, why); };
    await(exchange, workers, std::move(job));
}

// ---------------------------------------------------------------------------
// A request's turns while it is aside

bool StandinService::Impl::await(Exchange& exchange, server::Workers& queue, server::Workers::Job job)
{
    {
        // Its number given under the request's lock: the job, taken up at
        // once, finds its wait recorded.
        std::lock_guard lock(exchange.turnMutex);
        if (!exchange.gone) {
            exchange.wait.queue = &queue;
            exchange.wait.share = job.share;
            exchange.wait.account = job.account;
            exchange.wait.since = server::Clock::now();
            exchange.wait.ticket = queue.post(std::move(job));
            return true;
        }
    }
    endGone(exchange);
    return false;
}

bool StandinService::Impl::takeUp(Exchange& exchange)
{
    {
        std::lock_guard lock(exchange.turnMutex);
        exchange.wait.queue = nullptr;
        if (!exchange.gone) {
            return true;
        }
    }
    endGone(exchange);
    return false;
}

void StandinService::Impl::endGone(Exchange& exchange)
{
    exchange.letGoOfBody();
    exchange.stage = Exchange::Stage::Gone;
    resume(exchange);
}

bool StandinService::Impl::giveWay(Exchange& exchange, bool close)
{
    {
        std::lock_guard lock(exchange.turnMutex);
        server::Workers* queue = std::exchange(exchange.wait.queue, nullptr);
        if (!queue || !queue->withdraw(exchange.wait.share, exchange.wait.account, exchange.wait.ticket)) {
            return false;  // it runs (or was answered as the service stops)
        }
    }
    // Nothing else touches the request now. A body not read yet (its
    // member looked up at its gate) is not read: the connection closes.
    const bool bodyUnread = exchange.stage == Exchange::Stage::Gate;
    server::Answer answer = server::busyAnswer(exchange.service);
    if (close || bodyUnread) {
        answer.headers.emplace_back("Connection", "close");
    }
    if (exchange.service) {
        log(std::move(exchange.request));
    }
    exchange.letGoOfBody();
    exchange.answer = std::move(answer);
    exchange.stage = Exchange::Stage::Answer;
    // Under `serving` here: the thread runs the library again at once.
    MHD_resume_connection(exchange.connection->connection);
    wakeUp();
    return true;
}

void StandinService::Impl::noticeGone(Connection& connection)
{
    unwatch(connection);
    if (connection.phase != server::Phase::Aside || !connection.exchange) {
        return;
    }
    Exchange& exchange = *connection.exchange;
    {
        std::lock_guard lock(exchange.turnMutex);
        exchange.gone = true;
        server::Workers* queue = std::exchange(exchange.wait.queue, nullptr);
        if (!queue || !queue->withdraw(exchange.wait.share, exchange.wait.account, exchange.wait.ticket)) {
            // Its work runs: it ends the request as it would post the next
            // job, or answers it (to no one) as it ends.
            return;
        }
    }
    exchange.letGoOfBody();
    exchange.stage = Exchange::Stage::Gone;
    MHD_resume_connection(connection.connection);
    wakeUp();
}

server::Clock::time_point StandinService::Impl::turnDueOf(const Connection& connection) const
{
    if (!connection.exchange) {
        return server::Clock::time_point::max();
    }
    const Exchange& exchange = *connection.exchange;
    std::lock_guard lock(exchange.turnMutex);
    return exchange.wait.queue ? exchange.wait.since + std::chrono::milliseconds(turnDeadlineMs.load())
                               : server::Clock::time_point::max();
}

void StandinService::Impl::giveWayToWaiting(size_t count)
{
    // The requests waiting, by the queue, share and account they wait in
    // (a crowd of one account's logins, one member's uploads, the requests
    // waiting for a worker), each crowd's longest waiting first.
    using Crowd = std::tuple<const server::Workers*, std::string, std::string>;
    std::map<Crowd, std::vector<std::pair<server::Clock::time_point, Connection*>>> crowds;
    for (Connection* connection : connections) {
        if (connection->phase == server::Phase::Aside && !connection->closing && connection->exchange) {
            const Exchange& exchange = *connection->exchange;
            std::lock_guard lock(exchange.turnMutex);
            if (exchange.wait.queue) {
                crowds[{exchange.wait.queue, exchange.wait.share, exchange.wait.account}].emplace_back(
                    exchange.wait.since, connection);
            }
        }
    }
    for (auto& [crowd, waiting] : crowds) {
        // Longest waiting last, taken from the back.
        std::sort(waiting.begin(), waiting.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    }
    // The largest crowd gives way first, its longest waiting first (of
    // crowds as large, the one that waited longest): a lone request beside
    // a crowd keeps its place while the crowd's requests, however young,
    // are many.
    while (count > 0) {
        auto largest = crowds.end();
        for (auto it = crowds.begin(); it != crowds.end(); ++it) {
            if (!it->second.empty() && (largest == crowds.end() || it->second.size() > largest->second.size() ||
                                        (it->second.size() == largest->second.size() &&
                                         it->second.back().first < largest->second.back().first))) {
                largest = it;
            }
        }
        if (largest == crowds.end()) {
            return;
        }
        Connection* connection = largest->second.back().second;
        largest->second.pop_back();
        if (giveWay(*connection->exchange, true)) {
            // Closed once its answer is out: one fewer for the clients waiting.
            connection->closing = true;
            ++closing;
            --count;
        }
    }
}

void StandinService::Impl::watch(Connection& connection)
{
    if (poll < 0 || connection.socket < 0) {
        return;
    }
    // Its client's going alone (a shut side, a reset): a pipelined request
    // that comes meanwhile wakes nobody. Told once.
    epoll_event event{};
    event.events = EPOLLRDHUP | EPOLLONESHOT;
    connection.watch = ++watches;
    event.data.u64 = kWatched | connection.watch;
    if (epoll_ctl(poll, EPOLL_CTL_ADD, connection.socket, &event) != 0 &&
        (errno != EEXIST || epoll_ctl(poll, EPOLL_CTL_MOD, connection.socket, &event) != 0)) {
        connection.watch = 0;
        return;
    }
    watched[connection.watch] = &connection;
}

void StandinService::Impl::unwatch(Connection& connection)
{
    if (connection.watch == 0) {
        return;
    }
    watched.erase(connection.watch);
    connection.watch = 0;
    epoll_ctl(poll, EPOLL_CTL_DEL, connection.socket, nullptr);
}

void StandinService::Impl::resume(Exchange& exchange)
{
    // The last touch of the request: once resumed, the library has it
    // again. It runs only when called: here, when no one else runs it, so
    // the answer goes at once; else on the server's thread, woken.
    MHD_resume_connection(exchange.connection->connection);
    std::unique_lock lock(serving, std::try_to_lock);
    if (!lock.owns_lock() || !daemon) {
        wakeUp();
        return;
    }
    const int wait = serve();
    // The thread's wait may have become too long for what came meanwhile;
    // a stop waits for the last request set aside.
    if (stopping || (wait >= 0 && server::Clock::now() + std::chrono::milliseconds(wait) < threadWakes)) {
        wakeUp();
    }
}

void StandinService::Impl::finish(Exchange& exchange, server::Answer answer)
{
    // What its body held is let go (the log keeps a summary): the budget has it back.
    exchange.letGoOfBody();
    exchange.answer = std::move(answer);
    exchange.stage = Exchange::Stage::Answer;
    resume(exchange);
}

MHD_Result StandinService::Impl::queue(Exchange& exchange, server::Answer answer)
{
    exchange.stage = Exchange::Stage::Queued;
    MHD_Response* response = nullptr;
    if (answer.file >= 0) {
        response = MHD_create_response_from_fd_at_offset64(answer.length, answer.file, answer.offset);
        if (response) {
            answer.file = -1;  // the response's now
        }
    } else {
        // The library's copy holds the body's bytes of the answers' memory
        // until the library lets go of it (its reader took it, or went).
        struct Body {
            std::string text;
            std::shared_ptr<void> held;
        };
        auto* body = new Body{std::move(answer.body), std::move(answer.held)};
        response = MHD_create_response_from_buffer_with_free_callback_cls(
            body->text.size(), body->text.data(), [](void* kept) { delete static_cast<Body*>(kept); }, body);
        if (!response) {
            delete body;
        }
    }
    if (!response) {
        return MHD_NO;
    }
    if (!answer.contentType.empty()) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
    }
    for (const auto& [name, value] : answer.headers) {
        MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    const MHD_Result queued = MHD_queue_response(exchange.connection->connection, answer.status, response);
    MHD_destroy_response(response);
    // Taken by its reader at the minimum rate over each window, however
    // long it is; the library's time-out off meanwhile.
    enter(*exchange.connection, server::Phase::Answer);
    timeLibrary(*exchange.connection, false);
    return queued;
}

unsigned StandinService::Impl::connectionRoom()
{
    // Files the process keeps open besides the connections: its stores, the
    // bodies' files, the application's own sockets in the runner. A
    // connection holds two: its socket, and the file it answers (a picture,
    // a broadcast) while its reader takes it.
    constexpr rlim_t kBeside = 512;
    constexpr rlim_t kEach = 2;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) {
        return 64;
    }
    const rlim_t wanted = kEach * kConnectionLimit + kBeside;
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < wanted) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
        if (raised.rlim_cur > files.rlim_cur && setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            files = raised;
        }
    }
    if (files.rlim_cur == RLIM_INFINITY) {
        return kConnectionLimit;
    }
    // Under a low limit, half of it for what is beside the connections.
    const rlim_t forConnections = files.rlim_cur > 2 * kBeside ? files.rlim_cur - kBeside : files.rlim_cur / 2;
    return unsigned(std::clamp<rlim_t>(forConnections / kEach, 16, kConnectionLimit));
}

bool StandinService::Impl::startDaemon(const sockaddr_in& address)
{
    using Notify = void (*)(void*, MHD_Connection*, void**, MHD_ConnectionNotificationCode);
    using Completed = void (*)(void*, MHD_Connection*, void**, MHD_RequestTerminationCode);
    using UriLog = void* (*)(void*, const char*, MHD_Connection*);
    using Logger = void (*)(void*, const char*, va_list);
    const Notify notify = [](void* context, MHD_Connection* connection, void** socketContext,
                             MHD_ConnectionNotificationCode code) {
        auto* impl = static_cast<Impl*>(context);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* made = new Impl::Connection;
            made->connection = connection;
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            made->socket = info ? info->connect_fd : -1;
            impl->connections.insert(made);
            ++impl->connectionCount;
            impl->enter(*made, server::Phase::Head);
            *socketContext = made;
        } else if (auto* closed = static_cast<Impl::Connection*>(*socketContext)) {
            impl->freedAtLimit = impl->freedAtLimit || impl->connections.size() >= impl->connectionLimit;
            impl->leave(*closed);
            impl->closing -= closed->closing ? 1 : 0;
            impl->connections.erase(closed);
            --impl->connectionCount;
            delete closed;
            *socketContext = nullptr;
        }
    };
    const Completed completed = [](void* context, MHD_Connection* mhd, void** requestContext,
                                   MHD_RequestTerminationCode) {
        auto* impl = static_cast<Impl*>(context);
        *requestContext = nullptr;
        Impl::Connection* connection = Impl::connectionOf(mhd);
        if (!connection) {
            return;
        }
        if (connection->exchange && connection->exchange->suspended) {
            --impl->suspended;
        }
        connection->exchange.reset();
        connection->target.clear();
        // The library has written the answer whole: the next request's head
        // is due once the socket's queue is empty too (the sweep looks
        // at it now, then every kDrainCheck), unless it was cut. The
        // library is left alone here: the connection may be closing.
        if (connection->phase != server::Phase::Cut) {
            if (connection->phase != server::Phase::Answer) {
                impl->enter(*connection, server::Phase::Answer);
            }
            connection->written = true;
            impl->nextSweep = server::Clock::now();
        }
    };
    const UriLog uriLog = [](void*, const char* uri, MHD_Connection* mhd) -> void* {
        // A request's first line: its raw target, with the query's fields in their order.
        if (Impl::Connection* connection = Impl::connectionOf(mhd)) {
            connection->target = uri;
        }
        return nullptr;
    };
    const Logger logger = [](void* context, const char* format, va_list arguments) {
        if (static_cast<Impl*>(context)->verbose) {
            char line[512];
            vsnprintf(line, sizeof(line), format, arguments);
            platform::debugLog("standin: server: %s", line);
        }
    };
    const MHD_AccessHandlerCallback access = [](void* context, MHD_Connection* connection, const char* url,
                                                const char* method, const char*, const char* data, size_t* size,
                                                void** requestContext) {
        return static_cast<Impl*>(context)->onRequest(connection, url, method, data, size, requestContext);
    };
    libraryTimeoutS = connectionTimeoutS;
    // Fewer where a test asks for fewer.
    const unsigned cap = connectionCap;
    const unsigned connectionsTaken = cap > 0 ? std::min(cap, connectionRoom()) : connectionRoom();
    connectionLimit = connectionsTaken;
    daemon = MHD_start_daemon(
        MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG, 0, nullptr, nullptr, access, this,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<const sockaddr*>(&address), MHD_OPTION_CONNECTION_LIMIT,
        connectionsTaken, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_CONNECTION_MEMORY_INCREMENT,
        size_t(16 * 1024), MHD_OPTION_CONNECTION_TIMEOUT, libraryTimeoutS, MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u,
        MHD_OPTION_NOTIFY_CONNECTION, notify, this, MHD_OPTION_NOTIFY_COMPLETED, completed, this,
        MHD_OPTION_URI_LOG_CALLBACK, uriLog, this, MHD_OPTION_EXTERNAL_LOGGER, logger, this, MHD_OPTION_END);
    return daemon != nullptr;
}

bool StandinService::Impl::pollDaemon()
{
    const MHD_DaemonInfo* bound = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    const MHD_DaemonInfo* polled = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_EPOLL_FD);
    const MHD_DaemonInfo* listening = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_LISTEN_FD);
    port = bound ? bound->port : -1;
    listenSocket = listening ? listening->listen_fd : -1;
    poll = epoll_create1(EPOLL_CLOEXEC);
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    bool ready = port > 0 && polled && poll >= 0 && wake >= 0;
    for (const int fd : {polled ? polled->epoll_fd : -1, wake.load()}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        ready = ready && epoll_ctl(poll, EPOLL_CTL_ADD, fd, &event) == 0;
    }
    // A connection made wakes the thread too: at its limit the library no
    // longer polls its listening socket, and idle ones may be closed for it
    // (once for each, not as long as it waits).
    epoll_event made{};
    made.events = EPOLLIN | EPOLLET;
    made.data.fd = listenSocket;
    return ready && listenSocket >= 0 && epoll_ctl(poll, EPOLL_CTL_ADD, listenSocket, &made) == 0;
}

bool StandinService::start(int port)
{
    Impl& impl = *impl_;
    if (impl.daemon) {
        return true;
    }
    // Pictures and files of the demo, served as files (byte ranges included),
    // after the folders given before the first start.
    // Each opened now and held, as a folder given to serveFolder() is.
    for (const char* folder : {"pictures", "files"}) {
        Setup::Mount mount{std::string("/") + folder, impl.demoFolder + "/" + folder, nullptr};
        if (std::filesystem::is_directory(mount.folder)) {
            impl.changeSetup([&](Setup& setup) {
                const bool set = std::any_of(setup.mounts.begin(), setup.mounts.end(), [&](const Setup::Mount& had) {
                    return had.prefix == mount.prefix && had.folder == mount.folder;
                });
                if (!set) {
                    mount.opened = std::make_shared<const server::ServedFolder>(mount.folder);
                    if (mount.opened->valid()) {
                        setup.mounts.push_back(std::move(mount));
                    }
                }
            });
        }
    }
    if (!impl.spool->open()) {
        platform::debugLog(platform::LogLevel::Warning,
                           "standin: no folder for the bodies of requests; a body past its buffer is refused");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port > 0 ? port : 0));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!impl.startDaemon(address)) {
        impl.spool->close();
        impl.port = -1;
        return false;
    }
    if (!impl.pollDaemon()) {
        platform::debugLog(platform::LogLevel::Warning, "standin: the server cannot poll its connections");
        stop();
        impl.port = -1;
        return false;
    }
    // It listens already: a connection made now waits for the thread.
    impl.stopping = false;
    impl.thread = std::thread([&impl] { impl.run(); });
    return true;
}

void StandinService::stop()
{
    if (!impl_) {
        return;
    }
    Impl& impl = *impl_;
    if (impl.thread.joinable()) {
        // What waits for its turn is answered kServiceBusy, what runs ends;
        // the thread runs until every request set aside is answered.
        impl.stopping = true;
        impl.turns.stop(true);
        impl.pictureTurns.stop(true);
        impl.wakeUp();
        impl.thread.join();
    }
    if (impl.daemon) {
        std::lock_guard lock(impl.serving);
        MHD_stop_daemon(impl.daemon);
        impl.daemon = nullptr;
        impl.listenSocket = -1;
    }
    impl.turns.stop(true);
    impl.pictureTurns.stop(true);
    impl.workers.stop();
    // Every request's file went with its connection; a folder of its own goes too.
    impl.spool->close();
    if (impl.poll >= 0) {
        close(impl.poll);
        impl.poll = -1;
    }
    if (const int wake = impl.wake.exchange(-1); wake >= 0) {
        close(wake);
    }
}

}  // namespace standin
