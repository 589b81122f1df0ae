#pragma once

// The stand-in service's server as its pieces share it: what it keeps (the
// routes, the pages, the request log), the library's daemon polled on one
// thread, and each connection with the request read from it. The pieces:
// RequestReading.cpp reads a request's head and body as they come,
// Routing.cpp answers a whole request on a worker (its checks, its route,
// its turn for its pictures and preparation, its handler), Daemon.cpp runs
// the library (the thread, the connections' deadlines, a request set aside
// and taken up again); Workers.h the workers and the turns, BodySpool.h
// what a request keeps of its body, Spool.h the folder and disk budget of
// the bodies' files, AnswerMemory.h the memory of the answers that wait
// for their readers.

#include <microhttpd.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tools/standin/StandinService.h"
#include "tools/standin/server/Answer.h"
#include "tools/standin/server/AnswerMemory.h"
#include "tools/standin/server/BodySpool.h"
#include "tools/standin/server/FileAnswers.h"
#include "tools/standin/server/MultipartReader.h"
#include "tools/standin/server/Spool.h"
#include "tools/standin/server/Workers.h"

namespace standin {
namespace server {

using Clock = std::chrono::steady_clock;

// The paths of the service's requests start with it.
inline constexpr const char* kServicePrefix = "/a2a/";

// What a connection awaits or sends now.
enum class Phase {
    Head,    // its request's head, due whole within the head deadline (bytes do not extend it)
    Body,    // its body, due to keep the minimum rate since it began (a window's grace)
    Aside,   // set aside for a worker or a turn: due to start within the turn deadline while it waits for one
    Answer,  // its answer, due to be taken at the minimum rate since it began, until none of it is queued
    Cut,     // past its deadline: closed, the library ends it
};

// The answer of a request the service is too busy for now (past its turn's
// deadline, or with no room for its answer): HTTP 503 with Retry-After, and
// on a service path the service's refusal as its body.
inline Answer busyAnswer(bool servicePath)
{
    Answer answer = servicePath ? Answer::json(refusal(StandinService::kServiceBusy), 503) : Answer::empty(503);
    answer.headers.emplace_back("Retry-After", std::to_string(StandinService::kRetryAfter.count()));
    return answer;
}

}  // namespace server

// A web page the service serves, made when first asked for (once, under no
// lock of the service) when it is given by its maker.
class StandinService::Page {
public:
    explicit Page(std::string html) : html_(std::move(html)) {}
    explicit Page(std::function<std::string()> make) : make_(std::move(make)) {}
    const std::string& html();

private:
    std::once_flag made_;
    std::function<std::string()> make_;
    std::string html_;
};

// What the setters set: the routes, pages and folders, the member lookup,
// the store requests are kept whole in, the tests' hooks. A request reads
// the setup as it was when its head came, from its start to its answer; a
// setter (before or after start()) makes the next setup, so a request under
// way never sees half a change.
struct StandinService::Setup {
    struct Route {
        Handler handler;
        bool forMember = false;
        bool takesUploads = false;
    };
    std::map<std::string, Route> handlers;
    std::function<std::string(const std::string&)> memberLookup;
    std::map<std::string, std::shared_ptr<Page>> pages;  // web pages by path
    // Requests kept whole: one at a time, each in a transaction of the store.
    std::shared_ptr<platform::JsonRowStore> store;
    std::function<void()> undo;
    // Work done before a path's handler, outside the lock, a few at once,
    // whether it encodes the request's pictures again, and the field that
    // names the request's account ("" for none).
    struct Prepared {
        Preparation prepare;
        PictureWork pictures = PictureWork::Checked;
        std::string accountField;
    };
    std::map<std::string, Prepared> preparations;
    // The paths' own checks of a request's pictures before their turn.
    std::map<std::string, UploadCheck> uploadChecks;
    std::function<void(const ServiceRequest&)> preparationHook;
    std::function<void()> pictureCheckHook;
    // The folders served as files, by the URL prefix they are served at,
    // each opened as it was set and held (every setup after names the same
    // descriptor): its files are opened through it.
    struct Mount {
        std::string prefix;
        std::string folder;  // where it was, for the names of its files
        std::shared_ptr<const server::ServedFolder> opened;
    };
    std::vector<Mount> mounts;
    // The fields each path takes as lists of names.
    std::map<std::string, std::vector<std::string>> lists;

    // The route of a service path (one without a handler for none).
    const Route& routeOf(const std::string& path) const;
    // The served file a GET of `path` reads, "" for none; `file` that file
    // opened (the caller's to close), -1 for none.
    std::string servedFile(const std::string& path, int& file) const;
    // Reads the lists the request's path takes into it (ServiceRequest::lists):
    // the refusal of one longer than kListLimit, nullptr for none.
    const char* readLists(ServiceRequest& request) const;
};

struct StandinService::Impl {
    std::string demoFolder;
    std::atomic<bool> verbose{false};

    // The setup requests read (a snapshot each), replaced whole by a setter.
    std::shared_ptr<const Setup> currentSetup() const;
    void changeSetup(const std::function<void(Setup&)>& change);
    mutable std::mutex setupMutex;
    std::shared_ptr<Setup> setup = std::make_shared<Setup>();

    mutable std::mutex logMutex;
    std::deque<ServiceRequest> requests;  // summaries of the latest kLoggedRequests
    size_t loggedBytes = 0;               // what they hold

    std::mutex requestMutex;  // the lock the handlers answer under
    // Where the bodies past their buffer go.
    std::shared_ptr<server::Spool> spool =
        std::make_shared<server::Spool>(kSpoolBudget, kSpoolShare, kSpoolDiskReserve);
    // What the answers that wait for their readers hold.
    std::shared_ptr<server::AnswerMemory> answers = std::make_shared<server::AnswerMemory>(kAnswerMemory, kAnswerShare);

    // The server: libmicrohttpd polled on `thread`, with the whole requests
    // answered on `workers`, their pictures decoded (and their preparations
    // made) in `pictureTurns`, a share for each member, the preparations of
    // the others in `turns`, a share for each path, an account of it for
    // each phone number (or member) a request names.
    // The library runs under `serving`, on the thread or on a worker that
    // has just answered a request (it sends the answer at once, instead of
    // waking the thread to send it); every callback of the library runs
    // under it too.
    struct Exchange;
    struct Connection;
    MHD_Daemon* daemon = nullptr;
    std::thread thread;
    int poll = -1;              // the thread's epoll: the library's own, and `wake`
    std::atomic<int> wake{-1};  // an eventfd that wakes the thread
    std::atomic<bool> stopping{false};
    // How long a stop lets the answers under way go out.
    static constexpr std::chrono::seconds kStopGrace{2};
    std::atomic<int64_t> headDeadlineMs{std::chrono::milliseconds(kHeadDeadline).count()};
    std::atomic<int64_t> rateWindowMs{std::chrono::milliseconds(kRateWindow).count()};
    std::atomic<uint64_t> minimumRate{kMinimumRate};
    std::atomic<int64_t> turnDeadlineMs{std::chrono::milliseconds(kTurnDeadline).count()};
    std::atomic<unsigned> connectionTimeoutS{unsigned(kConnectionTimeout.count())};  // the library's, from start
    unsigned libraryTimeoutS = 0;                                                    // as the daemon started
    server::Workers workers{kWorkers};
    server::Workers turns{kPreparations, 0, true};
    server::Workers pictureTurns{kPreparations, kPictureMemory, true, kSmallPictureRoom};
    int port = 0;
    std::atomic<size_t> connectionCount{0};
    // The connections the daemon takes at most (as it started), and a lower
    // bound the tests set (0 for none).
    std::atomic<unsigned> connectionLimit{0};
    std::atomic<unsigned> connectionCap{0};
    int listenSocket = -1;
    std::mutex serving;
    // Under `serving`:
    std::unordered_set<Connection*> connections;
    // The connections kept alive that wait for their next head with nothing
    // of it received, longest waiting first; those closed and not yet gone.
    std::list<Connection*> idle;
    size_t closing = 0;
    bool freedAtLimit = false;  // a connection closed while the library held its limit
    size_t suspended = 0;       // requests set aside for a worker or a turn
    // The connections aside, watched on the thread's epoll for their
    // client's going, by the number each was given then.
    std::unordered_map<uint64_t, Connection*> watched;
    uint64_t watches = 0;  // the last number given
    size_t answering = 0;  // connections whose answer goes out
    // When the waiting thread wakes by itself; the earliest deadline (or
    // earlier); whether the time limits changed since the last sweep.
    server::Clock::time_point threadWakes = server::Clock::time_point::max();
    server::Clock::time_point nextSweep = server::Clock::time_point::max();
    std::atomic<bool> limitsChanged{false};

    // On a worker: a whole request answered, or handed to its turn (which
    // hands it back to a worker for its handler): a picture's, holding the
    // memory its decoding takes, or another's.
    void answerWhole(Exchange& exchange);
    std::optional<server::Answer> answerFirst(Exchange& exchange);
    std::optional<server::Answer> answerService(Exchange& exchange);
    // In a request's turn: its pictures decoded, its preparation.
    void takeTurn(Exchange& exchange);
    // Answers the service's failure to a request whose work threw before it
    // handed the request back.
    void fail(Exchange& exchange, const char* why);
    // The reply of the path's handler, kept whole in the store; or the demo's
    // reply; `found` false when there is neither, `changed` whether the
    // handler's changes were kept (it wrote to the store and succeeded).
    platform::Json reply(const Setup& setup, ServiceRequest& request, bool& found, bool& changed);
    platform::Json handled(const Setup& setup, ServiceRequest& request, bool& changed);
    // Whether the request still acts for the member its token named when
    // it came (looked up again, just before its handler; the member it
    // names now, "" once her session ended): false for a path that acts
    // for a member when it names none any more.
    bool memberStillActs(const Setup& setup, ServiceRequest& request) const;
    // The JSON answer of a service request, its summary logged; no longer
    // than kAnswerLimit, and counted in the answers' memory (`changed`: its
    // request's changes were kept, so it goes whatever it holds).
    server::Answer replied(Exchange& exchange, const platform::Json& body, bool found = true, bool changed = false);
    // Counts the answer's body in the answers' memory, for `holder`; false
    // (nothing counted) when it may not go: it is long and would pass the
    // holder's share or the bound, and not `always`.
    bool holdAnswer(server::Answer& answer, const std::string& holder, bool always = false);
    void log(ServiceRequest request);
    // Hands the answer to the request's connection, taken up again.
    void finish(Exchange& exchange, server::Answer answer);

    // A request's turns while it is aside. Each of its jobs (its answer on
    // a worker, its turn, its handler on a worker) waits in its queue for
    // kTurnDeadline at most: past that, or once its client has gone (its
    // socket closed or reset), or when its connection gives way to clients
    // waiting to connect, it is withdrawn and never runs; a job that runs
    // is never cut. On a worker: posts `job` to `queue` as the request's
    // next wait (its run starts with takeUp); false when its client has
    // gone, the request ended instead (nothing posted).
    bool await(Exchange& exchange, server::Workers& queue, server::Workers::Job job);
    // As a job of the request starts: it no longer waits; false when its
    // client has gone, the request ended instead (the job does nothing).
    bool takeUp(Exchange& exchange);
    // Ends a request whose client has gone: its connection closed, unanswered.
    void endGone(Exchange& exchange);
    // On the server's thread: withdraws the job the request waits for, and
    // answers it busy (HTTP 503, Retry-After; with `close`, its connection
    // closed after it); false when it waits for none (its work runs).
    bool giveWay(Exchange& exchange, bool close);
    // The same once its client has gone, the connection closed unanswered.
    void noticeGone(Connection& connection);
    // When the job the request of an aside connection waits for is due to
    // have started (max while none waits).
    server::Clock::time_point turnDueOf(const Connection& connection) const;
    // At the connection limit, with clients waiting to connect and no idle
    // connection left: `count` connections whose requests wait for their
    // turn give way (answered busy, then closed), each the longest waiting
    // of the largest crowd (the requests waiting in one account of a
    // queue's share).
    void giveWayToWaiting(size_t count);
    // Watches an aside connection's socket for its client's going, or stops.
    void watch(Connection& connection);
    void unwatch(Connection& connection);

    // The server's thread and the library's callbacks.
    void run();
    int serve();
    int sweep();
    void wakeUp() const;
    static Connection* connectionOf(MHD_Connection* connection);
    // Whether a body or an answer that has come to `bytes` (its body's, or
    // those its reader took) keeps the minimum rate now; its line moved on
    // where it is more than a window ahead of it.
    bool keepsRate(Connection& connection, uint64_t bytes, server::Clock::time_point now);
    // Closes the connection through the library (reset when an answer is
    // still queued for it: its reader fell below the rate, or it is idle).
    void cut(Connection& connection);
    // Closes the idle connections kept alive, longest waiting first, that
    // clients waiting to be taken need while every connection is taken.
    void admit();
    // The connections the process's limit of open files leaves room for,
    // each with a served file's descriptor beside its socket (raising its
    // soft limit towards what kConnectionLimit needs where it may).
    static unsigned connectionRoom();
    // Starts the library's daemon on `address` (not yet polled); false when it cannot.
    bool startDaemon(const sockaddr_in& address);
    // Polls the daemon's connections and the wake-up on the server's own epoll.
    bool pollDaemon();
    MHD_Result onRequest(MHD_Connection* connection, const char* url, const char* method, const char* data,
                         size_t* size, void** context);
    MHD_Result onHead(Connection& connection, Exchange& exchange, const char* url, const char* method);
    void readHeadFields(Connection& connection, Exchange& exchange, bool& tooLarge) const;
    MHD_Result onMultipartHead(Exchange& exchange);
    // Sets the request aside while a worker looks its member up (her
    // uploads read, her share of the spool taken, once it names her).
    MHD_Result lookUpMember(Exchange& exchange);
    bool onBody(Exchange& exchange, const char* data, size_t size);
    void onMultipartBody(Exchange& exchange, const char* data, size_t size);
    MHD_Result onBodyEnd(Exchange& exchange);
    // On a worker, once the body is whole: its fields read back from its spool.
    void readFields(Exchange& exchange);
    MHD_Result queue(Exchange& exchange, server::Answer answer);
    // The request's refusal answered at once, the rest of its body unread.
    MHD_Result refuseAtOnce(Exchange& exchange, unsigned status, const char* message);
    // Sets the request aside (the library no longer reads its connection)
    // and posts `work` to a worker; whatever ends the work takes it up again
    // (resume).
    void setAside(Exchange& exchange, std::function<void()> work);
    void resume(Exchange& exchange);
    // The connection enters `phase` now; its deadline there, under the time
    // limits as they are.
    void enter(Connection& connection, server::Phase phase);
    // Turns the library's own time-out of the connection on or off (only in
    // a request's callback: elsewhere the connection may be closing, out of
    // the library's lists of time-outs).
    void timeLibrary(Connection& connection, bool on);
    // It leaves its phase, cut (or closed).
    void leave(Connection& connection);
    server::Clock::time_point dueOf(const Connection& connection) const;
};

// A request read from a connection and answered.
struct StandinService::Impl::Exchange {
    Connection* connection = nullptr;
    std::shared_ptr<const Setup> setup;  // as it was when the head came
    ServiceRequest request;
    std::string path;      // the URL's path, decoded
    bool service = false;  // below "/a2a/"
    std::string range;     // its Range header
    enum class Body { Form, Multipart, PassedOver } body = Body::PassedOver;
    uint64_t bodyLimit = kFormLimit;  // the bytes its body may have
    // What it keeps of its body: a form as sent; a multipart body's fields
    // as a form (each "&name=value", escaped), and between them the bytes
    // of its file parts (request.files, each with its range).
    std::shared_ptr<server::BodySpool> spooled;
    std::unique_ptr<server::MultipartReader> multipart;
    enum class Into { Field, File, Nothing } into = Into::Nothing;  // what a multipart part's bytes go to
    // A multipart body's fields and files taken, and the bytes of their
    // names and of the fields' values.
    size_t parts = 0;
    size_t formBytes = 0;
    uint64_t bodyBytes = 0;
    const char* refused = nullptr;  // why the content is not taken, if it is not
    bool memberKnown = false;       // request.member was looked up already
    // Its member is looked up before its body is read (her token may let it past its buffer).
    bool gated = false;
    // The refusal of a body that passes its buffer with no share of the
    // spool (its head did not pass the checks that let it), nullptr for none.
    const char* pastBuffer = nullptr;
    bool uploadsTaken = false;  // its file parts are read
    // Reading the body, or aside: at the gate, past it (the library calls
    // again as it did when the head came), answered by a worker; then its
    // answer queued.
    // Its client gone while it was aside: its connection closed unanswered.
    enum class Stage { Body, Gate, Gated, Work, Answer, Queued, Gone } stage = Stage::Body;
    bool suspended = false;
    server::Answer answer;
    // While aside: the queue its next job waits in (nullptr while one runs,
    // or none is posted), the job's ticket, share and account there, and
    // since when it waits; whether its client has gone. Under `turnMutex`.
    struct Wait {
        server::Workers* queue = nullptr;
        uint64_t ticket = 0;
        std::string share;
        std::string account;
        server::Clock::time_point since;
    } wait;
    bool gone = false;
    mutable std::mutex turnMutex;

    // Why a byte of its body was not kept: its spool's budget or share is
    // full, or its head did not let it past its buffer.
    const char* spoolRefusal() const;
    // Lets go of its body (refused, or answered): its spool's file removed.
    void letGoOfBody();
};

// A connection of the server: what it awaits or sends now, and by when.
struct StandinService::Impl::Connection {
    MHD_Connection* connection = nullptr;
    int socket = -1;
    server::Phase phase = server::Phase::Head;
    // When it entered its phase, and for a body or an answer the bytes of
    // the body, or those its reader had taken, then: the start of the line
    // of the minimum rate it keeps (moved on as it gets more than a window
    // ahead of it); and the bytes it had come to as the sweep last looked.
    server::Clock::time_point since = server::Clock::now();
    uint64_t windowBytes = 0;
    uint64_t judgedBytes = 0;
    // Idle after an answer (in `idle`), and the bytes its socket had
    // received as its last answer began; closed for another client.
    bool isIdle = false;
    std::list<Connection*>::iterator idleAt;
    uint64_t idleBytes = 0;
    bool closing = false;
    // The library has written its answer whole (the rest is in the socket's queue).
    bool written = false;
    // The library's own time-out runs (off from an answer until the next head).
    bool libraryTimed = true;
    uint64_t watch = 0;  // its number among those watched while aside, 0 when not
    std::string target;  // the raw target (path and query) of its request
    std::unique_ptr<Exchange> exchange;
};

}  // namespace standin
